// Every way back to the Ranking from the modes that count maps of their own (Scores by Maps, Last x
// Maps, Last x Kills, Map Statistics), in tree mode and in chooser mode: the editors closed, an
// export, File > Open and a recent collection, File > New and File > Add a Log. Afterwards the window is whole again:
// one check mark in View > Table, the tree or the choosers enabled and answering, Edit > Delete and Rename offered, and
// the weapon list and the Ranking counting what the tree or the choosers show. The Player and Clan editor and the
// Options dialog keep the mode; leaving it then gives all back. File > New and Add a Log leave the mode for the view it
// was entered from.
#include "support/MainWindowFixture.h"

#include "dialogs/ConfigDisplay.h"
#include "dialogs/CreateAutoExec.h"
#include "dialogs/FormularEditor.h"
#include "dialogs/Options.h"
#include "dialogs/PlayerEdit.h"
#include "mainwindow/EditorOpeners.h"
#include "mainwindow/ExportOpener.h"
#include "mainwindow/MenuOpeners.h"
#include "shared/OpenDocument.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <map>
#include <set>

namespace mainwindowtest {
namespace {

// One map of a standard log: Ann kills Ben `kills` times with `annWeapon`, Ben kills Ann once with
// `benWeapon`.
std::string RouteMap(const std::string& name, int kills, const std::string& annWeapon, const std::string& benWeapon)
{
    std::string s = "\t\tMap\t" + name + "\r\n\t\tGameStart\t\t\t0\r\n";
    for (int n = 0; n < kills; ++n)
        s += "Ann\tBen\tKill\t" + annWeapon + "\t1\t" + std::to_string(10 + n) + "\r\n";
    s += "Ben\tAnn\tKill\t" + benWeapon + "\t1\t5\r\n\t\tGameEnd\t\t\t600\r\n";
    return s;
}

// What each map holds: Ann's kills (a power of two, so that her total tells which maps count), her
// weapon and Ben's.
struct RouteMapFacts
{
    int annKills;
    std::string annWeapon;
    std::string benWeapon;
};
const std::map<std::string, RouteMapFacts> RouteMaps = {
    {"dm4", {1, "Railgun", "Shotgun"}}, {"dm2", {2, "Railgun", "Shotgun"}},       {"q2ctf1", {4, "Rocket", "Grenade"}},
    {"dm5", {8, "Rocket", "Grenade"}},  {"dm6", {16, "Blaster", "Hyperblaster"}},
};

enum class After {
    Ranking,    // the route leaves the mode and shows the Ranking
    ViewBefore, // the route leaves the mode for the view it was entered from
    KeepsMode,  // the route keeps the mode as it was
    Empty,      // a new collection, in the view the mode was entered from
};

class RouteToRankingTest : public WindowTest
{
protected:
    fs::path file = home.path() / "routes.kvd";
    fs::path extraLog;
    fs::path html = home.path() / "html";

    void SetUp() override
    {
        const std::string header = "\t\tStdLog\t1.22\r\n";
        const fs::path duel = home.Write("duel.log", header + RouteMap("dm4", 1, "Railgun", "Shotgun") +
                                                         RouteMap("dm2", 2, "Railgun", "Shotgun"));
        const fs::path ctfs = home.Write("ctfs.log", header + RouteMap("q2ctf1", 4, "Rocket", "Grenade") +
                                                         RouteMap("dm5", 8, "Rocket", "Grenade"));
        extraLog = home.Write("logs/extra.log", header + RouteMap("dm6", 16, "Blaster", "Hyperblaster"));
        MakeCollection(file, {duel, ctfs});
        fs::create_directories(html);
    }

    const store::Collection& Coll() { return P().Collection(); }
    mainwindow::SelectionControls& C() { return window->Choosers(); }

    std::string MapName(shared::Id id)
    {
        for (shared::Index m = 0; m < Coll().MapCount; ++m)
            if (Coll().MapIDs[static_cast<std::size_t>(m)] == id)
                return Coll().MapNames[static_cast<std::size_t>(m)];
        return "";
    }
    std::string GameName(shared::Id id)
    {
        for (shared::Index g = 0; g < Coll().GameCount; ++g)
            if (Coll().GameIDs[static_cast<std::size_t>(g)] == id)
                return Coll().GameNames[static_cast<std::size_t>(g)];
        return "";
    }
    // The maps of a game (all games: "").
    std::vector<std::string> MapsOf(const std::string& game)
    {
        std::vector<std::string> maps;
        for (shared::Index m = 0; m < Coll().MapCount; ++m) {
            const auto i = static_cast<std::size_t>(m);
            if (game.empty() || GameName(Coll().MapGameIDs[i]) == game)
                maps.push_back(Coll().MapNames[i]);
        }
        return maps;
    }

    // The maps the tree's highlighted node or the choosers' entries stand for.
    std::vector<std::string> MapsShownChosen()
    {
        if (P().Selection().TreeMode) {
            QTreeWidgetItem* item = Tree().currentItem();
            if (item == nullptr)
                return {"<no node highlighted>"};
            const std::string key = item->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString();
            if (key == "AG")
                return MapsOf("");
            if (key[0] == 'g')
                return MapsOf(GameName(std::stoi(key.substr(1))));
            return {MapName(std::stoi(key.substr(1)))};
        }
        const std::string map = C().ChooseMap().currentText().toStdString();
        if (map != "All Maps")
            return {map};
        const std::string game = C().ChooseDate().currentText().toStdString();
        return MapsOf(game == "All Games" ? "" : game);
    }

    // Ann's kills in the Ranking as the grid shows them; a Ranking of nobody hides the grid.
    int ShownAnnKills()
    {
        if (!Grid().isVisible())
            return 0;
        int kill = -1;
        for (int col = 0; col < Grid().TableModel().columnCount(); ++col)
            if (Shown(Grid(), 0, col) == "Kill")
                kill = col;
        if (kill < 0)
            return -1;
        for (int row = 1; row <= Grid().TableModel().rowCount(); ++row)
            if (Shown(Grid(), row, 1) == "Ann")
                return std::stoi(Shown(Grid(), row, kill));
        return 0;
    }
    std::set<std::string> ShownWeapons()
    {
        std::set<std::string> weapons;
        if (P().Selection().TreeMode) {
            for (int i = 1; i < C().WeaponsList().count(); ++i)
                weapons.insert(C().WeaponsList().item(i)->text().toStdString());
        } else {
            for (int i = 1; i < C().ChooseWeapon().count(); ++i)
                weapons.insert(C().ChooseWeapon().itemText(i).toStdString());
        }
        return weapons;
    }
    std::vector<std::string> TableMarks()
    {
        std::vector<std::string> checked;
        for (QAction* action : Menus().MnTable->actions())
            if (action->isVisible() && action->isChecked())
                checked.push_back(action->objectName().toStdString());
        return checked;
    }
    bool SelectionEnabled()
    {
        if (P().Selection().TreeMode)
            return Tree().isEnabled();
        return C().ChooseDate().isEnabled() && C().ChooseMap().isEnabled();
    }

    // The Ranking counts exactly what the tree or the choosers and the weapon list show, and the
    // weapon list lists the weapons of those maps.
    void ExpectRankingOfWhatIsShown()
    {
        EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
        const std::vector<std::string> maps = MapsShownChosen();
        const std::string weapon = ChosenWeapon();
        int kills = 0;
        std::set<std::string> weapons;
        for (const std::string& map : maps) {
            const auto facts = RouteMaps.find(map);
            ASSERT_NE(facts, RouteMaps.end()) << map;
            if (weapon == "All Weapons" || weapon == facts->second.annWeapon)
                kills += facts->second.annKills;
            weapons.insert({facts->second.annWeapon, facts->second.benWeapon});
        }
        EXPECT_EQ(ShownAnnKills(), kills) << ::testing::PrintToString(maps) << " " << weapon;
        EXPECT_EQ(ShownWeapons(), weapons) << ::testing::PrintToString(maps);
    }

    // A person's choice of the game "ctfs" in the tree or the game chooser.
    void ChooseCtfs()
    {
        if (P().Selection().TreeMode) {
            for (int i = 0; i < Tree().topLevelItemCount(); ++i)
                if (Tree().topLevelItem(i)->text(0) == QStringLiteral("ctfs"))
                    ClickTreeNode(
                        Tree().topLevelItem(i)->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString());
        } else {
            QComboBox& games = C().ChooseDate();
            const int ctfs = games.findText(QStringLiteral("ctfs"));
            ASSERT_GT(ctfs, 0);
            games.setFocus();
            while (games.currentIndex() < ctfs)
                QTest::keyClick(&games, Qt::Key_Down);
            while (games.currentIndex() > ctfs)
                QTest::keyClick(&games, Qt::Key_Up);
        }
    }
    // A person's choice of a weapon in the list or the weapon chooser.
    void ChooseWeapon(const std::string& name)
    {
        if (P().Selection().TreeMode) {
            QListWidget& list = C().WeaponsList();
            const QList<QListWidgetItem*> found = list.findItems(QString::fromStdString(name), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name;
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.front()).center());
        } else {
            QComboBox& box = C().ChooseWeapon();
            const int at = box.findText(QString::fromStdString(name));
            ASSERT_GT(at, 0) << name;
            box.setFocus();
            while (box.currentIndex() < at)
                QTest::keyClick(&box, Qt::Key_Down);
        }
        ASSERT_NE(P().Selection().WeaponFilter, 0) << name;
    }
    // The entry the weapon list or chooser shows chosen.
    std::string ChosenWeapon()
    {
        if (P().Selection().TreeMode)
            return C().WeaponsList().currentItem() ? C().WeaponsList().currentItem()->text().toStdString() : "<none>";
        return C().ChooseWeapon().currentText().toStdString();
    }
    // A person's choice of the map dm2, by the tree or the two choosers.
    void ChooseDm2()
    {
        if (P().Selection().TreeMode) {
            for (shared::Index m = 0; m < Coll().MapCount; ++m)
                if (Coll().MapNames[static_cast<std::size_t>(m)] == "dm2")
                    ClickTreeNode("m" + std::to_string(Coll().MapIDs[static_cast<std::size_t>(m)]));
        } else {
            for (auto [box, text] : {std::pair{&C().ChooseDate(), "duel"}, std::pair{&C().ChooseMap(), "dm2"}}) {
                const int at = box->findText(QString::fromUtf8(text));
                ASSERT_GT(at, 0) << text;
                box->setFocus();
                while (box->currentIndex() < at)
                    QTest::keyClick(box, Qt::Key_Down);
                while (box->currentIndex() > at)
                    QTest::keyClick(box, Qt::Key_Up);
            }
        }
        ASSERT_EQ(MapsShownChosen(), std::vector<std::string>{"dm2"});
    }

    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void ExportNow()
    {
        Trigger("mnCreateAutoexecFile");
        dialogs::frmCreateAutoExec* dialog = window->Export().Dialog();
        ASSERT_NE(dialog, nullptr);
        auto* folderBox = dialog->findChild<QLineEdit*>(QStringLiteral("txtHTMLDir"));
        ASSERT_NE(folderBox, nullptr);
        folderBox->selectAll();
        QTest::keyClick(folderBox, Qt::Key_Backspace);
        QTest::keyClicks(folderBox, QString::fromStdString(html.string() + "/"));
        auto* ranking = dialog->findChild<QCheckBox*>(QStringLiteral("chkRanking"));
        ASSERT_NE(ranking, nullptr);
        if (!ranking->isChecked())
            QTest::mouseClick(ranking, Qt::LeftButton, {}, QPoint(4, ranking->height() / 2));
        Seam().Questions = {shared::Answer::No}; // the pages not loaded into the browser
        ASSERT_TRUE(dialog->cmdExeHTML().isEnabled());
        QTest::mouseClick(&dialog->cmdExeHTML(), Qt::LeftButton);
        Settle();
        EXPECT_EQ(window->Export().Dialog(), nullptr);
        EXPECT_TRUE(fs::exists(html / "main.html") || fs::exists(html / "indmain.html"));
    }
    void AddALog()
    {
        Seam().FileLists.push_back({extraLog.string()});
        Trigger("mnAddAnyLog");
        dialogs::frmSelectLog* dialog = window->Openers().SelectLog();
        ASSERT_NE(dialog, nullptr);
        ChooseQuake2StandardLog(*dialog);
        QTest::mouseClick(&dialog->cmdOK(), Qt::LeftButton);
        Settle();
        EXPECT_EQ(window->Openers().SelectLog(), nullptr);
        EXPECT_EQ(Coll().GameCount, 3);
    }
    void CloseWindow(QWidget* editor)
    {
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        editor->close();
        Settle();
    }
};

struct RouteMode
{
    const char* entry;
    const char* input; // the number Last x Maps and Last x Kills ask for
};
const RouteMode RouteModes[] = {
    {"MnLastXMaps0", nullptr}, {"MnLastXMaps1", "2"}, {"MnLastXMaps2", "3"}, {"MnAllMapStats", nullptr}};

struct Route
{
    const char* name;
    After after;
    std::function<void()> take;
};

TEST_F(RouteToRankingTest, EveryRouteBackFromAModeOfItsOwnMapsGivesTheWholeWindowBack)
{
    class Opener : public shared::DocumentOpener
    {
    public:
        bool Open(const std::string&) override { return true; }
    } opener;
    shared::SetDocumentOpener(&opener);

    const Route routes[] = {
        {"Player Edit", After::KeepsMode,
         [this] {
             Trigger("MnEditPlayer");
             CloseWindow(window->Openers().PlayerEdit());
         }},
        {"Formular Editor", After::Ranking,
         [this] {
             Trigger("mnFormularEditor");
             CloseWindow(window->Editors().FormularEditor());
         }},
        {"Display Configuration", After::Ranking,
         [this] {
             Trigger("mnDisplayConfig");
             CloseWindow(window->Editors().DisplayConfig());
         }},
        {"Options", After::KeepsMode,
         [this] {
             Trigger("MnOptions");
             dialogs::Options* options = window->Editors().OptionsDialog();
             ASSERT_NE(options, nullptr);
             auto* ok = options->findChild<QPushButton*>(QStringLiteral("OK"));
             ASSERT_NE(ok, nullptr);
             QTest::mouseClick(ok, Qt::LeftButton);
             Settle();
         }},
        {"Export now", After::Ranking, [this] { ExportNow(); }},
        {"File > Open", After::Ranking,
         [this] {
             Seam().Files = {file.string()};
             Trigger("MnLoad");
             Settle();
         }},
        {"File > a recent collection", After::Ranking,
         [this] {
             ASSERT_FALSE(Menus().MnLastXDB.empty());
             ASSERT_EQ(Menus().MnLastXDB[0]->data().toString().toStdString(), file.string());
             Menus().MnLastXDB[0]->trigger();
             Settle();
         }},
        {"File > New", After::Empty,
         [this] {
             Trigger("MnNew");
             Settle();
         }},
        {"Add a Log", After::ViewBefore, [this] { AddALog(); }},
    };

    // The mode is entered from the Ranking or from Player vs Player, with the tree or the choosers
    // shown, and View > TreeView may be switched while it is on.
    struct Entry
    {
        const char* view;
        bool switched;
    };
    const Entry starts[] = {{"ViewTable1", false}, {"ViewTable2", false}, {"ViewTable1", true}};
    for (const Route& route : routes)
        for (const RouteMode& mode : RouteModes)
            for (const bool treeMode : {true, false})
                for (const Entry& start : starts) {
                    SCOPED_TRACE(std::string(route.name) + " from " + mode.entry +
                                 (treeMode ? " (tree)" : " (choosers)") + " entered from " + start.view +
                                 (start.switched ? ", TreeView switched in it" : ""));
                    window.reset();
                    Start(file.string());
                    if (P().Selection().TreeMode != (treeMode != start.switched))
                        Trigger("mnTreeView");
                    ChooseDm2();
                    Trigger(start.view);
                    ChooseWeapon("Railgun");
                    if (mode.input != nullptr)
                        Seam().Inputs = {std::string(mode.input)};
                    Trigger(mode.entry);
                    ASSERT_NE(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
                    if (start.switched)
                        Trigger("mnTreeView");
                    ASSERT_EQ(P().Selection().TreeMode, treeMode);
                    if (std::string(mode.entry) == "MnLastXMaps0") {
                        // A map name chosen in the mode's own list.
                        if (treeMode)
                            ClickTreeNode(Tree()
                                              .topLevelItem(1)
                                              ->data(0, mainwindow::GamesTreeWidget::KeyRole)
                                              .toString()
                                              .toStdString());
                        else
                            QTest::keyClick(&C().ChooseMapForMap(), Qt::Key_Down);
                    }
                    const std::vector<std::string> modeMarks = TableMarks();
                    ASSERT_FALSE(SelectionEnabled() && std::string(mode.entry) != "MnLastXMaps0");

                    Seam().Messages.clear();
                    route.take();
                    if (HasFatalFailure())
                        return;
                    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();
                    EXPECT_EQ(P().Selection().TreeMode, treeMode);

                    if (route.after == After::KeepsMode) {
                        // Still the mode, whole: its own check marks, the tree or choosers greyed as
                        // before, no game or map to delete; then the mode left by its own entry.
                        EXPECT_NE(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
                        EXPECT_EQ(TableMarks(), modeMarks);
                        EXPECT_FALSE(Menus().MnDel->menuAction()->isEnabled());
                        EXPECT_FALSE(Menus().MnRen->menuAction()->isEnabled());
                        Trigger(mode.entry);
                    }

                    EXPECT_EQ(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
                    // One check mark, the view's own. A new collection shows the view the mode was
                    // entered from, or the Ranking where that was Map Statistics.
                    EXPECT_EQ(TableMarks(), std::vector<std::string>{"ViewTable" + std::to_string(static_cast<int>(
                                                                                       P().Selection().CurrentView))});
                    if (route.after != After::Empty) {
                        EXPECT_EQ(TableMarks(),
                                  std::vector<std::string>{route.after == After::Ranking ? "ViewTable1" : start.view});
                    }
                    EXPECT_TRUE(SelectionEnabled());
                    if (treeMode) {
                        EXPECT_TRUE(Tree().isVisible());
                    } else {
                        EXPECT_TRUE(C().ChooseDate().isVisible());
                        EXPECT_TRUE(C().ChooseMap().isVisible());
                        EXPECT_FALSE(C().ChooseMapForMap().isVisible());
                    }
                    if (route.after == After::Empty) {
                        EXPECT_EQ(Coll().MapCount, 0);
                        continue;
                    }
                    // The Ranking is a click away.
                    if (route.after != After::Ranking)
                        Trigger("ViewTable1");
                    EXPECT_TRUE(Menus().MnDel->menuAction()->isEnabled());
                    EXPECT_TRUE(Menus().MnRen->menuAction()->isEnabled());
                    ExpectRankingOfWhatIsShown();
                    if (route.after == After::Ranking) {
                        // The Ranking comes back counting every weapon.
                        EXPECT_EQ(P().Selection().WeaponFilter, 0);
                        EXPECT_EQ(ChosenWeapon(), "All Weapons");
                    }
                    // The tree or the choosers answer a person's choice.
                    ChooseCtfs();
                    EXPECT_EQ(MapsShownChosen(), (std::vector<std::string>{"q2ctf1", "dm5"}));
                    ExpectRankingOfWhatIsShown();
                }
    shared::SetDocumentOpener(nullptr);
}

} // namespace
} // namespace mainwindowtest
