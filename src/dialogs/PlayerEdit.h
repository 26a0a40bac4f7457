#pragma once
// "Edit Players/ Clans": the players of the open collection beside its clans, with the player and
// clan operations in two pop-up menus and double clicks in the player list (visibility, the second
// player of a merge). A modeless tool window: it stays in front of the main window. Every
// operation acts on the ids of the rows shown selected and reports a failure; the grids are
// filled again afterwards.
//
// Closing reloads the games, maps, players and frags when players were merged or deleted, then
// recalculates and redraws the main window's table. The main window closes the editor, with these
// steps, before it opens another collection and before logs are imported.

#include "program/Program.h"
#include "shared/UserInterface.h"
#include "store/dao/Error.h"
#include "views/GridModel.h"
#include "widgets/Dialogs.h"
#include "widgets/OwnedDialogs.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace widgets {
class GridView;
}

namespace dialogs {

// The player menu's entries.
namespace PlayerMenu {
constexpr int Rename = 0;
constexpr int Merge = 1;
constexpr int Delete = 2;
constexpr int AssignClan = 3;
constexpr int CleanPlayerList = 4;
constexpr int AssignNoClan = 5;
constexpr int AssignByAbr = 6;
constexpr int Count = 7;
} // namespace PlayerMenu

// The clan menu's entries.
namespace ClanMenu {
constexpr int NewClan = 0;
constexpr int Rename = 1;
constexpr int Delete = 2;
constexpr int FindTags = 3;
constexpr int ChangeAbr = 4;
constexpr int Count = 5;
} // namespace ClanMenu

class frmPlayerEdit : public QWidget
{
    Q_OBJECT
public:
    // Questions and messages go to ui, input boxes to dialogs.
    frmPlayerEdit(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                  QWidget* parent = nullptr);
    ~frmPlayerEdit() override;

    // Runs at the end of the closing steps, for the main window to draw the new state.
    std::function<void()> OnClosed;
    // Runs when the clans were made or deleted, for the main window's menus to follow at once.
    std::function<void()> OnClansChanged;

    void UpdatePlayerList();
    void UpdateClanList();
    void chkVisiblePlayersOnly_Click();
    void txtSearch_Change();
    // A click on a header cell of the players grid: the players sorted on its column.
    void flxPlayers_Click(int col);
    void flxPlayers_DblClick();
    // The menus as a right-button press prepares them, without showing them.
    void PreparePlayerMenu();
    void PrepareClanMenu();
    void mnPlayerList_Click(int index);
    void mnClanList_Click(int index);

    widgets::GridView& flxPlayers() { return *playersView_; }
    widgets::GridView& flxClans() { return *clansView_; }
    views::GridModel& PlayersGrid() { return players_; }
    views::GridModel& ClansGrid() { return clans_; }
    QCheckBox& chkVisiblePlayersOnly() { return *visibleOnly_; }
    QLineEdit& txtSearch() { return *search_; }
    QLabel& Label1() { return *label1_; }
    QAction& mnPlayerList(int index) { return *playerEntries_[static_cast<std::size_t>(index)]; }
    QAction& mnClanList(int index) { return *clanEntries_[static_cast<std::size_t>(index)]; }
    QMenu& mnPlayerListHeading() { return *playerMenu_; }
    QMenu& mnClanListHeading() { return *clanMenu_; }
    bool PlayersEdited() const { return playersEdited_; }
    shared::Id MergeFrom() const { return mergeFrom_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    program::Program& program_;
    // The messages and dialogs asked for stand over the editor.
    widgets::OwnedDialogs owned_;
    shared::UserInterface& ui_;
    widgets::Dialogs& dialogs_;
    views::GridModel players_;
    views::GridModel clans_;
    std::vector<shared::Id> clanRowIds_{0};
    widgets::GridView* playersView_ = nullptr;
    widgets::GridView* clansView_ = nullptr;
    QCheckBox* visibleOnly_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* label1_ = nullptr;
    QMenu* playerMenu_ = nullptr;
    QMenu* clanMenu_ = nullptr;
    std::array<QAction*, PlayerMenu::Count> playerEntries_{};
    std::array<QAction*, ClanMenu::Count> clanEntries_{};

    int sortCol_ = 0;
    bool sortDescending_ = false;
    shared::Id mergeFrom_ = 0; // 0: no merge pending
    bool playersEdited_ = false;
    bool closed_ = false;

    void Form_Unload();
    store::dao::Status ReloadAfterPlayerEdits();
    // Shows the failure of an operation; true when it succeeded.
    template <typename Result>
    bool Reported(const Result& result);
    shared::Id SelectedClan() const;
    std::string ClanNameOf(shared::Id clan) const;
};

} // namespace dialogs
