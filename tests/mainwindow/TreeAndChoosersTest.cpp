/*
 * Drives the main window through its games tree, chooser combo boxes, menus, splitters and table
 * popup, and checks each result three ways: the selection state, Ann's total kills in the
 * calculated results, and values read back from the collection's database. TreeTest writes two
 * logs whose maps hold distinct powers of two of Ann's kills, builds a collection from them and
 * starts the window on it, so each test calls StartWithFixture before any helper. Tree nodes are
 * found by key: "AG" for all games, "g" plus a game id, "m" plus a map id. Seam().Questions and
 * Seam().Inputs are set before an action to answer the dialogs it raises, and QuestionsAsked,
 * InputPrompts and Messages record what was shown.
 */
#include "support/MainWindowFixture.h"

#include "mainwindow/GamesTreeWidget.h"
#include "mainwindow/SelectionControls.h"
#include "views/TeamAssignment.h"
#include "support/Screenshot.h"
#include "widgets/Conversions.h"

#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>

#include <iostream>

namespace mainwindowtest {
namespace {

using mainwindow::GamesTreeWidget;
using shared::Id;
using shared::Index;

// One map of a standard log: Ann kills Ben `kills` times, Ben kills Ann once; with teams, Ann
// plays Blue and Ben Red.
std::string MapLines(const std::string& name, int kills, bool teams = false)
{
    // Each record is tab-separated and ends with CR LF, and the header lines begin with two tabs.
    // With teams, both start-as-team lines follow GameStart, so each player has a team before any
    // kill.
    std::string s = "\t\tMap\t" + name + "\r\n\t\tGameStart\t\t\t0\r\n";
    if (teams)
        s += "\t\tPlayerStartedAsTeam\tAnn\tBlue\r\n\t\tPlayerStartedAsTeam\tBen\tRed\r\n";
    // Ann's kill times count up from 10, so kills = 3 writes the times 10, 11 and 12. With kills =
    // 0 only Ben's kill remains.
    for (int n = 0; n < kills; ++n)
        s += "Ann\tBen\tKill\tRailgun\t1\t" + std::to_string(10 + n) + "\r\n";
    // Ben's single shotgun kill and the GameEnd at 600 close every map, so each map holds kills +
    // 1 kill records.
    s += "Ben\tAnn\tKill\tShotgun\t1\t5\r\n\t\tGameEnd\t\t\t600\r\n";
    return s;
}

// Two games and five maps. Map k holds 2^k kills of Ann, so her kills tell which maps count:
// game "duel": dm4 (1), dm[2] (2), DM4 (4); game "ctfs": q2ctf1 (8, with teams), dm4 (16).
class TreeTest : public WindowTest
{
protected:
    // The collection file sits in the test's home folder, and StartWithFixture writes the logs it
    // lists beside it.
    fs::path file = home.path() / "tree.kvd";

    // Writes both logs, builds the collection from them in the order duel then ctfs, and starts
    // the window on it. Game, map and player ids exist only after this, so the tests look them up
    // by name.
    mainwindow::Korvalo& StartWithFixture()
    {
        const std::string header = "\t\tStdLog\t1.22\r\n";
        const fs::path duel =
            home.Write("duel.log", header + MapLines("dm4", 1) + MapLines("dm[2]", 2) + MapLines("DM4", 4));
        // The PatchName line before each map gives q2ctf1 and the second dm4 the patch CTF, which
        // the patch chooser later lists.
        const fs::path ctf = home.Write("ctfs.log", header + "\t\tPatchName\tCTF\r\n" + MapLines("q2ctf1", 8, true) +
                                                        "\t\tPatchName\tCTF\r\n" + MapLines("dm4", 16));
        MakeCollection(file, {duel, ctf});
        return Start(file.string());
    }

    mainwindow::SelectionControls& C() { return window->Choosers(); }
    const store::Collection& Coll() { return P().Collection(); }

    // Scans player ids 1 through PlayerCount inclusive, indexing PlayerNames by id, and returns
    // Ann's Kill total from the current results, or -1 when no player is named Ann. Each map holds
    // its own power of two of her kills, so the sum shows which maps count: 31 is all five, and 7
    // is the three duel maps.
    int AnnKills()
    {
        const store::Collection& c = Coll();
        for (Id p = 1; p <= c.PlayerCount; ++p)
            if (c.PlayerNames[static_cast<std::size_t>(p)] == "Ann")
                return static_cast<int>(P().Results().FragTot.Get(p, shared::TypeOfScoreId::Kill));
        return -1;
    }
    // Returns the id of the nth (0-based) map with exactly this name, in collection order. nth is
    // decremented only on a name match, so MapId("dm4", 1) skips duel's dm4 and returns the one in
    // ctfs. The match is case-sensitive, so "DM4" is a separate map, and -1 comes back when there
    // are too few matches.
    Id MapId(const std::string& name, int nth = 0)
    {
        const store::Collection& c = Coll();
        for (Index m = 0; m < c.MapCount; ++m)
            if (c.MapNames[static_cast<std::size_t>(m)] == name && nth-- == 0)
                return c.MapIDs[static_cast<std::size_t>(m)];
        return -1;
    }
    // The first game with exactly this name, or -1.
    Id GameId(const std::string& name)
    {
        const store::Collection& c = Coll();
        for (Index g = 0; g < c.GameCount; ++g)
            if (c.GameNames[static_cast<std::size_t>(g)] == name)
                return c.GameIDs[static_cast<std::size_t>(g)];
        return -1;
    }
    // One value of the working copy, as the database holds it.
    std::string Stored(const std::string& sql, Id id)
    {
        // The id is bound as the query's single parameter ?1, as a 64-bit integer.
        auto rows = P().Collection().DB.Query(sql, {store::dao::Value(static_cast<std::int64_t>(id))});
        EXPECT_TRUE(rows);
        if (!rows || rows->Rows.empty())
            return "<none>";
        // Only the first column of the first row is returned, as text, so a COUNT(*) query gives
        // "0" or "1".
        return rows->Rows[0][0].AsText();
    }

    std::string Image(const std::string& key)
    {
        // An unknown key gives an empty string, so a check on a removed node fails by value.
        QTreeWidgetItem* item = TreeItem(key);
        return item ? item->data(0, GamesTreeWidget::ImageRole).toString().toStdString() : "";
    }
    std::vector<std::string> TopTexts()
    {
        std::vector<std::string> texts;
        // The top-level texts come in display order; in games mode the first is "All Games".
        for (int i = 0; i < Tree().topLevelItemCount(); ++i)
            texts.push_back(Tree().topLevelItem(i)->text(0).toStdString());
        return texts;
    }
    static std::vector<std::string> Entries(const QComboBox& box)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < box.count(); ++i)
            texts.push_back(box.itemText(i).toStdString());
        return texts;
    }
    // A person picks the entry with the keyboard.
    static void Choose(QComboBox& box, int index)
    {
        // Moves one step per key press, so the combo box changes its current index as it would for
        // a person, passing through each entry in between. index must be a valid entry of the box.
        box.setFocus();
        while (box.currentIndex() < index)
            QTest::keyClick(&box, Qt::Key_Down);
        while (box.currentIndex() > index)
            QTest::keyClick(&box, Qt::Key_Up);
    }
};

TEST_F(TreeTest, TheTreeShowsItsNodesAndCtrlClicksCountTheMarkedMapsOnly)
{
    StartWithFixture();
    // Five maps across the two games: the two dm4 maps and DM4 are each counted separately.
    ASSERT_EQ(Coll().MapCount, 5);
    // The game nodes follow "All Games" in collection order.
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"All Games", "duel", "ctfs"}));
    const std::string duel = "g" + std::to_string(GameId("duel"));
    const std::string ctf = "g" + std::to_string(GameId("ctfs"));
    ASSERT_NE(TreeItem(duel), nullptr);
    EXPECT_EQ(TreeItem(duel)->childCount(), 3);
    EXPECT_EQ(TreeItem(ctf)->childCount(), 2);
    const std::string dm2 = "m" + std::to_string(MapId("dm[2]"));
    const std::string ctfMap = "m" + std::to_string(MapId("q2ctf1"));
    EXPECT_EQ(TreeItem(dm2)->parent(), TreeItem(duel));
    // The images show each node's kind: the all-games folder, an ordinary map, and a map with the
    // CTF patch. Chosen nodes later show "Display".
    EXPECT_EQ(Image("AG"), "fldClosed");
    EXPECT_EQ(Image(dm2), "Normal");
    EXPECT_EQ(Image(ctfMap), "CTF");
    // At start All Games is current, so every map counts: 1 + 2 + 4 + 8 + 16 = 31.
    EXPECT_EQ(Tree().currentItem(), TreeItem("AG"));
    EXPECT_EQ(AnnKills(), 31);

    // A plain click comes first, then two Ctrl-clicks in reverse node order; the marked maps
    // replace the single chosen map, which is why SelectedMapID is -1.
    ClickTreeNode("AG");
    ClickTreeNode(ctfMap, Qt::ControlModifier);
    ClickTreeNode(dm2, Qt::ControlModifier);
    const shared::SelectionState& s = P().Selection();
    EXPECT_TRUE(s.TreeCtrlSelect);
    EXPECT_EQ(s.SelectedMapID, -1);
    // dm[2] was clicked after q2ctf1 but is listed first, because the marks are kept in tree
    // order.
    EXPECT_EQ(s.MarkedMapIDs, (std::vector<Id>{MapId("dm[2]"), MapId("q2ctf1")})) << "in node order";
    // Only the marked maps count: dm[2] gives 2 and q2ctf1 gives 8.
    EXPECT_EQ(AnnKills(), 2 + 8);
    EXPECT_EQ(Image(dm2), "Display");
    EXPECT_EQ(Image(ctfMap), "Display");

    // A plain click on a game chooses it with its maps.
    ClickTreeNode(duel);
    EXPECT_FALSE(s.TreeCtrlSelect);
    EXPECT_EQ(s.SelectedGameID, GameId("duel"));
    EXPECT_EQ(AnnKills(), 1 + 2 + 4);
    // The plain click clears the Ctrl marks, so q2ctf1's image goes back to "Normal".
    EXPECT_EQ(Image(ctfMap), "Normal");
}

TEST_F(TreeTest, ALabelEditRenamesTheMapAndADropMovesItToTheOtherGame)
{
    StartWithFixture();
    const Id map = MapId("dm[2]");
    const std::string key = "m" + std::to_string(map);
    ClickTreeNode(key);
    // The popup's first item opens the node's label editor, which then holds the focus.
    Trigger("mnTreeViewPopUp1"); // "Rename"
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace the label rather than extend it. The
    // brackets check that the name is stored literally.
    editor->selectAll();
    QTest::keyClicks(editor, "arena [x]");
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the tree finish the edit before the database is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored("SELECT MapName FROM Maps WHERE MapID = ?1", map), "arena [x]");
    // Index 1 is dm[2], the second map in collection order.
    EXPECT_EQ(Coll().MapNames[1], "arena [x]");
    EXPECT_EQ(TreeItem(key)->text(0), QStringLiteral("arena [x]"));
    EXPECT_EQ(Tree().currentItem(), TreeItem(key)) << "the renamed node stays chosen";
    EXPECT_TRUE(Coll().DataBaseChanged);

    // Dropped on the other game (asked "Move Map?", answered OK).
    const Id ctf = GameId("ctfs");
    // Expanding the tree gives the target game node a visible rectangle to drop on.
    Tree().expandAll();
    const QPoint target = Tree().visualItemRect(TreeItem("g" + std::to_string(ctf))).center();
    QMimeData mime;
    // The payload is the map node's number from NodeOf, as text, under the tree's node MIME type.
    mime.setData(GamesTreeWidget::NodeMimeType, QByteArray::number(Tree().NodeOf(TreeItem(key))));
    // The queued OK answers the "Move Map?" question that the drop raises.
    Seam().Questions = {shared::Answer::Ok};
    // As in a real drag, the enter event reaches the viewport before the drop does.
    QDragEnterEvent enter(target, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree().viewport(), &enter);
    QDropEvent drop(target, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree().viewport(), &drop);
    ASSERT_FALSE(Seam().QuestionsAsked.empty());
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Move Map?");
    EXPECT_EQ(Stored("SELECT GameID FROM Maps WHERE MapID = ?1", map), std::to_string(ctf));
    EXPECT_EQ(TreeItem(key)->parent(), TreeItem("g" + std::to_string(ctf)));
    // The move changes the row in place: exactly one row with the same MapID remains.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Maps WHERE MapID = ?1", map), "1") << "the map keeps its frags and id";
}

TEST_F(TreeTest, DeletingAGameAsksAndTheTableCountsTheNodeThenHighlighted)
{
    StartWithFixture();
    const Id ctf = GameId("ctfs");
    ClickTreeNode("g" + std::to_string(ctf));
    // The ctfs game counts its two maps: 8 + 16.
    EXPECT_EQ(AnnKills(), 8 + 16);

    // Answering No leaves both the game and map counts unchanged.
    Seam().Questions = {shared::Answer::No};
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Delete the game ctfs with its 2 maps?");
    EXPECT_EQ(Coll().MapCount, 5);
    EXPECT_EQ(Coll().GameCount, 2);

    Seam().Questions = {shared::Answer::Yes};
    // Backspace is handled like Delete. This time Yes removes the game row and its two maps, so 5
    // maps become 3.
    QTest::keyClick(&Tree(), Qt::Key_Backspace);
    EXPECT_EQ(Coll().GameCount, 1);
    EXPECT_EQ(Coll().MapCount, 3);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Games WHERE GameID = ?1", ctf), "0");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Maps WHERE GameID = ?1", ctf), "0");
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"All Games", "duel"}));
    // The node before the deleted one is highlighted and counted.
    EXPECT_EQ(Tree().currentItem(), TreeItem("g" + std::to_string(GameId("duel"))));
    EXPECT_EQ(P().Selection().SelectedGameID, GameId("duel"));
    // duel's three maps count: 1 + 2 + 4.
    EXPECT_EQ(AnnKills(), 1 + 2 + 4);
}

// The node pressed is the one dragged, whatever was chosen before the press.
TEST_F(TreeTest, DraggingAMapTakesTheMapPressedNotTheOneChosenBefore)
{
    StartWithFixture();
    const Id chosen = MapId("dm4");
    const Id pressed = MapId("dm[2]");
    const Id duel = GameId("duel");
    const Id ctf = GameId("ctfs");
    // dm4 becomes current first, so a drag that took the current node would move the wrong map.
    ClickTreeNode("m" + std::to_string(chosen));
    ASSERT_EQ(Tree().currentItem(), TreeItem("m" + std::to_string(chosen)));

    // Pressed on dm[2] and moved: the drag that starts carries dm[2]. This platform ends a drag at
    // once; the drop the person makes is sent as the window system would.
    const QPoint from = Tree().visualItemRect(TreeItem("m" + std::to_string(pressed))).center();
    // The move goes three drag distances from the press, well past the start threshold, so a drag
    // begins from the pressed item.
    QTest::mousePress(Tree().viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Tree().viewport(), from + QPoint(0, 3 * QApplication::startDragDistance()));
    QTest::mouseRelease(Tree().viewport(), Qt::LeftButton, {}, from + QPoint(0, 3 * QApplication::startDragDistance()));
    // Exactly one started drag must still be a child of the tree here, and its MIME data is reused
    // for the drop.
    const QList<QDrag*> drags = Tree().findChildren<QDrag*>();
    ASSERT_EQ(drags.size(), 1) << "no drag started";
    QMimeData* mime = drags.front()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QPoint target = Tree().visualItemRect(TreeItem("g" + std::to_string(ctf))).center();
    Seam().Questions = {shared::Answer::Ok};
    QDragEnterEvent enter(target, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree().viewport(), &enter);
    QDropEvent drop(target, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree().viewport(), &drop);
    // Runs the deletions deferred during the drop before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(Seam().QuestionsAsked.empty());
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Move Map?");
    EXPECT_EQ(Stored("SELECT GameID FROM Maps WHERE MapID = ?1", pressed), std::to_string(ctf));
    // The map chosen before the press stays in duel.
    EXPECT_EQ(Stored("SELECT GameID FROM Maps WHERE MapID = ?1", chosen), std::to_string(duel));
}

// Edit > Delete asks as the tree's Delete key does; No keeps the game. After a click on a node the
// tree has the keyboard: the arrow keys move on and Delete asks about the node then highlighted.
TEST_F(TreeTest, EveryRouteToADeletionAsksAndTheTreeKeepsTheKeyboardAfterAClick)
{
    StartWithFixture();
    // The window must be active for the keyboard focus to reach the tree.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const Id duel = GameId("duel");
    ClickTreeNode("g" + std::to_string(duel));
    ASSERT_EQ(P().Selection().SelectedGameID, duel);

    Seam().Questions = {shared::Answer::No};
    // The menu route goes through Edit, then its Delete submenu, then Delete Game.
    OpenMenuBarMenu(*Menus().MnEdit);
    ChooseFromMenu(*Menus().MnEdit, *Menus().MnDel->menuAction());
    ChooseFromMenu(*Menus().MnDel, *Menus().MnDeleteGame);
    ASSERT_FALSE(Seam().QuestionsAsked.empty());
    // duel has three maps, and answering No leaves 2 games and 5 maps.
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Delete the game duel with its 3 maps?");
    EXPECT_EQ(Coll().GameCount, 2);
    EXPECT_EQ(Coll().MapCount, 5);

    const Id duelDm4 = MapId("dm4");
    // The second "dm4" is the one in ctfs, which must survive the deletion.
    const Id ctfDm4 = MapId("dm4", 1);
    ClickTreeNode("g" + std::to_string(duel));
    // After a click the keyboard focus stays on the tree.
    ASSERT_EQ(QApplication::focusWidget(), &Tree());
    Tree().expandAll();
    // Down from the expanded duel node goes to its first child, duel's dm4.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(Tree().currentItem(), TreeItem("m" + std::to_string(duelDm4)));
    Seam().Questions = {shared::Answer::Yes};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Delete the map dm4?");
    EXPECT_EQ(Coll().MapCount, 4);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Maps WHERE MapID = ?1", duelDm4), "0");
    // Only the highlighted map goes; the map of the same name in ctfs stays.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Maps WHERE MapID = ?1", ctfDm4), "1");
}

// The arrow keys choose the node they move to, as a plain click does: the table follows the
// highlight, Ctrl's marks give way to it, and Delete then names the node the table shows.
TEST_F(TreeTest, TheArrowKeysChooseTheNodeTheyHighlight)
{
    StartWithFixture();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const Id duel = GameId("duel");
    const std::string duelDm4 = "m" + std::to_string(MapId("dm4"));
    const std::string duelDm2 = "m" + std::to_string(MapId("dm[2]"));
    ClickTreeNode("g" + std::to_string(duel));
    ASSERT_EQ(QApplication::focusWidget(), &Tree());
    // Clicking duel counts 1 + 2 + 4 = 7.
    ASSERT_EQ(AnnKills(), 7);

    // Each step gives the key pressed, the node expected to be current, the expected game and map
    // ids (-1 for none), and Ann's expected kills.
    const struct
    {
        Qt::Key key;
        std::string node;
        Id game;
        Id map;
        int annKills;
    } steps[] = {
        {Qt::Key_Down, duelDm4, duel, MapId("dm4"), 1},
        {Qt::Key_Down, duelDm2, duel, MapId("dm[2]"), 2},
        {Qt::Key_Up, duelDm4, duel, MapId("dm4"), 1},
        {Qt::Key_Up, "g" + std::to_string(duel), duel, -1, 7},
        {Qt::Key_Up, "AG", -1, -1, 31},
    };
    // Each step starts from the node the previous step reached, so the order matters: down to
    // dm[2], then back up past duel to All Games.
    for (const auto& step : steps) {
        // Names the failing step in the test output.
        SCOPED_TRACE(step.node);
        QTest::keyClick(QApplication::focusWidget(), step.key);
        ASSERT_EQ(Tree().currentItem(), TreeItem(step.node));
        EXPECT_EQ(P().Selection().SelectedGameID, step.game);
        EXPECT_EQ(P().Selection().SelectedMapID, step.map);
        EXPECT_EQ(AnnKills(), step.annKills);
        EXPECT_EQ(Image(step.node), "Display");
        EXPECT_EQ(QApplication::focusWidget(), &Tree());
    }

    const std::string ctfMap = "m" + std::to_string(MapId("q2ctf1"));
    // Marks q2ctf1 and duel's dm4, counting 8 + 1 = 9. dm4 becomes current, so the next Down moves
    // to dm[2].
    ClickTreeNode(ctfMap, Qt::ControlModifier);
    ClickTreeNode(duelDm4, Qt::ControlModifier);
    ASSERT_EQ(AnnKills(), 9);
    // The arrow key acts as a plain click: the marks are cleared and only dm[2] counts.
    QTest::keyClick(&Tree(), Qt::Key_Down);
    ASSERT_EQ(Tree().currentItem(), TreeItem(duelDm2));
    EXPECT_EQ(AnnKills(), 2);
    EXPECT_EQ(Image(ctfMap), "Normal");
    EXPECT_EQ(Image(duelDm4), "Normal");
    EXPECT_EQ(P().Selection().SelectedMapID, MapId("dm[2]"));

    Seam().Questions = {shared::Answer::No};
    // Delete names the highlighted map, and No leaves all five maps.
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    ASSERT_FALSE(Seam().QuestionsAsked.empty());
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Delete the map dm[2]?");
    EXPECT_EQ(Coll().MapCount, 5);
}

// Arrow keys held down come faster than the table is drawn: each press waits in the queue while
// the last node's table is worked out, and still moves one node, down to the last and back up.
TEST_F(TreeTest, ArrowKeysAtKeyRepeatSpeedMoveOneNodeEach)
{
    StartWithFixture();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ClickTreeNode("AG");
    ASSERT_EQ(QApplication::focusWidget(), &Tree());
    Tree().expandAll();
    std::vector<QTreeWidgetItem*> order;
    // A pre-order walk of the expanded tree visits AG, duel, its three maps, ctfs and its two
    // maps: eight nodes, with order[7] being ctfs's dm4.
    for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
        order.push_back(*it);
    ASSERT_EQ(order.size(), 8u);
    // Posts every press before any is handled, flagging each press after the first as auto-repeat,
    // then posts one release. It then spins the event loop 50 times so the queued presses, and
    // whatever they queue in turn, are drained.
    const auto key = [&](Qt::Key which, int presses) {
        for (int k = 0; k < presses; ++k) {
            const bool repeat = k > 0;
            QCoreApplication::postEvent(QApplication::focusWidget(),
                                        new QKeyEvent(QEvent::KeyPress, which, Qt::NoModifier, QString(), repeat));
        }
        QCoreApplication::postEvent(QApplication::focusWidget(),
                                    new QKeyEvent(QEvent::KeyRelease, which, Qt::NoModifier, QString(), false));
        for (int k = 0; k < 50; ++k)
            QCoreApplication::processEvents();
    };

    // Three presses from AG land on order[3], duel's dm[2].
    key(Qt::Key_Down, 3);
    EXPECT_EQ(Tree().currentItem(), order[3]);
    // Four more presses reach the last node, ctfs's dm4, whose 16 kills alone count.
    key(Qt::Key_Down, 4);
    ASSERT_EQ(Tree().currentItem(), order.back());
    EXPECT_EQ(Image(order.back()->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString()), "Display");
    EXPECT_EQ(AnnKills(), 16);
    EXPECT_EQ(QApplication::focusWidget(), &Tree());
    // Seven presses up return to All Games, which clears the game (-1) and counts all 31 kills.
    key(Qt::Key_Up, 7);
    EXPECT_EQ(Tree().currentItem(), order.front());
    EXPECT_EQ(P().Selection().SelectedGameID, -1);
    EXPECT_EQ(AnnKills(), 31);
}

TEST_F(TreeTest, ChooserModeEditMenuDeletesTheChosenMapAndAnEmptyRenameChangesNothing)
{
    StartWithFixture();
    // The fixture starts in tree mode, where the patch chooser is shown.
    EXPECT_TRUE(C().ChoosePatch().isVisible());
    EXPECT_EQ(Entries(C().ChoosePatch()), (std::vector<std::string>{"All Patches", "CTF"}));
    // The tree's "Assign Patch" gives a game's maps a patch; the patch chooser lists it.
    const Id duel = GameId("duel");
    ClickTreeNode("g" + std::to_string(duel));
    // The queued input "Rocket" answers the prompt that the popup's second item raises for the
    // chosen game.
    Seam().Inputs = {std::string("Rocket")};
    Trigger("mnTreeViewPopUp2");
    EXPECT_EQ(Seam().InputPrompts.back(), "Type in new patch name:");
    // The new patch is listed between All Patches and CTF, and all three duel maps carry it.
    EXPECT_EQ(Entries(C().ChoosePatch()), (std::vector<std::string>{"All Patches", "Rocket", "CTF"}));
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Maps WHERE GameID = ?1 AND PatchName = 'Rocket'", duel), "3");
    // Filtering by Rocket leaves duel's three maps in the tree and no ctfs map.
    Choose(C().ChoosePatch(), 1);
    EXPECT_EQ(TreeItem("g" + std::to_string(duel))->childCount(), 3);
    EXPECT_EQ(TreeItem("g" + std::to_string(GameId("ctfs")))->childCount(), 0);
    Choose(C().ChoosePatch(), 0);
    EXPECT_EQ(C().WeaponsList().item(0)->text(), QStringLiteral("All Weapons"));
    EXPECT_FALSE(C().ChooseDate().isVisible());

    // Switches to chooser mode, which is recorded in both the selection and the ini state. The
    // tree and patch chooser hide, and the date chooser shows.
    Trigger("mnTreeView");
    EXPECT_FALSE(P().Selection().TreeMode);
    EXPECT_FALSE(P().Ini().TreeMode);
    EXPECT_FALSE(Tree().isVisible());
    EXPECT_FALSE(C().ChoosePatch().isVisible());
    ASSERT_TRUE(C().ChooseDate().isVisible());
    EXPECT_EQ(Entries(C().ChooseDate()), (std::vector<std::string>{"All Games", "duel", "ctfs"}));
    // All five maps are listed in collection order, both "dm4" entries included.
    EXPECT_EQ(Entries(C().ChooseMap()), (std::vector<std::string>{"All Maps", "dm4", "dm[2]", "DM4", "q2ctf1", "dm4"}));
    EXPECT_EQ(Entries(C().ChooseWeapon()), (std::vector<std::string>{"All Weapons", "Shotgun", "Railgun"}))
        << "by WeaponID";
    EXPECT_EQ(C().ChooseWeapon().currentText(), QStringLiteral("All Weapons"));

    // Picks duel, then index 3 of the map list, which is DM4; only its 4 kills count.
    Choose(C().ChooseDate(), 1); // duel
    Choose(C().ChooseMap(), 3);  // DM4
    EXPECT_EQ(P().Selection().SelectedMapID, MapId("DM4"));
    EXPECT_EQ(AnnKills(), 4);
    const Id doomed = MapId("DM4");
    Seam().Questions = {shared::Answer::Yes};
    Trigger("MnDeleteMap");
    EXPECT_EQ(Seam().QuestionsAsked.back(), "Delete the map DM4?");
    EXPECT_EQ(Coll().MapCount, 4);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Maps WHERE MapID = ?1", doomed), "0");
    // After the chosen map is deleted, the date chooser goes back to All Games, and the four
    // remaining maps count 1 + 2 + 8 + 16 = 27.
    EXPECT_EQ(C().ChooseDate().currentText(), QStringLiteral("All Games"));
    EXPECT_EQ(AnnKills(), 1 + 2 + 8 + 16);

    Choose(C().ChooseDate(), 1);
    // An empty input aborts the rename with a message and keeps the old name.
    Seam().Inputs = {std::string()};
    Trigger("MnRenameGame");
    EXPECT_EQ(Seam().InputPrompts.back(), "Type in the new name for the displayed Game!");
    EXPECT_EQ(Seam().Messages.back(), "Rename aborted!");
    EXPECT_EQ(Stored("SELECT GameName FROM Games WHERE GameID = ?1", GameId("duel")), "duel");
}

TEST_F(TreeTest, ScoresByMapsListsTheMapNamesInTheTreeAndInTheChooser)
{
    StartWithFixture();
    // MnLastXMaps0 replaces the games tree with one entry per map name. "dm4 [3]" gathers dm4, DM4
    // and ctfs's dm4, so the grouping ignores case, and the number in brackets counts the maps.
    Trigger("MnLastXMaps0");
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"dm4 [3]", "dm[2] [1]", "q2ctf1 [1]"}));
    // The second entry's key is "m2".
    EXPECT_EQ(Tree().topLevelItem(1)->data(0, GamesTreeWidget::KeyRole).toString(), QStringLiteral("m2"));
    ClickTreeNode("m2");
    EXPECT_EQ(AnnKills(), 2) << "dm[2] under its own entry";
    ClickTreeNode("m1");
    // The dm4 entry counts 1 + 4 + 16 = 21.
    EXPECT_EQ(AnnKills(), 1 + 4 + 16);
    // Triggering it again brings back the games tree.
    Trigger("MnLastXMaps0");
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"All Games", "duel", "ctfs"}));

    Trigger("mnTreeView");
    // In chooser mode the same entries appear in their own combo box, in place of the date
    // chooser.
    Trigger("MnLastXMaps0");
    ASSERT_TRUE(C().ChooseMapForMap().isVisible());
    EXPECT_FALSE(C().ChooseDate().isVisible());
    EXPECT_EQ(Entries(C().ChooseMapForMap()), (std::vector<std::string>{"dm4 [3]", "dm[2] [1]", "q2ctf1 [1]"}));
    Choose(C().ChooseMapForMap(), 1);
    EXPECT_EQ(AnnKills(), 2);
}

TEST_F(TreeTest, TheWindowKeepsItsMinimumAndTheSplittersTheirClamps)
{
    StartWithFixture();
    window->resize(300, 200);
    // The window does not shrink below 400 x 233 pixels.
    EXPECT_EQ(window->size(), QSize(400, 233));
    window->resize(1000, 640);
    QCoreApplication::processEvents();
    const views::MainLayout& layout = C().Layout();
    // Positions come from the layout in twips, converted to pixels.
    EXPECT_EQ(Tree().geometry().left(), widgets::TwipsToPixels(layout.TreeView1.Left));
    EXPECT_EQ(Tree().width(), widgets::TwipsToPixels(layout.TreeView1.Width));
    EXPECT_EQ(Grid().geometry().left(), widgets::TwipsToPixels(layout.GridLeft));

    // The column dragged far to the left stops at 1000 twips; the border far down at H - 1000.
    QWidget& column = C().imgSplitterTreeView();
    // Pressing near the column's edge and dragging 500 pixels left tries to make the tree narrower
    // than its clamp.
    QTest::mousePress(&column, Qt::LeftButton, {}, QPoint(2, 10));
    QTest::mouseMove(&column, QPoint(-500, 10));
    QTest::mouseRelease(&column, Qt::LeftButton, {}, QPoint(-500, 10));
    // (to the pixel: 15 twips)
    EXPECT_NEAR(P().Ini().TreeWidth, 1000, 15);
    // The grid starts where the clamped tree width ends.
    EXPECT_EQ(Grid().geometry().left(), widgets::TwipsToPixels(P().Ini().TreeWidth));

    // Drags the horizontal border 2000 pixels down. The check expects the split at the layout
    // height less 1500 twips, within one pixel.
    QWidget& border = C().imgSplitter();
    QTest::mousePress(&border, Qt::LeftButton, {}, QPoint(10, 2));
    QTest::mouseMove(&border, QPoint(10, 2000));
    QTest::mouseRelease(&border, Qt::LeftButton, {}, QPoint(10, 2000));
    EXPECT_NEAR(P().Ini().SplitterY, layout.Height - 1500, 15);
}

TEST_F(TreeTest, AssigningAPlayerToTheRedTeamStoresItAndTheColoursFollow)
{
    StartWithFixture();
    // All games: the message, nothing changes.
    Trigger("ViewTable1");
    // Row 1 is a player row, since row 0 of the grid is its header.
    Click(Grid(), 1, 0);
    Trigger("mnPopUpAssignTeam1");
    // With all games shown, no single map's teams can change, so only the message appears.
    EXPECT_EQ(Seam().Messages.back(), std::string(views::AssignNeedsAMapMessage));

    const Id map = MapId("q2ctf1");
    ClickTreeNode("m" + std::to_string(map));
    // Ann starts on Team1, Blue, in q2ctf1.
    const std::string blueBefore = Stored("SELECT Team1 FROM Maps WHERE MapID = ?1", map);
    ASSERT_NE(blueBefore.find("Ann"), std::string::npos);
    int annRow = -1;
    // Rows 1 through rowCount are scanned: the grid's rows are offset by the header row, so the
    // model's rowCount plus one is the bound.
    for (int r = 1; r < Grid().TableModel().rowCount() + 1; ++r)
        if (Shown(Grid(), r, 1) == "Ann")
            annRow = r;
    ASSERT_GT(annRow, 0);
    // Keeps her name cell's background from before the move, to compare after the recalculation.
    const QVariant colourBefore = ShownValue(Grid(), annRow, 0, Qt::BackgroundRole);
    Click(Grid(), annRow, 1);
    Trigger("mnPopUpAssignTeam1");
    // Ann moves to Team2, and the emptied Team1 is stored as "None".
    EXPECT_EQ(Stored("SELECT Team1 FROM Maps WHERE MapID = ?1", map), "None");
    EXPECT_NE(Stored("SELECT Team2 FROM Maps WHERE MapID = ?1", map).find("Ann"), std::string::npos);
    // The next calculation reads the new teams.
    ClickTreeNode("m" + std::to_string(map));
    int row = -1;
    for (int r = 1; r < Grid().TableModel().rowCount() + 1; ++r)
        if (Shown(Grid(), r, 1) == "Ann")
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_NE(ShownValue(Grid(), row, 0, Qt::BackgroundRole), colourBefore);
}

// The grid's popup offers and assigns the player right-clicked, not the row clicked before.
TEST_F(TreeTest, TheGridPopUpAssignsThePlayerUnderTheRightClick)
{
    StartWithFixture();
    const Id map = MapId("q2ctf1");
    ClickTreeNode("m" + std::to_string(map));
    Trigger("ViewTable1");
    int annRow = -1;
    int benRow = -1;
    for (int r = 1; r < Grid().TableModel().rowCount() + 1; ++r) {
        if (Shown(Grid(), r, 1) == "Ann")
            annRow = r;
        if (Shown(Grid(), r, 1) == "Ben")
            benRow = r;
    }
    ASSERT_GT(annRow, 0);
    ASSERT_GT(benRow, 0);
    ASSERT_EQ(Stored("SELECT Team2 FROM Maps WHERE MapID = ?1", map).find("Ann"), std::string::npos);

    // Ann's row gets a left click first, so a popup that used the clicked row would name Ann.
    Click(Grid(), annRow, 1);
    RightClick(Grid(), benRow, 2);
    ASSERT_TRUE(Menus().mnPopUp->isVisible());
    EXPECT_EQ(Menus().mnAPlayer->title().toStdString(), "Assign Ben to");
    ChooseFromMenu(*Menus().mnPopUp, *Menus().mnAPlayer->menuAction());
    // The first team entry is Blue, Team1. Ben joins it, Team2 is left as "None", and Ann stays in
    // Team1.
    ChooseFromMenu(*Menus().mnAPlayer, *Menus().mnPopUpAssignTeam[0]); // "Blue Team"
    EXPECT_NE(Stored("SELECT Team1 FROM Maps WHERE MapID = ?1", map).find("Ben"), std::string::npos);
    EXPECT_EQ(Stored("SELECT Team2 FROM Maps WHERE MapID = ?1", map), "None");
    EXPECT_NE(Stored("SELECT Team1 FROM Maps WHERE MapID = ?1", map).find("Ann"), std::string::npos);

    // On the frozen name column too; on the header no player is offered.
    RightClick(Grid(), annRow, 1);
    EXPECT_EQ(Menus().mnAPlayer->title().toStdString(), "Assign Ann to");
    EXPECT_TRUE(Menus().mnAPlayer->menuAction()->isEnabled());
    // Hides the popup so the next right-click opens it afresh.
    Menus().mnPopUp->hide();
    // Row 0 is the header, so the popup shows but the player submenu is disabled.
    RightClick(Grid(), 0, 2);
    ASSERT_TRUE(Menus().mnPopUp->isVisible());
    EXPECT_FALSE(Menus().mnAPlayer->menuAction()->isEnabled());
    Menus().mnPopUp->hide();
}

TEST_F(TreeTest, ScreenshotsOfTheTreeAndTheChoosers)
{
    // Builds its own collection instead of the fixture; a fatal failure there ends the test before
    // a window is made.
    MakeScreenshotCollection(file);
    if (HasFatalFailure())
        return;
    window = std::make_unique<mainwindow::Korvalo>(folder);
    window->Ui().Seam().On = true;
    window->Form_Load(file.string());
    window->resize(1200, 760);
    window->show();
    // Switches to tree mode if the collection did not open in it, so the shots start there.
    if (!P().Selection().TreeMode)
        Trigger("mnTreeView");
    Tree().expandAll();
    // Each pass saves one screenshot and then toggles the mode: the first shot is in tree mode,
    // the second in chooser mode, and the window ends in tree mode.
    for (const char* name : {"mainwindow-tree-mode", "mainwindow-chooser-mode"}) {
        const fs::path png = testsupport::SaveScreenshot(*window, name);
        ASSERT_FALSE(png.empty()) << name;
        // Prints each saved path so the images can be found after the run.
        std::cout << "screenshot: " << png.string() << '\n';
        Trigger("mnTreeView");
    }
}

} // namespace
} // namespace mainwindowtest
