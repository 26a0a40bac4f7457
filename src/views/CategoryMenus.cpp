/*
 * Keeps the category and sort-by menus in step with the collection's TypeDisplay and TypeHasData
 * flags and its sort ids, and handles clicks on those menus and on the last-X items. Category ids
 * start at 1: menu vectors hold id t at t - 1, while TypeDisplay and TypeHasData are indexed by
 * the id itself. SortTypeID holds the category that was asked for; SortByTypeOfScore holds the one
 * in use. Handlers change collection or selection state and then call DisplayData to recalculate
 * or redraw. InitCategoryAndSortByMenu sizes the menu vectors; before it runs, SetAt silently
 * drops every write.
 */
#include "views/CategoryMenus.h"

#include "shared/Text.h"
#include "views/DisplayHub.h"
#include "views/IndexedAccess.h"
#include "views/MapStatsView.h"
#include "views/ViewDrawing.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace views {

namespace {

// Writes outside the vector are ignored, so an id of 0 or one past the menus changes nothing.
void SetAt(std::vector<bool>& v, Index i, bool value)
{
    if (i >= 0 && i < static_cast<Index>(v.size()))
        v[static_cast<std::size_t>(i)] = value;
}

void UncheckSortMenus(DisplayState& display)
{
    std::fill(display.MnSortByItem.begin(), display.MnSortByItem.end(), false);
    std::fill(display.mnPopUpSortBy.begin(), display.mnPopUpSortBy.end(), false);
}

void CheckSortMenus(DisplayState& display, Id typeId)
{
    SetAt(display.MnSortByItem, typeId - 1, true);
    SetAt(display.mnPopUpSortBy, typeId - 1, true);
}

// The first listed column of the last display, 0 when none is listed.
Id FirstListedColumn(const DisplayState& display) { return display.DisplayColumnCount > 1 ? display.ColumnType(1) : 0; }

// The sort category and direction changed: the Single Player view recalculates (its tables are
// built per player from the sorted rows), every other view redraws.
void RedrawAfterSortChange(ViewContext& context)
{
    DisplayData(context, context.Selection.CurrentView == shared::TableView::SinglePlayer, true);
}

// Characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A count written as the input boxes show it: a leading blank before a number that is not negative.
std::string NumberWithBlank(Index n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

} // namespace

void InitCategoryAndSortByMenu(ViewContext& context)
{
    store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    MenuState& menus = display.Menus;
    // A negative LastTypeOfScoreID is treated as 0, so the vectors below are sized to empty.
    const Index count = std::max<Index>(collection.LastTypeOfScoreID, 0);
    const auto n = static_cast<std::size_t>(count);

    menus.CategoryCaptions.assign(n, std::string());
    menus.mnPopUpDispCate.assign(n, false);
    menus.mnPopUpDispCateEnabled.assign(n, true);
    menus.mnPopUpSortByVisible.assign(n, true);
    display.MnSortByItem.assign(n, false);
    display.mnPopUpSortBy.assign(n, false);
    for (Index id = 1; id <= count; ++id) {
        menus.CategoryCaptions[static_cast<std::size_t>(id - 1)] = CategoryName(collection, static_cast<Id>(id));
        menus.mnPopUpDispCate[static_cast<std::size_t>(id - 1)] = At(collection.TypeDisplay, id);
    }

    Id& sortBy = collection.SortByTypeOfScore;
    // A sort id outside 1 .. count, or one whose category is not displayed, is reset to 1. For
    // example, 7 with five categories becomes 1.
    if (sortBy <= 0 || sortBy > count || !menus.mnPopUpDispCate[static_cast<std::size_t>(sortBy - 1)])
        sortBy = 1;
    CheckSortMenus(display, sortBy);
    menus.MenusReady = true;
}

void CheckCateAndSortByMenus(ViewContext& context)
{
    store::Collection& collection = context.Collection;
    DisplayState& display = context.Display;
    // With no categories there is nothing to check or sort by.
    if (collection.LastTypeOfScoreID == 0)
        return;
    if (collection.SortByTypeOfScore == 0) {
        const Id first = FirstListedColumn(display);
        // A sort id of 0 sets both the asked and the used id to the first listed column, or to 1
        // when no column is listed.
        collection.SortByTypeOfScore = collection.SortTypeID = first != 0 ? first : 1;
    }
    UncheckSortMenus(display);
    // The asked category is used only if it has data and is displayed. Otherwise the first listed
    // column is used if it has data, else 1. SortTypeID stays unchanged, so a later call returns
    // to it once it is shown again.
    const Id asked = collection.SortTypeID;
    if (At(collection.TypeHasData, asked) && At(collection.TypeDisplay, asked)) {
        collection.SortByTypeOfScore = asked;
    } else {
        const Id first = FirstListedColumn(display);
        collection.SortByTypeOfScore = first != 0 && At(collection.TypeHasData, first) ? first : 1;
    }
    CheckSortMenus(display, collection.SortByTypeOfScore);
}

bool Players_MouseDown(ViewContext& context, int button)
{
    // Only the right button (2) opens the menu; true tells the caller the click was handled.
    if (button != 2)
        return false;
    DisplayState& display = context.Display;
    MenuState& menus = display.Menus;
    const Index row = context.Controls.Players.Row;
    // Grid row 0 and rows past DisplayCount disable the assign item; grid row 3 names the player
    // at display position 2.
    if (row != 0 && row <= display.DisplayCount) {
        menus.mnAPlayerCaption = "Assign " + RowName(context.Collection, display.ListedRow(row - 1)) + " to";
        menus.mnAPlayerEnabled = true;
    } else {
        menus.mnAPlayerEnabled = false;
    }
    mnPopUp_Click(context);
    return true;
}

void mnPopUp_Click(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    MenuState& menus = context.Display.Menus;
    // A category's display entry is enabled when it has data; its sort entry is visible only when
    // it also is displayed.
    for (Index id = 1; id <= collection.LastTypeOfScoreID; ++id) {
        const bool hasData = At(collection.TypeHasData, id);
        SetAt(menus.mnPopUpDispCateEnabled, id - 1, hasData);
        SetAt(menus.mnPopUpSortByVisible, id - 1, hasData && At(collection.TypeDisplay, id));
    }
}

void mnPopUpDispCate_Click(ViewContext& context, int index)
{
    store::Collection& collection = context.Collection;
    // index is the 0-based menu position; out-of-range ids are ignored.
    const Id t = static_cast<Id>(index) + 1;
    if (t < 1 || t > collection.LastTypeOfScoreID)
        return;
    // TypeDisplay is grown to hold id t, and new entries start hidden.
    if (collection.TypeDisplay.size() <= static_cast<std::size_t>(t))
        collection.TypeDisplay.resize(static_cast<std::size_t>(t) + 1, false);
    if (!collection.TypeDisplay[static_cast<std::size_t>(t)]) {
        collection.TypeDisplay[static_cast<std::size_t>(t)] = true;
    } else {
        // A category may be hidden only if some other category is both displayed and has data;
        // otherwise the message is shown and nothing changes.
        bool another = false;
        for (Id id = 1; id <= collection.LastTypeOfScoreID && !another; ++id)
            another = id != t && At(collection.TypeDisplay, id) && At(collection.TypeHasData, id);
        if (!another) {
            context.Ui.Message(std::string(MustDisplayOneCategoryMessage));
            return;
        }
        collection.TypeDisplay[static_cast<std::size_t>(t)] = false;
    }
    CheckDisplayCategoryMenu(context);
    DisplayData(context, true, true);
}

void CheckDisplayCategoryMenu(ViewContext& context)
{
    const store::Collection& collection = context.Collection;
    MenuState& menus = context.Display.Menus;
    for (Index id = 1; id <= collection.LastTypeOfScoreID; ++id)
        SetAt(menus.mnPopUpDispCate, id - 1, At(collection.TypeDisplay, id));
}

void SetSortByMenus(ViewContext& context, int index)
{
    store::Collection& collection = context.Collection;
    // The request is stored in SortTypeID before the check, so a refused choice is still recorded;
    // the menus and the table stay as they were.
    collection.SortTypeID = static_cast<Id>(index) + 1;
    const Id asked = collection.SortTypeID;
    if (!At(collection.TypeDisplay, asked) || !At(collection.TypeHasData, asked)) {
        context.Ui.Message(std::string(NoDataToSortByMessage));
        return;
    }
    UncheckSortMenus(context.Display);
    CheckSortMenus(context.Display, asked);
    RedrawAfterSortChange(context);
}

void MnSortByItem_Click(ViewContext& context, int index) { SetSortByMenus(context, index); }

void mnPopUpSortBy_Click(ViewContext& context, int index)
{
    // When the hook is set, the form is disabled for the sort and re-enabled afterwards.
    if (context.Hooks.DisableEnableForm)
        context.Hooks.DisableEnableForm(context, false);
    SetSortByMenus(context, index);
    if (context.Hooks.DisableEnableForm)
        context.Hooks.DisableEnableForm(context, true);
}

void MnSortAscDes_Click(ViewContext& context, int)
{
    context.Display.SortAscending = !context.Display.SortAscending;
    RedrawAfterSortChange(context);
}

void mnPopUpTableView_Click(ViewContext& context, int index) { ViewTable_Click(context, index); }

void mnClansAsPlayers_Click(ViewContext& context)
{
    context.Selection.ClansAsPlayers = !context.Selection.ClansAsPlayers;
    DisplayData(context, true, true);
}

std::int64_t LastXMapsFromAnswer(const std::optional<std::string>& answer, Index mapCount)
{
    // A cancelled box or a missing InputBox hook is read as empty text.
    const std::string text = answer.value_or(std::string());
    std::int64_t x = -1;
    // An answer longer than six characters gives 1 before the range check; a shorter one keeps its
    // rounded leading number only if it fits in 16 bits, else x stays -1.
    if (CharacterCount(text) > 6) {
        x = 1;
    } else {
        const std::int64_t number = shared::RoundHalfEven(shared::LeadingNumber(text));
        if (number >= std::numeric_limits<std::int16_t>::min() && number <= std::numeric_limits<std::int16_t>::max())
            x = number;
    }
    // Anything outside 1 .. mapCount, such as 0 or the -1 above, falls back to 2.
    if (x < 1 || x > mapCount)
        x = 2;
    return x;
}

std::int64_t LastXKillsFromAnswer(const std::optional<std::string>& answer, Index fragListCount)
{
    const std::string text = answer.value_or(std::string());
    std::int64_t x = 2;
    // Answers longer than eight characters keep the default 2; there is no 16-bit limit here.
    if (CharacterCount(text) <= 8)
        x = shared::RoundHalfEven(shared::LeadingNumber(text));
    // The upper limit is fragListCount - 1, the same maximum the prompt shows.
    if (x > fragListCount - 1 || x < 1)
        x = 2;
    return x;
}

void MnLastXMaps_Click(ViewContext& context, int index)
{
    const store::Collection& collection = context.Collection;
    shared::SelectionState& selection = context.Selection;
    MenuState& menus = context.Display.Menus;
    // Ignored with no players or a menu index outside 0..2.
    if (collection.PlayerCount == 0 || index < 0 || index > 2)
        return;
    // Both counts and the tree key are reset before any branch, so unchecking an item also leaves
    // no count behind.
    selection.LastXMaps = -1;
    selection.LastXKills = -1;
    selection.TreeSelKey.clear();
    const bool wasChecked = menus.MnLastXMaps[static_cast<std::size_t>(index)];
    // Every last-X item is unchecked; a click on the item that was checked just returns to the
    // tree or the choosers.
    menus.MnLastXMaps.fill(false);

    const auto ask = [&](const std::string& prompt) -> std::optional<std::string> {
        return context.Hooks.InputBox ? context.Hooks.InputBox(context, prompt) : std::nullopt;
    };
    if (wasChecked) {
        BackToTreeOrChoosers(context);
    } else {
        menus.MnLastXMaps[static_cast<std::size_t>(index)] = true;
        // Scores by maps keeps the tree usable in tree mode; otherwise only the map-for-map
        // chooser is shown.
        if (index == LastXMapsItem::ScoresByMaps) {
            selection.SelectionMode = shared::DataSelectionMode::ScoresByMaps;
            if (selection.TreeMode) {
                menus.TreeView1Enabled = true;
            } else {
                menus.ChooseDateVisible = false;
                menus.ChooseMapVisible = false;
                menus.ChooseMapForMapVisible = true;
            }
            UpDateChooseMapForMap(context);
        } else {
            // The tree stays greyed also once View > TreeView brings it back in place of the choosers:
            // the table counts the last maps or frags, whatever it highlights.
            menus.TreeView1Enabled = false;
            if (!selection.TreeMode) {
                menus.ChooseDateVisible = false;
                menus.ChooseMapVisible = false;
                menus.ChooseMapForMapVisible = false;
            }
            if (index == LastXMapsItem::LastXMaps) {
                selection.SelectionMode = shared::DataSelectionMode::LastXMaps;
                selection.LastXMaps = LastXMapsFromAnswer(
                    ask("Type in the number of maps (max." + NumberWithBlank(collection.MapCount) + ") :"),
                    collection.MapCount);
            } else {
                selection.SelectionMode = shared::DataSelectionMode::LastXKills;
                selection.LastXKills = LastXKillsFromAnswer(
                    ask("Type in the number frags (max." + NumberWithBlank(collection.FragListCount - 1) + ") :"),
                    collection.FragListCount);
            }
        }
    }
    // Every branch ends with a recalculation, including the one that returns to the tree or the
    // choosers.
    DisplayData(context, true, true);
    // The mode's check, on or off, decides whether Delete and Rename are offered.
    if (context.Hooks.MnControl)
        context.Hooks.MnControl(context);
    if (context.Hooks.FormResize)
        context.Hooks.FormResize(context);
}

} // namespace views
