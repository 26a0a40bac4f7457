#pragma once
// The main grid, as it shows now, written as an HTML page or as a TAB-separated table.

#include "shared/UserInterface.h"
#include "site/PageStyle.h"
#include "store/KVOptions.h"
#include "views/GridModel.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace views {

struct GridExportResult
{
    bool Written = false;
    std::filesystem::path File; // the file written, or the one that could not be
    std::string Message;        // why it was not written; "" when it was
};

// Makes sure the HTML folder exists (an empty HTMLDir becomes the "HTML" folder of the data
// folder, and the option keeps it) and copies the page decorations that the program folder has
// into it: "main.html" only when the folder has none yet, "velm.jpg", "game.jpg", "map.jpg" and
// "wall.jpg" replacing older copies. Each step that fails shows "Some file could not be copied
// to the html dir!" and the next one runs. A file the program folder lacks is skipped.
void MakeHTMLDir(store::KVOptions& options, const std::filesystem::path& programFolder, shared::UserInterface& ui);

// Writes "qresult.html" into the HTML folder (prepared by MakeHTMLDir first): the plain site's
// page frame titled "Results" around one table row per grid row, every cell text escaped. The
// body tag and the heading's font come from style, the style the last site export prepared (a
// default style, with neither, before any export). A file that cannot be written is reported
// through ui and an older page stays as it was.
GridExportResult MnHTML_Click(const GridModel& grid, store::KVOptions& options, const site::PageStyle& style,
                              const std::filesystem::path& programFolder, shared::UserInterface& ui);

// Writes "qresults.xls" into the data folder: "Game: " and "Map: " with the choosers' texts,
// then one line per grid row, every cell followed by a TAB; lines end with CR LF. A file that
// cannot be written is reported through ui and an older table stays as it was.
GridExportResult MnTab_Click(const GridModel& grid, const store::KVOptions& options,
                             const std::filesystem::path& programFolder, std::string_view gameText,
                             std::string_view mapText, shared::UserInterface& ui);

// The texts of both files, as they are written.
std::string GridAsHtmlTable(const GridModel& grid);
std::string GridAsTabTable(const GridModel& grid, std::string_view gameText, std::string_view mapText);

} // namespace views
