#pragma once
// The notification-area icon of the main window and of the real-time window. One icon at a time:
// the window that put it there (its owner tag) gets its right clicks, and removing it takes it
// away whoever owns it. The desktop's tray sits behind TrayIcon, so that tests can stand in for it.

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QSystemTrayIcon;

namespace widgets {

inline constexpr std::string_view TrayOwnerMain = "KVMain";
inline constexpr std::string_view TrayOwnerRealTime = "RTS";
// The longest tip the tray shows.
inline constexpr int TrayTipLength = 63;

class TrayIcon
{
public:
    virtual ~TrayIcon() = default;
    // Whether the desktop has a notification area at all.
    virtual bool Available() const = 0;
    virtual void Show(const QIcon& icon, const QString& tip) = 0;
    virtual void Hide() = 0;
    // Called at a right click on the shown icon, with the point where its popup goes. A left click
    // or a double click reports nothing.
    std::function<void(const QPoint&)> RightClicked;
};

// The desktop's own tray through QSystemTrayIcon.
class DesktopTrayIcon final : public TrayIcon
{
public:
    DesktopTrayIcon();
    ~DesktopTrayIcon() override;
    bool Available() const override;
    void Show(const QIcon& icon, const QString& tip) override;
    void Hide() override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};

class SysTray
{
public:
    SysTray();
    // Puts another tray in place (a test's stand-in); an icon shown in the old one is removed.
    void SetIcon(std::unique_ptr<TrayIcon> icon);
    TrayIcon& Icon() { return *icon_; }
    bool Available() const { return icon_->Available(); }

    // Shows the owner's icon with the tip (cut to TrayTipLength); a right click on it runs
    // onRightClick. An icon in the tray before is replaced.
    void AddSysTrayIcon(std::string_view owner, const QIcon& icon, const QString& tip,
                        std::function<void(const QPoint&)> onRightClick);
    // Removes the icon added last; nothing when none is shown.
    void RemoveSysTrayIcon();
    bool InTray() const { return inTray_; }
    // The owner of the icon added last ("" before any).
    const std::string& TrayOwner() const { return owner_; }

private:
    std::unique_ptr<TrayIcon> icon_;
    std::function<void(const QPoint&)> handler_;
    std::string owner_;
    bool inTray_ = false;

    void Bind();
};

} // namespace widgets
