/*
 * Exports the main grid as a TAB-separated text table into the data folder. GridAsTabTable builds
 * the whole text, with a game and a map header line followed by one line per grid row.
 * WriteGridExportFile writes that text through the replacing file writer and shows any failure
 * through the UI. MnTab_Click joins the two to write "qresults.xls".
 */
#include "views/GridExports.h"

#include "shared/FileReplacing.h"

namespace views {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Eol = "\r\n";

// A folder option as a path; an empty option is the program folder.
fs::path FolderOf(const std::string& option, const fs::path& programFolder)
{
    // Any non-empty option is taken as the path as it stands, absolute or relative.
    return option.empty() ? programFolder : fs::path(option);
}

} // namespace

GridExportResult WriteGridExportFile(const fs::path& file, std::string_view text, shared::UserInterface& ui)
{
    GridExportResult result;
    result.File = file;
    const shared::FileResult written = shared::WriteFileReplacing(file, text);
    // On success Message stays empty; on failure it holds the file and the writer's reason, and
    // the same text is shown through ui.
    if (written) {
        result.Written = true;
        return result;
    }
    result.Message = "Could not write " + file.string() + ": " + written.Reason;
    ui.Message(result.Message);
    return result;
}

std::string GridAsTabTable(const GridModel& grid, std::string_view gameText, std::string_view mapText)
{
    std::string out;
    out += "Game: ";
    out += gameText;
    out += Eol;
    out += "Map: ";
    out += mapText;
    out += Eol;
    for (Index r = 0; r < grid.Rows(); ++r) {
        for (Index k = 0; k < grid.Cols(); ++k) {
            // Every cell, the last one too, is followed by a TAB, so a row of "a" and "b" becomes
            // "a\tb\t\r\n".
            out += grid.TextMatrix(r, k);
            out += '\t';
        }
        out += Eol;
    }
    return out;
}

GridExportResult MnTab_Click(const GridModel& grid, const store::KVOptions& options, const fs::path& programFolder,
                             std::string_view gameText, std::string_view mapText, shared::UserInterface& ui)
{
    return WriteGridExportFile(FolderOf(options.DataDir, programFolder) / "qresults.xls",
                               GridAsTabTable(grid, gameText, mapText), ui);
}

} // namespace views
