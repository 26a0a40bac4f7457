/*
 * Opens the Select Log dialog and the database info window over a prepared collection and saves
 * pictures of them. It also pictures the main window after logs were imported one at a time
 * through that dialog. Open hands the file list to the seam, triggers the Add Log command, then
 * fetches the dialog the window's openers hold.
 */
#include "dialogs/SelectLog.h"
#include "mainwindow/Info.h"
#include "mainwindow/MenuOpeners.h"
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <iostream>

namespace mainwindowtest {
namespace {

void Save(QWidget& widget, const std::string& name)
{
    const fs::path png = testsupport::SaveScreenshot(widget, name);
    // An empty path means no picture was written; the saved path is printed so the files can be
    // found after the run.
    ASSERT_FALSE(png.empty()) << name;
    std::cout << "screenshot: " << png.string() << '\n';
}

class DialogScreenshotTest : public WindowTest
{
protected:
    dialogs::frmSelectLog* Open(const std::vector<fs::path>& logs)
    {
        std::vector<std::string> chosen;
        for (const fs::path& log : logs)
            chosen.push_back(log.string());
        Seam().FileLists.push_back(chosen);
        Trigger("mnAddAnyLog");
        return window->Openers().SelectLog();
    }
};

TEST_F(DialogScreenshotTest, ScreenshotsOfSelectLogAndDatabaseInfo)
{
    const fs::path file = home.path() / "screenshots.kvd";
    MakeScreenshotCollection(file);
    // An assertion that fails inside MakeScreenshotCollection only leaves that helper; this check
    // ends the test as well.
    if (HasFatalFailure())
        return;
    Start(file.string());

    dialogs::frmSelectLog* dialog = Open(ScreenshotLogs());
    ASSERT_NE(dialog, nullptr);
    Save(*dialog, "select-log");
    QTest::mouseClick(&dialog->cmdCancel(), Qt::LeftButton);

    Trigger("MnInfo");
    mainwindow::Info* info = window->Openers().InfoWindow();
    ASSERT_NE(info, nullptr);
    Save(*info, "database-info");
}

// With tools/screenshots.sh and real logs: the main window after they were imported through the
// dialog, one log at a time, as a person would.
TEST_F(DialogScreenshotTest, ScreenshotOfTheMainWindowAfterAnImportThroughTheDialog)
{
    Start();
    window->resize(1200, 760);
    for (const fs::path& log : ScreenshotLogs()) {
        dialogs::frmSelectLog* dialog = Open({log});
        ASSERT_NE(dialog, nullptr) << log;
        const int kind = ScreenshotLogType(log);
        // The standard logs need the Quake II family.
        const int game = dialog->cmbGame().findText(QStringLiteral("Quake 2"));
        if (kind != 5 && game >= 0 && dialog->cmbGame().currentIndex() != game)
            dialog->cmbGame_Click(game);
        dialog->optLogTypes_Click(kind);
        QTest::mouseClick(&dialog->cmdOK(), Qt::LeftButton);
        // Pending deferred deletions run here, so a dialog scheduled for deletion after OK is gone
        // before the next log opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(P().Collection().MapCount, 0);
    Save(*window, "mainwindow-after-import");
}

} // namespace
} // namespace mainwindowtest
