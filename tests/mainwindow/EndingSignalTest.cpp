#include "support/EventPump.h"
#include "support/MainWindowFixture.h"

#include "logimport/StdLogReader.h"
#include "mainwindow/About.h"
#include "mainwindow/MenuOpeners.h"
#include "mainwindow/StartUp.h"
#include "shared/ProgramIni.h"
#include "store/WorkingCopy.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <thread>

namespace mainwindowtest {

class EndingSignalTest : public WindowTest
{
};

namespace {

// The windows' start over the program folder, as the program runs it. Where a signal does not end
// it, its windows would wait for somebody: after 8 s the open modal box is turned down, the loop
// is ended, and stillThere tells so.
int RunWindowsGuarded(const fs::path& folder, bool& stillThere)
{
    stillThere = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stillThere = true;
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
        QCoreApplication::quit();
    });
    guard.start(8000);
    const int status = mainwindow::RunWindows(folder, std::string());
    guard.stop();
    return status;
}

} // namespace

// A shutdown (SIGTERM) or a log-out (SIGHUP) ends the windows as a close does, and nobody is asked:
// nothing unsaved, the working copy goes; unsaved work stays in it for the next start to keep.
TEST_F(EndingSignalTest, ASignalEndsTheWindowsAsACloseWithoutAQuestion)
{
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    struct Case
    {
        std::string what;
        int signal;
        bool unsaved;
    };
    for (const Case& c : std::vector<Case>{{"SIGTERM, nothing unsaved", SIGTERM, false},
                                           {"SIGTERM after an import", SIGTERM, true},
                                           {"SIGHUP after an import", SIGHUP, true}}) {
        SCOPED_TRACE(c.what);
        Start(file.string());
        ASSERT_EQ(P().Collection().DataBaseFileName, file.string());
        if (c.unsaved) {
            P().ImportLogs({{Data("logimport/two-maps-crlf.log").string()}, "", 1, std::nullopt});
            window->Refresh();
        }
        ASSERT_EQ(P().Collection().DataBaseChanged, c.unsaved);

        ASSERT_EQ(::kill(::getpid(), c.signal), 0);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !window->isVisible(); }));
        EXPECT_TRUE(Seam().QuestionsAsked.empty());
        EXPECT_EQ(fs::exists(store::WorkingCopyPath()), c.unsaved);
        window.reset();

        // The next start keeps what was unsaved, and tells of it.
        const store::LeftoverWorkingCopy found = store::KeepLeftoverWorkingCopy();
        if (c.unsaved) {
            ASSERT_EQ(found.What, store::LeftoverWorkingCopy::Found::Kept);
            EXPECT_NE(store::LeftoverWorkingCopyMessage(found), "");
            fs::remove(found.Copy);
        } else {
            EXPECT_EQ(found.What, store::LeftoverWorkingCopy::Found::None);
        }
    }
}

// A shutdown while the start's message about a working copy it kept still waits for its OK: the
// message goes and the program ends as a close does, without a question, before it opens the
// collection and before its windows come up. The start returns at once with the status a close
// gives; it never goes on into windows that took the signal for done and would quit unasked.
TEST_F(EndingSignalTest, ASignalWhileTheStartsMessageIsOpenEndsTheProgram)
{
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    shared::ProgramIni ini;
    ini.DataBaseFileName = file.string();
    ASSERT_TRUE(shared::KorvaloIniSave(folder, ini, ini.Window));
    // Windows killed with unsaved work left their working copy.
    fs::copy_file(file, store::WorkingCopyPath());
    const fs::path kept = folder / "kvtemp copy.kvd";

    bool signalled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (signalled || box == nullptr || !box->text().contains(QString::fromStdString(kept.string())))
            return;
        signalled = true;
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    });
    watch.start(20);
    // Where the signal does not end the start, its windows would wait for somebody: this ends
    // them, and tells.
    bool stillThere = false;
    EXPECT_EQ(RunWindowsGuarded(folder, stillThere), 0);
    watch.stop();
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(stillThere);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
    shared::ProgramIni after;
    ASSERT_EQ(shared::KorvaloIniLoad(folder, after), shared::IniLoadOutcome::Read);
    EXPECT_EQ(after.DataBaseFileName, file.string());
}

// A shutdown (SIGTERM) or a log-out (SIGHUP) at any moment of a start with windows ends it as a
// close does: the start returns with a close's status, the INI file keeps the collection it named,
// and no working copy stays. Above all no window waits hidden for a quit that has already been:
// that start would never end and would hold the program folder's lock, so that every later start
// and run in the folder is refused as "already running".
TEST_F(EndingSignalTest, ASignalAtAnyMomentOfAStartEndsIt)
{
    using mainwindow::StartStep;
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    struct Case
    {
        std::string what;
        StartStep step;
        int signal;
    };
    for (const Case& c : std::vector<Case>{{"SIGTERM, the window made", StartStep::WindowMade, SIGTERM},
                                           {"SIGTERM, the load over", StartStep::Loaded, SIGTERM},
                                           {"SIGHUP, the load over", StartStep::Loaded, SIGHUP},
                                           {"SIGTERM, the windows running", StartStep::Running, SIGTERM}}) {
        SCOPED_TRACE(c.what);
        shared::ProgramIni ini;
        ini.DataBaseFileName = file.string();
        ini.RecentDatabases = {file.string()};
        ASSERT_TRUE(shared::KorvaloIniSave(folder, ini, ini.Window));

        bool signalled = false;
        mainwindow::StartStepWatcher() = [&](StartStep step) {
            if (step != c.step)
                return;
            signalled = true;
            ASSERT_EQ(::kill(::getpid(), c.signal), 0);
            // Past the watch's interval: the next events the start lets run take the signal.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        };
        // Where the signal does not end the start, nothing else would: this does, and tells.
        bool stillThere = false;
        const int status = RunWindowsGuarded(folder, stillThere);
        mainwindow::StartStepWatcher() = nullptr;
        // The last window's close posts a quit for the loop that has ended already; in this
        // process it would end the next test's loops at once.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);

        EXPECT_EQ(status, 0);
        EXPECT_TRUE(signalled);
        EXPECT_FALSE(stillThere);
        EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
        shared::ProgramIni after;
        ASSERT_EQ(shared::KorvaloIniLoad(folder, after), shared::IniLoadOutcome::Read);
        EXPECT_EQ(after.DataBaseFileName, file.string());
        EXPECT_EQ(after.RecentDatabases, ini.RecentDatabases);
    }
}

namespace {

// Set by the stand-in for the end a signal brings a program that has not taken it.
volatile std::sig_atomic_t endingSignalTaken = 0;
extern "C" void NoteEndingSignal(int) { endingSignalTaken = 1; }

// Sends SIGTERM once, as the splash comes up, and lets the time pass in which a window that takes
// the signal would look for it.
class SignalAtTheSplash : public QObject
{
public:
    bool Sent = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!Sent && event->type() == QEvent::Show && qobject_cast<mainwindow::About*>(watched) != nullptr) {
            Sent = true;
            EXPECT_EQ(::kill(::getpid(), SIGTERM), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return false;
    }
};

} // namespace

// A signal while the splash paints comes before the main window exists: it ends the program as it
// ends any other, with nothing read or written (here a handler of the test stands in for that
// end, and the start goes on). The main window then reads the INI file as the user left it. A
// window made before the splash would take that signal for its end, before its INI file was
// read, and write its defaults over the user's file.
TEST_F(EndingSignalTest, ASignalWhileTheSplashPaintsLeavesTheIniFileAsItWas)
{
    using mainwindow::StartStep;
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    shared::ProgramIni ini;
    ini.DataBaseFileName = file.string();
    ini.RecentDatabases = {file.string()};
    ASSERT_TRUE(shared::KorvaloIniSave(folder, ini, ini.Window));

    endingSignalTaken = 0;
    struct sigaction standIn
    {
    };
    standIn.sa_handler = &NoteEndingSignal;
    sigemptyset(&standIn.sa_mask);
    struct sigaction before
    {
    };
    ASSERT_EQ(::sigaction(SIGTERM, &standIn, &before), 0);
    SignalAtTheSplash signal;
    qApp->installEventFilter(&signal);
    std::string opened;
    // The windows up, the person quits: the INI file is written as the start read it.
    mainwindow::StartStepWatcher() = [&](StartStep step) {
        if (step != StartStep::Running)
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<mainwindow::Korvalo*>(top)) {
                opened = main->Program().Collection().DataBaseFileName;
                main->close();
            }
    };
    bool stillThere = false;
    const int status = RunWindowsGuarded(folder, stillThere);
    mainwindow::StartStepWatcher() = nullptr;
    qApp->removeEventFilter(&signal);
    ::sigaction(SIGTERM, &before, nullptr);
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(stillThere);
    ASSERT_TRUE(signal.Sent);
    EXPECT_EQ(endingSignalTaken, 1) << "a window took the signal";
    EXPECT_EQ(opened, file.string());
    shared::ProgramIni after;
    ASSERT_EQ(shared::KorvaloIniLoad(folder, after), shared::IniLoadOutcome::Read);
    EXPECT_EQ(after.DataBaseFileName, file.string());
    EXPECT_EQ(after.RecentDatabases, ini.RecentDatabases);
}

// A shutdown while a message of an import waits for its OK (a log of the wrong kind, chosen
// through File > Add a Log): the message goes, the import ends as it would after the OK, and the
// program ends as a close does, without a question. Nothing waits for the SIGKILL that follows.
TEST_F(EndingSignalTest, ASignalWhileAnImportsMessageIsOpenEndsTheProgram)
{
    const fs::path file = home.path() / "cup.kvd";
    MakeCollection(file, {Data("mainwindow/reference.log")});
    const fs::path notes = home.Write("logs/notes.log", "a few notes\r\nand nothing else\r\n");
    Start(file.string());
    Seam().FileLists.push_back({notes.string()});
    ChooseFromMenu("mnAddAnyLog");
    dialogs::frmSelectLog* dialog = window->Openers().SelectLog();
    ASSERT_NE(dialog, nullptr);
    ChooseQuake2StandardLog(*dialog);
    // From here the message really opens and waits, as it does for a person.
    Seam().On = false;

    const std::string wrongKind = logimport::StdLogText::NoHeader;
    bool signalled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (signalled || box == nullptr || box->text() != QString::fromStdString(wrongKind))
            return;
        signalled = true;
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    });
    watch.start(20);
    // Where the signal leaves the message open, nobody else closes it: this does, and tells.
    bool stillThere = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            stillThere = true;
            modal->reject();
        }
    });
    guard.start(4000);

    QTest::mouseClick(&dialog->cmdOK(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return window->Ended() && !window->isVisible(); }, 8000));
    guard.stop();
    watch.stop();
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(Seam().Messages, std::vector<std::string>{wrongKind});
    EXPECT_TRUE(Seam().QuestionsAsked.empty());
}

} // namespace mainwindowtest
