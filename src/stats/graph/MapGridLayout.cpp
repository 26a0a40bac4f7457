#include "stats/graph/MapGridLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace stats::graph {

namespace {

// The map's own number, written in its text; its place among the numbers when the text is none.
long long NumberOf(const MapGridNumber& number, std::size_t place)
{
    long long value = 0;
    const char* end = number.Text.data() + number.Text.size();
    const auto [at, error] = std::from_chars(number.Text.data(), end, value);
    return error == std::errc() && at == end ? value : static_cast<long long>(place) + 1;
}

int StepFor(double room, double span)
{
    if (span <= 0.0)
        return 1;
    // 1, 2, 5, 10, 20, 50, ...: the numbers shown stay easy to count on.
    for (long long decade = 1; decade <= 1'000'000'000LL; decade *= 10)
        for (const long long factor : {1LL, 2LL, 5LL})
            if (static_cast<double>(decade * factor) * span >= room)
                return static_cast<int>(decade * factor);
    return 1'000'000'000;
}

} // namespace

MapGridLayout LayOutMapGrid(const MapGridOverlay& grid, const PlotFrame& plot,
                            const std::function<double(std::string_view)>& textWidth, double textHeight)
{
    MapGridLayout layout;
    const double width = plot.Right - plot.Left;
    if (!grid.Visible || width <= 0.0 || plot.MaxX <= plot.MinX)
        return layout;
    const auto pixel = [&](double x) { return plot.Left + (x - plot.MinX) / (plot.MaxX - plot.MinX) * width; };

    std::vector<PlacedText> all;
    std::vector<long long> numbers;
    std::vector<double> starts;
    double widest = 0.0;
    for (std::size_t i = 0; i < grid.Numbers.size(); ++i) {
        const MapGridNumber& number = grid.Numbers[i];
        const double from = pixel(number.FromX);
        const double to = number.ToX ? pixel(*number.ToX) : plot.Right;
        PlacedText text;
        text.Text = number.Text;
        text.Width = textWidth ? textWidth(number.Text) : 7.0 * static_cast<double>(number.Text.size());
        // Rounded half-way to even, as the default rounding mode does. A number that would pass an
        // edge of the plot (a short first or last map) is moved in, so it is never cut off.
        text.Left = std::nearbyint((from + to) / 2.0 - 5.0);
        text.Left = std::max(std::min(text.Left, std::floor(plot.Right - text.Width)), std::ceil(plot.Left));
        text.Top = plot.Top;
        text.Height = textHeight;
        widest = std::max(widest, text.Width);
        all.push_back(std::move(text));
        numbers.push_back(NumberOf(number, i));
        starts.push_back(number.FromX);
    }

    const auto overlaps = [](const PlacedText& before, const PlacedText& after) {
        return before.Right() + MapNumberGap > after.Left;
    };
    bool numbersCrowded = false;
    for (std::size_t i = 1; i < all.size() && !numbersCrowded; ++i)
        numbersCrowded = overlaps(all[i - 1], all[i]);
    if (numbersCrowded)
        layout.Step = StepFor(widest + MapNumberGap, width / static_cast<double>(all.size()));
    std::vector<double> numberedStarts;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (numbersCrowded && numbers[i] % layout.Step != 0)
            continue;
        if (!layout.Numbers.empty() && overlaps(layout.Numbers.back(), all[i]))
            continue;
        layout.Numbers.push_back(std::move(all[i]));
        numberedStarts.push_back(starts[i]);
    }

    // Lines closer than a couple of pixels would pile up in one pixel column into dark bars over
    // the series: among them only the numbered maps keep theirs, and no line stands closer than
    // that to the one before it. Maps with room around their start keep their line.
    const std::size_t count = grid.LineX.size();
    const auto crowded = [&](std::size_t i) {
        const double here = pixel(grid.LineX[i]);
        return (i > 0 && here - pixel(grid.LineX[i - 1]) < MinMapLinesApart) ||
               (i + 1 < count && pixel(grid.LineX[i + 1]) - here < MinMapLinesApart);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const double x = pixel(grid.LineX[i]);
        const bool numbered =
            std::find(numberedStarts.begin(), numberedStarts.end(), grid.LineX[i]) != numberedStarts.end();
        if (!numbered && crowded(i))
            continue;
        if (!layout.LineX.empty() && x - layout.LineX.back() < MinMapLinesApart)
            continue;
        layout.LineX.push_back(x);
    }
    return layout;
}

} // namespace stats::graph
