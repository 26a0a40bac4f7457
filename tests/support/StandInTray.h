#pragma once
// The desktop's tray as a test sees it: available or not, and what it was asked to show.

#include "widgets/Tray.h"

#include <QIcon>
#include <QString>

#include <string>

namespace testsupport {

class StandInTray : public widgets::TrayIcon
{
public:
    explicit StandInTray(bool available) : available_(available) {}
    bool Available() const override { return available_; }
    void Show(const QIcon&, const QString& shownTip) override
    {
        shown = true;
        tip = shownTip.toStdString();
    }
    void Hide() override { shown = false; }
    bool shown = false;
    std::string tip;

private:
    bool available_;
};

} // namespace testsupport
