#include "views/MenuRules.h"

#include "views/CellGrades.h"

#include <algorithm>

namespace views {

namespace {

constexpr std::size_t ClanView = static_cast<std::size_t>(shared::TableView::ClanTeamScores);
constexpr std::size_t CtfView = static_cast<std::size_t>(shared::TableView::CtfTeamScores);

} // namespace

void ApplyMenuRules(const MenuFacts& facts, DisplayState& display, bool& clansAsPlayers)
{
    MenuState& m = display.Menus;

    const bool data = facts.GameCount >= 1 && facts.MapCount >= 1;
    m.MnSortEnabled = m.MnDelEnabled = m.MnSaveEnabled = m.MnTableEnabled = m.MnRenEnabled = m.MnInfoEnabled =
        m.MnGraphEnabled = m.MnEditEnabled = data;
    m.MnLastXMapsEnabled.fill(data);
    m.ViewTableEnabled[ClanView] = m.ViewTableEnabled[CtfView] = data;
    m.mnPopUpTableViewEnabled[ClanView] = m.mnPopUpTableViewEnabled[CtfView] = data;
    m.MnExportEnabled = true;

    if (facts.MapCount > 0) {
        const bool ctf = facts.SelectedMapIndex != -1 && facts.TeamsPresent;
        m.ViewTableEnabled[CtfView] = m.mnPopUpTableViewEnabled[CtfView] = ctf;
    }

    if (facts.ClanCount != 0 && facts.CurrentView != shared::TableView::MapStatistics) {
        m.ViewTableEnabled[ClanView] = m.mnPopUpTableViewEnabled[ClanView] = true;
        m.mnClansAsPlayersEnabled = true;
    } else {
        display.ViewTable[ClanView] = display.mnPopUpTableView[ClanView] = false;
        m.ViewTableEnabled[ClanView] = m.mnPopUpTableViewEnabled[ClanView] = false;
        m.mnClansAsPlayersEnabled = false;
        clansAsPlayers = false;
    }

    // A mode of its own maps (the map-name list in place of the games, the last maps or frags
    // beside the greyed tree or in place of the choosers) shows no game or map chosen to delete or
    // rename.
    if (!GameAndMapChoosersEnabled(m) && facts.MapCount > 0)
        m.MnDelEnabled = m.MnRenEnabled = false;

    // The entries no rule above governs follow the collection alone.
    m.mnAddAnyLogEnabled = m.mnCompressDBEnabled = m.MnOptionsEnabled = m.mnDisplayConfigEnabled = facts.CollectionOpen;
    if (!facts.CollectionOpen) {
        m.MnSortEnabled = m.MnDelEnabled = m.MnSaveEnabled = m.MnTableEnabled = m.MnRenEnabled = m.MnInfoEnabled =
            m.MnGraphEnabled = m.MnEditEnabled = m.MnExportEnabled = m.mnClansAsPlayersEnabled = false;
        m.MnLastXMapsEnabled.fill(false);
        m.ViewTableEnabled.fill(false);
        m.mnPopUpTableViewEnabled.fill(false);
    }
}

void MnControl(ViewContext& context)
{
    const store::Collection& c = context.Collection;
    MenuFacts facts;
    facts.GameCount = c.GameCount;
    facts.MapCount = c.MapCount;
    facts.ClanCount = c.ClanCount;
    facts.SelectedMapIndex = context.Selection.SelectedMapIndex;
    facts.CurrentView = context.Selection.CurrentView;
    // Only rule 2 needs the teams, and only for a single map.
    facts.TeamsPresent = facts.MapCount > 0 && facts.SelectedMapIndex != -1 && TeamsPresent(context);
    facts.CollectionOpen = c.DB.IsOpen();
    ApplyMenuRules(facts, context.Display, context.Selection.ClansAsPlayers);
}

bool GameAndMapChoosersEnabled(const MenuState& menus)
{
    return !menus.MnAllMapStats &&
           std::none_of(menus.MnLastXMaps.begin(), menus.MnLastXMaps.end(), [](bool checked) { return checked; });
}

bool ViewEntryMarked(const DisplayState& display, const std::array<bool, 7>& marks, std::size_t v)
{
    return v < marks.size() && marks[v] && !display.Menus.MnAllMapStats;
}

} // namespace views
