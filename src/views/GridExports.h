#pragma once
// The main grid, as it shows now, written as a TAB-separated table (its HTML page is
// site/GridPage.h).

#include "shared/UserInterface.h"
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

// Writes text as the whole file, beside it first so that an older file stays as it was when the
// new one cannot be put in its place; a failure is reported through ui.
GridExportResult WriteGridExportFile(const std::filesystem::path& file, std::string_view text,
                                     shared::UserInterface& ui);

// Writes "qresults.xls" into the data folder: "Game: " and "Map: " with the choosers' texts,
// then one line per grid row, every cell followed by a TAB; lines end with CR LF. A file that
// cannot be written is reported through ui and an older table stays as it was.
GridExportResult MnTab_Click(const GridModel& grid, const store::KVOptions& options,
                             const std::filesystem::path& programFolder, std::string_view gameText,
                             std::string_view mapText, shared::UserInterface& ui);

// The text of the file, as it is written.
std::string GridAsTabTable(const GridModel& grid, std::string_view gameText, std::string_view mapText);

} // namespace views
