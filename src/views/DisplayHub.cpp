#include "views/DisplayHub.h"

#include "stats/ClanScores.h"
#include "stats/DerivedColumns.h"
#include "stats/HighScores.h"
#include "stats/Recalculation.h"
#include "stats/SinglePlayer.h"
#include "views/CategoryMenus.h"
#include "views/CellGrades.h"
#include "views/MapStatsView.h"
#include "views/PlayerVsPlayerView.h"
#include "views/RankingView.h"
#include "views/RegularView.h"
#include "views/RowsAndColumns.h"

namespace views {

namespace {

using shared::TableView;

// The user interface as the replay sees it: the abort request is the display's own flag, which
// Escape sets through EscapePressed and the hub clears.
class HubUserInterface final : public shared::ForwardingUserInterface
{
public:
    HubUserInterface(shared::UserInterface& inner, DisplayState& display)
        : ForwardingUserInterface(inner), display_(display)
    {
    }
    bool AbortRequested() override { return display_.AbortRequested; }

private:
    DisplayState& display_;
};

// What one view set on the main grid that the next must not inherit: the width High Scores gives
// it, and the first column shown (a view without fixed columns would start scrolled by the fixed
// columns of the one before). A view sets both again as it needs them.
void ForgetViewLayout(GridModel& grid)
{
    grid.Width = -1;
    grid.LeftCol = 0;
}

void DrawCurrentView(ViewContext& context)
{
    ForgetViewLayout(context.Controls.Players);
    switch (context.Selection.CurrentView) {
    case TableView::Regular: DisplayFragDisplay(context); break;
    case TableView::Ranking: DisplayFragRanking(context); break;
    case TableView::PlayerVsPlayer:
        UpdatePlayerList(context);
        DisplayPlayerVSPlayer(context);
        break;
    case TableView::SinglePlayer:
        if (context.Hooks.UpDateSinglePlayerList)
            context.Hooks.UpDateSinglePlayerList(context);
        if (context.Hooks.DisplaySinglePlayer)
            context.Hooks.DisplaySinglePlayer(context);
        break;
    case TableView::HighScores:
        if (context.Hooks.DisplayHighScores)
            context.Hooks.DisplayHighScores(context);
        break;
    case TableView::ClanTeamScores:
    case TableView::CtfTeamScores:
        if (context.Hooks.DisplayClanScores)
            context.Hooks.DisplayClanScores(context);
        break;
    case TableView::MapStatistics: DisplayMapStats(context); break;
    }
}

void CalculateHighScores(ViewContext& context)
{
    stats::CalculateHighScores(context.Collection, context.Results, context.Display.ListedRows(),
                               context.Display.ListedColumns());
}

void CalculateClanScores(ViewContext& context)
{
    stats::CalculateClanScores(context.Collection, context.Results, context.Selection, context.Display.ListedRows());
}

// One display. The Single Player view's second, accumulated replay runs through here inline
// (nested), inside the outer display's busy state.
DisplayOutcome RunDisplay(ViewContext& context, bool recalculate, bool redraw)
{
    DisplayState& display = context.Display;
    const std::int16_t busyBefore = display.BusyState;
    const bool nested = busyBefore == Busy::Displaying;
    display.BusyState = Busy::Displaying;
    context.Ui.ProcessEvents();

    if (recalculate) {
        HubUserInterface ui(context.Ui, display);
        stats::CalculationContext calculation{context.Collection, context.Selection, context.Results, ui, {}};
        calculation.Hooks.CalculateAllFormulars = context.Hooks.CalculateAllFormulars;
        calculation.Hooks.DataPresentInTypeOfScore = [&context](stats::CalculationContext&) {
            DataPresentInTypeOfScore(context);
        };
        calculation.Hooks.AddMapToSinglePlayerMaps = [](stats::CalculationContext& c, Index mapIndex) {
            stats::AddMapToSinglePlayerMaps(c, mapIndex);
        };
        calculation.Hooks.CalculateAllMapStats = [&context](stats::CalculationContext&) {
            return CalculateAllMapStats(context);
        };

        stats::PrepareArraysForCalculation(calculation);
        if (context.Selection.CurrentView == TableView::SinglePlayer)
            stats::ReDimSinglePlayerData(context.Collection, context.Results);
        bool stopped = stats::ReplaySelection(calculation) || display.AbortRequested;
        if (!stopped && context.Selection.CurrentView == TableView::SinglePlayer) {
            context.Selection.CurrentView = TableView::Ranking;
            // An Escape in the accumulated pass stops the whole display: its totals would be
            // partial.
            stopped = RunDisplay(context, true, false) == DisplayOutcome::Aborted;
            context.Selection.CurrentView = TableView::SinglePlayer;
        }
        if (stopped) {
            display.AbortRequested = false;
            display.ResultsStale = true;
            display.BusyState = nested ? busyBefore : Busy::Idle;
            return DisplayOutcome::Aborted;
        }
        stats::CalculateTotofFragDisplay(calculation);
        display.ResultsStale = false;
    }

    CheckSortCrit(context);
    FindPlayersToDisplay(context);
    CalculateFragTotColor(context);
    CheckSortCrit(context);
    if (context.Selection.ClansAsPlayers)
        stats::CalcWinLooseClan(context.Collection, context.Results, display.ListedRows());
    FindWeaponsToDisplay(context);
    if (redraw && context.Hooks.UpdateChooseWeapon)
        context.Hooks.UpdateChooseWeapon(context);
    const TableView view = context.Selection.CurrentView;
    if (view == TableView::HighScores)
        CalculateHighScores(context);
    if (view == TableView::ClanTeamScores || view == TableView::CtfTeamScores)
        CalculateClanScores(context);
    if (redraw)
        DrawCurrentView(context);

    display.BusyState = nested ? busyBefore : Busy::Idle;
    return DisplayOutcome::Done;
}

} // namespace

DisplayOutcome DisplayData(ViewContext& context, bool recalculate, bool redraw)
{
    DisplayState& display = context.Display;
    // Partial results from a stopped replay are never drawn or read as complete.
    recalculate = recalculate || display.ResultsStale;
    if (display.BusyState == Busy::Displaying) {
        display.PendingDisplay = true;
        display.PendingRecalculate = display.PendingRecalculate || recalculate;
        display.PendingRedraw = display.PendingRedraw || redraw;
        return DisplayOutcome::Deferred;
    }
    const DisplayOutcome outcome = RunDisplay(context, recalculate, redraw);
    // An Escape that came after the replay was polled must not stop the next display.
    display.AbortRequested = false;
    while (display.PendingDisplay) {
        const bool pendingRecalculate = display.PendingRecalculate;
        const bool pendingRedraw = display.PendingRedraw;
        display.PendingDisplay = display.PendingRecalculate = display.PendingRedraw = false;
        RunDisplay(context, pendingRecalculate, pendingRedraw);
        display.AbortRequested = false;
    }
    if (display.PendingView >= 0) {
        const int view = display.PendingView;
        display.PendingView = -1;
        ViewTable_Click(context, view);
    }
    return outcome;
}

void ViewTable_Click(ViewContext& context, int index)
{
    DisplayState& display = context.Display;
    if (index < 0 || index > static_cast<int>(TableView::MapStatistics))
        return;
    if (display.BusyState == Busy::Displaying) {
        // The tables are being rebuilt; the switch follows when the display ends.
        display.PendingView = index;
        return;
    }
    if (index == 0 && display.DisplayCount > 100) {
        const shared::Answer answer =
            context.Ui.Ask("There are over 100 Players visible!\rThis is going to take a while!",
                           shared::QuestionButtons::OkCancel, shared::Answer::Ok);
        if (answer == shared::Answer::Cancel)
            return;
    }
    display.ViewTable.fill(false);
    if (context.Hooks.DisableEnableForm)
        context.Hooks.DisableEnableForm(context, false);
    context.Selection.WeaponFilter = 0;
    context.Selection.CurrentView = static_cast<TableView>(index);
    // Also for the view drawn later, through its list.
    ForgetViewLayout(context.Controls.Players);
    CheckCateAndSortByMenus(context);
    if (index >= 0 && index < static_cast<int>(display.ViewTable.size()))
        display.ViewTable[static_cast<std::size_t>(index)] = true;

    // Each view calculates what only it shows, then draws as DisplayData would. After a stopped
    // replay the results are recalculated first: the view is drawn by that display.
    const bool stale = display.ResultsStale && static_cast<TableView>(index) != TableView::SinglePlayer &&
                       static_cast<TableView>(index) != TableView::MapStatistics;
    if (stale) {
        DisplayData(context, true, true);
    } else {
        switch (static_cast<TableView>(index)) {
        case TableView::SinglePlayer:
            // The list's selection draws the view.
            DisplayData(context, true, false);
            if (context.Hooks.UpDateSinglePlayerList)
                context.Hooks.UpDateSinglePlayerList(context);
            break;
        case TableView::HighScores:
            CalculateHighScores(context);
            DrawCurrentView(context);
            break;
        case TableView::ClanTeamScores:
        case TableView::CtfTeamScores:
            CalculateClanScores(context);
            DrawCurrentView(context);
            break;
        case TableView::MapStatistics:
            CalculateAllMapStats(context);
            DrawCurrentView(context);
            break;
        default: DrawCurrentView(context); break;
        }
    }

    display.mnPopUpTableView = display.ViewTable;
    if (context.Hooks.FormResize)
        context.Hooks.FormResize(context);
    if (context.Hooks.MnControl)
        context.Hooks.MnControl(context);
    if (context.Hooks.DisableEnableForm)
        context.Hooks.DisableEnableForm(context, true);
}

void EscapePressed(DisplayState& display)
{
    if (display.BusyState == Busy::Displaying || display.BusyState == Busy::Loading)
        display.AbortRequested = true;
}

} // namespace views
