/*
 * Checks the main window's menus: every menu bar entry and the table popup are walked into
 * "caption > caption" paths and compared with a fixed list, then visibility, enabled and checked
 * states are checked on a new collection, on a two-map collection, and after one map is chosen and
 * cleared. Walk drops separators and the numbered entries whose number and captions come from the
 * loaded collection, so the expected lists stay the same whatever collection is open. Each test
 * calls Start before it reads the window.
 */
#include "support/MainWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace mainwindowtest {
namespace {

// Every entry of a menu, depth first, as "caption > caption".
void Walk(QMenu* menu, const std::string& path, std::vector<std::string>& out)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // The path is built before the filter below, but only entries that pass the filter are
        // recorded or descended into.
        const std::string here = path + " > " + action->text().toStdString();
        // The lists that follow the collection.
        static const QRegularExpression listed("^(MnSortByItem|MnLastXDB|mnPopUpDispCate|mnPopUpSortBy)\\d+$");
        // A match such as MnSortByItem3 or MnLastXDB0 is skipped together with any submenu it has,
        // because these lists grow with the categories and recent collections.
        if (listed.match(action->objectName()).hasMatch())
            continue;
        out.push_back(here);
        // Descends depth first, so a submenu's entries follow their parent, as "&File > &Export
        // Data" is followed by its three exports.
        if (action->menu())
            Walk(action->menu(), here, out);
    }
}

TEST_F(WindowTest, MenusCarryTheirCaptions)
{
    Start();
    std::vector<std::string> entries;
    // Each top-level caption is pushed on its own before its children, which is why "&File" leads
    // its group in the expected list.
    for (QAction* top : window->menuBar()->actions()) {
        entries.push_back(top->text().toStdString());
        Walk(top->menu(), top->text().toStdString(), entries);
    }
    const std::vector<std::string> expected = {
        "&File",
        "&File > &New Database",
        "&File > &Open Database",
        "&File > &Save Database",
        "&File > Save Database &As ...",
        "&File > Add a &Log",
        "&File > Real &Time Log Reading",
        "&File > &Export Data",
        "&File > &Export Data > Current &Display to HTML (qresult.htm)",
        "&File > &Export Data > Current Display to &tabbed table (qresult.xls)",
        "&File > &Export Data > &HTML Export and Autoexec",
        "&File > Compress Database",
        "&File > To SysTra&y",
        "&File > &Quit",
        "&Edit",
        "&Edit > &Delete",
        "&Edit > &Delete > This Game",
        "&Edit > &Delete > This Map",
        "&Edit > &Rename",
        "&Edit > &Rename > This Game",
        "&Edit > &Rename > This Map",
        "&Edit > &Edit Clans / Players",
        "&Edit > &Formular Editor",
        "&View",
        "&View > &Table",
        "&View > &Table > Regular",
        "&View > &Table > Ranking",
        "&View > &Table > Player vs Player",
        "&View > &Table > Single Player",
        "&View > &Table > HighScores",
        "&View > &Table > Clan / Team Scores",
        "&View > &Table > CTF Team Scores",
        "&View > &Table > Clans as Players",
        "&View > &Table > Scores by Maps",
        "&View > &Table > Last x Maps",
        "&View > &Table > Last x Kills",
        "&View > &Table > Map Statistics",
        "&View > Tree&View",
        "&View > &Graphs",
        "&View > &Options",
        "&View > Display Configuration",
        "&Sort",
        "&Sort > &Ascending",
        "&Sort > &Decending",
        "&Sort > &By",
        "&Help",
        "&Help > Latest News Korvalo (home)",
        "&Help > Mail (Comments, Suggestions, Bugs)",
        "&Help > Help: Press F1",
        "&Help > Database Info",
        "&Help > About",
    };
    EXPECT_EQ(entries, expected);

    std::vector<std::string> popUp;
    // Walked from an empty path, so every popup entry begins with " > ", as the expected list
    // shows.
    Walk(Menus().mnPopUp, "", popUp);
    EXPECT_EQ(popUp, (std::vector<std::string>{" > Regular", " > Ranking", " > Player vs Player", " > Single Player",
                                               " > HighScores", " > Clan / Team Scores", " > CTF Team Scores",
                                               " > Display Categories", " > Sort by", " > Assign Player to",
                                               " > Assign Player to > Blue Team", " > Assign Player to > Red Team",
                                               " > Assign Player to > No Team"}));

    // Not offered: the real-time reading, and "Clan / Team Scores" outside the popup.
    EXPECT_FALSE(Action("mnRealTimeLogReading")->isVisible());
    EXPECT_FALSE(Action("mnRealTimeLogReading")->isEnabled());
    // Index 5 counts from Regular at 0, so it is "Clan / Team Scores", and index 6 is "CTF Team
    // Scores".
    EXPECT_FALSE(Menus().ViewTable[5]->isVisible());
    EXPECT_TRUE(Menus().mnPopUpTableView[5]->isVisible());
    // One item per category in id order under the three category menus.
    ASSERT_EQ(Menus().MnSortByItem.size(), static_cast<std::size_t>(P().Collection().LastTypeOfScoreID));
    EXPECT_EQ(Menus().MnSortByItem[0]->text(), QStringLiteral("Kill"));
    EXPECT_EQ(Menus().mnPopUpDispCate[0]->text(), QStringLiteral("Kill"));
    EXPECT_EQ(Menus().mnPopUpSortBy.back()->text(), QStringLiteral("Total"));
    // The start state of the sort direction.
    EXPECT_TRUE(Menus().MnSortAscDes[0]->isChecked());
    EXPECT_FALSE(Menus().MnSortAscDes[1]->isChecked());
}

TEST_F(WindowTest, MenuRulesOnAnEmptyCollectionAndOnOneMap)
{
    Start();
    // A new, empty collection: only the export among the entries that need data.
    for (const char* name : {"MnSort", "MnDel", "MnSave0", "MnSave1", "MnTable", "MnRen", "MnInfo", "MnGraph",
                             "MnLastXMaps0", "MnLastXMaps1", "MnLastXMaps2", "MnEdit", "ViewTable5", "ViewTable6",
                             "mnPopUpTableView5", "mnPopUpTableView6"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    // Export stays enabled even with no maps in the collection.
    EXPECT_TRUE(Action("MnExport")->isEnabled());

    // A collection with a CTF map (teams) and a map without.
    const fs::path file = home.path() / "ctf.kvd";
    // The first window is dropped so that Start builds a fresh one on the new collection file.
    window.reset();
    MakeCollection(file, {Data("logimport/two-maps-crlf.log")});
    Start(file.string());
    for (const char* name : {"MnSort", "MnDel", "MnSave0", "MnTable", "MnRen", "MnInfo", "MnEdit", "MnGraph"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    const store::Collection& c = P().Collection();
    ASSERT_EQ(c.MapCount, 2);
    // The first map is the CTF map, so index 0 is the one with teams.
    ASSERT_EQ(c.MapNames[0], "q2ctf1");
    // All maps: no CTF scores.
    EXPECT_FALSE(Menus().ViewTable[6]->isEnabled());

    // The single CTF map chosen (as the tree would choose it), then the Ranking view again.
    shared::SelectionState& s = P().Selection();
    // The three selection fields are set together to the first map, as a tree click would set
    // them.
    s.SelectedGameID = c.MapGameIDs[0];
    s.SelectedMapID = c.MapIDs[0];
    s.SelectedMapIndex = 0;
    P().RecalculateAndDisplay();
    // Re-entering the Ranking makes the window apply its menu rules to the single map.
    Trigger("ViewTable1");
    EXPECT_TRUE(Menus().ViewTable[6]->isEnabled());
    EXPECT_TRUE(Menus().mnPopUpTableView[6]->isEnabled());

    // -1 in all three fields stands for all maps, so the CTF entries go back to disabled.
    s.SelectedGameID = s.SelectedMapID = -1;
    s.SelectedMapIndex = -1;
    P().RecalculateAndDisplay();
    Trigger("ViewTable1");
    EXPECT_FALSE(Menus().ViewTable[6]->isEnabled());
    EXPECT_FALSE(Menus().mnPopUpTableView[6]->isEnabled());
}

} // namespace
} // namespace mainwindowtest
