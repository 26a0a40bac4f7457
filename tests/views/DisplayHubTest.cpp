#include "ViewsFixture.h"

#include "views/RankingView.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace viewstest;

// A user interface whose event processing runs whatever the test puts in (a click, Escape).
class EventsUserInterface : public testsupport::RecordingUserInterface
{
public:
    std::function<void()> onEvents;
    void ProcessEvents() override
    {
        RecordingUserInterface::ProcessEvents();
        if (onEvents)
            onEvents();
    }
};

// Several maps so that the all-maps driver lets events run between them.
struct ThreeMaps
{
    ThreeMaps()
    {
        a = b.AddPlayer("A");
        c = b.AddPlayer("C");
        for (int m = 0; m < 3; ++m)
            b.AddMap({GameStart(0), Kill(a, c, 10), GameEnd(600)});
    }
    CollectionBuilder b;
    Id a = 0, c = 0;
};

struct HubViews
{
    explicit HubViews(store::Collection& collection)
        : context{collection, selection, results, display, controls, ui, {}}
    {
    }
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    EventsUserInterface ui;
    views::ViewContext context;
};

TEST(DisplayData, AClickDuringTheReplayWaitsForItsEnd)
{
    ThreeMaps maps;
    HubViews v(maps.b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    int nestedDepth = 0;
    int maxDepth = 0;
    std::vector<views::DisplayOutcome> inner;
    v.ui.onEvents = [&] {
        ++nestedDepth;
        maxDepth = std::max(maxDepth, nestedDepth);
        if (inner.size() < 2)
            inner.push_back(views::DisplayData(v.context, true, true));
        --nestedDepth;
    };
    EXPECT_EQ(views::DisplayData(v.context, false, true), views::DisplayOutcome::Done);
    // Both calls that arrived while the display ran were kept, then run once after it.
    EXPECT_EQ(inner,
              (std::vector<views::DisplayOutcome>{views::DisplayOutcome::Deferred, views::DisplayOutcome::Deferred}));
    EXPECT_FALSE(v.display.PendingDisplay);
    EXPECT_EQ(v.display.BusyState, views::Busy::Idle);
    // The deferred recalculation ran: the tables hold all three maps.
    EXPECT_FLOAT_EQ(v.results.FragTot.Get(maps.a, TypeId::Kill), 3.0f);
    EXPECT_EQ(v.controls.Players.TextMatrix(1, 1), "A");
}

TEST(DisplayData, EscapeStopsTheReplayAndKeepsTheDrawing)
{
    ThreeMaps maps;
    HubViews v(maps.b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    const std::string before = v.controls.Players.TextMatrix(1, 2);
    ASSERT_EQ(before, "3");

    // Escape after the first map.
    int events = 0;
    v.ui.onEvents = [&] {
        if (++events == 2)
            views::EscapePressed(v.display);
    };
    maps.b.AddMap({GameStart(0), Kill(maps.a, maps.c, 10), GameEnd(600)});
    EXPECT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Aborted);
    EXPECT_EQ(v.controls.Players.TextMatrix(1, 2), before);
    EXPECT_EQ(v.display.BusyState, views::Busy::Idle);
    EXPECT_FALSE(v.display.AbortRequested);

    // Escape while idle does nothing; the next display runs through.
    v.ui.onEvents = nullptr;
    views::EscapePressed(v.display);
    EXPECT_FALSE(v.display.AbortRequested);
    EXPECT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
    EXPECT_EQ(v.controls.Players.TextMatrix(1, 2), "4");
}

TEST(DisplayData, AfterAStoppedReplayTheNextDrawingRecalculates)
{
    ThreeMaps maps;
    HubViews v(maps.b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    maps.b.AddMap({GameStart(0), Kill(maps.a, maps.c, 10), GameEnd(600)});
    int events = 0;
    const auto escapeAfterTheFirstMap = [&] {
        events = 0;
        v.ui.onEvents = [&] {
            if (++events == 2)
                views::EscapePressed(v.display);
        };
    };

    // A view switch draws from the results without a replay of its own, unless they are partial.
    escapeAfterTheFirstMap();
    ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Aborted);
    EXPECT_TRUE(v.display.ResultsStale);
    v.ui.onEvents = nullptr;
    views::ViewTable_Click(v.context, static_cast<int>(shared::TableView::Regular));
    EXPECT_FALSE(v.display.ResultsStale);
    EXPECT_FLOAT_EQ(v.results.FragTot.Get(maps.a, TypeId::Kill), 4.0f);
    EXPECT_EQ(v.selection.CurrentView, shared::TableView::Regular);
    // A's column, C's row: A's kills of C.
    EXPECT_EQ(v.controls.Players.TextMatrix(0, 1), "A");
    EXPECT_EQ(v.controls.Players.TextMatrix(2, 0), "C");
    EXPECT_EQ(v.controls.Players.TextMatrix(2, 1), "4");
    EXPECT_EQ(v.display.BusyState, views::Busy::Idle);

    // A redraw without recalculation after a stopped replay recalculates too.
    v.selection.CurrentView = shared::TableView::Ranking;
    escapeAfterTheFirstMap();
    ASSERT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Aborted);
    v.ui.onEvents = nullptr;
    EXPECT_EQ(views::DisplayData(v.context, false, true), views::DisplayOutcome::Done);
    EXPECT_FLOAT_EQ(v.results.FragTot.Get(maps.a, TypeId::Kill), 4.0f);
    EXPECT_EQ(v.controls.Players.TextMatrix(1, 2), "4");
}

TEST(DisplayData, EscapeInTheSinglePlayerTotalsPassStopsTheWholeDisplay)
{
    ThreeMaps maps;
    maps.b.c.SortTypeID = maps.b.c.SortByTypeOfScore = TypeId::Kill;
    HubViews v(maps.b.c);
    v.selection.CurrentView = shared::TableView::SinglePlayer;
    int drawn = 0;
    v.context.Hooks.DisplaySinglePlayer = [&](views::ViewContext&) { ++drawn; };
    // The totals pass runs as the Ranking view.
    v.ui.onEvents = [&] {
        if (v.selection.CurrentView == shared::TableView::Ranking)
            views::EscapePressed(v.display);
    };
    EXPECT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Aborted);
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(v.display.ResultsStale);
    EXPECT_EQ(v.selection.CurrentView, shared::TableView::SinglePlayer);
    EXPECT_EQ(v.display.BusyState, views::Busy::Idle);
}

TEST(DisplayData, RecalculateWithoutRedrawLeavesTheGrid)
{
    ThreeMaps maps;
    HubViews v(maps.b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    maps.b.AddMap({GameStart(0), Kill(maps.c, maps.a, 10), Kill(maps.c, maps.a, 11), Kill(maps.c, maps.a, 12),
                   Kill(maps.c, maps.a, 13), GameEnd(600)});
    views::DisplayData(v.context, true, false);
    EXPECT_EQ(v.controls.Players.TextMatrix(1, 1), "A");
    ASSERT_EQ(v.display.DisplayCount, 2);
    EXPECT_EQ(v.display.DisplayList[0], maps.c); // C now leads on Kill
}

TEST(DisplayData, LastXKillsCountsScoresFromTheNewestFrag)
{
    // Frags in order: A kills C (1), C kills himself (-1), A kills C (1), C kills A (1).
    CollectionBuilder b;
    const Id a = b.AddPlayer("A");
    const Id c = b.AddPlayer("C");
    b.AddMap({Kill(a, c, 10), Suicide(c, 20), Kill(a, c, 30), Kill(c, a, 40)});
    struct Case
    {
        Index x;
        float killsOfA;
        float killsOfC;
        float suicidesOfC;
    };
    // The walk sums Scores from the newest entry down until they make x, and the range starts at
    // the entry that makes it. x = 1: the newest frag. x = 2: from the second newest. x = 3 and 4:
    // the suicide's -1 keeps the sum below 3 to the oldest frag, so every frag counts, as with x
    // beyond the list.
    const Case cases[] = {{1, 0, 1, 0}, {2, 1, 1, 0}, {3, 2, 1, 1}, {4, 2, 1, 1}, {100, 2, 1, 1}};
    for (const Case& k : cases) {
        HubViews v(b.c);
        v.selection.SelectionMode = shared::DataSelectionMode::LastXKills;
        v.selection.LastXKills = k.x;
        views::DisplayData(v.context, true, false);
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(a, TypeId::Kill), k.killsOfA) << k.x;
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(c, TypeId::Suicide), k.suicidesOfC) << k.x;
        EXPECT_FLOAT_EQ(v.results.FragTot.Get(c, TypeId::Kill), k.killsOfC) << k.x;
    }
}

TEST(DisplayData, SinglePlayerViewReplaysTwiceAndEndsInItsView)
{
    ThreeMaps maps;
    // As the loader leaves it: the stored sort category.
    maps.b.c.SortTypeID = maps.b.c.SortByTypeOfScore = TypeId::Kill;
    HubViews v(maps.b.c);
    v.selection.CurrentView = shared::TableView::SinglePlayer;
    int drawn = 0;
    v.context.Hooks.DisplaySinglePlayer = [&](views::ViewContext& c) {
        EXPECT_EQ(c.Selection.CurrentView, shared::TableView::SinglePlayer);
        ++drawn;
    };
    EXPECT_EQ(views::DisplayData(v.context, true, true), views::DisplayOutcome::Done);
    EXPECT_EQ(v.selection.CurrentView, shared::TableView::SinglePlayer);
    // Once when the player list selects its entry, once more by the hub.
    EXPECT_EQ(drawn, 2);
    // Totals of the whole selection; the map series holds each map on its own.
    EXPECT_FLOAT_EQ(v.results.FragTot.Get(maps.a, TypeId::Kill), 3.0f);
    EXPECT_EQ(v.results.SinglePlayerMapCount(maps.a), 3);
    EXPECT_EQ(v.display.BusyState, views::Busy::Idle);
}

namespace {

// One map in which each of `killers` players kills player P0 once: a table of killers + 1 rows.
void AddMapOfManyKillers(CollectionBuilder& b, int killers)
{
    std::vector<shared::FragRecord> frags = {GameStart(0)};
    const Id first = b.AddPlayer("P0");
    for (int p = 1; p <= killers; ++p)
        frags.push_back(Kill(b.AddPlayer("P" + std::to_string(p)), first, p));
    frags.push_back(GameEnd(600));
    b.AddMap(frags);
}

} // namespace

TEST(ViewTableClick, RegularWithManyRowsAsksAndCancelChangesNothing)
{
    CollectionBuilder b;
    AddMapOfManyKillers(b, 101);
    HubViews v(b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    ASSERT_GT(v.display.DisplayCount, 100);
    v.selection.WeaponFilter = 2;

    v.ui.nextAnswers.push_back(shared::Answer::Cancel);
    views::ViewTable_Click(v.context, 0);
    ASSERT_EQ(v.ui.questions.size(), 1u);
    EXPECT_EQ(v.ui.questions[0], "There are over 100 Players visible!\rThis is going to take a while!");
    EXPECT_EQ(v.selection.CurrentView, shared::TableView::Ranking);
    EXPECT_EQ(v.selection.WeaponFilter, 2);

    views::ViewTable_Click(v.context, 0);
    EXPECT_EQ(v.selection.CurrentView, shared::TableView::Regular);
    EXPECT_EQ(v.selection.WeaponFilter, 0);
    EXPECT_TRUE(v.display.ViewTable[0]);
    EXPECT_TRUE(v.display.mnPopUpTableView[0]);
    EXPECT_FALSE(v.display.ViewTable[1]);
    EXPECT_EQ(v.controls.Players.Cols(), v.display.DisplayCount + 1);
}

TEST(DisplayData, ManyRowsShowProgressWhileDrawing)
{
    CollectionBuilder b;
    AddMapOfManyKillers(b, 200);
    HubViews v(b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);
    ASSERT_EQ(v.display.DisplayCount, 201);
    const auto& texts = v.ui.statusTexts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Building Display ..."), texts.end());
    EXPECT_EQ(texts.back(), "Ready");
    EXPECT_EQ(v.ui.lastProgressMax, 0); // hidden at the end
}

} // namespace
