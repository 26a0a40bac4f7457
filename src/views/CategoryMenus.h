#pragma once
// The category, sort and view menus and the main grid's popup menu, as menu state (MenuState and
// the check marks in DisplayState) and the handlers of their items. Each handler changes one piece
// of the selection or display state and then recalculates and redraws, or only redraws.

#include "views/DisplayState.h"

#include <optional>
#include <string>
#include <string_view>

namespace views {

inline constexpr std::string_view MustDisplayOneCategoryMessage =
    "You have to display at least one category which contains data!";
inline constexpr std::string_view NoDataToSortByMessage = "There is no data, choose other sort item!";

// Rebuilds the three category menus from the category table: one item per category in id order,
// "Display Categories" checked from TypeDisplay, the sort category (1 when it is not a shown
// category) checked in both sort menus. Sets MenusReady.
void InitCategoryAndSortByMenu(ViewContext& context);

// Settles SortByTypeOfScore from SortTypeID (when that category is shown and has data) or the
// first listed column, and checks it in both sort menus.
void CheckCateAndSortByMenus(ViewContext& context);

// A mouse button pressed on the main grid: the right button (2) prepares the popup menu ("Assign
// <player> to" enabled only on a listed row) and returns true: the window then opens it.
bool Players_MouseDown(ViewContext& context, int button);
// The popup menu opens: categories without data are disabled under "Display Categories" and
// hidden under "Sort by", which lists only the shown ones.
void mnPopUp_Click(ViewContext& context);

// "Display Categories" item index (category id - 1): shows or hides the category; the last shown
// category with data cannot be hidden.
void mnPopUpDispCate_Click(ViewContext& context, int index);
// The "Display Categories" check marks from TypeDisplay, after the categories were shown or hidden
// elsewhere (the display configuration).
void CheckDisplayCategoryMenu(ViewContext& context);

// The sort category (index = category id - 1), from "&Sort" > "&By" or the popup. A category not
// shown or without data is refused with a message; SortTypeID still takes it.
void SetSortByMenus(ViewContext& context, int index);
void MnSortByItem_Click(ViewContext& context, int index);
void mnPopUpSortBy_Click(ViewContext& context, int index);

// "&Ascending" (0) or "&Decending" (1): either one swaps the two check marks.
void MnSortAscDes_Click(ViewContext& context, int index);

// A table view from the popup: as the View > Table item of the same index.
void mnPopUpTableView_Click(ViewContext& context, int index);

// "Clans as Players": swaps the mode.
void mnClansAsPlayers_Click(ViewContext& context);

// The number a "Last x Maps" answer gives, with mapCount maps; a cancelled box is nullopt.
std::int64_t LastXMapsFromAnswer(const std::optional<std::string>& answer, shared::Index mapCount);
// The number a "Last x Kills" answer gives, with fragListCount frags.
std::int64_t LastXKillsFromAnswer(const std::optional<std::string>& answer, shared::Index fragListCount);

// View > Table "Scores by Maps" (0), "Last x Maps" (1), "Last x Kills" (2): a checked item goes
// back to selection mode 1, another one enters its mode (the two "Last x" items ask for x); then
// the menu rules run for the mode.
void MnLastXMaps_Click(ViewContext& context, int index);

} // namespace views
