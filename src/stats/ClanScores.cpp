/*
 * Groups the rows of the current table into clans, or into the blue and red teams of one map, and
 * sums each group's statistics per category into the ClanScoreTable held in the results.
 * CalculateClanScores resets the table, picks members by view, then sums each group. AddGroup and
 * AddMember rely on Reset having sized the vectors for enough groups. CalcWinLooseClan separately
 * appends one head-to-head row to ClanMatches.
 */
#include "stats/ClanScores.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"

namespace stats {

namespace {

void Reset(ClanScoreTable& table, Index groups, Id lastTypeOfScoreId)
{
    // -1 means no group; AddGroup pre-increments, so the first group lands at index 0. Each sum
    // vector is indexed by category id, and the sums start at id 1.
    table.ClanScoreTop = -1;
    table.ClanScoreIDs.assign(static_cast<std::size_t>(groups), 0);
    table.ClanScoreNames.assign(static_cast<std::size_t>(groups), {});
    table.ClanScoreMembers.assign(static_cast<std::size_t>(groups), {});
    table.ClanScoreMemberCount.assign(static_cast<std::size_t>(groups), 0);
    table.ClanScores.assign(static_cast<std::size_t>(groups),
                            std::vector<std::int32_t>(static_cast<std::size_t>(lastTypeOfScoreId) + 1, 0));
}

// The groups are sized for every clan (or both teams) up front.
Index AddGroup(ClanScoreTable& table, Id id, std::string name)
{
    const auto g = static_cast<std::size_t>(++table.ClanScoreTop);
    table.ClanScoreIDs[g] = id;
    table.ClanScoreNames[g] = std::move(name);
    return table.ClanScoreTop;
}

void AddMember(ClanScoreTable& table, Index group, Index row)
{
    const auto g = static_cast<std::size_t>(group);
    table.ClanScoreMembers[g].push_back(row);
    ++table.ClanScoreMemberCount[g];
}

void SetClanName(store::Collection& collection, Index clanId, const char* name)
{
    // ClanNames grows on demand, so the team ids ClanCount + 1 and + 2 get a name even when the
    // list ends at the last clan.
    if (static_cast<std::size_t>(clanId) >= collection.ClanNames.size()) {
        collection.ClanNames.resize(static_cast<std::size_t>(clanId) + 1);
    }
    collection.ClanNames[static_cast<std::size_t>(clanId)].Name = name;
}

std::int32_t ToInt32(double value)
{
    // Rounds halves to even, then clamps to the int32 range instead of wrapping: 3000000000.4
    // gives INT32_MAX.
    const std::int64_t whole = shared::RoundHalfEven(value);
    if (whole > INT32_MAX) {
        return INT32_MAX;
    }
    if (whole < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(whole);
}

void SumGroup(ClanScoreTable& table, Index group, const store::Collection& collection, const FragTotTable& fragTot)
{
    const auto g = static_cast<std::size_t>(group);
    std::vector<std::int32_t>& sums = table.ClanScores[g];
    const Id last = static_cast<Id>(sums.size()) - 1;
    double skill = 0;
    for (Index member : table.ClanScoreMembers[g]) {
        for (Id c = 1; c <= last; ++c) {
            // The sum is rounded after each member's addition, not once at the end: two members
            // with 1.5 give round(0 + 1.5) = 2, then round(2 + 1.5) = 4, not 3.
            sums[static_cast<std::size_t>(c)] =
                ToInt32(static_cast<double>(sums[static_cast<std::size_t>(c)]) + fragTot.Get(member, c));
        }
        skill += fragTot.Get(member, shared::TypeOfScoreId::Skill);
    }
    using namespace shared::TypeOfScoreId;
    if (last >= Efficiency) {
        // Efficiency and Skill were summed in the loop like the other categories; those sums are
        // replaced here by the efficiency of the summed Frags and Deaths and by the members'
        // average Skill.
        sums[Efficiency] = ToInt32(shared::Efficiency(sums[Frags], sums[Deaths]));
    }
    if (last >= Skill) {
        const auto members = static_cast<double>(table.ClanScoreMembers[g].size());
        sums[Skill] = members > 0 ? ToInt32(skill / members) : 0;
    }
    const Id total = collection.TotalTypeID;
    const Id modTotal = collection.ModTotalTypeID;
    // Total is rebuilt only when Total and Frags have slots; Mod Total counts as 0 when it has
    // none. The addition runs in 64 bits, then ToInt32 clamps.
    if (total >= 1 && total <= last && last >= Frags) {
        const std::int64_t mod = modTotal >= 1 && modTotal <= last ? sums[static_cast<std::size_t>(modTotal)] : 0;
        sums[static_cast<std::size_t>(total)] = ToInt32(static_cast<double>(mod + sums[Frags]));
    }
}

} // namespace

void CalculateClanScores(store::Collection& collection, StatisticsResults& results,
                         const shared::SelectionState& selection, std::span<const Index> displayList)
{
    ClanScoreTable& table = results;
    const Id lastType = collection.LastTypeOfScoreID > 0 ? collection.LastTypeOfScoreID : 0;
    // Reset comes before any return, so every early exit leaves an empty table (ClanScoreTop -1).
    // ClanCount + 1 groups cover every clan.
    Reset(table, collection.ClanCount + 1, lastType);
    if (displayList.empty()) {
        return;
    }

    if (selection.CurrentView == shared::TableView::ClanTeamScores) {
        if (collection.ClanCount < 1) {
            return;
        }
        for (Index row : displayList) {
            // Rows past PlayerCount (clan rows) and rows without a clan entry get clan 0 and are
            // skipped.
            const Id clan = row >= 1 && row <= collection.PlayerCount &&
                                    static_cast<std::size_t>(row) < collection.PlayerClanIDs.size()
                                ? collection.PlayerClanIDs[static_cast<std::size_t>(row)]
                                : 0;
            if (clan == 0) {
                continue;
            }
            Index group = -1;
            // A linear search over the groups made so far keeps them in the order of their first
            // displayed member.
            for (Index g = 0; g <= table.ClanScoreTop; ++g) {
                if (table.ClanScoreIDs[static_cast<std::size_t>(g)] == clan) {
                    group = g;
                    break;
                }
            }
            if (group < 0) {
                const std::string name = static_cast<std::size_t>(clan) < collection.ClanNames.size()
                                             ? collection.ClanNames[static_cast<std::size_t>(clan)].Name
                                             : std::string();
                group = AddGroup(table, clan, name);
            }
            AddMember(table, group, row);
        }
    } else if (selection.CurrentView == shared::TableView::CtfTeamScores) {
        if (selection.SelectedMapIndex == -1) {
            return;
        }
        bool teams = false;
        for (Index row : displayList) {
            if (results.Map.PlayerTeam(row) != 0) {
                teams = true;
                break;
            }
        }
        if (!teams) {
            return;
        }
        // The table is re-sized with room for the team ids ClanCount + 1 and + 2. Blue is group 0
        // and Red group 1, which the AddMember calls below rely on.
        Reset(table, collection.ClanCount + 4, lastType);
        const Id blue = static_cast<Id>(collection.ClanCount + 1);
        const Id red = static_cast<Id>(collection.ClanCount + 2);
        AddGroup(table, blue, "Blue");
        AddGroup(table, red, "Red");
        SetClanName(collection, blue, "Blue");
        SetClanName(collection, red, "Red");
        // Every player of the collection, displayed or not, is placed by their team in the last
        // replayed map; players with any other code join no group.
        for (Index player = 1; player <= collection.PlayerCount; ++player) {
            const std::int32_t team = results.Map.PlayerTeam(player);
            if (team == static_cast<std::int32_t>(shared::TeamCode::Blue)) {
                AddMember(table, 0, player);
            } else if (team == static_cast<std::int32_t>(shared::TeamCode::Red)) {
                AddMember(table, 1, player);
            }
        }
    } else {
        return;
    }

    for (Index g = 0; g <= table.ClanScoreTop; ++g) {
        SumGroup(table, g, collection, results.FragTot);
    }
}

void CalcWinLooseClan(const store::Collection& collection, StatisticsResults& results,
                      std::span<const Index> displayList)
{
    if (displayList.size() != 2 || collection.ClanCount <= 1) {
        return;
    }
    const Id sortBy = collection.SortByTypeOfScore;
    ClanMatchRow match{};
    // Clan rows follow the players, so subtracting PlayerCount turns a row into a ClanID: with 10
    // players, row 13 is clan 3.
    match[0] = static_cast<std::int32_t>(displayList[0] - collection.PlayerCount);
    match[1] = static_cast<std::int32_t>(displayList[1] - collection.PlayerCount);
    const float a = results.FragTot.Get(displayList[0], sortBy);
    const float b = results.FragTot.Get(displayList[1], sortBy);
    match[4] = a > b ? ClanMatchResult::FirstHigher : a < b ? ClanMatchResult::FirstLower : ClanMatchResult::Equal;
    // The table grows past its prepared rows when more display runs than maps add results.
    const auto row = static_cast<std::size_t>(results.ClanMatchCount);
    if (row >= results.ClanMatches.size()) {
        results.ClanMatches.resize(row + 1, ClanMatchRow{});
    }
    results.ClanMatches[row] = match;
    ++results.ClanMatchCount;
}

} // namespace stats
