/*
 * Implements the players-and-clans editor. View helpers fill two grid models from the collection,
 * GridViews show them, and pop-up menu entries dispatch by index to store operations. Each menu
 * handler takes the ids of the selected rows, runs the operation, shows any failure through
 * Reported and refills the grids. clanRowIds_ maps clan grid rows back to clan ids. A merge takes
 * two steps: the Merge entry stores the first player in mergeFrom_, and the next double click on a
 * name cell asks and merges. Closing runs Form_Unload once; it reloads the tables when players
 * were edited, recalculates the main view and calls OnClosed.
 */
#include "dialogs/PlayerEdit.h"

#include "store/Loaders.h"
#include "store/PlayerClanEditing.h"
#include "views/PlayerEditLists.h"
#include "widgets/BusyCursor.h"
#include "widgets/Conversions.h"
#include "widgets/GridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

namespace dialogs {

using widgets::FromUtf8;
using widgets::ToUtf8;

namespace {

// The returned function measures text in the widget's font as it is now, adds 8 pixels of padding
// and converts the width to twips for the fill helpers' column sizes. The metrics are captured by
// value, so a later font change is not seen.
views::TextWidthFunction WidthIn(const QWidget& widget)
{
    const QFontMetrics metrics(widget.font());
    return [metrics](std::string_view text) {
        return widgets::PixelsToTwips(
            metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) + 8);
    };
}

// Forwards everything to the main window's interface except the status text, which the editor's
// label shows (the clean-up's progress).
class LabelStatus final : public shared::ForwardingUserInterface
{
public:
    // The label is held by reference, so this object must not outlive it; it is used only as a
    // local during the clean-up.
    LabelStatus(shared::UserInterface& target, QLabel& label) : ForwardingUserInterface(target), label_(label) {}
    void StatusText(const std::string& text) override { label_.setText(FromUtf8(text)); }

private:
    QLabel& label_;
};

} // namespace

// owned_ wraps ui and dialogs with the editor as owner, and ui_ and dialogs_ both refer to it.
// This works because owned_ is declared, and so constructed, before them.
frmPlayerEdit::frmPlayerEdit(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                             QWidget* parent)
    : QWidget(parent, Qt::Tool), program_(program), owned_(ui, dialogs, *this), ui_(owned_), dialogs_(owned_)
{
    setObjectName(QStringLiteral("frmPlayerEdit"));
    setWindowTitle(QStringLiteral("Edit Players/ Clans"));
    // The window is destroyed when closed; closeEvent runs Form_Unload before that.
    setAttribute(Qt::WA_DeleteOnClose);

    label1_ = new QLabel(QStringLiteral("Only Players containing: "), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("txtSearch"));
    visibleOnly_ = new QCheckBox(QStringLiteral("Do not display invisible players"), this);
    visibleOnly_->setObjectName(QStringLiteral("chkVisiblePlayersOnly"));
    // The views display the member models; each change to a model is followed by an explicit
    // Refresh.
    playersView_ = new widgets::GridView(players_, this);
    playersView_->setObjectName(QStringLiteral("flxPlayers"));
    clansView_ = new widgets::GridView(clans_, this);
    clansView_->setObjectName(QStringLiteral("flxClans"));

    auto* top = new QHBoxLayout;
    top->addWidget(label1_);
    top->addWidget(search_, 1);
    top->addWidget(visibleOnly_);
    auto* layout = new QGridLayout(this);
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addWidget(playersView_, 1, 0);
    layout->addWidget(clansView_, 1, 1);
    // The players take two thirds of the width, the clans the rest.
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 1);

    playerMenu_ = new QMenu(QStringLiteral("PlayerList"), this);
    playerMenu_->setObjectName(QStringLiteral("mnPlayerListHeading"));
    // The captions must stay in the order of the PlayerMenu constants, because each entry passes
    // its position i to the handler as the menu index.
    const std::array<const char*, PlayerMenu::Count> playerCaptions = {"Rename",
                                                                       "Merge",
                                                                       "Delete",
                                                                       "Assign Clan",
                                                                       "Clean Player List",
                                                                       "Assign Player To No Clan",
                                                                       "Assign Players to Abriviations automatically"};
    for (int i = 0; i < PlayerMenu::Count; ++i) {
        QAction* entry = playerMenu_->addAction(QString::fromUtf8(playerCaptions[static_cast<std::size_t>(i)]));
        // Object names run from mnPlayerList0 to mnPlayerList6, matching the constants.
        entry->setObjectName(QStringLiteral("mnPlayerList%1").arg(i));
        connect(entry, &QAction::triggered, this, [this, i] { mnPlayerList_Click(i); });
        playerEntries_[static_cast<std::size_t>(i)] = entry;
    }
    clanMenu_ = new QMenu(QStringLiteral("ClanList"), this);
    clanMenu_->setObjectName(QStringLiteral("mnClanListHeading"));
    const std::array<const char*, ClanMenu::Count> clanCaptions = {
        "New Clan", "Rename", "Delete", "Find Clan Abriviations automatically", "Change Clan Abriviation"};
    for (int i = 0; i < ClanMenu::Count; ++i) {
        QAction* entry = clanMenu_->addAction(QString::fromUtf8(clanCaptions[static_cast<std::size_t>(i)]));
        entry->setObjectName(QStringLiteral("mnClanList%1").arg(i));
        // As with the player menu, the position i is the ClanMenu constant the handler switches
        // on.
        connect(entry, &QAction::triggered, this, [this, i] { mnClanList_Click(i); });
        clanEntries_[static_cast<std::size_t>(i)] = entry;
    }

    connect(visibleOnly_, &QCheckBox::clicked, this, &frmPlayerEdit::chkVisiblePlayersOnly_Click);
    connect(search_, &QLineEdit::textChanged, this, &frmPlayerEdit::txtSearch_Change);
    // Range selection lets several rows be chosen for Delete and the clan assignments.
    playersView_->SetRowRangeSelection(true);
    clansView_->SetRowRangeSelection(true);
    connect(playersView_, &widgets::GridView::HeaderSectionClicked, this, &frmPlayerEdit::flxPlayers_Click);
    connect(playersView_, &widgets::GridView::DoubleClicked, this, &frmPlayerEdit::flxPlayers_DblClick);
    // Each right click prepares the menu again before showing it, so its captions and enabled
    // states follow the current selection.
    connect(playersView_, &widgets::GridView::RightButtonPressed, this, [this](const QPoint& at) {
        PreparePlayerMenu();
        playerMenu_->popup(at);
    });
    connect(clansView_, &widgets::GridView::RightButtonPressed, this, [this](const QPoint& at) {
        PrepareClanMenu();
        clanMenu_->popup(at);
    });

    resize(760, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Both grids are filled once at opening; later refills happen after each operation.
    UpdatePlayerList();
    UpdateClanList();
}

frmPlayerEdit::~frmPlayerEdit() = default;

// Works for any result that converts to bool and whose error() has a Description, such as the
// status and expected values of the store calls.
template <typename Result>
bool frmPlayerEdit::Reported(const Result& result)
{
    if (result)
        return true;
    ui_.Message(result.error().Description);
    return false;
}

void frmPlayerEdit::UpdatePlayerList()
{
    // The filter combines the visibility check, the search text and the current sort column, so a
    // refill keeps the sort column.
    const views::PlayerListFilter filter{visibleOnly_->isChecked(), ToUtf8(search_->text()), sortCol_};
    views::FillPlayerGrid(players_, program_.Collection(), filter, WidthIn(*this));
    playersView_->Refresh();
}

void frmPlayerEdit::UpdateClanList()
{
    // FillClanGrid receives the previous row ids and returns the ids of the new rows. The initial
    // {0} maps row 0 to no clan.
    clanRowIds_ = views::FillClanGrid(clans_, program_.Collection(), clanRowIds_, WidthIn(*this));
    clansView_->Refresh();
}

void frmPlayerEdit::chkVisiblePlayersOnly_Click()
{
    // The busy cursor shows at once and disappears when busy leaves scope after the refill.
    widgets::BusyCursor busy(widgets::BusyCursor::Shown::AtOnce);
    UpdatePlayerList();
}

void frmPlayerEdit::txtSearch_Change()
{
    // Each edit of the search text refills the whole player grid.
    widgets::BusyCursor busy(widgets::BusyCursor::Shown::AtOnce);
    UpdatePlayerList();
}

void frmPlayerEdit::flxPlayers_Click(int col)
{
    // Only a header cell sorts, so that every row can be selected. The selected player stays
    // selected in the new order.
    const shared::Id selected = views::PlayerOfRow(players_, players_.RowSel);
    // The ID column always sorts ascending. A repeated click on the sort column uses the stored
    // direction and flips it for next time. Any other column sorts ascending and leaves the stored
    // direction alone. Example: on column 2 with the flag false, a click sorts ascending and
    // stores true; the next click sorts descending and stores false.
    bool descending = false;
    if (col == views::PlayerColumn::ID) {
        descending = false;
    } else if (col == sortCol_) {
        descending = sortDescending_;
        sortDescending_ = !sortDescending_;
    }
    views::SortPlayerGrid(players_, col, descending);
    sortCol_ = col;
    // Row and RowSel are set to the same row, so the selection shrinks to the one player found
    // again in the new order.
    players_.Row = players_.RowSel = views::RowOfPlayer(players_, selected);
    playersView_->Refresh();
}

void frmPlayerEdit::flxPlayers_DblClick()
{
    store::Collection& c = program_.Collection();
    const shared::Id player = views::PlayerOfRow(players_, players_.RowSel);
    // Id 0 means the row holds no player, such as the heading row.
    if (player == 0)
        return;
    if (players_.ColSel == views::PlayerColumn::Visible) {
        // A player beyond the end of the flag vector counts as invisible, so a double click makes
        // that player visible.
        const bool visible = !(static_cast<std::size_t>(player) < c.PlayerVisibleFlags.size() &&
                               c.PlayerVisibleFlags[static_cast<std::size_t>(player)]);
        if (Reported(store::SetPlayerVisible(c, player, visible))) {
            // Only the Visible cell is rewritten; the rest of the grid keeps its rows.
            players_.SetTextMatrix(players_.RowSel, views::PlayerColumn::Visible, visible ? "Yes" : "No");
            playersView_->Refresh();
        }
    }
    if (mergeFrom_ != 0 && players_.ColSel == views::PlayerColumn::Name) {
        // The pending merge is cleared before the question, so answering No cancels it and the
        // next double click starts no merge.
        const shared::Id from = mergeFrom_;
        mergeFrom_ = 0;
        const std::string question = store::MergeQuestion(c.PlayerNames[static_cast<std::size_t>(from)],
                                                          c.PlayerNames[static_cast<std::size_t>(player)]);
        if (ui_.Ask(question, shared::QuestionButtons::YesNo, shared::Answer::No) != shared::Answer::Yes)
            return;
        widgets::BusyCursor busy(widgets::BusyCursor::Shown::AtOnce);
        if (Reported(store::MergePlayers(c, from, player)))
            playersEdited_ = true;
        UpdatePlayerList();
    }
}

shared::Id frmPlayerEdit::SelectedClan() const
{
    // The heading row 0, no selection and rows past the known ids all give 0.
    const auto row = static_cast<std::size_t>(clans_.RowSel);
    return clans_.RowSel > 0 && row < clanRowIds_.size() ? clanRowIds_[row] : 0;
}

std::string frmPlayerEdit::ClanNameOf(shared::Id clan) const
{
    const store::Collection& c = program_.Collection();
    // Id 0 or an id past the clan names gives an empty name.
    return clan > 0 && static_cast<std::size_t>(clan) < c.ClanNames.size()
               ? c.ClanNames[static_cast<std::size_t>(clan)].Name
               : std::string();
}

void frmPlayerEdit::PreparePlayerMenu()
{
    QAction& assign = mnPlayerList(PlayerMenu::AssignClan);
    // With no player row selected, the Assign entry keeps the state and caption of its last
    // preparation.
    if (players_.RowSel != 0) {
        const shared::Id clan = SelectedClan();
        assign.setEnabled(clan != 0);
        if (clan != 0)
            assign.setText(FromUtf8("Assign Player(s) to " + ClanNameOf(clan)));
    }
}

void frmPlayerEdit::PrepareClanMenu()
{
    const bool selected = clans_.RowSel > 0 && SelectedClan() != 0;
    // Relies on Rename to ChangeAbr being the consecutive values 1 to 4.
    for (int i = ClanMenu::Rename; i <= ClanMenu::ChangeAbr; ++i)
        mnClanList(i).setEnabled(selected);
    mnClanList(ClanMenu::NewClan).setEnabled(true);
    if (selected) {
        const std::string name = ClanNameOf(SelectedClan());
        mnClanList(ClanMenu::Rename).setText(FromUtf8("Rename " + name));
        // Row equal to RowSel means a single-row selection, so the caption can name that clan.
        mnClanList(ClanMenu::Delete)
            .setText(clans_.Row == clans_.RowSel ? FromUtf8("Delete " + name)
                                                 : QStringLiteral("Delete Multiple Clans"));
    }
}

void frmPlayerEdit::mnPlayerList_Click(int index)
{
    store::Collection& c = program_.Collection();
    widgets::BusyCursor busy(widgets::BusyCursor::Shown::AtOnce);
    const shared::Id player = views::PlayerOfRow(players_, players_.RowSel);
    // Every case, including cancelled or empty ones, ends with the player list refilled below.
    switch (index) {
    case PlayerMenu::Rename: {
        if (player == 0)
            break;
        // A cancelled box (nullopt) or an empty name renames nothing.
        const std::optional<std::string> name = dialogs_.InputBox(store::RenamePlayerPrompt, store::RenamePlayerTitle,
                                                                  c.PlayerNames[static_cast<std::size_t>(player)]);
        if (name && !name->empty())
            Reported(store::RenamePlayer(c, player, *name));
        break;
    }
    case PlayerMenu::Merge:
        if (player == 0)
            break;
        mergeFrom_ = player;
        // First step of a merge: the next double click on a name cell picks the player merged
        // into.
        ui_.Message(store::MergeSecondPlayerMessage);
        break;
    case PlayerMenu::Delete: {
        const std::vector<shared::Id> chosen = views::SelectedPlayers(players_);
        if (chosen.empty())
            break;
        // Deletion needs Ok. playersEdited_ is set after any confirmed deletion, so closing
        // reloads the tables.
        if (ui_.Ask(store::DeletePlayersQuestion, shared::QuestionButtons::OkCancel, shared::Answer::Cancel) ==
            shared::Answer::Ok) {
            Reported(store::DeletePlayers(c, chosen));
            playersEdited_ = true;
        }
        break;
    }
    case PlayerMenu::AssignClan:
        if (const shared::Id clan = SelectedClan(); clan != 0)
            Reported(store::AssignPlayersToClan(c, views::SelectedPlayers(players_), clan));
        break;
    case PlayerMenu::CleanPlayerList: {
        if (ui_.Ask(store::CleanPlayerListQuestion, shared::QuestionButtons::OkCancel, shared::Answer::Cancel) !=
            shared::Answer::Ok)
            break;
        const auto idle = store::PlayersWithoutKills(c);
        if (!Reported(idle))
            break;
        // The second question shows how many players were found, so the user confirms the actual
        // number.
        if (ui_.Ask(store::CleanUpQuestion(idle->size()), shared::QuestionButtons::YesNo, shared::Answer::No) !=
            shared::Answer::Yes)
            break;
        // During the clean-up its status text replaces Label1's caption.
        LabelStatus progress(ui_, *label1_);
        if (Reported(store::CleanUpPlayers(c, *idle, progress)))
            playersEdited_ = true;
        break;
    }
    // Clan id 0 assigns the selected players to no clan.
    case PlayerMenu::AssignNoClan: Reported(store::AssignPlayersToClan(c, views::SelectedPlayers(players_), 0)); break;
    case PlayerMenu::AssignByAbr: Reported(store::AssignPlayersToAbrAuto(c)); break;
    default: break;
    }
    UpdatePlayerList();
}

void frmPlayerEdit::mnClanList_Click(int index)
{
    store::Collection& c = program_.Collection();
    widgets::BusyCursor busy(widgets::BusyCursor::Shown::AtOnce);
    const shared::Id clan = SelectedClan();
    // The count before the operation lets OnClansChanged run only when clans were added or
    // deleted; a rename leaves the count and runs no callback.
    const shared::Index clansBefore = c.ClanCount;
    bool playersToo = false;
    switch (index) {
    case ClanMenu::NewClan: {
        const std::optional<std::string> name = dialogs_.InputBox(store::NewClanPrompt, store::NewClanTitle, "");
        if (name && !name->empty())
            Reported(store::AddClan(c, *name, store::NewClanAbr));
        break;
    }
    case ClanMenu::Rename: {
        if (clan == 0)
            break;
        const std::optional<std::string> name =
            dialogs_.InputBox(store::RenameClanPrompt, store::RenameClanTitle, ClanNameOf(clan));
        // Passes an empty abbreviation with the new name. The player grid is refilled below, as
        // after Delete.
        if (name && !name->empty())
            Reported(store::ChangeClanInfo(c, clan, *name, ""));
        playersToo = true;
        break;
    }
    case ClanMenu::Delete: {
        const std::vector<shared::Id> chosen = views::SelectedClans(clans_, clanRowIds_);
        if (chosen.empty())
            break;
        // The question names the clan in RowSel even when several clans are chosen.
        if (ui_.Ask(store::DeleteClanQuestion(ClanNameOf(clan)), shared::QuestionButtons::YesNo, shared::Answer::No) ==
            shared::Answer::Yes)
            Reported(store::DeleteClans(c, chosen));
        playersToo = true;
        break;
    }
    case ClanMenu::FindTags: Reported(store::FindClanNamesAutomatically(c)); break;
    case ClanMenu::ChangeAbr: {
        if (clan == 0)
            break;
        const std::optional<std::string> abr = dialogs_.InputBox(store::ClanAbrPrompt, store::ClanAbrTitle,
                                                                 c.ClanNames[static_cast<std::size_t>(clan)].Abr);
        if (abr && !abr->empty())
            Reported(store::ChangeClanInfo(c, clan, "", *abr));
        break;
    }
    default: break;
    }
    UpdateClanList();
    if (playersToo)
        UpdatePlayerList();
    if (c.ClanCount != clansBefore && OnClansChanged)
        OnClansChanged();
}

void frmPlayerEdit::closeEvent(QCloseEvent* event)
{
    // Form_Unload runs before the base handler; its closed_ guard keeps a second close from
    // repeating it.
    Form_Unload();
    QWidget::closeEvent(event);
}

// Reloads games, maps, players and frags in that order and stops at the first failure, returning
// its error.
store::dao::Status frmPlayerEdit::ReloadAfterPlayerEdits()
{
    // Merges and deletions changed the frag tables: memory reads them again.
    store::Collection& c = program_.Collection();
    if (auto st = store::LoadGames(c); !st)
        return st;
    if (auto st = store::LoadMaps(c, program_.Ui()); !st)
        return st;
    if (auto st = store::LoadPlayers(c, program_.Ui()); !st)
        return st;
    auto frags = store::LoadFragList(c, program_.Ui());
    // Only the frag list's error is kept; its loaded value is not needed here.
    if (!frags)
        return tl::unexpected(frags.error());
    return {};
}

void frmPlayerEdit::Form_Unload()
{
    if (closed_)
        return;
    closed_ = true;
    {
        widgets::BusyCursor busy(widgets::BusyCursor::Shown::AtOnce);
        if (playersEdited_)
            Reported(ReloadAfterPlayerEdits());
        // Recalculation and redraw run on every close, whether or not players were edited.
        program_.RecalculateAndDisplay(true, true);
    }
    // Runs after the busy cursor's scope has ended, so the main window draws with the normal
    // cursor.
    if (OnClosed)
        OnClosed();
}

} // namespace dialogs
