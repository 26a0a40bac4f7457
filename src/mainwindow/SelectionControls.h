#pragma once
// The controls of the main window that choose what the table counts, and the window's layout:
// the games-and-maps tree with its popup, the patch chooser and the weapon list of tree mode, the
// game, map and weapon choosers of chooser mode, the map-name chooser of "Scores by Maps", the two
// splitters, View > "Tree&View" and the Edit menu's "&Delete" and "&Rename". Every person's action
// makes one call into the core (views/GamesTree.h, views/Choosers.h) and then the whole window is
// drawn again; the layout comes from views::Form_Resize.

#include "views/MainLayout.h"

#include <QObject>

#include <array>
#include <functional>

class QComboBox;
class QListWidget;
class QMenu;
class QAction;
class QWidget;

namespace program {
class Program;
}

namespace mainwindow {

class GamesTreeWidget;
class Korvalo;
class SplitterHandle;

class SelectionControls : public QObject
{
    Q_OBJECT
public:
    explicit SelectionControls(Korvalo& window);

    // Every control from the core's models, then the layout.
    void Refresh();
    // Places every control of the window for its size, the tree mode and the view.
    void FormResize();
    const views::MainLayout& Layout() const { return layout_; }

    GamesTreeWidget& TreeView1() { return *tree_; }
    QComboBox& ChoosePatch() { return *choosePatch_; }
    QListWidget& WeaponsList() { return *weaponsList_; }
    QComboBox& ChooseDate() { return *chooseDate_; }
    QComboBox& ChooseMap() { return *chooseMap_; }
    QComboBox& ChooseWeapon() { return *chooseWeapon_; }
    QComboBox& ChooseMapForMap() { return *chooseMapForMap_; }
    QWidget& imgSplitter();
    QWidget& imgSplitterTreeView();

    // The tree's popup: "Delete", "Rename", "Assign Patch", then "Sort Games Alpha".
    QMenu* mnTreeViewRightMouseClick = nullptr;
    std::array<QAction*, 3> mnTreeViewPopUp{};
    QAction* mnSortGamesAlpha = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Korvalo& window_;
    program::Program& program_;
    GamesTreeWidget* tree_ = nullptr;
    QComboBox* choosePatch_ = nullptr;
    QListWidget* weaponsList_ = nullptr;
    QComboBox* chooseDate_ = nullptr;
    QComboBox* chooseMap_ = nullptr;
    QComboBox* chooseWeapon_ = nullptr;
    QComboBox* chooseMapForMap_ = nullptr;
    SplitterHandle* imgSplitter_ = nullptr;
    SplitterHandle* imgSplitterTreeView_ = nullptr;
    QWidget* picSplitter_ = nullptr;
    QWidget* picSplitterTreeView_ = nullptr;
    views::MainLayout layout_;
    bool drawing_ = false;

    // One call into the core, then the window drawn again.
    void Do(const std::function<void()>& call);
    void BuildTree();
    void BuildChoosers();
    void BuildSplitters();
    void ConnectMenus();
    void EditGameOrMap(bool deleting, bool game);
};

} // namespace mainwindow
