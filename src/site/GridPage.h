#pragma once
// The main grid, as it shows now, written as a page in the plain site's frame ("qresult.html").

#include "shared/UserInterface.h"
#include "site/PageStyle.h"
#include "store/KVOptions.h"
#include "views/GridExports.h"
#include "views/GridModel.h"

#include <filesystem>
#include <string>

namespace site {

// Makes sure the HTML folder exists (an empty HTMLDir becomes the "HTML" folder of the data
// folder, and the option keeps it) and copies the page decorations that the program folder has
// into it: "main.html" only when the folder has none yet, "velm.jpg", "game.jpg", "map.jpg" and
// "wall.jpg" replacing older copies. A file the program folder lacks is skipped. A folder that
// cannot be made or written is told once ("Some file could not be copied to the html dir!", the
// folder and the reason), nothing is copied, and that message is returned; otherwise "" is
// returned, and copies that failed are told together in one such message. (The site export
// prepares its folder with exporting::MakeHTMLDir.)
std::string MakeGridHTMLDir(store::KVOptions& options, const std::filesystem::path& programFolder,
                            shared::UserInterface& ui);

// Writes "qresult.html" into the HTML folder (prepared by MakeGridHTMLDir first; a folder that
// cannot take the page is told there, and nothing more is tried): the plain site's
// page frame titled "Results" around one table row per grid row, every cell text escaped. The
// body tag and the heading's font come from style, the style the last site export prepared (a
// default style, with neither, before any export). A file that cannot be written is reported
// through ui and an older page stays as it was.
views::GridExportResult MnHTML_Click(const views::GridModel& grid, store::KVOptions& options, const PageStyle& style,
                                     const std::filesystem::path& programFolder, shared::UserInterface& ui);

// The page's table, as it is written.
std::string GridAsHtmlTable(const views::GridModel& grid);

} // namespace site
