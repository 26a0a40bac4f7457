#include "support/MainWindowFixture.h"

#include "AutoExecFiles.h"

#include "dialogs/AutoExecStatus.h"
#include "export/StatusSink.h"
#include "mainwindow/GamesTreeWidget.h"
#include "mainwindow/SelectionControls.h"
#include "mainwindow/StartUp.h"
#include "program/FileCommands.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <sstream>

namespace mainwindowtest {
namespace {

using testsupport::ReadFileBytes;

// An autoexec file that imports `log` into a new untitled collection, saves it and deletes the log.
fs::path WriteUntitledSaveRun(const testsupport::TempHome& home, const fs::path& log)
{
    fs::create_directories(home.path() / "html");
    return WriteAutoExec(home, {{"DatabaseFile", ""},
                                {"LogFile", log.string()},
                                {"DeleteLogAfterReading", "1"},
                                {"ExportToHTML", "0"},
                                {"SaveDataBase", "1"},
                                {"CloseKorvalo", "1"}});
}

TEST_F(WindowTest, ARunThatKeepsTheProgramOpenEndsInTheMainWindow)
{
    const fs::path file = home.path() / "stats.kvd";
    MakeCollection(file, {});
    // The reference log under a patch of its own.
    std::string text = ReadFileBytes(Data("mainwindow/reference.log"));
    text.insert(text.find("\t\tMap"), "\t\tPatchName\tRocket\r\n");
    const fs::path log = home.Write("logs/ref.log", text);
    fs::create_directories(home.path() / "html");
    const fs::path run = WriteAutoExec(home, {{"DatabaseFile", file.string()},
                                              {"LogFile", log.string()},
                                              {"DeleteLogAfterReading", "0"},
                                              {"ExportToHTML", "0"},
                                              {"SaveDataBase", "0"},
                                              {"CloseKorvalo", "0"}});
    std::ostringstream lines;
    exporting::StatusSink status(lines);

    // Looks at the window once the program runs with it (the run lets events run too, before the
    // window is shown), then quits without saving. A timer of this test only: it must not fire in
    // another test should the run end early.
    bool shown = false;
    std::string title;
    std::vector<std::string> names;
    std::vector<std::string> nodes;
    std::vector<std::string> patches;
    bool changed = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<mainwindow::Korvalo*>(top);
            if (main == nullptr || !main->isVisible())
                continue;
            look.stop();
            shown = true;
            title = main->windowTitle().toStdString();
            names = ShownColumn(main->Table().Players(), 1);
            for (QTreeWidgetItemIterator it(&main->Choosers().TreeView1()); *it; ++it)
                nodes.push_back((*it)->text(0).toStdString());
            QComboBox& patch = main->Choosers().ChoosePatch();
            for (int i = 0; i < patch.count(); ++i)
                patches.push_back(patch.itemText(i).toStdString());
            changed = main->Program().Collection().DataBaseChanged;
            main->Ui().Seam().On = true;
            main->Ui().Seam().Questions = {shared::Answer::No};
            main->close();
        }
    });
    look.start(10);
    const int exitStatus = mainwindow::RunAutoExecWithWindow(folder, run.string(), status);
    EXPECT_EQ(exitStatus, 0) << lines.str();
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Korvalo: " + file.string());
    EXPECT_EQ(names, (std::vector<std::string>{"Alice", "Bob", "Carl", "Totals / Av."}));
    // The tree and the patch chooser hold what the run imported.
    EXPECT_EQ(nodes, (std::vector<std::string>{"All Games", "ref", "dm1"}));
    EXPECT_EQ(patches, (std::vector<std::string>{"All Patches", "Rocket"}));
    // Imported and not saved, as the file asked.
    EXPECT_TRUE(changed);
    EXPECT_TRUE(fs::exists(log));
    // The quit afterwards is an ordinary one: the working copy goes.
    EXPECT_FALSE(fs::exists(store::WorkingCopyPath()));
}

// With a display, a run that saves a new collection asks for its name in Save As, the one dialog
// it shows; cancelled, nothing is saved, the log is kept and the run fails.
TEST_F(WindowTest, ARunWithADisplayNamesItsNewCollectionInSaveAs)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "named");
        const fs::path named = home.path() / (cancel ? "cancelled.kvd" : "named.kvd");
        const fs::path log = home.Write("logs/ref.log", ReadFileBytes(Data("mainwindow/reference.log")));
        const fs::path run = WriteUntitledSaveRun(home, log);
        std::ostringstream lines;
        exporting::StatusSink status(lines);
        window = std::make_unique<mainwindow::Korvalo>(folder);
        Seam().On = true;
        Seam().Files = {cancel ? std::nullopt : std::optional<std::string>(named.string())};

        const int exitStatus = mainwindow::RunAutoExecInWindow(*window, run.string(), status);
        EXPECT_EQ(Seam().FileDialogTitles, (std::vector<std::string>{std::string(program::SaveDialogTitle)}));
        EXPECT_TRUE(Seam().QuestionsAsked.empty());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(fs::exists(named), !cancel);
        EXPECT_EQ(fs::exists(log), cancel);
        if (cancel) {
            EXPECT_NE(exitStatus, 0);
            EXPECT_NE(lines.str().find("no file was chosen"), std::string::npos) << lines.str();
            EXPECT_NE(lines.str().find("The log is kept because the database was not saved"), std::string::npos);
            EXPECT_TRUE(P().Collection().DataBaseChanged);
        } else {
            EXPECT_EQ(exitStatus, 0) << lines.str();
            EXPECT_EQ(P().Collection().DataBaseFileName, named.string());
            EXPECT_EQ(P().Collection().MapCount, 1);
            EXPECT_FALSE(P().Collection().DataBaseChanged);
            EXPECT_EQ(P().Ini().DataBaseFileName, named.string());
        }
        window.reset();
    }
}

// The "replace it?" question of the run's Save As is the person's at the dialog: Yes replaces the
// chosen collection, No saves nothing. The status sink must not answer it for them.
TEST_F(WindowTest, ARunsSaveAsAsksThePersonBeforeReplacingAFile)
{
    for (const shared::Answer answer : {shared::Answer::Yes, shared::Answer::No}) {
        const bool replace = answer == shared::Answer::Yes;
        SCOPED_TRACE(replace ? "replaced" : "kept");
        const fs::path existing = home.path() / "existing.kvd";
        MakeCollection(existing, {});
        const std::string existingBytes = ReadFileBytes(existing);
        const fs::path log = home.Write("logs/ref.log", ReadFileBytes(Data("mainwindow/reference.log")));
        const fs::path run = WriteUntitledSaveRun(home, log);
        std::ostringstream lines;
        exporting::StatusSink status(lines);
        window = std::make_unique<mainwindow::Korvalo>(folder);
        Seam().On = true;
        Seam().Files = {existing.string()};
        Seam().Questions = {answer};

        const int exitStatus = mainwindow::RunAutoExecInWindow(*window, run.string(), status);
        EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::OverwriteQuestion)}));
        EXPECT_EQ(fs::exists(log), !replace);
        if (replace) {
            EXPECT_EQ(exitStatus, 0) << lines.str();
            EXPECT_NE(ReadFileBytes(existing), existingBytes);
            EXPECT_EQ(P().Collection().DataBaseFileName, existing.string());
            EXPECT_EQ(P().Collection().KVOptions.DataDir, home.path().string() + "/");
            EXPECT_FALSE(P().Collection().DataBaseChanged);
        } else {
            EXPECT_NE(exitStatus, 0);
            EXPECT_NE(lines.str().find("no file was chosen"), std::string::npos) << lines.str();
            EXPECT_EQ(ReadFileBytes(existing), existingBytes);
            EXPECT_TRUE(P().Collection().DataBaseChanged);
        }
        window.reset();
        fs::remove(existing);
    }
}

// What the status window showed each time the run let events run.
struct StatusSample
{
    std::string Caption;
    std::string Task;
    bool CancelShown = false;
    int BarMax = 0;
};

TEST_F(WindowTest, ARunWithADisplayShowsItsStatusWindowAndEscapeLeavesThePlainSiteWhole)
{
    const fs::path file = home.path() / "stats.kvd";
    MakeCollection(file, {});
    {
        // The plain site: the collection's "Use templates" off.
        testsupport::RecordingUserInterface ui;
        program::Program program(folder, ui);
        ASSERT_EQ(program.Open(file.string()), store::LoadResult::Opened);
        program.Options().UseTemplate = 0;
        ASSERT_TRUE(program.Save().has_value());
        store::DeleteWorkingCopy(program.Collection());
    }
    const fs::path log = home.Write("logs/ref.log", ReadFileBytes(Data("mainwindow/reference.log")));
    fs::create_directories(home.path() / "html");
    const fs::path run = WriteAutoExec(home, {{"DatabaseFile", file.string()},
                                              {"LogFile", log.string()},
                                              {"DeleteLogAfterReading", "0"},
                                              {"TopLogo", ""},
                                              {"BotLogo", ""},
                                              {"WallPaper", ""},
                                              {"SaveDataBase", "0"},
                                              {"CloseKorvalo", "1"}});
    std::ostringstream account;

    // Samples the status window whenever the run lets events run, and presses Escape on it once.
    std::vector<StatusSample> samples;
    bool escaped = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* status = qobject_cast<dialogs::AutoExecStatus*>(top);
            if (status == nullptr || !status->isVisible())
                continue;
            samples.push_back({status->windowTitle().toStdString(), status->CurTaskLabel().text().toStdString(),
                               status->CancleAutoExec().isVisible(), status->ProgBar().maximum()});
            if (!escaped && samples.back().Task.find("Writing") != std::string::npos) {
                escaped = true;
                QTest::keyClick(status, Qt::Key_Escape);
            }
        }
    });
    look.start(0);
    const int exitStatus = mainwindow::RunAutoExecWithStatusWindow(folder, run.string(), account);
    look.stop();
    const std::string lines = account.str();
    EXPECT_EQ(exitStatus, 0) << lines;

    ASSERT_FALSE(samples.empty());
    bool sawRun = false;
    for (const StatusSample& sample : samples) {
        if (sample.Caption != "Korvalo Autoexec Status" || !sample.CancelShown || sample.Task.empty())
            continue;
        sawRun = true;
        // Every task line shown was written to the account as well.
        std::istringstream taskLines(sample.Task);
        for (std::string taskLine; std::getline(taskLines, taskLine);)
            EXPECT_NE(lines.find(taskLine + "\n"), std::string::npos) << taskLine;
    }
    EXPECT_TRUE(sawRun);
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const StatusSample& s) { return s.BarMax > 1; }));
    EXPECT_NE(lines.find("Loading database!\n"), std::string::npos) << lines;

    // Escape during the plain site changed the task text only: the site was written to its end.
    ASSERT_TRUE(escaped) << lines;
    EXPECT_NE(lines.find("Escape has been pressed: Aborting ... \n"), std::string::npos);
    EXPECT_TRUE(fs::exists(home.path() / "html" / "main.html"));
    EXPECT_TRUE(fs::exists(home.path() / "html" / "legend.html"));
}

} // namespace
} // namespace mainwindowtest
