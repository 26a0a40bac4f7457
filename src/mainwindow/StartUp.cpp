#include "mainwindow/StartUp.h"

#include "dialogs/AutoExecStatus.h"
#include "mainwindow/About.h"
#include "mainwindow/Korvalo.h"
#include "widgets/Conversions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace mainwindow {

bool DesktopOpener::Open(const std::string& fileOrUrl)
{
    const QString text = widgets::FromUtf8(fileOrUrl);
    const QUrl url =
        QFileInfo::exists(text) ? QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath()) : QUrl::fromUserInput(text);
    return url.isValid() && QDesktopServices::openUrl(url);
}

namespace {

// Installed for as long as the windows run.
class OpenerInstalled
{
public:
    OpenerInstalled() { shared::SetDocumentOpener(&opener_); }
    ~OpenerInstalled() { shared::SetDocumentOpener(nullptr); }
    OpenerInstalled(const OpenerInstalled&) = delete;
    OpenerInstalled& operator=(const OpenerInstalled&) = delete;

private:
    DesktopOpener opener_;
};

} // namespace

std::function<void(StartStep)>& StartStepWatcher()
{
    static std::function<void(StartStep)> watcher;
    return watcher;
}

namespace {

void Reached(StartStep step)
{
    if (const auto& watcher = StartStepWatcher())
        watcher(step);
}

} // namespace

int RunWindows(const std::filesystem::path& programFolder, const std::string& dataBase)
{
    OpenerInstalled opener;
    About about;
    about.ShowAsSplash();
    // The main window takes SIGTERM and SIGHUP from here on. Before, they end the program as they
    // end any other: nothing has been read or written yet that an end would have to mind.
    Korvalo window(programFolder);
    window.SetSplash(&about);
    about.SetMainWindow(&window);
    Reached(StartStep::WindowMade);
    window.Form_Load(dataBase);
    // A SIGTERM or SIGHUP during the load ended the program as a close does: the windows never
    // come up.
    if (window.Ended())
        return 0;
    Reached(StartStep::Loaded);
    about.MainWindowLoaded();
    // The hand-over lets events run, and a signal may end the window there. Its quit went to no
    // event loop, so none is started that would wait for it, hidden and holding the lock.
    if (window.Ended())
        return 0;
    QTimer::singleShot(0, [] { Reached(StartStep::Running); });
    return QApplication::exec();
}

int RunAutoExecWithWindow(const std::filesystem::path& programFolder, const std::string& autoExecFile,
                          exporting::StatusSink& status)
{
    Korvalo window(programFolder);
    return RunAutoExecInWindow(window, autoExecFile, status);
}

int RunAutoExecInWindow(Korvalo& window, const std::string& autoExecFile, exporting::StatusSink& status)
{
    OpenerInstalled opener;
    program::Program& program = window.Program();
    program.LoadIni();
    shared::SetOptionsToVariables(program.Ini(), window);
    const exporting::AutoExecRunResult result = program.RunUnattended(autoExecFile, status, true);
    if (!result.ProgramStaysOpen)
        return result.ExitStatus;
    // The run's status window, when it has one, gives way to the main window.
    if (auto* statusWindow = dynamic_cast<QWidget*>(&status))
        statusWindow->hide();
    window.ShowAfterUnattendedRun();
    window.show();
    QApplication::exec();
    return result.ExitStatus;
}

int RunAutoExecWithStatusWindow(const std::filesystem::path& programFolder, const std::string& autoExecFile,
                                std::ostream& account, bool progressToAccount, std::ostream* report)
{
    dialogs::AutoExecStatus status(account);
    status.SetProgressWritten(progressToAccount);
    if (report != nullptr)
        status.SetReportStream(*report);
    status.show();
    status.ProcessEvents();
    return RunAutoExecWithWindow(programFolder, autoExecFile, status);
}

} // namespace mainwindow
