// The chart editor's settings: read from a drawn chart, checked, and applied to it.

#include "stats/graph/ChartSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace stats::graph;
using ::testing::ElementsAre;

// A line chart as a run draws it: two players and the trend of the first, a map footer.
ChartModel TwoPlayerChart()
{
    // The chart these tests start from: three series of one colour and two points each, a two-line
    // footer and a hidden bottom grid, so a round trip through SettingsOf and WithSettings shows
    // whether each setting left alone survives.
    ChartModel model;
    model.Drawable = true;
    model.Header = {"All Games/ All Maps/ All Weapons"};
    model.FooterVisible = true;
    model.Footer = {" 1. dm1 2. dm2", " 3. dm3"};
    model.LeftAxis.Title = "Frags";
    model.BottomAxis.Title = "Time";
    // Hidden on the bottom axis alone, so the round-trip test sees whether a hidden grid stays
    // hidden while the other axis keeps its own.
    model.BottomAxis.GridVisible = false;
    for (const char* title : {"Ann", "Ben", "Ann (Trend)"}) {
        ChartSeries series;
        series.Title = title;
        series.Colour = {10, 20, 30};
        series.Points = {{1, 2}, {2, 5}};
        model.Series.push_back(series);
    }
    // The third series is a trend derived from series 0 ("Ann"); EditsReachTheChart checks that
    // Source survives applying settings, as the editor offers no field for it.
    model.Series[2].Derived = DerivedKind::Trend;
    model.Series[2].Source = 0;
    return model;
}

// One series of 3D bars at half depth, its values' minimum fixed at 0 while its maximum stays
// automatic, its points grouped along the bottom by label.
ChartModel WeaponBars()
{
    ChartModel model;
    model.Drawable = true;
    model.ThreeD = true;
    model.ThreeDPercent = 50;
    // A set minimum with an automatic maximum: SettingsOf reports this axis as not automatic, as
    // the editor has one Automatic switch for both ends.
    model.LeftAxis.AutomaticMinimum = false;
    model.LeftAxis.Minimum = 0.0;
    ChartSeries bars;
    bars.Kind = SeriesKind::Bar;
    bars.Title = "Ann";
    bars.Points = {{0, 4}, {1, 3}};
    bars.Labels = {"All Frags", "Railgun"};
    model.Series.push_back(bars);
    return model;
}

TEST(ChartSettings, OkWithNothingChangedLeavesTheChartAsItWas)
{
    // Each model goes through SettingsOf and straight back through WithSettings; the shown ends
    // passed in must not change any Minimum, Maximum or Automatic flag left untouched.
    for (const ChartModel& model : {TwoPlayerChart(), WeaponBars()}) {
        const ChartModel after = WithSettings(model, SettingsOf(model, {0, 8}, {1, 2}));
        EXPECT_EQ(after.Header, model.Header);
        EXPECT_EQ(after.FooterVisible, model.FooterVisible);
        EXPECT_EQ(after.Footer, model.Footer);
        EXPECT_EQ(after.ThreeD, model.ThreeD);
        EXPECT_EQ(after.ThreeDPercent, model.ThreeDPercent);
        ASSERT_EQ(after.Series.size(), model.Series.size());
        for (std::size_t k = 0; k < model.Series.size(); ++k) {
            EXPECT_EQ(after.Series[k].Title, model.Series[k].Title);
            EXPECT_EQ(after.Series[k].Colour, model.Series[k].Colour);
            EXPECT_EQ(after.Series[k].PenWidth, model.Series[k].PenWidth);
            // Neither model sets Visible, so every series must come back visible.
            EXPECT_TRUE(after.Series[k].Visible);
        }
        // Pairing each axis before and after lets one loop check the left and bottom axes alike.
        for (const auto& [was, is] :
             {std::pair{model.LeftAxis, after.LeftAxis}, {model.BottomAxis, after.BottomAxis}}) {
            EXPECT_EQ(is.GridVisible, was.GridVisible);
            EXPECT_EQ(is.AutomaticMinimum, was.AutomaticMinimum);
            EXPECT_EQ(is.Minimum, was.Minimum);
            EXPECT_EQ(is.AutomaticMaximum, was.AutomaticMaximum);
            EXPECT_EQ(is.Maximum, was.Maximum);
        }
    }
}

// A footer that shows one empty line (a run without marked map starts) reads as an empty text, and
// is kept as it was when that text stays empty.
TEST(ChartSettings, AnUntouchedEmptyFooterLineStaysShown)
{
    // One empty line is not the same as no footer: SettingsOf reads {""} as "", and WithSettings
    // must keep that line shown, while in EditsReachTheChart an emptied footer hides it.
    ChartModel model = TwoPlayerChart();
    model.Footer = {""};
    ChartSettings settings = SettingsOf(model, {}, {});
    EXPECT_EQ(settings.Footer, "");
    ChartModel after = WithSettings(model, settings);
    EXPECT_TRUE(after.FooterVisible);
    EXPECT_THAT(after.Footer, ElementsAre(""));

    // Once the text changes it replaces the footer's one line, and the footer stays shown.
    settings.Footer = "Spring Cup";
    after = WithSettings(model, settings);
    EXPECT_TRUE(after.FooterVisible);
    EXPECT_THAT(after.Footer, ElementsAre("Spring Cup"));
}

TEST(ChartSettings, EditsReachTheChart)
{
    const ChartModel model = TwoPlayerChart();
    // Left ends of -1.5 and 12 as the chart shows them; the footer's two lines come back joined by
    // "\n".
    ChartSettings settings = SettingsOf(model, {-1.5, 12.0}, {1.0, 2.0});
    EXPECT_EQ(settings.Footer, " 1. dm1 2. dm2\n 3. dm3");
    // The shown ends are offered for an automatic axis.
    EXPECT_TRUE(settings.LeftAxis.Automatic);
    EXPECT_EQ(settings.LeftAxis.Minimum, -1.5);
    EXPECT_EQ(settings.LeftAxis.Maximum, 12.0);
    // The time axis of a line chart has ends that can be set, unlike the bars' groups.
    EXPECT_TRUE(settings.BottomAxis.RangeEditable);

    // A header typed with "\r\n" splits into two lines, with no carriage return left in either.
    settings.Header = "Spring Cup\r\nFinal";
    // An emptied footer hides the footer rather than showing one empty line.
    settings.Footer = "";
    settings.LegendVisible = false;
    // The fields run title, colour, pen width and visible, as the checks below read them back.
    settings.Series[1] = {"Benny", {200, 0, 0}, 5, false};
    // Turning Automatic off sets both ends at once: the model's AutomaticMinimum and
    // AutomaticMaximum both turn false.
    settings.LeftAxis.Automatic = false;
    settings.LeftAxis.Minimum = 0.0;
    settings.LeftAxis.Maximum = 20.0;
    settings.BottomAxis.GridVisible = true;
    settings.ThreeD = true;
    settings.ThreeDPercent = 30;
    settings.BackgroundColour = {0, 0, 64};
    const ChartModel after = WithSettings(model, settings);

    EXPECT_THAT(after.Header, ElementsAre("Spring Cup", "Final"));
    EXPECT_FALSE(after.FooterVisible);
    EXPECT_FALSE(after.LegendVisible);
    EXPECT_EQ(after.Series[1].Title, "Benny");
    EXPECT_EQ(after.Series[1].Colour, (Rgb{200, 0, 0}));
    EXPECT_EQ(after.Series[1].PenWidth, 5);
    EXPECT_FALSE(after.Series[1].Visible);
    // The other series, and what the editor does not offer, stay.
    EXPECT_EQ(after.Series[0].Title, "Ann");
    EXPECT_TRUE(after.Series[0].Visible);
    EXPECT_EQ(after.Series[1].Points, model.Series[1].Points);
    EXPECT_EQ(after.Series[2].Source, 0);
    EXPECT_FALSE(after.LeftAxis.AutomaticMinimum);
    EXPECT_FALSE(after.LeftAxis.AutomaticMaximum);
    EXPECT_EQ(after.LeftAxis.Minimum, 0.0);
    EXPECT_EQ(after.LeftAxis.Maximum, 20.0);
    EXPECT_EQ(after.LeftAxis.Title, "Frags");
    EXPECT_TRUE(after.BottomAxis.AutomaticMinimum);
    EXPECT_TRUE(after.BottomAxis.GridVisible);
    EXPECT_TRUE(after.ThreeD);
    EXPECT_EQ(after.ThreeDPercent, 30);
    EXPECT_EQ(after.BackgroundColour, (Rgb{0, 0, 64}));
}

// The bars' left axis starts at 0 and follows the bars upwards: the editor shows it as set, from 0
// to the end shown. The bars' groups along the bottom have no ends to set.
TEST(ChartSettings, TheBarsKeepTheirGroupsAndStartTheirValuesAtZero)
{
    const ChartModel model = WeaponBars();
    // The bars' top is offered as shown (5); the bottom axis is given no shown ends.
    ChartSettings settings = SettingsOf(model, {0.0, 5.0}, {});
    EXPECT_FALSE(settings.LeftAxis.Automatic);
    EXPECT_EQ(settings.LeftAxis.Minimum, 0.0);
    EXPECT_EQ(settings.LeftAxis.Maximum, 5.0);
    EXPECT_FALSE(settings.BottomAxis.RangeEditable);

    // Crossed ends, 7 above 3, on an axis whose range cannot be edited raise no problem, and
    // WithSettings leaves that axis automatic.
    settings.BottomAxis.Automatic = false;
    settings.BottomAxis.Minimum = 7.0;
    settings.BottomAxis.Maximum = 3.0;
    EXPECT_EQ(SettingsProblem(settings), std::nullopt);
    // Turning Automatic back on frees both ends of the left axis, the minimum of 0 that WeaponBars
    // set included.
    settings.LeftAxis.Automatic = true;
    const ChartModel after = WithSettings(model, settings);
    EXPECT_TRUE(after.BottomAxis.AutomaticMinimum);
    EXPECT_TRUE(after.BottomAxis.AutomaticMaximum);
    EXPECT_TRUE(after.LeftAxis.AutomaticMinimum);
    EXPECT_TRUE(after.LeftAxis.AutomaticMaximum);
}

TEST(ChartSettings, SettingsThatCannotBeDrawnAreRefusedWithTheirReason)
{
    // Each case edits settings read from TwoPlayerChart and names the one message SettingsProblem
    // must give, or "" where it must give none.
    struct Case
    {
        const char* what;
        void (*edit)(ChartSettings&);
        const char* problem; // "" = none
    };
    const Case cases[] = {
        {"as read", [](ChartSettings&) {}, ""},
        {"left ends crossed",
         [](ChartSettings& s) {
             // The fields run Automatic, Minimum, Maximum, then two flags kept true here; a
             // minimum of 5 above a maximum of 1 crosses the ends.
             s.LeftAxis = {false, 5.0, 1.0, true, true};
         },
         "The minimum of the left axis must be less than its maximum."},
        {"bottom ends equal",
         [](ChartSettings& s) {
             // Equal ends are refused too: the minimum must be strictly less than the maximum.
             s.BottomAxis = {false, 3.0, 3.0, true, true};
         },
         "The minimum of the bottom axis must be less than its maximum."},
        {"an end not a number",
         [](ChartSettings& s) {
             // A NaN minimum gets the crossed ends' message, as NaN is not less than 3.
             s.LeftAxis = {false, std::numeric_limits<double>::quiet_NaN(), 3.0, true, true};
         },
         "The minimum of the left axis must be less than its maximum."},
        {"crossed ends of an automatic axis",
         [](ChartSettings& s) {
             // An automatic axis does not check its ends, so even crossed ones pass.
             s.LeftAxis = {true, 5.0, 1.0, true, true};
         },
         ""},
        {"widest line", [](ChartSettings& s) { s.Series[1].PenWidth = MaxPenWidth; }, ""},
        {"line too wide", [](ChartSettings& s) { s.Series[1].PenWidth = MaxPenWidth + 1; },
         "The line width of Ben must be 0 to 20."},
        {"negative width of an untitled series",
         [](ChartSettings& s) {
             // Without a title the message names the series by its number counted from 1: series 0
             // reads "series 1".
             s.Series[0].Title.clear();
             s.Series[0].PenWidth = -1;
         },
         "The line width of series 1 must be 0 to 20."},
        {"deepest 3D", [](ChartSettings& s) { s.ThreeDPercent = MaxThreeDPercent; }, ""},
        {"3D too deep", [](ChartSettings& s) { s.ThreeDPercent = MaxThreeDPercent + 1; },
         "The 3D depth must be 0 to 100 percent."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        ChartSettings settings = SettingsOf(TwoPlayerChart(), {0, 1}, {0, 1});
        item.edit(settings);
        const std::optional<std::string> problem = SettingsProblem(settings);
        // An empty expected text means no problem may be reported; any other must match the
        // message exactly.
        if (*item.problem == '\0')
            EXPECT_EQ(problem, std::nullopt);
        else
            EXPECT_EQ(problem.value_or(""), item.problem);
    }
}

} // namespace
