#include "views/HighScoresView.h"

#include <algorithm>
#include <cmath>

namespace views {

// Rebuilds the Players grid as three columns of name, category and value, with one block per run
// of consecutive entries that share a name. The grid stays hidden while its rows are added. The
// widths of the name and category columns come from MeasureText.
void DisplayHighScores(ViewContext& context, const store::KVOptions& options)
{
    GridModel& grid = context.Controls.Players;
    const stats::HighScoreTable& table = context.Results;
    if (context.Collection.PlayerCount < 1 || context.Display.DisplayCount < 1) {
        grid.Visible = false;
        return;
    }
    for (ListBoxModel& list : context.Controls.PlayerList)
        list.Visible = false;
    grid.Visible = false;
    grid.Clear();
    grid.FixedRows = 1;
    grid.FixedCols = 0;
    grid.SetCols(3);
    grid.SetRows(2);
    grid.Width = static_cast<double>(options.ColWidth) * 1.5 * 3 + 400;
    grid.SetTextMatrix(0, 0, "Name");
    grid.SetTextMatrix(0, 1, "Dicipline");
    grid.SetTextMatrix(0, 2, "Scores");

    double widestName = 0;
    double widestCategory = 0;
    // Entry 0 of HighScores is never read; the count is capped so that index count stays inside
    // the vector.
    const Index count = std::min<Index>(table.HighScoreCount, static_cast<Index>(table.HighScores.size()) - 1);
    // The holder of the last entry written; a new name starts a new block.
    const std::string* previousName = nullptr;
    bool firstBlock = true;
    for (Index i = 1; i <= count; ++i) {
        const stats::HighScoreEntry& entry = table.HighScores[static_cast<std::size_t>(i)];
        if (entry.Name.empty())
            continue;
        Index row = grid.Rows() - 1;
        // Trace: the first entry writes its name on row 1 and its value on row 2, leaving row 3
        // blank; a same-name entry fills row 3; a new name first adds a row, so a blank row
        // separates the blocks.
        if (previousName == nullptr || *previousName != entry.Name) {
            if (!firstBlock) {
                grid.SetRows(grid.Rows() + 1);
                row = grid.Rows() - 1;
            }
            firstBlock = false;
            grid.SetTextMatrix(row, 0, entry.Name);
            grid.SetCellAlignment(row, 0, Alignment::LeftTop);
            widestName = std::max(widestName, context.Controls.MeasureText(entry.Name));
            grid.SetRows(grid.Rows() + 1);
            row = grid.Rows() - 1;
        }
        // Skipped empty names leave previousName unchanged, so they do not split a block.
        previousName = &entry.Name;
        grid.SetTextMatrix(row, 1, entry.Category);
        grid.SetCellAlignment(row, 1, Alignment::LeftTop);
        widestCategory = std::max(widestCategory, context.Controls.MeasureText(entry.Category));
        grid.SetTextMatrix(row, 2, entry.Value);
        grid.SetCellAlignment(row, 2, Alignment::RightCenter);
        grid.SetRows(grid.Rows() + 1);
    }
    // Adds 200 twips beyond the rounded widest text; the value column keeps its earlier width,
    // since Clear keeps widths.
    grid.SetColWidth(0, std::round(widestName) + 200);
    grid.SetColWidth(1, std::round(widestCategory) + 200);
    grid.Visible = true;
}

} // namespace views
