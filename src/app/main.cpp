#include "program/Program.h"
#include "export/StatusSink.h"
#include "graphs/ChartImageService.h"
#include "mainwindow/DisplayStart.h"
#include "mainwindow/QtUserInterface.h"
#include "mainwindow/StartUp.h"
#include "shared/CommandLine.h"
#include "shared/ProgramFolder.h"
#include "shared/SingleInstance.h"
#include "shared/UserInterface.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Qt's own notes (a missing runtime folder, fonts, the platform without a screen) are held back
// until the program knows how it runs: a start with its windows writes them as Qt would, a run
// without a person at it (an autoexec file, a command line it cannot use) drops them, so that a
// scheduled run's mail holds only what the run itself says. Qt's handler is a plain function, so
// its state is the one thing here kept outside main.
class ToolkitNotes
{
public:
    static void HoldBack()
    {
        State& s = Get();
        const std::lock_guard lock(s.Mutex);
        s.Previous = qInstallMessageHandler(&ToolkitNotes::Handle);
    }

    // Writes what has been held and hands every later note to Qt's own handler.
    static void PassOn()
    {
        State& s = Get();
        std::vector<Held> held;
        {
            const std::lock_guard lock(s.Mutex);
            s.Now = Mode::PassOn;
            held.swap(s.Notes);
        }
        for (const Held& note : held)
            Forward(s, note.Type, QMessageLogContext(), note.Text);
        qInstallMessageHandler(s.Previous);
    }

    // Drops what has been held and every later note short of a fatal or critical one.
    static void Drop()
    {
        State& s = Get();
        const std::lock_guard lock(s.Mutex);
        s.Now = Mode::Drop;
        s.Notes.clear();
    }

private:
    enum class Mode { Hold, PassOn, Drop };
    struct Held
    {
        QtMsgType Type;
        QString Text;
    };
    struct State
    {
        std::mutex Mutex;
        Mode Now = Mode::Hold;
        std::vector<Held> Notes;
        QtMessageHandler Previous = nullptr;
    };

    static State& Get()
    {
        static State state;
        return state;
    }

    static void Forward(const State& s, QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s.Previous != nullptr) {
            s.Previous(type, context, text);
        } else {
            std::fputs(qPrintable(qFormatLogMessage(type, context, text) + QLatin1Char('\n')), stderr);
            std::fflush(stderr);
        }
    }

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        State& s = Get();
        std::unique_lock lock(s.Mutex);
        // A fatal or critical note tells why the program cannot go on: it is never held or dropped.
        const bool grave = type == QtFatalMsg || type == QtCriticalMsg;
        if (s.Now == Mode::Hold && !grave) {
            // A start writes a handful of notes; a flood before the decision is not kept whole.
            if (s.Notes.size() < 100)
                s.Notes.push_back({type, text});
            return;
        }
        if (s.Now == Mode::Drop && !grave)
            return;
        lock.unlock();
        Forward(s, type, context, text);
    }
};

// Holds what the program folder's seeding tells until the command line says who hears it: an
// unattended run's account and report, or the windows' boxes.
class HeldMessages : public shared::ForwardingUserInterface
{
public:
    using ForwardingUserInterface::ForwardingUserInterface;
    void Message(const std::string& text, const std::string& title = {}) override
    {
        held_.push_back({false, text, title});
    }
    void Remark(const std::string& text) override { held_.push_back({true, text, {}}); }
    void PassOn() { PassOnTo(Target()); }
    void PassOnTo(shared::UserInterface& to)
    {
        for (const Held& note : held_) {
            if (note.Remark)
                to.Remark(note.Text);
            else
                to.Message(note.Text, note.Title);
        }
        held_.clear();
    }

private:
    struct Held
    {
        bool Remark;
        std::string Text;
        std::string Title;
    };
    std::vector<Held> held_;
};

} // namespace

int main(int argc, char** argv)
{
    if (shared::AsksForHelp(argc, argv)) {
        std::cout << shared::UsageLine << '\n';
        return 0;
    }

    ToolkitNotes::HoldBack();
    // An unattended run works without a display, also with one named that cannot be opened.
    mainwindow::DisplayStart display;
    QApplication app(argc, argv);
    display.Opened();
    QApplication::setApplicationName(QStringLiteral("Korvalo"));

    // Without a screen nobody could close a message box: messages go to stderr instead, and only an
    // unattended run can do its work.
    const QString platform = QGuiApplication::platformName();
    const bool screen = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    const bool displayFailed = display.Failed(screen);
    exporting::StatusSink status;
    mainwindow::QtUserInterface boxes;
    shared::UserInterface& ui = screen ? static_cast<shared::UserInterface&>(boxes) : status;
    // The run's progress is for a person watching its output; errors and the summary are for all.
    const bool watched = isatty(STDERR_FILENO) == 1;
    status.SetProgressWritten(watched);
    // The report of a run (its summary, the logs left for a later run) is its output; stderr
    // keeps what needs a person, so that cron mails only a run that did not do its work.
    status.SetReportStream(std::cout);
    if (!screen)
        ToolkitNotes::Drop();

    std::filesystem::path folder;
    try {
        folder = shared::MakeProgramFolder();
    } catch (const std::exception& error) {
        ui.Message(error.what());
        return shared::FailureExitStatus;
    }

    shared::SingleInstanceLock lock(folder);
    if (lock.HeldByAnother()) {
        ui.Message(lock.Message());
        // The shipped files found nowhere are a reason of their own, which a start after the folder
        // is mended would only tell then.
        if (lock.FolderOutOfReach() && shared::ShippedDataFolder().empty())
            ui.Message(shared::NoShippedDataMessage(folder, shared::ShippedDataPlaces()));
        return shared::FailureExitStatus;
    }
    // The shipped files are brought into the folder only by the Korvalo that holds it: a start
    // refused above changed nothing another one uses.
    HeldMessages start(ui);
    shared::SeedProgramFolder(folder, start);

    // QApplication has taken its own options out of argc and argv.
    const shared::CommandLine line =
        shared::ReadCommandLine(shared::JoinArguments(argc, argv), folder, ui,
                                screen ? shared::CommandLineMessages::Boxes : shared::CommandLineMessages::Lines);
    // An unattended run waits for nobody, also where a display shows its status window: what the
    // start has to tell (no shipped files found, a changed file kept) goes to its account and its
    // report, and counts toward its exit status, as the run's own messages do.
    if (line.IsAutoExec)
        start.PassOnTo(status);
    else
        start.PassOn();

    if (screen && line.IsAutoExec)
        ToolkitNotes::Drop();
    else if (screen) {
        ToolkitNotes::PassOn();
        display.PassOnNotes();
    }

    if (line.IsAutoExec) {
        // With a screen, a run whose file keeps the program open goes on in the main window.
        // A display shows the run in the status window, whose account goes to stderr all the same.
        if (screen) {
            const int exitStatus =
                mainwindow::RunAutoExecWithStatusWindow(folder, line.File, std::cerr, watched, &std::cout);
            if (exitStatus == 0 && !status.Messages().empty())
                return shared::FailureExitStatus;
            return exitStatus;
        }
        graphs::ChartImageService graphImages;
        const auto result = program::RunUnattended(line.File, folder, status, false, graphImages);
        // What the start told on stderr (the program folder's data files out of reach) needs the
        // operator as much as what the run told.
        if (result.ExitStatus == 0 && !status.Messages().empty())
            return shared::FailureExitStatus;
        return result.ExitStatus;
    }
    if (!screen) {
        if (line.NotFound)
            return shared::FailureExitStatus;
        if (displayFailed && !line.WrongEnding) {
            std::cerr << "Korvalo cannot open the display " << display.Named()
                      << " for its windows (this user may not use it, or it is gone): start the windows where the "
                         "display may be used; an autoexec file (kvc) runs without one.\n";
            return shared::FailureExitStatus;
        }
        if (line.IsDataBase)
            std::cerr << shared::CollectionWithoutDisplayMessage(line.File) << '\n';
        else if (!line.WrongEnding)
            std::cerr << "There is no display for the windows: without one Korvalo runs an autoexec file only.\n";
        std::cerr << shared::UsageLine << '\n';
        return shared::UsageExitStatus;
    }
    return mainwindow::RunWindows(folder, line.IsDataBase ? line.File : std::string());
}
