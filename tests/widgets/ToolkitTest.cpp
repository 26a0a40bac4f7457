/*
 * Tests that ShowProgress shows the value's share of max even when the counts go beyond an int,
 * and that with no count it hides the bar or leaves it empty. Also tests that nested BusyCursor
 * objects each give back only their own wait cursor, and do so once.
 */
#include "widgets/BusyCursor.h"
#include "widgets/ProgressBar.h"

#include <QApplication>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ShowProgress, KeepsTheShareOfCountsBeyondTheBarsRange)
{
    // A shownMax of 0 means the bar's maximum is not checked, because counts that large are scaled
    // down.
    const struct
    {
        long long value, max;
        int shownMax;
        double share;
    } cases[] = {
        {3, 12, 12, 0.25},
        {-5, 12, 12, 0.0},                          // kept within 0 .. max
        {20, 12, 12, 1.0},                          //
        {3'000'000'000LL, 6'000'000'000LL, 0, 0.5}, // scaled down together
        {LLONG_MAX, LLONG_MAX, 0, 1.0},
    };
    for (const auto& c : cases) {
        QProgressBar bar;
        widgets::ShowProgress(bar, c.value, c.max, widgets::IdleBar::Hidden);
        EXPECT_GT(bar.maximum(), 0) << c.max;
        if (c.shownMax > 0) {
            EXPECT_EQ(bar.maximum(), c.shownMax);
        }
        // For example, 3 of 12 gives 0.25. Three billion of six billion is too large for an int,
        // yet it must still come out as 0.5.
        EXPECT_NEAR(double(bar.value()) / bar.maximum(), c.share, 1e-6) << c.value << " of " << c.max;
    }
}

TEST(ShowProgress, WithoutACountTheBarHidesOrStaysEmpty)
{
    QWidget window;
    auto* hidden = new QProgressBar(&window);
    auto* empty = new QProgressBar(&window);
    window.show();
    widgets::ShowProgress(*hidden, 5, 10, widgets::IdleBar::Hidden);
    EXPECT_TRUE(hidden->isVisible());
    // A maximum of 0 means there is no count, and the Hidden mode hides the bar.
    widgets::ShowProgress(*hidden, 5, 0, widgets::IdleBar::Hidden);
    EXPECT_FALSE(hidden->isVisible());

    widgets::ShowProgress(*empty, 5, 10, widgets::IdleBar::Empty);
    // In Empty mode the bar stays visible, showing 0 of 100.
    widgets::ShowProgress(*empty, 5, 0, widgets::IdleBar::Empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->value(), 0);
    EXPECT_EQ(empty->maximum(), 100);
}

TEST(BusyCursor, PutsTheCursorBackOnceWhetherReleasedOrNot)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        widgets::BusyCursor outer;
        {
            widgets::BusyCursor inner(widgets::BusyCursor::Shown::AtOnce);
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            inner.Release();
            // A second Release must not take away the outer object's cursor.
            inner.Release();
        }
        // The inner one gave back only its own hourglass.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
