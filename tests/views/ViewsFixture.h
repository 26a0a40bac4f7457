#pragma once
// A table view's whole state around a small in-memory collection.

#include "stats/StatsFixture.h"
#include "views/DisplayHub.h"
#include "views/DisplayState.h"

#include <string>
#include <vector>

namespace viewstest {

using shared::Id;
using shared::Index;
using statstest::CollectionBuilder;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::Suicide;
namespace TypeId = shared::TypeOfScoreId;

struct Views
{
    explicit Views(store::Collection& c) : collection(c), context{c, selection, results, display, controls, ui, {}}
    {
        // Every text 100 twips per character: widths in the tests are easy to follow.
        controls.TextWidth = [](std::string_view text) { return 100.0 * static_cast<double>(text.size()); };
    }

    store::Collection& collection;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    testsupport::RecordingUserInterface ui;
    views::ViewContext context;

    views::GridModel& grid() { return controls.Players; }

    // The listed rows' names in display order.
    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (Index k = 0; k < display.DisplayCount; ++k)
            names.push_back(
                collection.PlayerNames[static_cast<std::size_t>(display.DisplayList[static_cast<std::size_t>(k)])]);
        return names;
    }
    // The listed category ids in column order.
    std::vector<Id> ListedColumns() const
    {
        return {display.DisplayColumns.begin() + 1, display.DisplayColumns.begin() + display.DisplayColumnCount};
    }
    // One grid row's texts.
    std::vector<std::string> GridRow(Index row)
    {
        std::vector<std::string> texts;
        for (Index k = 0; k < grid().Cols(); ++k)
            texts.push_back(grid().TextMatrix(row, k));
        return texts;
    }
};

// Alice kills Bob at 10 s and Carl at 20 s, Bob kills himself at 30 s; the game runs 0 .. 600.
struct ReferenceCollection
{
    ReferenceCollection()
    {
        alice = b.AddPlayer("Alice");
        bob = b.AddPlayer("Bob");
        carl = b.AddPlayer("Carl");
        b.AddMap({GameStart(0), Kill(alice, bob, 10), Kill(alice, carl, 20), Suicide(bob, 30), GameEnd(600)});
    }
    CollectionBuilder b;
    Id alice = 0, bob = 0, carl = 0;

    // The selection of the one map.
    void SelectTheMap(shared::SelectionState& selection) const
    {
        selection.SelectedGameID = 1;
        selection.SelectedMapID = b.c.MapIDs[0];
        selection.SelectedMapIndex = 0;
    }
};

} // namespace viewstest
