#include "dialogs/PlayerEdit.h"
#include "dialogs/SelectLog.h"
#include "graphs/FPG.h"
#include "mainwindow/GraphsOpener.h"
#include "mainwindow/MenuOpeners.h"
#include "store/PlayerClanEditing.h"
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"
#include "views/PlayerEditLists.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>

#include <algorithm>
#include <iostream>

namespace mainwindowtest {
namespace {

class PlayerEditTest : public WindowTest
{
protected:
    fs::path collection = home.path() / "cup.kvd";

    // One map: AB kills Gabby twice, Gabby kills Cid, Cid kills AB.
    fs::path WriteLog(const std::string& name)
    {
        std::string log = "\t\tStdLog\t1.22\r\n\t\tMap\tdm1\r\n\t\tGameStart\t\t\t0\r\n";
        log += "AB\tGabby\tKill\tRailgun\t1\t10\r\nAB\tGabby\tKill\tRailgun\t1\t20\r\n";
        log += "Gabby\tCid\tKill\tShotgun\t1\t30\r\nCid\tAB\tKill\tRailgun\t1\t40\r\n\t\tGameEnd\t\t\t600\r\n";
        return home.Write(name, log);
    }

    dialogs::frmPlayerEdit& OpenEditor(const fs::path& file)
    {
        Start(file.string());
        Trigger("MnEditPlayer");
        dialogs::frmPlayerEdit* editor = window->Openers().PlayerEdit();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    shared::Id IdOf(const std::string& name)
    {
        const store::Collection& c = P().Collection();
        for (shared::Id p = 1; p <= c.PlayerCount; ++p)
            if (c.PlayerNames[static_cast<std::size_t>(p)] == name)
                return p;
        return 0;
    }

    // The editor's row of the player.
    static int RowOf(dialogs::frmPlayerEdit& editor, shared::Id player)
    {
        views::GridModel& grid = editor.PlayersGrid();
        for (int r = 1; r < grid.Rows(); ++r)
            if (grid.TextMatrix(r, 3) == std::to_string(player))
                return r;
        return -1;
    }

    // The main table's value in the column headed header, on the row that names the player.
    std::string MainTableValue(const std::string& player, const std::string& header)
    {
        views::GridModel& grid = Grid().Grid();
        int col = -1;
        for (int c = 0; c < grid.Cols() && col < 0; ++c)
            if (grid.TextMatrix(0, c) == header)
                col = c;
        if (col < 0)
            return "<no column " + header + ">";
        for (int r = 1; r < grid.Rows(); ++r)
            for (int c = 0; c < grid.Cols(); ++c)
                if (grid.TextMatrix(r, c) == player)
                    return grid.TextMatrix(r, col);
        return "<no row>";
    }

    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The names of the rows the grid shows selected, top to bottom.
    static std::vector<std::string> ShownSelected(widgets::GridView& grid)
    {
        std::vector<std::string> names;
        for (int r = 0; r < grid.TableModel().rowCount(); ++r)
            if (grid.selectionModel()->isRowSelected(r, {}))
                names.push_back(grid.TableModel().index(r, 0).data().toString().toStdString());
        return names;
    }
    // The names of the listed players, top to bottom.
    std::vector<std::string> Names(dialogs::frmPlayerEdit& editor) { return ShownColumn(editor.flxPlayers(), 0); }
    std::vector<std::string> StoredNames()
    {
        std::vector<std::string> names;
        const store::Collection& c = P().Collection();
        for (shared::Id p = 1; p <= c.PlayerCount; ++p)
            if (!c.PlayerNames[static_cast<std::size_t>(p)].empty())
                names.push_back(c.PlayerNames[static_cast<std::size_t>(p)]);
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Sorted by a header click, the editor acts on the player right-clicked and shown selected, not on
// the rows the header click once stood for; the visibility double click takes the row clicked.
TEST_F(PlayerEditTest, AfterAHeaderSortTheRightClickedPlayerIsTheOneDeleted)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);
    ASSERT_EQ(Names(editor), (std::vector<std::string>{"AB", "Cid", "Gabby"}));
    Click(editor.flxPlayers(), 0, 0);
    Click(editor.flxPlayers(), 0, 0);
    ASSERT_EQ(Names(editor), (std::vector<std::string>{"Gabby", "Cid", "AB"}));

    RightClick(editor.flxPlayers(), 2, 0);
    EXPECT_EQ(ShownSelected(editor.flxPlayers()), (std::vector<std::string>{"Cid"}));
    Seam().Questions.push_back(shared::Answer::Ok);
    ChooseFromMenu(editor.mnPlayerListHeading(), editor.mnPlayerList(dialogs::PlayerMenu::Delete));
    EXPECT_EQ(Seam().QuestionsAsked.back(), store::DeletePlayersQuestion);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"AB", "Gabby"}));

    // Sorted by the ID column: a double click on AB's "Visible" cell hides AB alone.
    Click(editor.flxPlayers(), 0, 3);
    const int ab = RowOf(editor, IdOf("AB"));
    ASSERT_GT(ab, 0);
    DoubleClick(editor.flxPlayers(), ab, 2);
    const store::Collection& c = P().Collection();
    EXPECT_FALSE(c.PlayerVisibleFlags[static_cast<std::size_t>(IdOf("AB"))]);
    EXPECT_TRUE(c.PlayerVisibleFlags[static_cast<std::size_t>(IdOf("Gabby"))]);
    EXPECT_EQ(ShownSelected(editor.flxPlayers()), (std::vector<std::string>{"AB"}));
}

// The editor's questions and messages stand over the editor, the window they are about, from the
// editor's menus and its double clicks alike.
TEST_F(PlayerEditTest, TheEditorsQuestionsAndMessagesStandOverTheEditor)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);
    Seam().DialogParents.clear();

    // Two players chosen, then "Delete": the question, answered Cancel.
    Click(editor.flxPlayers(), 1, 0);
    QTest::keyClick(&editor.flxPlayers(), Qt::Key_Down, Qt::ShiftModifier);
    RightClick(editor.flxPlayers(), 2, 0);
    Seam().Questions.push_back(shared::Answer::Cancel);
    ChooseFromMenu(editor.mnPlayerListHeading(), editor.mnPlayerList(dialogs::PlayerMenu::Delete));
    EXPECT_EQ(Seam().QuestionsAsked.back(), store::DeletePlayersQuestion);

    // "Merge", then a double click on the same player: the hint, the question and the refusal.
    const int cid = RowOf(editor, IdOf("Cid"));
    RightClick(editor.flxPlayers(), cid, 0);
    ChooseFromMenu(editor.mnPlayerListHeading(), editor.mnPlayerList(dialogs::PlayerMenu::Merge));
    Seam().Questions.push_back(shared::Answer::Yes);
    DoubleClick(editor.flxPlayers(), cid, 0);
    ASSERT_FALSE(Seam().Messages.empty());
    EXPECT_EQ(Seam().Messages.back(), "A player cannot be merged with himself.");
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"AB", "Cid", "Gabby"}));
    EXPECT_EQ(Seam().DialogParents, std::vector<std::string>(4, "frmPlayerEdit"));
}

// A clan made in the editor enables "Clans as Players" in the main window at once, while the editor
// stays open: no click in the tree is needed for the menu to follow.
TEST_F(PlayerEditTest, ClansAsPlayersIsEnabledAsSoonAsAClanIsMade)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);
    ASSERT_EQ(P().Collection().ClanCount, 0);
    ASSERT_FALSE(window->Menus().mnClansAsPlayers->isEnabled());

    Seam().Inputs.push_back(std::string("Red Dogs"));
    RightClickAt(*editor.flxClans().viewport(), editor.flxClans().viewport()->rect().center());
    ChooseFromMenu(editor.mnClanListHeading(), editor.mnClanList(dialogs::ClanMenu::NewClan));
    ASSERT_EQ(P().Collection().ClanCount, 1);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(window->Menus().mnClansAsPlayers->isEnabled());
    EXPECT_TRUE(window->Menus().mnPopUpTableView[5]->isEnabled());
}

// Every row can be selected, the last one too, and a range of rows with Shift; the operations take
// exactly the rows shown selected, whatever the order. A header sort keeps the selected player.
TEST_F(PlayerEditTest, EveryRowCanBeSelectedAndTheOperationsTakeTheRowsShownSelected)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);
    widgets::GridView& players = editor.flxPlayers();

    Click(players, 3, 0);
    EXPECT_EQ(Names(editor), (std::vector<std::string>{"AB", "Cid", "Gabby"})) << "a click on a row never sorts";
    EXPECT_EQ(ShownSelected(players), (std::vector<std::string>{"Gabby"}));
    Click(players, 0, 0);
    Click(players, 0, 0);
    EXPECT_EQ(Names(editor), (std::vector<std::string>{"Gabby", "Cid", "AB"}));
    EXPECT_EQ(ShownSelected(players), (std::vector<std::string>{"Gabby"})) << "the selection follows its player";

    // A clan to assign to, made from the clans grid's popup; the editor stays a tool window over
    // the main window, so that it stays in front of it after the name box.
    Seam().Inputs.push_back(std::string("Crew"));
    RightClickAt(*editor.flxClans().viewport(), QPoint(20, 20));
    ChooseFromMenu(editor.mnClanListHeading(), editor.mnClanList(dialogs::ClanMenu::NewClan));
    EXPECT_EQ(Seam().InputPrompts.back(), store::NewClanPrompt);
    EXPECT_EQ(editor.windowType(), Qt::Tool);
    EXPECT_EQ(editor.parentWidget(), window.get());
    EXPECT_TRUE(editor.isVisible());
    Click(editor.flxClans(), 1, 0);

    // Cid and AB: Cid clicked, AB with Shift; the right click inside the range keeps it.
    Click(players, 2, 0);
    QTest::mouseClick(players.CellPoint(3, 0).Widget, Qt::LeftButton, Qt::ShiftModifier,
                      players.CellPoint(3, 0).Position);
    RightClick(players, 2, 1);
    EXPECT_EQ(ShownSelected(players), (std::vector<std::string>{"Cid", "AB"}));
    QAction& assign = editor.mnPlayerList(dialogs::PlayerMenu::AssignClan);
    EXPECT_EQ(assign.text().toStdString(), "Assign Player(s) to Crew");
    ChooseFromMenu(editor.mnPlayerListHeading(), assign);
    // Filled again, in ascending order of the sorted column.
    ASSERT_EQ(Names(editor), (std::vector<std::string>{"AB", "Cid", "Gabby"}));
    EXPECT_EQ(ShownColumn(players, 1), (std::vector<std::string>{"Crew", "Crew", ""}));

    // A right click outside the selection selects its row alone.
    RightClick(players, 3, 0);
    EXPECT_EQ(ShownSelected(players), (std::vector<std::string>{"Gabby"}));
    ChooseFromMenu(editor.mnPlayerListHeading(), editor.mnPlayerList(dialogs::PlayerMenu::AssignClan));
    const store::Collection& c = P().Collection();
    for (const char* name : {"AB", "Cid", "Gabby"})
        EXPECT_NE(c.PlayerClanIDs[static_cast<std::size_t>(IdOf(name))], 0) << name;
}

TEST_F(PlayerEditTest, TheSearchIsCaseSensitiveAndDeleteTakesTheRowsPlayer)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);
    EXPECT_EQ(editor.windowTitle().toStdString(), "Edit Players/ Clans");
    EXPECT_EQ(ShownColumn(editor.flxPlayers(), 0), (std::vector<std::string>{"AB", "Cid", "Gabby"}));

    QTest::keyClicks(&editor.txtSearch(), QStringLiteral("ab"));
    EXPECT_EQ(ShownColumn(editor.flxPlayers(), 0), (std::vector<std::string>{"Gabby"}));
    editor.txtSearch().clear();

    // Two players named Gabby: Delete on the second one's row removes him, not the first.
    const shared::Id gabby = IdOf("Gabby");
    const shared::Id cid = IdOf("Cid");
    ASSERT_TRUE(store::RenamePlayer(P().Collection(), cid, "Gabby"));
    editor.UpdatePlayerList();
    const int row = RowOf(editor, cid);
    ASSERT_GT(row, 0);
    Click(editor.flxPlayers(), row, 0);
    Seam().Questions.push_back(shared::Answer::Ok);
    editor.mnPlayerList(dialogs::PlayerMenu::Delete).trigger();
    EXPECT_EQ(Seam().QuestionsAsked.back(), store::DeletePlayersQuestion);
    EXPECT_EQ(P().Collection().PlayerNames[static_cast<std::size_t>(cid)], "");
    EXPECT_EQ(P().Collection().PlayerNames[static_cast<std::size_t>(gabby)], "Gabby");
    EXPECT_EQ(ShownColumn(editor.flxPlayers(), 3), (std::vector<std::string>{"1", std::to_string(gabby)}));
    EXPECT_TRUE(editor.PlayersEdited());

    // With only the header row left, the operations change nothing.
    QTest::keyClicks(&editor.txtSearch(), QStringLiteral("nobody"));
    Seam().Questions.push_back(shared::Answer::Ok);
    editor.mnPlayerList(dialogs::PlayerMenu::Delete).trigger();
    EXPECT_EQ(P().Collection().PlayerNames[static_cast<std::size_t>(gabby)], "Gabby");
}

TEST_F(PlayerEditTest, ClosingAfterAMergeReloadsAndTheMainTableShowsTheKillsUnderTheTarget)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);
    ASSERT_EQ(MainTableValue("Cid", "Kill"), "1");

    // Merge AB into Cid: AB's two kills on Gabby become Cid's; the kill between them goes.
    Click(editor.flxPlayers(), RowOf(editor, IdOf("AB")), 0);
    editor.mnPlayerList(dialogs::PlayerMenu::Merge).trigger();
    EXPECT_EQ(Seam().Messages.back(), store::MergeSecondPlayerMessage);
    Seam().Questions.push_back(shared::Answer::Yes);
    DoubleClick(editor.flxPlayers(), RowOf(editor, IdOf("Cid")), 0);
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Do you want to merge AB and Cid");
    EXPECT_EQ(ShownColumn(editor.flxPlayers(), 0), (std::vector<std::string>{"Cid", "Gabby"}));

    QPointer<dialogs::frmPlayerEdit> watched(&editor);
    editor.close();
    Settle();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(MainTableValue("Cid", "Kill"), "2");
    EXPECT_EQ(MainTableValue("AB", "Kill"), "<no row>");
    EXPECT_TRUE(P().Collection().DataBaseChanged);
}

TEST_F(PlayerEditTest, OpeningAnotherCollectionOrImportingClosesTheEditorFirst)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    const fs::path other = home.path() / "other.kvd";
    MakeCollection(other, {});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);

    // The closing steps run on the collection the editor was opened over, still open: the reload
    // after a deletion succeeds.
    Click(editor.flxPlayers(), RowOf(editor, IdOf("Cid")), 0);
    Seam().Questions.push_back(shared::Answer::Ok);
    editor.mnPlayerList(dialogs::PlayerMenu::Delete).trigger();
    bool openAtClose = false;
    std::string closedWith;
    editor.OnClosed = [&] {
        openAtClose = P().Collection().DB.IsOpen();
        closedWith = P().Collection().PlayerNames[1];
    };
    QPointer<dialogs::frmPlayerEdit> watched(&editor);
    Seam().Messages.clear();
    Seam().Files = {other.string()};
    Trigger("MnLoad");
    Settle();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(openAtClose);
    EXPECT_EQ(closedWith, "AB");
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
    EXPECT_EQ(P().Collection().DataBaseFileName, other.string());

    // "Add a &Log": the editor goes before the import starts.
    Trigger("MnEditPlayer");
    watched = window->Openers().PlayerEdit();
    ASSERT_FALSE(watched.isNull());
    shared::Index mapsAtClose = -1;
    watched->OnClosed = [&] { mapsAtClose = P().Collection().MapCount; };
    Seam().FileLists.push_back({WriteLog("more.log").string()});
    Trigger("mnAddAnyLog");
    dialogs::frmSelectLog* dialog = window->Openers().SelectLog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseQuake2StandardLog(*dialog));
    QTest::mouseClick(&dialog->cmdOK(), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(mapsAtClose, 0);
    EXPECT_EQ(P().Collection().MapCount, 1);
}

TEST_F(PlayerEditTest, ClansFromTagsAndTheirMenus)
{
    MakeCollection(collection, {WriteLog("cup.log")});
    dialogs::frmPlayerEdit& editor = OpenEditor(collection);
    // Cid first (row 2), then Gabby (row 3 also after the new name sorts Cid first).
    Seam().Inputs.push_back(std::string("[AB] Cid"));
    Click(editor.flxPlayers(), RowOf(editor, IdOf("Cid")), 0);
    editor.mnPlayerList(dialogs::PlayerMenu::Rename).trigger();
    EXPECT_EQ(Seam().InputPrompts.back(), store::RenamePlayerPrompt);
    Seam().Inputs.push_back(std::string("[ab]Gabby"));
    Click(editor.flxPlayers(), RowOf(editor, IdOf("Gabby")), 0);
    editor.mnPlayerList(dialogs::PlayerMenu::Rename).trigger();

    editor.mnClanList(dialogs::ClanMenu::FindTags).trigger();
    EXPECT_EQ(ShownColumn(editor.flxClans(), 0), (std::vector<std::string>{"[ab]"}));
    editor.mnPlayerList(dialogs::PlayerMenu::AssignByAbr).trigger();
    EXPECT_EQ(ShownColumn(editor.flxPlayers(), 0), (std::vector<std::string>{"[AB] Cid", "[ab]Gabby", "AB"}));
    EXPECT_EQ(ShownColumn(editor.flxPlayers(), 1), (std::vector<std::string>{"[ab]", "[ab]", ""}));

    Click(editor.flxClans(), 1, 0);
    editor.PrepareClanMenu();
    EXPECT_EQ(editor.mnClanList(dialogs::ClanMenu::Delete).text().toStdString(), "Delete [ab]");
    editor.PreparePlayerMenu();
    EXPECT_EQ(editor.mnPlayerList(dialogs::PlayerMenu::AssignClan).text().toStdString(), "Assign Player(s) to [ab]");
    EXPECT_TRUE(P().Collection().DataBaseChanged);

    // The graphs window's Options > "Player Edit ..." shows the editor too.
    editor.close();
    Settle();
    ASSERT_EQ(window->Openers().PlayerEdit(), nullptr);
    Trigger("MnGraph");
    ASSERT_NE(window->Graphs().Window(), nullptr);
    window->Graphs().Window()->MnPlayer->trigger();
    ASSERT_NE(window->Openers().PlayerEdit(), nullptr);
    EXPECT_TRUE(window->Openers().PlayerEdit()->isVisible());
}

// As a new user: players renamed in the editor to carry clan tags, the automatic tags and the
// assignment run, the editor closed and the collection saved; the plain site writes its clan pages.
TEST_F(PlayerEditTest, TaggedPlayersMakeClansThatAreSavedAndExported)
{
    const fs::path file = home.path() / "examples.kvd";
    MakeScreenshotCollection(file);
    if (HasFatalFailure())
        return;
    dialogs::frmPlayerEdit& editor = OpenEditor(file);
    ASSERT_GE(editor.PlayersGrid().Rows(), 5);
    // Rows 1 and 3 join [kv], rows 2 and 4 join <rx>; each rename refills the list, so the player is
    // found again by id.
    std::vector<shared::Id> players;
    for (int r = 1; r <= 4; ++r)
        players.push_back(views::PlayerOfRow(editor.PlayersGrid(), r));
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::string name = P().Collection().PlayerNames[static_cast<std::size_t>(players[i])];
        Seam().Inputs.push_back((i % 2 == 0 ? "[kv]" : "<rx>") + name);
        editor.PlayersGrid().Row = editor.PlayersGrid().RowSel = RowOf(editor, players[i]);
        editor.mnPlayerList(dialogs::PlayerMenu::Rename).trigger();
    }
    editor.mnClanList(dialogs::ClanMenu::FindTags).trigger();
    editor.mnPlayerList(dialogs::PlayerMenu::AssignByAbr).trigger();
    EXPECT_EQ(ShownColumn(editor.flxClans(), 0), (std::vector<std::string>{"<rx>", "[kv]"}));
    editor.close();
    Settle();
    ASSERT_TRUE(P().Save().has_value());

    // Saved: the collection opened again holds the clans.
    ASSERT_EQ(P().Open(file.string()), store::LoadResult::Opened);
    EXPECT_EQ(P().Collection().ClanCount, 2);

    const fs::path site = home.path() / "site";
    fs::create_directories(site);
    P().Options().HTMLDir = site.string() + "/";
    P().Options().UseTemplate = 0;
    P().Options().ExRanking = 1;
    P().Options().ClanTeamTables = 1;
    EXPECT_EQ(P().Export({}), exporting::ExportOutcome::Done);
    const std::string clans = testsupport::ReadFileBytes(site / "clmain.html");
    EXPECT_NE(clans.find("[kv]"), std::string::npos) << clans.substr(0, 400);
}

// Both grids over the screenshot collection, its players given clan tags by the automatic search.
TEST_F(PlayerEditTest, ScreenshotOfTheEditorWithBothGrids)
{
    const fs::path file = home.path() / "screenshots.kvd";
    MakeScreenshotCollection(file);
    if (HasFatalFailure())
        return;
    dialogs::frmPlayerEdit& editor = OpenEditor(file);
    store::Collection& c = P().Collection();
    int tagged = 0;
    for (shared::Id p = 1; p <= c.PlayerCount && tagged < 3; ++p) {
        const std::string name = c.PlayerNames[static_cast<std::size_t>(p)];
        if (name.empty())
            continue;
        ASSERT_TRUE(store::RenamePlayer(c, p, (tagged++ % 2 == 0 ? "[kv]" : "<rx>") + name));
    }
    editor.UpdatePlayerList();
    editor.mnClanList(dialogs::ClanMenu::FindTags).trigger();
    editor.mnPlayerList(dialogs::PlayerMenu::AssignByAbr).trigger();
    editor.resize(900, 560);
    const fs::path png = testsupport::SaveScreenshot(editor, "player-editor");
    ASSERT_FALSE(png.empty());
    std::cout << "screenshot: " << png.string() << '\n';
}

} // namespace
} // namespace mainwindowtest
