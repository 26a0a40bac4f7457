/*
 * Draws the clan tree and the main grid from the clan sums in the results. DisplayClanScores reads
 * ClanScoreTop, the group names, member counts, member row lists and per-group score vectors.
 * Every read goes through At, so a vector shorter than ClanScoreTop gives an empty name, a 0 count
 * or a 0 score. The tree is rebuilt first and the grid after it, and each stays hidden while it
 * changes.
 */
#include "views/ClanScoresView.h"

#include "shared/NumberFormat.h"
#include "views/ViewDrawing.h"

#include <string>

namespace views {

namespace {

// Gives the element's address, or nullptr when i is negative or past the end, so the caller can
// choose its own default.
template <typename T>
const T* At(const std::vector<T>& v, Index i)
{
    return i >= 0 && i < static_cast<Index>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}

} // namespace

void DisplayClanScores(ViewContext& context, const store::KVOptions& options)
{
    const stats::ClanScoreTable& clans = context.Results;
    const DisplayState& display = context.Display;
    GridModel& grid = context.Controls.Players;
    TreeModel& tree = context.Controls.ClanTreeView;
    // A ClanScoreTop of -1 means no groups. Only the grid is hidden here, so the tree keeps the
    // nodes of the last drawing.
    if (display.DisplayCount < 1 || clans.ClanScoreTop < 0) {
        grid.Visible = false;
        return;
    }
    // SelectedMapID -1 means all maps. The grid becomes a single cell holding the hint, and its
    // width is measured from that text.
    if (context.Selection.SelectedMapID == -1) {
        grid.Visible = false;
        grid.Clear();
        grid.FixedRows = 0;
        grid.FixedCols = 0;
        grid.SetCols(1);
        grid.SetRows(1);
        grid.SetTextMatrix(0, 0, ClanScoresNeedOneMap);
        grid.SetColWidth(0, MeasuredWidth(context.Controls, ClanScoresNeedOneMap, 200));
        grid.Visible = true;
        return;
    }

    const Index top = clans.ClanScoreTop;
    const auto groupName = [&](Index g) -> std::string {
        const std::string* name = At(clans.ClanScoreNames, g);
        return name ? *name : std::string();
    };
    const auto memberCount = [&](Index g) -> Index {
        const Index* count = At(clans.ClanScoreMemberCount, g);
        return count ? *count : 0;
    };

    grid.Visible = false;
    tree.Visible = false;
    tree.Nodes.clear();
    for (Index g = 0; g <= top; ++g) {
        // Group keys are "c0", "c1" and so on. Member keys join g and k with a dash and name their
        // group as parent, so group 2's first member is "pl2-0" under "c2".
        const std::string groupKey = "c" + std::to_string(g);
        tree.Nodes.push_back({groupKey, groupName(g) + " [" + std::to_string(memberCount(g)) + "]", ""});
        const std::vector<Index>* members = At(clans.ClanScoreMembers, g);
        // Stops at the smaller of the stated count and the list's length. The group label still
        // shows memberCount even when the list is shorter.
        for (Index k = 0; members && k < memberCount(g) && k < static_cast<Index>(members->size()); ++k) {
            const Index row = (*members)[static_cast<std::size_t>(k)];
            const double total = context.Results.FragTot.Get(row, shared::TypeOfScoreId::Total);
            tree.Nodes.push_back({"pl" + std::to_string(g) + "-" + std::to_string(k),
                                  RowName(context.Collection, row) + " [" + shared::PlainNumberText(total) + "]",
                                  groupKey});
        }
    }
    tree.Visible = true;
    tree.ToolTipText = "Clans and Players";

    const Index m = display.DisplayColumnCount;
    grid.Clear();
    // One column per group after the fixed label column, so a ClanScoreTop of 2 gives 4 columns.
    grid.SetCols(top + 2);
    grid.SetRows(m + 1);
    grid.FixedCols = 1;
    grid.FixedRows = 1;
    grid.SetColAlignment(0, Alignment::LeftCenter);
    grid.SetTextMatrix(0, 0, "");
    for (Index j = 1; j < m; ++j)
        grid.SetTextMatrix(j, 0, CategoryName(context.Collection, display.ColumnType(j)));
    grid.SetColWidth(0, options.ColWidth);
    for (Index g = 0; g <= top; ++g) {
        grid.SetColAlignment(g + 1, Alignment::RightCenter);
        grid.SetColWidth(g + 1, options.ColWidth);
        grid.SetTextMatrix(0, g + 1, groupName(g));
        grid.SetCellAlignment(0, g + 1, Alignment::LeftCenter);
        const std::vector<std::int32_t>* values = At(clans.ClanScores, g);
        for (Index j = 1; j < m; ++j) {
            // Each group's scores are indexed by category id, not by grid row; a missing score
            // shows as 0.
            const std::int32_t* value = values ? At(*values, display.ColumnType(j)) : nullptr;
            grid.SetTextMatrix(j, g + 1, std::to_string(value ? *value : 0));
        }
    }
    grid.Visible = true;
}

} // namespace views
