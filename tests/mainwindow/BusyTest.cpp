/*
 * Drives the main window through long work on a 300-map collection and checks what it shows while
 * busy: status messages, a progress bar that climbs and then hides, the wait cursor, and the Busy
 * state going back to Idle. Escape is tried twice. During a recalculation the old drawing stays
 * and the results are marked stale until a view switch recalculates. During an opening an empty
 * untitled collection takes its place and the file is left untouched. Signal handlers record what
 * the window shows whenever the work lets events run.
 */
#include "support/MainWindowFixture.h"

#include "shared/Types.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace mainwindowtest {
namespace {

namespace TypeId = shared::TypeOfScoreId;

class BusyTest : public WindowTest
{
protected:
    // Each test gets this file built afresh from one generated log of Maps maps; the test starts
    // the window itself, so it can connect its watchers first.
    fs::path file = home.path() / "many.kvd";
    void SetUp() override { MakeCollection(file, {WriteManyMaps(home, "many.log", Maps)}); }
    static constexpr int Maps = 300;

    // The Kill cell of the Ranking view's first row, as the grid widget shows it.
    std::string FirstKills()
    {
        // Row 0 holds the column headings, so the Kill column is found by its heading and its
        // figure read from row 1; an empty string means no Kill column is drawn.
        for (int col = 0; col < Grid().TableModel().columnCount(); ++col)
            if (Shown(Grid(), 0, col) == "Kill")
                return Shown(Grid(), 1, col);
        return {};
    }
};

TEST_F(BusyTest, OpeningShowsItsProgressUnderTheHourglass)
{
    Start();
    std::vector<std::string> texts;
    std::vector<int> values;
    int maximum = 0;
    bool hourglassWhileLoading = true;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& text) { texts.push_back(text.toStdString()); });
    // Values count only while the Busy state is Loading, so a reset or hide of the bar after the
    // load is left out; one step with another cursor or a hidden bar turns the hourglass flag
    // false for good.
    QObject::connect(&window->ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
        if (P().Display().BusyState != views::Busy::Loading)
            return;
        values.push_back(value);
        maximum = std::max(maximum, window->ProgressBar().maximum());
        hourglassWhileLoading =
            hourglassWhileLoading && window->cursor().shape() == Qt::WaitCursor && window->ProgressBar().isVisible();
    });

    Seam().Files = {file.string()};
    Trigger("MnLoad");
    ASSERT_EQ(P().Collection().MapCount, Maps);
    for (const char* text : {"Loading Players ...", "Loading Frags ..."})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_EQ(texts.back(), "Ready");
    // The bar rose step by step to its end, then went away.
    ASSERT_GE(values.size(), static_cast<std::size_t>(Maps));
    // Only the last Maps values must never fall; values seen before them may come from an earlier
    // phase of the loading.
    EXPECT_TRUE(std::is_sorted(values.end() - Maps, values.end()));
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), maximum);
    EXPECT_FALSE(window->ProgressBar().isVisible());
    EXPECT_TRUE(hourglassWhileLoading);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(P().Display().BusyState, views::Busy::Idle);
}

TEST_F(BusyTest, EscapeStopsARecalculationAndTheNextViewRecalculates)
{
    Start(file.string());
    const std::string complete = FirstKills();
    // The complete Kill figure of the first row is 2 * Maps, here 600; the stopped recalculation
    // below must leave exactly this on screen.
    ASSERT_EQ(complete, std::to_string(2 * Maps));

    // Escape as soon as the recalculation lets events run; the hourglass is on meanwhile.
    bool hourglass = false;
    // A zero-delay timer fires only once the recalculation started below hands control to the
    // event loop, so Escape lands mid-work and the cursor read then shows whether the hourglass
    // was on.
    QTimer::singleShot(0, window.get(), [&] {
        hourglass = window->cursor().shape() == Qt::WaitCursor;
        QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    Menus().mnPopUpDispCate[TypeId::Deaths - 1]->trigger(); // hiding a category recalculates
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(P().Display().BusyState, views::Busy::Idle);
    EXPECT_TRUE(P().Display().ResultsStale);
    // The previous drawing stays: the hidden column is still drawn, with the complete figures.
    EXPECT_EQ(FirstKills(), complete);
    bool deathsDrawn = false;
    for (int col = 0; col < Grid().TableModel().columnCount(); ++col)
        deathsDrawn = deathsDrawn || Shown(Grid(), 0, col) == "Deaths";
    EXPECT_TRUE(deathsDrawn);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    // Escape while idle does nothing; the view switch recalculates the whole selection.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(P().Display().AbortRequested);
    Trigger("ViewTable1");
    EXPECT_FALSE(P().Display().ResultsStale);
    EXPECT_EQ(FirstKills(), complete);
    for (int col = 0; col < Grid().TableModel().columnCount(); ++col)
        EXPECT_NE(Shown(Grid(), 0, col), "Deaths");
}

TEST_F(BusyTest, EscapeWhileOpeningStartsAnEmptyCollection)
{
    Start();
    int steps = 0;
    QObject::connect(&window->ProgressBar(), &QProgressBar::valueChanged, [&](int) {
        // The tenth progress step under Loading sends Escape, so the opening stops partway through
        // the 300 maps.
        if (P().Display().BusyState == views::Busy::Loading && ++steps == 10)
            QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    const std::string before = testsupport::ReadFileBytes(file);
    Seam().Files = {file.string()};
    Trigger("MnLoad");
    EXPECT_EQ(P().Collection().MapCount, 0);
    EXPECT_NE(P().Collection().DataBaseFileName.find(store::UntitledName), std::string::npos);
    // The same bytes as before the opening show that the stopped opening wrote nothing into the
    // file.
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
    EXPECT_EQ(P().Display().BusyState, views::Busy::Idle);
    EXPECT_FALSE(P().Display().AbortRequested);
}

} // namespace
} // namespace mainwindowtest
