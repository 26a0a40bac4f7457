#pragma once
// What the export and autoexec dialog holds, and the routines that check it and take it over
// into the collection's options. The dialog only reads its controls into this record; everything
// that decides is here, where a test reaches it without a window.

#include "export/AutoExecFile.h"
#include "store/Collection.h"
#include "store/KVOptions.h"
#include "templatesite/TemplateExport.h"

#include <array>
#include <string>
#include <string_view>

namespace exporting {

// The log kind code of an entry of the dialog's log-type list (the kinds' ListCaption, in the
// order of the log kinds); -1 for any other text.
int DialogLogTypeCode(std::string_view text);

inline constexpr std::array<std::string_view, 3> ExportRangeEntries = {"All", "LastGame", "LastMap"};
inline constexpr std::array<std::string_view, 5> GraphFormatEntries = {"jpg", "png", "pic", "rle", "bmp"};

// Graph images are drawn from 30 to 30000 pixels wide and high.
inline constexpr int MinGraphSize = 30;
inline constexpr int MaxGraphSize = 30000;

struct ExportDialogValues
{
    // Everything an autoexec file carries. Its TypeOfScoreToExport holds one flag per category id
    // 1 .. LastTypeOfScoreID: the box's state for the categories that have a box, the displayed
    // flag for the others.
    AutoExecDialogValues AutoExec;
    bool ClanTeamTables = false;
    // The three switches only the dialog sets; they are not stored with the options.
    bool RankingByMapName = false;
    bool DatabaseInfo = false;
    bool Legend = false;
    int SortPosition = -1; // the sort list's chosen position, -1 none (the list holds ids 1, 2, ...)
    int CategoryBoxes = 0; // how many categories have a box (the first ones)
};

// The dialog's three checks before the settings are saved or exported: a folder for an export, a
// folder that exists, both fonts. emptyFolderNamesNone: an empty folder text fails the second
// check as well (an export needs a folder; saving the settings does not). The message of the
// first check that fails, or empty.
std::string CheckExportSettings(const ExportDialogValues& values, bool emptyFolderNamesNone);

// The graph sizes as numbers, or the message that refuses them.
std::string CheckGraphSizes(const ExportDialogValues& values);

// The dialog's values into the options, the displayed categories and the three switches. Graph
// sizes outside 30 .. 30000 refuse the whole transfer: the message is returned and nothing is
// changed. Categories without a box keep their displayed flag.
std::string TransferOpsToVars(const ExportDialogValues& values, store::KVOptions& options,
                              store::TypeOfScoreTable& categories, templatesite::TemplateSiteSwitches& switches);

// The name the autoexec file is written under: ".kvc" added to a name that does not end in it.
std::string AutoExecFileName(std::string chosen);

} // namespace exporting
