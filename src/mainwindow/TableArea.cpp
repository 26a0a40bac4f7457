#include "mainwindow/TableArea.h"

#include "widgets/Conversions.h"
#include "widgets/ListsAndTrees.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mainwindow {

namespace {

// The column right of the grid: 2000 twips for the lists, 2500 for the clan tree.
constexpr double ListColumnTwips = 2000;
constexpr double ClanTreeTwips = 2500;

} // namespace

TableArea::TableArea(views::MainControls& controls, QWidget* parent) : QWidget(parent), controls_(controls)
{
    setObjectName(QStringLiteral("Frame1"));
    players_ = new widgets::GridView(controls.Players, this);
    players_->setObjectName(QStringLiteral("Players"));
    opponents_ = new widgets::GridView(controls.flxOpponents, this);
    opponents_->setObjectName(QStringLiteral("flxOpponents"));

    auto* grids = new QVBoxLayout;
    grids->setContentsMargins(0, 0, 0, 0);
    grids->addWidget(players_, 2);
    grids->addWidget(opponents_, 1);

    rightColumn_ = new QWidget(this);
    auto* column = new QVBoxLayout(rightColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < playerList_.size(); ++i) {
        playerList_[i] = new QListWidget(rightColumn_);
        playerList_[i]->setObjectName(QStringLiteral("PlayerList%1").arg(i));
        column->addWidget(playerList_[i]);
        const int index = static_cast<int>(i);
        connect(playerList_[i], &QListWidget::currentRowChanged, this, [this, index](int row) {
            controls_.PlayerList[static_cast<std::size_t>(index)].ListIndex = row;
            if (OnPlayerListClick)
                OnPlayerListClick(index);
        });
    }
    for (std::size_t i = 0; i < fav_.size(); ++i) {
        fav_[i] = new QListWidget(rightColumn_);
        fav_[i]->setObjectName(QStringLiteral("Fav%1").arg(i));
        column->addWidget(fav_[i]);
    }
    clanTree_ = new QTreeWidget(rightColumn_);
    clanTree_->setObjectName(QStringLiteral("ClanTreeView"));
    clanTree_->setHeaderHidden(true);
    column->addWidget(clanTree_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(grids, 1);
    layout->addWidget(rightColumn_);
    Refresh(shared::TableView::Ranking);
}

void TableArea::Refresh(shared::TableView view)
{
    using shared::TableView;
    players_->Refresh();
    if (view == TableView::Ranking || view == TableView::MapStatistics)
        players_->setToolTip(QStringLiteral("Click column header to sort."));
    opponents_->Refresh();
    for (std::size_t i = 0; i < playerList_.size(); ++i)
        widgets::ShowList(*playerList_[i], controls_.PlayerList[i]);
    widgets::ShowList(*fav_[2], controls_.Fav[2]);
    widgets::ShowTree(*clanTree_, controls_.ClanTreeView);

    // The controls of the other views stay hidden whatever their models say.
    const bool playerVsPlayer = view == TableView::PlayerVsPlayer;
    const bool singlePlayer = view == TableView::SinglePlayer;
    const bool clans = view == TableView::ClanTeamScores || view == TableView::CtfTeamScores;
    playerList_[0]->setVisible((playerVsPlayer || singlePlayer) && controls_.PlayerList[0].Visible);
    playerList_[1]->setVisible(playerVsPlayer && controls_.PlayerList[1].Visible);
    fav_[0]->hide();
    fav_[1]->hide();
    fav_[2]->setVisible(singlePlayer && controls_.Fav[2].Visible);
    opponents_->setVisible(singlePlayer && controls_.flxOpponents.Visible);
    clanTree_->setVisible(clans && controls_.ClanTreeView.Visible);
    if (playerVsPlayer || singlePlayer)
        playerList_[0]->setToolTip(QStringLiteral("Select a Player"));
    if (playerVsPlayer)
        playerList_[1]->setToolTip(QStringLiteral("Select a Player"));
    if (singlePlayer)
        fav_[2]->setToolTip(QStringLiteral("Player's HighScores"));

    const bool lists = playerVsPlayer || singlePlayer;
    rightColumn_->setVisible(lists || (clans && !clanTree_->isHidden()));
    // At least the width the layout gives the column; wider when an entry would be cut off.
    int width = widgets::TwipsToPixels(clans ? ClanTreeTwips : ListColumnTwips);
    for (QListWidget* list : {playerList_[0], playerList_[1], fav_[2]})
        if (!list->isHidden() && list->count() > 0)
            width = std::max(width, list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                                        list->verticalScrollBar()->sizeHint().width());
    rightColumn_->setFixedWidth(std::min(width, widgets::TwipsToPixels(2 * ListColumnTwips)));
}

} // namespace mainwindow
