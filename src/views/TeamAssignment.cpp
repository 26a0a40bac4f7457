/*
 * Changes which team a player is in on one map by editing the map's two member strings (Team1
 * blue, Team2 red). The change is written to the map's Maps record with a single UPDATE, and the
 * strings are rolled back if that write fails. The menu handler checks the selection and the view,
 * turns the grid row into a result row and redraws afterwards.
 */
#include "views/TeamAssignment.h"

#include "views/DisplayHub.h"
#include "views/ViewDrawing.h"

#include "shared/TeamMembers.h"

namespace views {

namespace {

std::string& Slot(std::vector<std::string>& strings, Index map)
{
    // Missing entries up to the map index are created as "no members", so a reference is always
    // returned.
    if (static_cast<Index>(strings.size()) <= map)
        strings.resize(static_cast<std::size_t>(map) + 1, std::string(shared::NoTeamMembers));
    return strings[static_cast<std::size_t>(map)];
}

} // namespace

bool AssignPlayerToBlueOrRedTeam(ViewContext& context, Index map, Index player, int team)
{
    store::Collection& collection = context.Collection;
    if (map < 0 || map >= collection.MapCount || map >= static_cast<Index>(collection.MapIDs.size()))
        return false;
    std::string& blue = Slot(collection.MapTeam1, map);
    std::string& red = Slot(collection.MapTeam2, map);
    // Copies are kept so the strings can be put back if the database write fails.
    const std::string storedBlue = blue;
    const std::string storedRed = red;

    const std::string& name = RowName(collection, player);
    // The player is removed from both teams first, so a team other than 0 or 1 leaves him in
    // neither.
    blue = shared::RemovePlayerFromString(blue, name);
    red = shared::RemovePlayerFromString(red, name);
    if (team == 0 || team == 1)
        shared::AddTeamMember(team == 0 ? blue : red, name);
    if (blue.empty())
        blue = shared::NoTeamMembers;
    if (red.empty())
        red = shared::NoTeamMembers;

    const shared::Id mapId = collection.MapIDs[static_cast<std::size_t>(map)];
    // The statement reports how many records it changed; any count other than exactly one counts
    // as a failure.
    auto stored = collection.DB.Execute(
        "UPDATE Maps SET Team1 = ?1, Team2 = ?2 WHERE MapID = ?3",
        {store::dao::Value(blue), store::dao::Value(red), store::dao::Value(static_cast<std::int64_t>(mapId))});
    std::string failure;
    if (!stored)
        failure = stored.error().Description;
    else if (*stored != 1)
        failure = "the map is not in the database";
    if (!failure.empty()) {
        blue = storedBlue;
        red = storedRed;
        context.Ui.Message("Could not store the teams of map " + MapNameAt(collection, map) + ": " + failure);
        return false;
    }
    collection.DataBaseChanged = true;
    return true;
}

void mnPopUpAssignTeam_Click(ViewContext& context, int index)
{
    const shared::SelectionState& selection = context.Selection;
    // The checks run in this order, so only the first failing condition is reported.
    if (selection.SelectedMapID == -1) {
        context.Ui.Message(std::string(AssignNeedsAMapMessage));
        return;
    }
    if (!context.Display.Menus.MenusReady ||
        (selection.CurrentView != shared::TableView::Regular && selection.CurrentView != shared::TableView::Ranking)) {
        context.Ui.Message(std::string(AssignNeedsNormalViewMessage));
        return;
    }
    if (selection.ClansAsPlayers) {
        context.Ui.Message(std::string(AssignNotWithClansAsPlayersMessage));
        return;
    }
    const Index row = context.Controls.Players.Row;
    // Grid row 0 is the header, so grid row r is list position r - 1.
    if (row < 1 || row > context.Display.DisplayCount)
        return;
    AssignPlayerToBlueOrRedTeam(context, selection.SelectedMapIndex, context.Display.ListedRow(row - 1), index);
    // The table is redrawn whatever the assignment returned.
    DisplayData(context, false, true);
}

} // namespace views
