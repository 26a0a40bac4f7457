/*
 * DesktopTrayIcon turns QSystemTrayIcon's context activation into its RightClicked callback, at
 * the cursor's position. SysTray binds that callback to its own handler. The handler runs only
 * while inTray_ is set, so a click after RemoveSysTrayIcon reaches nobody. SetIcon swaps in
 * another tray and rebinds the callback to it.
 */
#include "widgets/Tray.h"

#include <QCursor>
#include <QSystemTrayIcon>

namespace widgets {

DesktopTrayIcon::DesktopTrayIcon() : icon_(std::make_unique<QSystemTrayIcon>())
{
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context && RightClicked)
            RightClicked(QCursor::pos());
    });
}

DesktopTrayIcon::~DesktopTrayIcon() = default;

bool DesktopTrayIcon::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void DesktopTrayIcon::Show(const QIcon& icon, const QString& tip)
{
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
    icon_->show();
}

void DesktopTrayIcon::Hide() { icon_->hide(); }

SysTray::SysTray() : icon_(std::make_unique<DesktopTrayIcon>()) { Bind(); }

void SysTray::SetIcon(std::unique_ptr<TrayIcon> icon)
{
    if (!icon)
        return;
    // Hides an icon shown in the old tray before that tray is destroyed, and clears inTray_, so
    // the new tray starts with nothing shown.
    RemoveSysTrayIcon();
    icon_ = std::move(icon);
    Bind();
}

void SysTray::Bind()
{
    icon_->RightClicked = [this](const QPoint& at) {
        if (inTray_ && handler_)
            handler_(at);
    };
}

void SysTray::AddSysTrayIcon(std::string_view owner, const QIcon& icon, const QString& tip,
                             std::function<void(const QPoint&)> onRightClick)
{
    owner_ = std::string(owner);
    handler_ = std::move(onRightClick);
    inTray_ = true;
    icon_->Show(icon, tip.left(TrayTipLength));
}

void SysTray::RemoveSysTrayIcon()
{
    if (!inTray_)
        return;
    inTray_ = false;
    icon_->Hide();
}

} // namespace widgets
