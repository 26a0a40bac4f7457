/*
 * Builds the widgets of the main window's table over the views' control models and keeps which of
 * them show tied to the chosen table view. The constructor creates the main and opponents grids,
 * two player lists, three Fav lists and the clan tree. It links each player list's row change to
 * its model and to OnPlayerListClick, then draws the Ranking view. Refresh redraws every widget
 * from controls_ and shows only those the view uses. Place moves them to the layout's positions
 * and refreshes only when the view differs from the one last drawn.
 */
#include "mainwindow/TableArea.h"

#include "widgets/Conversions.h"
#include "widgets/ListsAndTrees.h"

#include <QListWidget>
#include <QTreeWidget>

namespace mainwindow {

namespace {

// The layout gives positions in twips; each of the four values is converted on its own before Qt
// sizes the widget.
void Put(QWidget& widget, const views::ControlPlace& place)
{
    widget.setGeometry(widgets::TwipsToPixels(place.Left), widgets::TwipsToPixels(place.Top),
                       widgets::TwipsToPixels(place.Width), widgets::TwipsToPixels(place.Height));
}

} // namespace

TableArea::TableArea(views::MainControls& controls, QWidget* parent) : QWidget(parent), controls_(controls)
{
    setObjectName(QStringLiteral("Frame1"));
    players_ = new widgets::GridView(controls.Players, this);
    players_->setObjectName(QStringLiteral("Players"));
    opponents_ = new widgets::GridView(controls.flxOpponents, this);
    opponents_->setObjectName(QStringLiteral("flxOpponents"));
    for (std::size_t i = 0; i < playerList_.size(); ++i) {
        playerList_[i] = new QListWidget(this);
        playerList_[i]->setObjectName(QStringLiteral("PlayerList%1").arg(i));
        // Each connection captures its own copy of the list's index, so a click reports the list
        // it came from.
        const int index = static_cast<int>(i);
        connect(playerList_[i], &QListWidget::currentRowChanged, this, [this, index](int row) {
            // The model's ListIndex is set before the callback, so the handler reads the new row;
            // Qt passes -1 when the list has no current row.
            controls_.PlayerList[static_cast<std::size_t>(index)].ListIndex = row;
            if (OnPlayerListClick)
                OnPlayerListClick(index);
        });
    }
    for (std::size_t i = 0; i < fav_.size(); ++i) {
        fav_[i] = new QListWidget(this);
        fav_[i]->setObjectName(QStringLiteral("Fav%1").arg(i));
    }
    clanTree_ = new QTreeWidget(this);
    clanTree_->setObjectName(QStringLiteral("ClanTreeView"));
    clanTree_->setHeaderHidden(true);
    // The widgets start drawn for Ranking, the same view that view_ holds by default.
    Refresh(shared::TableView::Ranking);
}

void TableArea::Refresh(shared::TableView view)
{
    using shared::TableView;
    view_ = view;
    players_->Refresh();
    players_->setToolTip(view == TableView::Ranking || view == TableView::MapStatistics
                             ? QStringLiteral("Click column header to sort.")
                             : QString());
    opponents_->Refresh();
    for (std::size_t i = 0; i < playerList_.size(); ++i)
        widgets::ShowList(*playerList_[i], controls_.PlayerList[i]);
    // Only Fav[2] is filled from its model; Fav[0] and Fav[1] are hidden below in every view.
    widgets::ShowList(*fav_[2], controls_.Fav[2]);
    widgets::ShowTree(*clanTree_, controls_.ClanTreeView);

    // The controls of the other views stay hidden whatever their models say.
    const bool playerVsPlayer = view == TableView::PlayerVsPlayer;
    const bool singlePlayer = view == TableView::SinglePlayer;
    const bool clans = view == TableView::ClanTeamScores || view == TableView::CtfTeamScores;
    // Example: PlayerVsPlayer shows both player lists; SinglePlayer shows list 0, Fav[2] and the
    // opponents grid; the two team-score views show only the clan tree. Each widget also needs its
    // model's Visible flag.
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
}

void TableArea::Place(const views::MainLayout& layout, shared::TableView view)
{
    using shared::TableView;
    Put(*players_, layout.Players);
    Put(*opponents_, layout.flxOpponents);
    Put(*playerList_[0], layout.PlayerList0);
    Put(*playerList_[1], layout.PlayerList1);
    Put(*fav_[2], layout.Fav2);
    Put(*clanTree_, layout.ClanTreeView);
    // When the view is unchanged, only the geometry moves and the contents stay as they were
    // drawn.
    if (view != view_)
        Refresh(view);
}

} // namespace mainwindow
