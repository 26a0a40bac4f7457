#pragma once
// Fills the export's options and page style, from the collection's saved options (an export from
// the dialog after its controls were taken over, or a timed real-time export) or from the
// autoexec file of an unattended run.

#include "export/AutoExecSettings.h"
#include "shared/UserInterface.h"
#include "site/PageStyle.h"
#include "store/Collection.h"
#include "store/KVOptions.h"

#include <string>
#include <string_view>

namespace exporting {

// The message that ends an unattended run whose sort category names no category.
inline constexpr std::string_view InvalidSortCategoryMessage = "SortTablesBy: invalid value! Check autoexec file!";

// A folder text that is used as a prefix of page paths: "/" added when it is missing ("" stays "").
std::string WithTrailingSlash(std::string folder);

// "<FONT FACE=\"" + font + "\">" and "</FONT>"; both empty for an empty font list.
void MakeFontTags(std::string_view font, std::string& open, std::string& close);

// The page style from the options, and the export range's game and patch names into the options:
// range 0 "All Games" with firstPatchName (the first entry of the patch chooser), range 1 the last
// game with the last map's patch, range 2 the last map's own name and patch. The HTML folder gets
// its trailing "/". A range whose table is empty leaves the two names as they are.
void SetHTMLSpecificVarsAccordingToOps(store::KVOptions& options, const store::Collection& collection,
                                       std::string_view firstPatchName, site::PageStyle& style);

// The autoexec file's values into the options and the exported categories (TypeDisplay), and the
// page style. The collection's own UseTemplate, DefaultTemplate, GamesMapsLegend, ClanTeamTables
// and WeaponRanking are kept (the file carries none of them), and so is its map minimum when the
// file's MinKillofMap is 0. False, after the message
// InvalidSortCategoryMessage, when the file's sort category is no category's name (exactly,
// case counts); the run must then end without exporting or saving.
bool SetHTMLOpsAccordingToAutoExec(const AutoExecSettings& settings, store::KVOptions& options,
                                   store::Collection& collection, site::PageStyle& style, shared::UserInterface& ui);

} // namespace exporting
