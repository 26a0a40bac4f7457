#pragma once
// The main window's working area (the container every control of the window lies in): the main
// grid, the Single Player view's opponents grid, the player lists, the high-score list and the clan
// tree, drawn from the controls the views fill. The window's layout (views::Form_Resize) places
// them, and the tree and the choosers beside them, through Place.

#include "views/DisplayState.h"
#include "views/MainLayout.h"
#include "widgets/GridView.h"

#include <QWidget>

#include <array>
#include <functional>

class QListWidget;
class QTreeWidget;

namespace mainwindow {

class TableArea : public QWidget
{
    Q_OBJECT
public:
    TableArea(views::MainControls& controls, QWidget* parent = nullptr);

    // Every control afresh from the views' models; the view decides which of the lists, the
    // opponents grid and the clan tree belong to the table.
    void Refresh(shared::TableView view);
    // The grid and the lists where the layout puts them; the lists of other views stay hidden.
    void Place(const views::MainLayout& layout, shared::TableView view);

    widgets::GridView& Players() { return *players_; }
    widgets::GridView& flxOpponents() { return *opponents_; }
    QListWidget& PlayerList(int index) { return *playerList_[static_cast<std::size_t>(index)]; }
    QListWidget& Fav(int index) { return *fav_[static_cast<std::size_t>(index)]; }
    QTreeWidget& ClanTreeView() { return *clanTree_; }

    // A person chose an entry of player list `index` (its ListIndex is set already).
    std::function<void(int index)> OnPlayerListClick;

private:
    views::MainControls& controls_;
    widgets::GridView* players_ = nullptr;
    widgets::GridView* opponents_ = nullptr;
    std::array<QListWidget*, 2> playerList_{};
    std::array<QListWidget*, 3> fav_{};
    QTreeWidget* clanTree_ = nullptr;
    shared::TableView view_ = shared::TableView::Ranking;
};

} // namespace mainwindow
