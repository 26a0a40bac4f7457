/*
 * Drives the Create Autoexec File dialog from the main window's menu as a person would, and checks
 * what it shows, what it refuses and what it writes. Each test builds a collection with WriteLog
 * and MakeCollection and starts the window on it. Open then opens the dialog and keeps it in a
 * QPointer, so a closed dialog shows as a null pointer once Settle has run. Control and its
 * wrappers find widgets by object name, and Type, Choose and Press act on them. File choosers,
 * folder choosers and questions take their answers from queues on Seam() that a test fills before
 * pressing a button, and messages collect in Seam().Messages.
 */
#include "dialogs/CreateAutoExec.h"
#include "export/AutoExecFile.h"
#include "mainwindow/ExportOpener.h"
#include "program/FileCommands.h"
#include "store/FormularEditing.h"
#include "store/KVOptions.h"
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <iostream>

namespace mainwindowtest {
namespace {

using testsupport::ReadFileBytes;

// Splits the bytes at each CR LF pair and drops the pair. A tail with no CR LF after it is kept
// with "<no CR LF>" appended, so a missing terminator shows in the last line. For example,
// "a\r\nb" gives {"a", "b<no CR LF>"}, "a\r\n" gives {"a"} and an empty string gives no lines.
std::vector<std::string> SplitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // end is set inside the condition, and start moves two past it, over both bytes of the
    // separator.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start) + "<no CR LF>");
    return lines;
}

class CreateAutoExecTest : public WindowTest
{
protected:
    // The collection each test makes and starts the window on, in the test's home folder.
    fs::path collection = home.path() / "cup.kvd";
    // QPointer turns null when the dialog is deleted, which is how the tests see that Cancel or a
    // save closed it.
    QPointer<dialogs::frmCreateAutoExec> dialog;

    // A short tab-separated log with CR LF line ends: a header, one map, a game start, three kills
    // among three players and a game end. It is written under home, and the path is returned.
    fs::path WriteLog(const std::string& name)
    {
        std::string log = "\t\tStdLog\t1.22\r\n\t\tMap\tdm1\r\n\t\tGameStart\t\t\t0\r\n";
        log += "AB\tGabby\tKill\tRailgun\t1\t10\r\nGabby\tCid\tKill\tShotgun\t1\t30\r\n";
        log += "Cid\tAB\tKill\tRailgun\t1\t40\r\n\t\tGameEnd\t\t\t600\r\n";
        return home.Write(name, log);
    }

    // Opens the dialog through its menu entry and takes it from the export opener. It uses EXPECT
    // because gtest's ASSERT macros compile only in functions that return void.
    dialogs::frmCreateAutoExec& Open()
    {
        Trigger("mnCreateAutoexecFile");
        dialog = window->Export().Dialog();
        EXPECT_FALSE(dialog.isNull());
        return *dialog;
    }

    template <typename T>
    T& Control(const char* name)
    {
        // Looks the control up by type and object name. The name goes into the failure message so
        // that a renamed widget is easy to find.
        T* control = dialog->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    QLineEdit& Box(const char* name) { return Control<QLineEdit>(name); }
    QCheckBox& Check(const char* name) { return Control<QCheckBox>(name); }
    QComboBox& List(const char* name) { return Control<QComboBox>(name); }

    // Clears the box with select-all and Backspace, then types key by key, so the box's editing
    // signals fire as they would for a person. The final check catches any text the box rejected
    // or altered.
    void Type(const char* name, const std::string& text)
    {
        QLineEdit& box = Box(name);
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClicks(&box, QString::fromStdString(text));
        EXPECT_EQ(box.text().toStdString(), text) << name;
    }
    static void Press(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }
    void Choose(const char* list, const char* entry)
    {
        QComboBox& box = List(list);
        // findText returns -1 for an entry the list does not offer, and the ASSERT then stops this
        // helper before the index is used.
        const int index = box.findText(QString::fromUtf8(entry));
        ASSERT_GE(index, 0) << entry;
        box.setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // here to run the dialog's handlers for the list.
        emit box.activated(index);
    }
    // Runs only the pending deferred deletes, so an object scheduled with deleteLater, such as a
    // closed dialog, is destroyed and its QPointer reads null.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The controls an autoexec file needs, filled in with a log and an HTML folder that exist.
    void FillForAutoExec()
    {
        const fs::path log = WriteLog("logs/next.log");
        fs::create_directories(home.path() / "html");
        // Queued before "Log filename" is chosen, so that choice takes this path from the file
        // queue as the log.
        Seam().Files.push_back(log.string());
        Choose("cbLogName", "Log filename");
        // The HTML folder is typed with a trailing slash, the form the choosers write it in.
        Type("txtHTMLDir", (home.path() / "html").string() + "/");
        Choose("cbLogType", "Standard Log");
        Check("chkSaveDatabase").setChecked(false);
        Type("txtGameName", "Cup");
    }
};

TEST_F(CreateAutoExecTest, TheMenuHidesTheMainWindowAndCancelBringsItBackWithNoOptionChanged)
{
    // The options, the type display flags and a cleared changed flag are kept, so the end of the
    // test can show that Cancel left all three as they were.
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    const store::KVOptions before = P().Options();
    const std::vector<bool> shown = P().Collection().TypeDisplay;
    P().Collection().DataBaseChanged = false;

    dialogs::frmCreateAutoExec& d = Open();
    EXPECT_EQ(d.windowTitle().toStdString(), "Create Autoexec File");
    EXPECT_TRUE(d.isVisible());
    // While the dialog is open, the main window is hidden.
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(d.TabStrip1().count(), 6);
    std::vector<std::string> tabs;
    for (int i = 0; i < d.TabStrip1().count(); ++i)
        tabs.push_back(d.TabStrip1().tabText(i).toStdString());
    EXPECT_EQ(tabs,
              (std::vector<std::string>{"General", "Logs", "HTML Export", "HTML Graphics", "Ex. Fields", "Param."}));
    EXPECT_TRUE(d.cmdExeHTML().isEnabled());
    // No clans in this collection.
    EXPECT_FALSE(Check("chkClanTeamTables").isEnabled());

    // One change on each of several tabs, none of which Cancel may keep.
    Type("txtHTMLDir", "/somewhere/else/");
    Type("txtGraphWidth", "99999");
    Press(d.TypeOfScoreToExport(0));
    Press(Check("chkRanking"));
    Type("txtMissionParameters_2", "changed");
    // cmdCancle is the dialog's own spelling of its Cancel button.
    Press(d.cmdCancle());
    Settle();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(P().Options() == before);
    EXPECT_EQ(P().Collection().TypeDisplay, shown);
    EXPECT_FALSE(P().Collection().DataBaseChanged);
    EXPECT_TRUE(Seam().Messages.empty());
}

TEST_F(CreateAutoExecTest, ExportNowNeedsAGameAndAMap)
{
    MakeCollection(collection, {});
    Start(collection.string());
    // With no game and no map in the collection, "Export now" starts disabled.
    EXPECT_FALSE(Open().cmdExeHTML().isEnabled());
    // "Save Settings" and "Create Autoexec" stay usable.
    EXPECT_TRUE(dialog->cmdSaveOptions().isEnabled());
    EXPECT_TRUE(dialog->cmdSave().isEnabled());
}

// A new collection holds no game, so "Save Database As ..." is greyed out. The way to name it
// empty: "Save Settings" in the export dialog changes it, and quitting then asks to save it and
// opens the Save As dialog.
TEST_F(CreateAutoExecTest, ANewEmptyCollectionIsNamedBySavingTheSettingsAndQuitting)
{
    Start();
    ChooseFromMenu("MnNew");
    EXPECT_FALSE(Action("MnSave0")->isEnabled());
    EXPECT_FALSE(Action("MnSave1")->isEnabled());
    EXPECT_FALSE(P().Collection().DataBaseChanged);

    dialogs::frmCreateAutoExec& d = Open();
    // Save Settings on an empty new collection gives no message and marks the collection as
    // changed, which is what makes quitting ask.
    Press(d.cmdSaveOptions());
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    Press(d.cmdCancle());
    Settle();
    ASSERT_TRUE(window->isVisible());

    const fs::path named = home.path() / "friday.kvd";
    // One Yes for the save question and one name for the Save As chooser; after the close, both
    // have been used.
    Seam().Questions = {shared::Answer::Yes};
    Seam().Files = {named.string()};
    QCloseEvent close;
    // A close event sent to the window's handle runs the window's close handling without a person
    // clicking.
    QApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_EQ(Seam().QuestionsAsked, (std::vector<std::string>{std::string(program::SaveYourQuestion)}));
    EXPECT_TRUE(Seam().Files.empty());
    EXPECT_TRUE(fs::is_regular_file(named));
    EXPECT_EQ(P().Collection().DataBaseFileName, named.string());
}

TEST_F(CreateAutoExecTest, UseTemplatesShowsTheTemplateBoxesAndHidesThePlainOnes)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    // Templates are turned off before the dialog opens, so it opens in its plain state.
    P().Options().UseTemplate = 0;
    Open();
    struct Shown
    {
        const char* name;
        bool withTemplates;
    };
    // withTemplates tells which mode each box belongs to. chkLegend is shown in both modes, as
    // shouldShow below spells out.
    const std::vector<Shown> boxes = {
        {"chkRankingByMapName", true}, {"chkDatabaseInfo", true}, {"chkClanTeamTables", false},
        {"chkTeamDebriefs", false},    {"chkCTF", false},         {"chkLegend", true}};
    // Opened with templates off: the design state, template-only boxes hidden.
    for (const Shown& box : boxes)
        EXPECT_EQ(Check(box.name).isHidden(), box.withTemplates && std::string(box.name) != "chkLegend") << box.name;
    EXPECT_TRUE(Check("chkDefaultTemplate").isEnabled());

    // Starting from off, three clicks turn templates on, off and on again, so both directions are
    // covered and the second on shows that switching can be repeated.
    for (bool templates : {true, false, true}) {
        SCOPED_TRACE(templates);
        Press(Check("chkUseTemplate"));
        ASSERT_EQ(Check("chkUseTemplate").isChecked(), templates);
        for (const Shown& box : boxes) {
            const bool shouldShow = std::string(box.name) == "chkLegend" || box.withTemplates == templates;
            EXPECT_EQ(!Check(box.name).isHidden(), shouldShow) << box.name;
        }
        EXPECT_EQ(Check("chkDefaultTemplate").isEnabled(), templates);
        // The plain site's text, colour and wall frames can be edited only while templates are
        // off.
        for (const char* frame : {"fmeHTMLText", "fmeHTMLColor", "fmeHTMLWall"})
            EXPECT_EQ(Control<QGroupBox>(frame).isEnabled(), !templates) << frame;
    }
}

TEST_F(CreateAutoExecTest, DemoLogsCannotRunUnattended)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    Open();
    FillForAutoExec();
    // Demo disables the death data list.
    Choose("cbLogType", "Demo");
    EXPECT_FALSE(List("cmbDeathDataFile").isEnabled());
    // A target is queued so that only the log type check can stop the save; no file appears and
    // the dialog stays open.
    Seam().Files.push_back((home.path() / "run.kvc").string());
    Press(dialog->cmdSave());
    ASSERT_FALSE(Seam().Messages.empty());
    EXPECT_EQ(Seam().Messages.back(), "You have to specify the log type!");
    EXPECT_FALSE(fs::exists(home.path() / "run.kvc"));
    EXPECT_FALSE(dialog.isNull());
}

TEST_F(CreateAutoExecTest, TheWrittenFileReadsBackToTheDialogsSettings)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    // A fresh collection's last type-of-score id is 22. The loop over TypeOfScoreExport and the
    // line holding "22" below rely on this.
    ASSERT_EQ(P().Collection().LastTypeOfScoreID, 22);
    P().Collection().DataBaseChanged = false;
    dialogs::frmCreateAutoExec& d = Open();
    FillForAutoExec();
    Choose("cbLogType", "Client Log");
    ASSERT_TRUE(List("cmbDeathDataFile").isEnabled());
    ASSERT_GT(List("cmbDeathDataFile").count(), 0);
    // LastMap is read back as ExportMapsGamesRange 2.
    Choose("cbExportRange", "LastMap");
    Choose("cbGraphFormat", "png");
    Type("txtGraphWidth", "640");
    Type("txtMinKillsOfPlayer", "3");
    // A top-X value of 0 is written as an empty OnlySchowTopXPlayer line and read back as 0.
    Type("txtOnlyTopXPlayer", "0");
    Check("chkRanking").setChecked(true);
    Check("chkHighScores").setChecked(false);
    Check("chkDebriefs_1").setChecked(true);
    // Box 4 off and box 7 on; after the save these become TypeDisplay[5] false and TypeDisplay[8]
    // true, so box i stands for category i + 1.
    d.TypeOfScoreToExport(4).setChecked(false);
    d.TypeOfScoreToExport(7).setChecked(true);
    Type("txtMissionParameters_0", "Capture");
    // A non-ASCII title checks that UTF-8 survives both the write and the read.
    Box("txtTopText").setText(QString::fromUtf8("Na\xC3\xAFve cup"));
    // Taken before the save, because the save closes the dialog and Settle then deletes it.
    const exporting::ExportDialogValues values = d.Values();

    // Typed without its extension: the file gets ".kvc".
    Seam().Files.push_back((home.path() / "run").string());
    Press(d.cmdSave());
    ASSERT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    const fs::path file = home.path() / "run.kvc";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(home.path() / "run"));

    const std::string bytes = ReadFileBytes(file);
    const auto lines = SplitCrLf(bytes);
    // 77 lines is the whole file with a CR LF after each line; a missing final CR LF would show as
    // the "<no CR LF>" suffix.
    ASSERT_EQ(lines.size(), 77u);
    // Client Log is written as LogType 0; Standard Log is read back as 1 in a later test.
    EXPECT_EQ(lines[2], "LogType=0");
    EXPECT_EQ(lines[13], "OnlySchowTopXPlayer=");
    EXPECT_EQ(lines[15], "IndividualPlayerTable=0");
    EXPECT_EQ(lines[44], "22");

    // Parsing against the program folder must succeed, and on failure it reports the message and
    // the line.
    const auto read = exporting::ParseAutoExecFile(bytes, folder);
    ASSERT_TRUE(read.Ok()) << read.Message << " at line " << read.Line;
    const exporting::AutoExecSettings& s = read.Settings;
    const exporting::AutoExecDialogValues& v = values.AutoExec;
    EXPECT_EQ(s.LogFile, v.LogName);
    EXPECT_EQ(s.LogType, 0);
    EXPECT_EQ(s.GameName, "Cup");
    EXPECT_EQ(s.PatchName, v.PatchName);
    EXPECT_EQ(s.HTMLDir, v.HTMLDir);
    EXPECT_EQ(s.ExportMapsGamesRange, 2);
    EXPECT_EQ(s.SortTableBy, v.SortCriterion);
    EXPECT_EQ(s.MinKillsOfPlayer, 3);
    EXPECT_EQ(s.OnlyShowTopXPlayer, 0);
    EXPECT_EQ(s.RankingTable, 1);
    EXPECT_EQ(s.HighScoreTable, 0);
    EXPECT_EQ(s.ExportPlayerDebriefLong, 1);
    EXPECT_EQ(s.GraphWidth, 640);
    EXPECT_EQ(s.GraphFormat, "png");
    EXPECT_EQ(s.GeneralHTMLFont, v.GenFont);
    EXPECT_EQ(s.TopText, "Na\xC3\xAFve cup");
    EXPECT_EQ(s.Quake1Or2Log, 1); // the dialog's game list is empty
    for (std::size_t k = 0; k < 22; ++k)
        EXPECT_EQ(s.TypeOfScoreExport[k], v.TypeOfScoreToExport[k] ? 1 : 0) << k;
    EXPECT_EQ(s.TypeOfScoreExport[4], 0);
    EXPECT_EQ(s.TypeOfScoreExport[7], 1);
    EXPECT_EQ(s.MissionParameters[0], "Capture");
    EXPECT_EQ(s.DeathDataFile, v.DeathDataFile);
    EXPECT_FALSE(s.DeathDataFile.empty());
    EXPECT_EQ(s.UseTemplate, v.UseTemplate ? 1 : 0);

    // The settings became the options, the collection counts as changed, the dialog is gone.
    Settle();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Options().GraphWidth, 640);
    EXPECT_EQ(P().Options().GraphFormat, "png");
    EXPECT_EQ(P().Options().ExRange, 2);
    EXPECT_EQ(P().Options().LogType, 0);
    EXPECT_FALSE(P().Collection().TypeDisplay[5]);
    EXPECT_TRUE(P().Collection().TypeDisplay[8]);
}

// The help's way to a run over a server's folder: "Last" and the folder, then "All" typed over
// "Last" at the end of the box. The written file names the folder with All, which a run reads as
// every closed log of the folder.
TEST_F(CreateAutoExecTest, AllTypedOverLastWritesARunOverTheFolder)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    dialogs::frmCreateAutoExec& d = Open();
    FillForAutoExec();
    // The folder that choosing "Last" asks for.
    Seam().Folders.push_back((home.path() / "logs").string());
    Choose("cbLogName", "Last");
    QLineEdit& box = Box("txtLogName");
    // Choosing "Last" fills the box with the chosen folder plus "/Last".
    ASSERT_EQ(box.text().toStdString(), (home.path() / "logs").string() + "/Last");
    box.setFocus();
    // End, then four Backspaces, remove exactly "Last" before "All" is typed.
    QTest::keyClick(&box, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, QStringLiteral("All"));

    Seam().Files.push_back((home.path() / "server.kvc").string());
    Press(d.cmdSave());
    ASSERT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    const std::string bytes = ReadFileBytes(home.path() / "server.kvc");
    const auto lines = SplitCrLf(bytes);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[1], "LogFile=" + (home.path() / "logs").string() + "/All");
    const auto read = exporting::ParseAutoExecFile(bytes, folder);
    ASSERT_TRUE(read.Ok()) << read.Message << " at line " << read.Line;
    // Read back, the folder becomes LogPath with its trailing slash, and AllLogs is -1.
    EXPECT_EQ(read.Settings.LogPath, (home.path() / "logs").string() + "/");
    EXPECT_EQ(read.Settings.AllLogs, -1);
}

TEST_F(CreateAutoExecTest, WithoutADataFileOnlyLogsThatNeedNoneGetAFile)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    // Removing every .kvl file from the program folder leaves nothing for the death data list to
    // offer.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".kvl")
            fs::remove(entry.path());
    Start(collection.string());
    dialogs::frmCreateAutoExec& d = Open();
    FillForAutoExec();
    Choose("cbLogType", "Client Log");
    EXPECT_EQ(List("cmbDeathDataFile").count(), 0);
    const fs::path file = home.path() / "plain.kvc";
    Seam().Files.push_back(file.string());
    Press(d.cmdSave());
    ASSERT_FALSE(Seam().Messages.empty());
    // Client Log with an empty death data list refuses the save, and its message names the death
    // data file.
    EXPECT_NE(Seam().Messages.back().find("death data file"), std::string::npos) << Seam().Messages.back();
    EXPECT_FALSE(fs::exists(file));

    Seam().Messages.clear();
    Choose("cbLogType", "Standard Log");
    // Replaced rather than appended, so exactly one path waits whether or not the refused save
    // used the first one.
    Seam().Files = {file.string()};
    Press(d.cmdSave());
    ASSERT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    const std::string bytes = ReadFileBytes(file);
    const auto lines = SplitCrLf(bytes);
    ASSERT_EQ(lines.size(), 77u);
    // Standard Log writes an empty DeathDataFile line, which is read back as an empty string with
    // LogType 1.
    EXPECT_EQ(lines[74], "DeathDataFile=");
    const auto read = exporting::ParseAutoExecFile(bytes, folder);
    ASSERT_TRUE(read.Ok()) << read.Message << " at line " << read.Line;
    EXPECT_EQ(read.Settings.DeathDataFile, "");
    EXPECT_EQ(read.Settings.LogType, 1);
}

TEST_F(CreateAutoExecTest, CancellingTheSaveBoxOrAFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    const store::KVOptions before = P().Options();
    dialogs::frmCreateAutoExec& d = Open();
    FillForAutoExec();
    // nullopt stands for a closed file chooser, which gives "Invalid filename!".
    Seam().Files.push_back(std::nullopt);
    Press(d.cmdSave());
    ASSERT_FALSE(Seam().Messages.empty());
    EXPECT_EQ(Seam().Messages.back(), "Invalid filename!");

    // A folder that does not exist makes the write fail; the dialog stays open and the options
    // stay as they were.
    Seam().Files.push_back((home.path() / "no-such-folder" / "run.kvc").string());
    Press(d.cmdSave());
    EXPECT_NE(Seam().Messages.back().find("Could not write the autoexec file"), std::string::npos)
        << Seam().Messages.back();
    Settle();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(P().Options() == before);
}

TEST_F(CreateAutoExecTest, SaveSettingsStoresTheOptionsWithTheCollection)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    P().Collection().DataBaseChanged = false;
    // The plain site's page style can be edited.
    P().Options().UseTemplate = 0;
    dialogs::frmCreateAutoExec& d = Open();

    // The three checks, each with its message; nothing is stored.
    const store::KVOptions before = P().Options();
    Check("chkExportHTML").setChecked(true);
    Type("txtHTMLDir", "");
    Press(d.cmdSaveOptions());
    EXPECT_EQ(Seam().Messages.back(), "You have to select a dir for HTML!");
    Type("txtHTMLDir", (home.path() / "nohtml").string());
    Press(d.cmdSaveOptions());
    EXPECT_EQ(Seam().Messages.back(), "HTML directory is invalid (" + (home.path() / "nohtml").string() + ")");
    fs::create_directories(home.path() / "html");
    const std::string html = (home.path() / "html").string() + "/";
    Type("txtHTMLDir", html);
    Type("txtSpecFont", "");
    Press(d.cmdSaveOptions());
    EXPECT_EQ(Seam().Messages.back(), "You have to specify the fonts!");
    Type("txtSpecFont", "Courier");
    Type("txtGraphHeight", "29");
    Press(d.cmdSaveOptions());
    // 29 lies below the allowed graph height range, and the message names that range as 30 to
    // 30000.
    EXPECT_NE(Seam().Messages.back().find("from 30 to 30000"), std::string::npos) << Seam().Messages.back();
    EXPECT_TRUE(P().Options() == before);
    EXPECT_FALSE(P().Collection().DataBaseChanged);

    Seam().Messages.clear();
    // " 3 00" is stored as 300: the spaces are dropped.
    Type("txtGraphHeight", " 3 00");
    // "12.5" is stored as TopXPlayer 12, and OnlyTopXPlayer becomes 1.
    Type("txtOnlyTopXPlayer", "12.5");
    Type("txtMissionParameters_5", "Sixth");
    // Flipped rather than set, so the check holds whatever state the box opened in.
    Check("chkCTF").setChecked(!Check("chkCTF").isChecked());
    const bool ctf = Check("chkCTF").isChecked();
    d.TypeOfScoreToExport(2).setChecked(false);
    Choose("cbSortCrit", "Kill");
    Press(d.cmdSaveOptions());
    ASSERT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_FALSE(dialog.isNull()); // the dialog stays open
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_EQ(P().Options().GraphHeight, 300);
    EXPECT_EQ(P().Options().TopXPlayer, 12);
    EXPECT_EQ(P().Options().OnlyTopXPlayer, 1);
    Press(d.cmdCancle());
    Settle();

    // Saved with the collection (File > Save) and read back after opening it again.
    window->MnSave_Click(0);
    ASSERT_FALSE(P().Collection().DataBaseChanged);
    window.reset();
    Start(collection.string());
    Open();
    EXPECT_EQ(Box("txtHTMLDir").text().toStdString(), html);
    EXPECT_EQ(Box("txtSpecFont").text().toStdString(), "Courier");
    EXPECT_EQ(Box("txtGraphHeight").text().toStdString(), "300");
    EXPECT_EQ(Box("txtOnlyTopXPlayer").text().toStdString(), "12");
    EXPECT_EQ(Box("txtMissionParameters_5").text().toStdString(), "Sixth");
    EXPECT_EQ(Check("chkCTF").isChecked(), ctf);
    EXPECT_TRUE(Check("chkExportHTML").isChecked());
    EXPECT_FALSE(dialog->TypeOfScoreToExport(2).isChecked());
    EXPECT_EQ(List("cbSortCrit").currentText().toStdString(), "Kill");
}

TEST_F(CreateAutoExecTest, CategoriesBeyondTheBoxesKeepTheirFlagAndNoAutoExecFileCarriesThem)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    store::Collection& c = P().Collection();
    // Adds formulas until the last id is 43. AddFormular returns an empty optional on failure.
    while (c.LastTypeOfScoreID < 43)
        ASSERT_TRUE(store::AddFormular(c, "Formula " + std::to_string(c.LastTypeOfScoreID + 1), 1).has_value());
    // Categories 42 and 43 have no box. Their flags are set opposite ways so that Save Settings
    // can be shown to leave both alone.
    c.TypeDisplay[42] = false;
    c.TypeDisplay[43] = true;
    P().Options().UseTemplate = 0;
    dialogs::frmCreateAutoExec& d = Open();
    for (int i = 0; i < dialogs::TypeOfScoreBoxCount; ++i)
        EXPECT_FALSE(d.TypeOfScoreToExport(i).isHidden()) << i;
    // The last box, 40, carries category 41's name.
    EXPECT_EQ(d.TypeOfScoreToExport(40).text().toStdString(), c.TypeOfScoreNames[41]);

    // More than 40 categories cannot go into an autoexec file.
    FillForAutoExec();
    Seam().Files.push_back((home.path() / "run.kvc").string());
    Press(d.cmdSave());
    ASSERT_FALSE(Seam().Messages.empty());
    EXPECT_EQ(Seam().Messages.back(), "An autoexec file can carry at most 40 categories; this database has 43.");
    EXPECT_FALSE(fs::exists(home.path() / "run.kvc"));

    // Saving the settings takes the boxes over and leaves the categories without one alone.
    Seam().Messages.clear();
    // Box 40 is category 41, so after the save TypeDisplay[41] turns false.
    d.TypeOfScoreToExport(40).setChecked(false);
    Press(d.cmdSaveOptions());
    ASSERT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_FALSE(c.TypeDisplay[41]);
    EXPECT_FALSE(c.TypeDisplay[42]);
    EXPECT_TRUE(c.TypeDisplay[43]);
}

TEST_F(CreateAutoExecTest, FolderAndFileChoosersLeaveTheirBoxAloneWhenClosedWithoutAChoice)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    Start(collection.string());
    Open();
    Type("txtHTMLDir", "/kept/");
    // A closed folder chooser leaves the typed folder in place; a chosen folder is written with a
    // trailing slash.
    Seam().Folders.push_back(std::nullopt);
    Press(Control<QPushButton>("cmdHTMLDir"));
    EXPECT_EQ(Box("txtHTMLDir").text().toStdString(), "/kept/");
    Seam().Folders.push_back((home.path() / "site").string());
    Press(Control<QPushButton>("cmdHTMLDir"));
    EXPECT_EQ(Box("txtHTMLDir").text().toStdString(), (home.path() / "site").string() + "/");

    Type("txtLogName", "kept.log");
    Seam().Folders.push_back(std::nullopt);
    Choose("cbLogName", "Last");
    EXPECT_EQ(Box("txtLogName").text().toStdString(), "kept.log");
    Seam().Folders.push_back((home.path() / "logs").string());
    Choose("cbLogName", "Last");
    EXPECT_EQ(Box("txtLogName").text().toStdString(), (home.path() / "logs").string() + "/Last");
    // A closed file chooser for "Log filename" keeps the "Last" path that was already in the box.
    Seam().Files.push_back(std::nullopt);
    Choose("cbLogName", "Log filename");
    EXPECT_EQ(Box("txtLogName").text().toStdString(), (home.path() / "logs").string() + "/Last");

    Type("txtDBName", "kept.kvd");
    Seam().Files.push_back(std::nullopt);
    // The database chooser behaves the same way: a closed chooser keeps the box, and a chosen file
    // replaces it.
    Press(Control<QPushButton>("DirDB"));
    EXPECT_EQ(Box("txtDBName").text().toStdString(), "kept.kvd");
    Seam().Files.push_back(collection.string());
    Press(Control<QPushButton>("DirDB"));
    EXPECT_EQ(Box("txtDBName").text().toStdString(), collection.string());
}

TEST_F(CreateAutoExecTest, ScreenshotsOfEveryTab)
{
    const fs::path file = home.path() / "screenshots.kvd";
    MakeScreenshotCollection(file);
    // A fatal failure inside the helper returns only from the helper, so the test checks for it
    // here and stops.
    if (HasFatalFailure())
        return;
    Start(file.string());
    dialogs::frmCreateAutoExec& d = Open();
    const std::vector<std::string> names = {"general", "logs", "html-export", "html-graphics", "ex-fields", "param"};
    for (int i = 0; i < d.TabStrip1().count(); ++i) {
        d.TabStrip1().setCurrentIndex(i);
        // Each tab index picks its file name from names, which has one entry for each of the six
        // tabs.
        const fs::path png = testsupport::SaveScreenshot(d, "create-autoexec-" + names[static_cast<std::size_t>(i)]);
        ASSERT_FALSE(png.empty());
        std::cout << "screenshot: " << png.string() << '\n';
    }
}

} // namespace
} // namespace mainwindowtest
