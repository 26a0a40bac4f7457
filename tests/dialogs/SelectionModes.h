#pragma once
// The main window in the state people reach (a collection opened, a log added through File >
// "Add a &Log", its game selected), the four selection modes entered as people enter them, and
// what the window shows: the grid's cells, the menus' marks, the weapon list, the tree's or the
// choosers' selection.

#include "support/MainWindowFixture.h"

#include <QListWidget>
#include <QMenuBar>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mainwindowtest {

// One map of a standard log: a kills b `kills` times with `weapon`, b kills a once with the
// Shotgun.
inline std::string DuelMap(const std::string& map, const std::string& a, const std::string& b, int kills,
                           const std::string& weapon = "Railgun")
{
    std::string s = "\t\tMap\t" + map + "\r\n\t\tGameStart\t\t\t0\r\n";
    for (int k = 0; k < kills; ++k)
        s += a + "\t" + b + "\tKill\t" + weapon + "\t1\t" + std::to_string(10 + k) + "\r\n";
    return s + b + "\t" + a + "\tKill\tShotgun\t1\t50\r\n\t\tGameEnd\t\t\t600\r\n";
}

inline const std::string StdLogHeader = "\t\tStdLog\t1.22\r\n";

// Which entries of the menu bar and the grid's popup are enabled and checked.
using MenuMarks = std::map<std::string, std::pair<bool, bool>>;

// A selection mode as a person enters it: its View > Table entry, and the answer to its input box.
struct SelectionModeEntry
{
    const char* entry;
    std::optional<std::string> answer;
};

inline const SelectionModeEntry SelectionModes[] = {
    {"MnAllMapStats", std::nullopt}, {"MnLastXMaps0", std::nullopt}, {"MnLastXMaps1", "1"}, {"MnLastXMaps2", "3"}};

inline const char* const ViewEntries[] = {"ViewTable0",   "ViewTable1",   "ViewTable2",  "ViewTable3",
                                          "ViewTable4",   "ViewTable5",   "ViewTable6",  "MnAllMapStats",
                                          "MnLastXMaps0", "MnLastXMaps1", "MnLastXMaps2"};

class SelectionModeTest : public WindowTest
{
protected:
    fs::path file = home.path() / "cup.kvd";
    shared::Id league = -1;

    // Game "cup": q3dm6 (Ann, Ben, Railgun) and q3dm17 (Cid, Dee, Rocket); game "league": q3dm6
    // (Eve, Fay, Plasma) and q3dm1 (Gus, Hal, BFG). Every selection mode counts other players and
    // other weapons than all games or one game do.
    static std::string CupLog()
    {
        return StdLogHeader + DuelMap("q3dm6", "Ann", "Ben", 3) + DuelMap("q3dm17", "Cid", "Dee", 2, "Rocket");
    }
    static std::string LeagueLog()
    {
        return StdLogHeader + DuelMap("q3dm6", "Eve", "Fay", 2, "Plasma") + DuelMap("q3dm1", "Gus", "Hal", 1, "BFG");
    }

    // The cup collection opened, then the league log added through File > "Add a &Log": its game
    // is selected, as after every import.
    void StartAfterImport()
    {
        MakeCollection(file, {home.Write("cup.log", CupLog())});
        Start(file.string());
        AddLog("league.log", LeagueLog());
        const store::Collection& c = P().Collection();
        ASSERT_EQ(c.GameCount, 2);
        league = c.GameIDs[1];
        ASSERT_EQ(Tree().currentItem()->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString(),
                  LeagueKey());
    }
    std::string LeagueKey() const { return "g" + std::to_string(league); }

    // File > "Add a &Log" of a standard log written as `name`, as a person adds it.
    void AddLog(const std::string& name, const std::string& text)
    {
        Seam().FileLists.push_back({home.Write(name, text).string()});
        ChooseFromMenu("mnAddAnyLog");
        dialogs::frmSelectLog* dialog = window->Openers().SelectLog();
        ASSERT_NE(dialog, nullptr);
        ChooseQuake2StandardLog(*dialog);
        QTest::mouseClick(&dialog->cmdOK(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Enters the mode through its menu entry; the mode shows a table of its own.
    void EnterMode(const SelectionModeEntry& mode)
    {
        if (mode.answer)
            Seam().Inputs = {mode.answer};
        ChooseFromMenu(mode.entry);
        ASSERT_NE(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers) << mode.entry;
    }

    // Every cell of the grid, the header included.
    std::vector<std::string> GridTexts()
    {
        std::vector<std::string> texts;
        widgets::GridTableModel& model = Grid().TableModel();
        const int rows = model.rowCount() + (model.HeaderRow() == 0 ? 1 : 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                texts.push_back(Shown(Grid(), r, c));
        return texts;
    }

    MenuMarks Marks()
    {
        MenuMarks marks;
        QList<QMenu*> menus = window->menuBar()->findChildren<QMenu*>();
        menus.push_back(Menus().mnPopUp);
        for (QMenu* menu : menus)
            for (QAction* action : menu->actions())
                if (!action->objectName().isEmpty())
                    marks[action->objectName().toStdString()] = {action->isEnabled(), action->isChecked()};
        return marks;
    }

    // The weapon list of the tree mode or the weapon chooser: its entries, the chosen one marked.
    std::vector<std::string> WeaponEntries()
    {
        std::vector<std::string> entries;
        if (P().Selection().TreeMode) {
            const QListWidget& list = window->Choosers().WeaponsList();
            for (int i = 0; i < list.count(); ++i)
                entries.push_back((i == list.currentRow() ? "* " : "") + list.item(i)->text().toStdString());
        } else {
            const QComboBox& chooser = window->Choosers().ChooseWeapon();
            for (int i = 0; i < chooser.count(); ++i)
                entries.push_back((i == chooser.currentIndex() ? "* " : "") + chooser.itemText(i).toStdString());
        }
        return entries;
    }

    // What the tree or the choosers show as chosen: "AG", "g<id>" or the game and map choosers'
    // texts.
    std::string ShownSelection()
    {
        if (P().Selection().TreeMode)
            return Tree().currentItem()
                       ? Tree().currentItem()->data(0, mainwindow::GamesTreeWidget::KeyRole).toString().toStdString()
                       : "<none>";
        return window->Choosers().ChooseDate().currentText().toStdString() + " / " +
               window->Choosers().ChooseMap().currentText().toStdString();
    }

    // A combo box's entry chosen by the keyboard, as a person does.
    static void ChooseEntry(QComboBox& box, int entry)
    {
        ASSERT_GE(entry, 0);
        ASSERT_LT(entry, box.count());
        box.setFocus();
        while (box.currentIndex() < entry)
            QTest::keyClick(&box, Qt::Key_Down);
        while (box.currentIndex() > entry)
            QTest::keyClick(&box, Qt::Key_Up);
    }

    // Chooses all games or the league game as a person does: a click on the node, or the game
    // chooser's entry by the keyboard.
    void ChooseGame(bool all)
    {
        if (P().Selection().TreeMode) {
            ClickTreeNode(all ? "AG" : LeagueKey());
            return;
        }
        QComboBox& games = window->Choosers().ChooseDate();
        ChooseEntry(games, all ? 0 : games.findText(QStringLiteral("league")));
    }
};

} // namespace mainwindowtest
