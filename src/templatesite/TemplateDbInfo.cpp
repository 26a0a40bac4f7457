/*
 * Writes the database info page: collection-wide counts, then one table row per map from the Map
 * Statistics data. The run's view is switched to Map Statistics and recalculated first, and only
 * then is the computed MapStats table read. Progress is reported for each row, and an abort stops
 * the rows while the page is still closed.
 */
#include "templatesite/TemplateDbInfo.h"

#include "shared/CategoryTable.h"
#include "shared/NumberFormat.h"
#include "site/HtmlText.h"
#include "templatesite/TemplateExport.h"
#include "views/DisplayHub.h"

#include <string>

namespace templatesite {

namespace {

constexpr std::string_view WritingDatabaseInfo = "Writing Database info ...";

std::string Count(shared::Index value) { return std::to_string(value); }

// A value of a type of score: "h:mm:ss" for a time (also a time of 0), the general number form
// with the user's decimal separator for the others.
std::string ValueText(const views::MapStatTable& table, shared::Index row, shared::Id typeId)
{
    // Time types are shown as h:mm:ss even when the value is 0; all other types use the locale
    // number form.
    const float value = table.MapStatValues(row, typeId);
    if (shared::WrittenAsTime(typeId))
        return shared::FormatSecondsAsTime(value);
    return shared::LocaleGeneralNumberText(value);
}

} // namespace

bool WriteDatabaseInfoPage(TemplateSiteRun& run)
{
    store::Collection& collection = run.Collection();
    shared::SelectionState& selection = run.Selection();
    shared::UserInterface& ui = run.Ui();
    TemplateFrame& frame = run.Frame;

    SelectExportTable(run, shared::TableView::MapStatistics);
    selection.SelectionMode = shared::DataSelectionMode::MapStatistics;

    ui.StatusText(std::string(WritingDatabaseInfo));
    ui.Progress(0, 0);
    ui.ProcessEvents();
    // The recalculation must come before MapStats is read below.
    views::DisplayData(run.View, true, false);

    const views::MapStatTable& table = run.View.Display.MapStats;
    const shared::Index rows = table.MapStatRowCount;
    // The totals follow the map rows. For example, with 3 maps the totals sit at row 4.
    const shared::Index totals = rows + 1;

    frame.BeginTemplatePage(std::string(DatabaseInfoPageName));
    frame.Line("<table>");
    frame.Line("<caption>General Data</caption>");
    const std::pair<std::string_view, std::string> general[] = {
        {"Number of Players", Count(collection.PlayerCount)},
        {"Total Maps", Count(collection.MapCount)},
        {"Total Games", Count(collection.GameCount)},
        {"Total Time", shared::FormatSecondsAsTime(table.MapStatValues(totals, shared::TypeOfScoreId::Time))},
        {"Total Score", shared::LocaleGeneralNumberText(table.MapStatValues(totals, collection.TotalTypeID))},
    };
    for (const auto& [label, value] : general) {
        frame.Line("<tr>");
        frame.Line("<td class='celltext'>" + std::string(label) + "</td>");
        frame.Line("<td>" + value + "</td>");
        frame.Line("</tr>");
    }
    frame.Line("</table><br>");

    frame.Line("<table border>");
    frame.Line("<caption>Map specific Data</caption>");
    frame.Line("<tr>");
    frame.Line("<td class='colhead'>Map Name</td>");
    frame.Line("<td class='colhead'>No. of Players</td>");
    // Columns are 1-based and clamped to the column list, so index k never goes past
    // MapStatColumns.
    const auto columnCount =
        std::min<shared::Index>(table.MapStatColumnCount, static_cast<shared::Index>(table.MapStatColumns.size()) - 1);
    // Every listed column has a total other than 0: the heading and the rows stay aligned.
    for (shared::Index k = 1; k <= columnCount; ++k)
        frame.Line("<td class='colhead'>" +
                   site::EscapedNameAt(collection.TypeOfScoreNames, table.MapStatColumns[static_cast<std::size_t>(k)]) +
                   "</td>");
    frame.Line("</tr>");

    ui.StatusText(std::string(WritingDatabaseInfo));
    // The order positions are 1-based and clamped to its size, so the totals row is written only
    // if MapStatOrder lists it.
    const auto positions = std::min<shared::Index>(totals, static_cast<shared::Index>(table.MapStatOrder.size()) - 1);
    for (shared::Index i = 1; i <= positions; ++i) {
        ui.Progress(i, totals);
        ui.ProcessEvents();
        const shared::Index r = table.MapStatOrder[static_cast<std::size_t>(i)][1];
        const bool inside = r >= 0 && static_cast<std::size_t>(r) < table.MapStatNames.size() &&
                            static_cast<std::size_t>(r) < table.MapStatPlayers.size();
        // A row index outside the names or players lists is skipped, so it writes no cells.
        if (!inside)
            continue;
        frame.Line("<tr>");
        frame.Line("<td class='celltext'>" + site::EscapeHtml(table.MapStatNames[static_cast<std::size_t>(r)]) +
                   "</td>");
        frame.Line("<td>" + Count(table.MapStatPlayers[static_cast<std::size_t>(r)]) + "</td>");
        for (shared::Index k = 1; k <= columnCount; ++k)
            frame.Line("<td>" + ValueText(table, r, table.MapStatColumns[static_cast<std::size_t>(k)]) + "</td>");
        frame.Line("</tr>");
        // The abort check runs after the row is complete, so the table never ends in the middle of
        // a row.
        if (run.Aborted())
            break;
    }
    frame.Line("</table>");
    // The page is closed even after an abort, and its result decides the return value.
    const bool written = frame.EndTemplatePage();
    ui.Progress(0, 0);
    return written;
}

} // namespace templatesite
