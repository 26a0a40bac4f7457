#include "stats/graph/ChartLayout.h"

#include "stats/graph/ChartSettings.h"
#include "stats/graph/GraphChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string_view>

namespace stats::graph {

namespace {

constexpr const char* Ellipsis = "\xE2\x80\xA6";
// The chart library's blank around a title inside its box, and between a title and its axis.
constexpr double TitleMargin = 4.0;
constexpr double AxisTitlePadding = 2.0;
// The most labels the bottom axis shows, however wide the chart.
constexpr int MostBottomLabels = 11;
// The chart library's blank between an axis label and the plot.
constexpr double LibraryLabelPadding = 4.0;
// The least blank between two value labels, one above the other.
constexpr double LeftLabelGap = 2.0;

double Widest(const std::vector<std::string>& texts, double scale, const TextMeasure& measure)
{
    double widest = 0.0;
    for (const std::string& text : texts)
        widest = std::max(widest, measure.Width(text, scale));
    return widest;
}

// The series a legend names: the shown ones a chart draws (a bar chart draws only its bars).
std::vector<std::size_t> NamedSeries(const ChartModel& model)
{
    const bool bars = std::any_of(model.Series.begin(), model.Series.end(),
                                  [](const ChartSeries& series) { return series.Kind == SeriesKind::Bar; });
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < model.Series.size(); ++i)
        if (model.Series[i].Visible && (!bars || model.Series[i].Kind == SeriesKind::Bar))
            named.push_back(i);
    return named;
}

FooterLayout LayOutFooter(const ChartModel& model, double width, double height, const TextMeasure& measure)
{
    FooterLayout footer;
    if (!model.FooterVisible)
        return footer;
    footer.LineHeight = measure.LineHeight(1.0);
    ChartOptions options;
    options.ChartWidth = width;
    options.ChartHeight = height;
    options.FooterLineHeight = footer.LineHeight;
    options.TextWidth = measure.WidthAt(1.0);
    if (!model.FooterEntries.empty()) {
        footer.Lines = FitFooterLines(model.FooterLead, model.FooterEntries, options);
    } else {
        footer.Lines = model.Footer;
        footer.Lines.resize(std::min(footer.Lines.size(), FooterLineLimit(options)));
    }
    if (footer.Lines.empty())
        return footer;
    const double high = footer.LineHeight * static_cast<double>(footer.Lines.size()) + 2.0 * FooterPadding;
    footer.Area = {ChartEdge, height - high, std::max(0.0, width - 2.0 * ChartEdge), high};
    return footer;
}

// The legend's rows and columns at one size of its font, and the room its names need.
struct LegendShape
{
    double Scale = 1.0;
    double RowHeight = 0.0;
    double Marker = 0.0;
    double Column = 0.0; // a marker, its gap and the widest name
    int Rows = 0;
    int Columns = 0;
    double Width() const { return Columns * Column + (Columns - 1) * LegendGap; }
    double Height() const { return Rows * RowHeight; }
};

LegendShape ShapeAt(double scale, double widestName, const TextMeasure& measure)
{
    LegendShape shape;
    shape.Scale = scale;
    shape.RowHeight = std::ceil(measure.LineHeight(scale)) + 2.0;
    shape.Marker = std::round(measure.LineHeight(scale) * 0.6);
    shape.Column = shape.Marker + MarkerGap + std::ceil(widestName) + 1.0;
    return shape;
}

// count names in rows of at most the height, as many columns as they need.
void InRows(LegendShape& shape, int count, double height)
{
    shape.Rows = std::clamp(static_cast<int>(height / shape.RowHeight), 1, count);
    shape.Columns = (count + shape.Rows - 1) / shape.Rows;
    shape.Rows = (count + shape.Columns - 1) / shape.Columns;
}

// count names in columns across at most the width, as many rows as they need.
void InColumns(LegendShape& shape, int count, double width)
{
    shape.Columns = std::clamp(static_cast<int>((width + LegendGap) / (shape.Column + LegendGap)), 1, count);
    shape.Rows = (count + shape.Columns - 1) / shape.Columns;
    shape.Columns = (count + shape.Rows - 1) / shape.Rows;
}

void PlaceEntries(LegendLayout& legend, const LegendShape& shape, const ChartModel& model,
                  const std::vector<std::size_t>& named, const TextMeasure& measure)
{
    legend.Scale = shape.Scale;
    legend.Rows = shape.Rows;
    legend.Columns = shape.Columns;
    std::vector<std::string> titles;
    for (const std::size_t i : named)
        titles.push_back(model.Series[i].Title);
    const std::vector<std::string> texts =
        ShortenedApart(titles, shape.Column - shape.Marker - MarkerGap, shape.Scale, measure);
    for (std::size_t i = 0; i < named.size(); ++i) {
        const int row = legend.Below ? static_cast<int>(i) / shape.Columns : static_cast<int>(i) % shape.Rows;
        const int column = legend.Below ? static_cast<int>(i) % shape.Columns : static_cast<int>(i) / shape.Rows;
        const double x = legend.Area.Left + column * (shape.Column + LegendGap);
        const double y = legend.Area.Top + row * shape.RowHeight;
        LegendSlot slot;
        slot.Series = named[i];
        slot.Marker = {x, y + (shape.RowHeight - shape.Marker) / 2.0, shape.Marker, shape.Marker};
        slot.Label = {x + shape.Marker + MarkerGap, y, shape.Column - shape.Marker - MarkerGap, shape.RowHeight};
        slot.Text = texts[i];
        legend.Shortened = legend.Shortened || slot.Text != titles[i];
        legend.Entries.push_back(std::move(slot));
    }
}

// How the axes fit a chart: the room left of the plot and under it, and the value axis' labels
// and titles decided on the layout.
struct AxesFit
{
    double LeftWidth = 0.0;        // left of the plot: labels, title and their blanks
    double LeftLibraryWidth = 0.0; // as the chart library sizes the value axis
    double LeftTitleWidth = 0.0;   // the title's part of that
    double LeftLabelsPart = 0.0;   // the labels' part of LeftWidth
    double LeftTitlePart = 0.0;    // the title's part of LeftWidth
    double BottomHeight = 0.0;     // under the plot
    double TopOverhang = 0.0;      // half a value label above the plot
};

// The axes of a chart whose plot lies between top and the bottom margin: the bottom axis' title
// where the chart library gives the axis room for it, the value axis' labels as many as stand
// whole one above the other, its title where it fits along the plot's height.
AxesFit FitAxes(const ChartModel& model, double height, double top, double marginBottom, const ValueSpan& span,
                const TextMeasure& measure, ChartLayout& layout)
{
    AxesFit fit;
    const double line = measure.LineHeight(1.0);
    const double box = line + TextBoxMargin;
    // The chart library sizes the bottom axis for its labels and title; one higher than its share
    // of the chart's room is squeezed and its texts cut.
    const double room = height - top - marginBottom;
    const double libraryLabels = box + LibraryLabelPadding + 1.0;
    const double libraryTitle = box + 2.0 * AxisTitlePadding;
    layout.BottomLabelsShown = libraryLabels <= AxisRoomShare * room;
    layout.BottomTitleShown = layout.BottomLabelsShown && !model.BottomAxis.Title.empty() &&
                              libraryLabels + libraryTitle <= AxisRoomShare * room;
    fit.BottomHeight = line + 2.0 * AxisLabelPadding + (layout.BottomTitleShown ? line + 2.0 * AxisTitlePadding : 0.0);

    fit.TopOverhang = box / 2.0;
    const double plotHeight = std::max(0.0, height - marginBottom - fit.BottomHeight - top - fit.TopOverhang);
    // The labels stand on the front plane of a 3D box.
    const double front =
        model.ThreeD ? plotHeight - FrontPlaneDepth(plotHeight, plotHeight, model.ThreeDPercent) : plotHeight;
    // The chart library gives each of n labels an n-th of the axis' height (from the chart's top to
    // the bottom margin) less its blanks, cutting a label higher than that, and hides a label that
    // runs into the one under it.
    const double axisHeight = height - marginBottom;
    const auto fits = [&](int n) {
        return axisHeight / n - 2.0 * AxisLabelPadding >= box && front / (n - 1) >= box + LeftLabelGap;
    };
    int most = 2;
    for (int n = MostLeftLabels; n > 2; --n)
        if (fits(n)) {
            most = n;
            break;
        }
    layout.LeftLabelsShown = fits(2);
    layout.LeftTicks = RoundTicks(span, most);
    const double widest = Widest(layout.LeftTicks.Labels, 1.0, measure);
    // The turned title is cut where it is longer than the plot is high: in a smaller font before
    // it is left out.
    layout.LeftTitleShown = false;
    layout.LeftTitleScale = 1.0;
    for (double scale = 1.0; scale >= SmallestLegendScale - 1e-9 && !model.LeftAxis.Title.empty(); scale -= 0.1)
        if (measure.Width(model.LeftAxis.Title, scale) + TextBoxMargin <= front) {
            layout.LeftTitleShown = true;
            layout.LeftTitleScale = scale;
            break;
        }
    const double titleLine = measure.LineHeight(layout.LeftTitleScale);
    fit.LeftTitleWidth = layout.LeftTitleShown ? titleLine + TextBoxMargin + 2.0 * AxisTitlePadding : 0.0;
    fit.LeftLibraryWidth = widest + TextBoxMargin + LibraryLabelPadding + 2.0 + fit.LeftTitleWidth;
    fit.LeftLabelsPart = widest + 2.0 * AxisLabelPadding;
    fit.LeftTitlePart = layout.LeftTitleShown ? titleLine + 2.0 * AxisTitlePadding : 0.0;
    fit.LeftWidth = fit.LeftLabelsPart + fit.LeftTitlePart;
    return fit;
}

// The bottom axis' labels: as many as have room side by side, both on the plot and in the share of
// the axis the chart library gives each label, each standing at the value it reads. They stand at
// every multiple of a step of 1, 2 or 5 times a power of ten (not finer than the places the ends
// are written with), so that no two read alike; where no step leaves two labels room, at the ends.
std::vector<PlacedText> BottomLabels(const AxisTexts& axes, const Box& plot, double axisWidth, double labelHeight,
                                     const TextMeasure& measure, ChartLayout& layout)
{
    std::vector<PlacedText> labels;
    if (axes.Categories || plot.Width <= 0.0)
        return labels;
    const int decimals = layout.BottomDecimals;
    const double span = axes.MaxX - axes.MinX;
    const auto written = [&](const std::vector<double>& values) {
        std::vector<std::string> texts;
        for (const double value : values)
            texts.push_back(BottomLabelText(value, decimals));
        return texts;
    };
    const auto fits = [&](const std::vector<std::string>& texts, double apart) {
        const double widest = Widest(texts, 1.0, measure);
        const auto count = static_cast<double>(texts.size());
        return axisWidth / count - 2.0 * AxisLabelPadding >= widest && apart >= widest + 2.0 * AxisLabelPadding &&
               std::adjacent_find(texts.begin(), texts.end()) == texts.end();
    };
    std::vector<double> values = {axes.MinX, axes.MaxX};
    layout.BottomTickInterval = 0.0;
    layout.BottomTickAnchor = 0.0;
    bool found = false;
    for (int power = -decimals; span > 0.0 && !found && std::pow(10.0, power) <= span; ++power) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double interval = factor * std::pow(10.0, power);
            if (interval > span)
                break;
            if (span / interval > MostBottomLabels)
                continue;
            // The first multiple of the step at or after the left end.
            const double steps = axes.MinX / interval;
            const double first = std::abs(steps - std::round(steps)) < 1e-9 ? std::round(steps) : std::ceil(steps);
            const double anchor = first * interval;
            const std::vector<double> stepped = BottomTickValues(axes.MinX, axes.MaxX, interval, anchor);
            if (stepped.size() < 2 || stepped.size() > static_cast<std::size_t>(MostBottomLabels) ||
                !fits(written(stepped), plot.Width * interval / span))
                continue;
            values = stepped;
            layout.BottomTickInterval = interval;
            layout.BottomTickAnchor = anchor;
            found = true;
            break;
        }
    }
    layout.BottomTickCount = static_cast<int>(values.size());
    const std::vector<std::string> texts = written(values);
    for (std::size_t i = 0; i < values.size(); ++i) {
        PlacedText label;
        label.Text = texts[i];
        label.Width = measure.Width(label.Text, 1.0);
        label.Height = labelHeight;
        const double at = span > 0.0 ? (values[i] - axes.MinX) / span : static_cast<double>(i);
        label.Left = plot.Left + plot.Width * at - label.Width / 2.0;
        label.Top = plot.Bottom() + AxisLabelPadding;
        labels.push_back(std::move(label));
    }
    return labels;
}

// The byte offset of each character of a UTF-8 text.
std::vector<std::size_t> CharacterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

// How many characters two texts share at their end.
std::size_t CommonEnd(const std::string& a, const std::string& b)
{
    const std::vector<std::size_t> ca = CharacterStarts(a), cb = CharacterStarts(b);
    std::size_t n = 0;
    while (n < ca.size() && n < cb.size() && a.substr(ca[ca.size() - 1 - n]) == b.substr(cb[cb.size() - 1 - n]))
        ++n;
    return n;
}

// text's longest start that fits width before an ellipsis and its last ends characters; empty when
// not even its first character does.
std::string StartAndEnd(const std::string& text, std::size_t ends, double width, double scale,
                        const TextMeasure& measure)
{
    const std::vector<std::size_t> starts = CharacterStarts(text);
    if (ends + 1 >= starts.size())
        return {};
    const std::string end = text.substr(starts[starts.size() - ends]);
    const auto fits = [&](std::size_t characters) {
        return measure.Width(text.substr(0, starts[characters]) + Ellipsis + end, scale) <= width;
    };
    // The start of 1 to starts.size() - ends - 1 characters: [1, low] fit, (high, ...] do not.
    std::size_t low = 0, high = starts.size() - ends - 1;
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low == 0 ? std::string() : text.substr(0, starts[low]) + Ellipsis + end;
}

// A step of 1, 2 or 5 times a power of ten, at least x.
double RoundStepAtLeast(double x)
{
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= x * (1.0 - 1e-9))
            return m * power;
    return 10.0 * power;
}

double NextRoundStep(double step) { return RoundStepAtLeast(step * 1.01); }

bool IsRoundStep(double step)
{
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / power;
    for (const double round : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::abs(m - round) < 1e-6)
            return true;
    return false;
}

// The fewest decimals (up to one more than the step needs) that write every label exactly.
int DecimalsFor(double minimum, double step, int count)
{
    const int most = std::clamp(-static_cast<int>(std::floor(std::log10(step) + 1e-9)), 0, 9) + 1;
    for (int d = 0; d < most; ++d) {
        const double scale = std::pow(10.0, d);
        bool exact = true;
        for (int i = 0; i < count && exact; ++i) {
            const double v = (minimum + i * step) * scale;
            exact = std::abs(v - std::round(v)) < 1e-6 * std::max(1.0, std::abs(v));
        }
        if (exact)
            return d;
    }
    return most;
}

std::string ValueText(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

std::vector<std::string> ShortenedApart(const std::vector<std::string>& texts, double width, double scale,
                                        const TextMeasure& measure)
{
    std::vector<std::string> shown;
    for (const std::string& text : texts)
        shown.push_back(ShortenedText(text, width, scale, measure));
    // The end a shortened text keeps at least, so that it reads as a name's end.
    constexpr std::size_t ReadableEnd = 3;
    // One character more at the end than text i shares with any other text of others.
    const auto endApart = [&](std::size_t i, const std::vector<std::size_t>& others) {
        std::size_t need = 0;
        for (const std::size_t j : others)
            if (texts[j] != texts[i])
                need = std::max(need, CommonEnd(texts[i], texts[j]) + 1);
        return need;
    };
    const auto keepEnd = [&](std::size_t i, std::size_t need) {
        std::string apart = StartAndEnd(texts[i], std::max(need, ReadableEnd), width, scale, measure);
        if (apart.empty())
            apart = StartAndEnd(texts[i], need, width, scale, measure);
        if (apart.empty() || apart == shown[i])
            return false;
        shown[i] = std::move(apart);
        return true;
    };
    // A start that another name begins with (shown whole or cut) would read as that name.
    const std::size_t ellipsis = std::string_view(Ellipsis).size();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == texts[i] || shown[i].size() <= ellipsis)
            continue;
        const std::string start = shown[i].substr(0, shown[i].size() - ellipsis);
        std::vector<std::size_t> alike;
        for (std::size_t j = 0; j < texts.size(); ++j)
            if (j != i && texts[j].starts_with(start))
                alike.push_back(j);
        if (const std::size_t need = endApart(i, alike); need > 0)
            keepEnd(i, need);
    }
    // Then whatever still reads alike, until nothing changes.
    for (int round = 0; round < 3; ++round) {
        std::map<std::string, std::vector<std::size_t>> alike;
        for (std::size_t i = 0; i < shown.size(); ++i)
            alike[shown[i]].push_back(i);
        bool changed = false;
        for (const auto& [text, group] : alike) {
            if (group.size() < 2)
                continue;
            for (const std::size_t i : group) {
                if (shown[i] == texts[i])
                    continue;
                // The same name twice: nothing tells them apart.
                if (const std::size_t need = endApart(i, group); need > 0)
                    changed = keepEnd(i, need) || changed;
            }
        }
        if (!changed)
            break;
    }
    return shown;
}

ValueSpan ValueSpanOf(const ChartModel& model)
{
    const bool bars = std::any_of(model.Series.begin(), model.Series.end(),
                                  [](const ChartSeries& series) { return series.Kind == SeriesKind::Bar; });
    double low = bars ? 0.0 : std::numeric_limits<double>::max();
    double high = bars ? 0.0 : std::numeric_limits<double>::lowest();
    const auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v); };
    bool allWhole = true;
    for (const ChartSeries& series : model.Series) {
        // A hidden series does not stretch the axis; a chart of bars draws only its bars.
        if (!series.Visible || (bars && series.Kind != SeriesKind::Bar))
            continue;
        for (const ChartPoint& point : series.Points) {
            low = std::min(low, point.Y);
            high = std::max(high, point.Y);
            allWhole = allWhole && whole(point.Y);
        }
    }
    const ChartAxis& axis = model.LeftAxis;
    ValueSpan span;
    span.LowFixed = !axis.AutomaticMinimum;
    span.HighFixed = !axis.AutomaticMaximum;
    if (span.LowFixed)
        low = axis.Minimum;
    if (span.HighFixed)
        high = axis.Maximum;
    // Points under a fixed minimum do not pull a free maximum below it.
    if (span.LowFixed && !span.HighFixed)
        high = std::max(high, low);
    if (low > high) {
        low = 0.0;
        high = 1.0;
    }
    // Only a free end moves, unless neither is.
    if (low == high) {
        if (!span.LowFixed || span.HighFixed)
            low -= 1.0;
        if (!span.HighFixed || span.LowFixed)
            high += 1.0;
    }
    span.Low = low;
    span.High = high;
    span.Whole = allWhole && whole(low) && whole(high);
    return span;
}

ValueTicks RoundTicks(const ValueSpan& span, int most)
{
    most = std::max(most, 2);
    const bool finite = std::isfinite(span.Low) && std::isfinite(span.High);
    const double low = finite ? span.Low : 0.0;
    const double high = finite && span.High > span.Low ? span.High : low + 1.0;
    ValueTicks ticks;
    ticks.Minimum = low;
    ticks.Maximum = high;
    double step = 0.0;
    if (span.LowFixed && span.HighFixed) {
        // Evenly between the ends: the most labels a round step gives, else as many as there is room for.
        ticks.Count = most;
        for (int n = most; n >= 2; --n)
            if (IsRoundStep((high - low) / (n - 1))) {
                ticks.Count = n;
                break;
            }
        ticks.Minimum = low;
        ticks.Maximum = high;
        step = (high - low) / (ticks.Count - 1);
    } else {
        if (!span.LowFixed && !span.HighFixed && low < 0.0 && high > 0.0 && most < 3) {
            // Room for the ends alone across zero: each end goes out to a round value of its own,
            // so that data dipping just below zero keeps the plot. The smaller end takes no finer
            // a value than a tenth of the larger one's, which both labels write in the same
            // decimals.
            const double larger = RoundStepAtLeast(std::max(-low, high));
            ticks.Minimum = -RoundStepAtLeast(std::max(-low, larger / 10.0));
            ticks.Maximum = RoundStepAtLeast(std::max(high, larger / 10.0));
            ticks.Count = 2;
            step = ticks.Maximum - ticks.Minimum;
        } else {
            // The ends alone where no round step fits (a span beyond doubles' steps).
            ticks.Count = 2;
            step = high - low;
            const double least = (high - low) / (most - 1);
            for (double round = RoundStepAtLeast(span.Whole ? std::max(least, 1.0) : least); std::isfinite(round);
                 round = NextRoundStep(round)) {
                const double intervals = span.LowFixed || span.HighFixed
                                             ? std::ceil((high - low) / round - 1e-9)
                                             : std::ceil(high / round - 1e-9) - std::floor(low / round + 1e-9);
                if (intervals + 1.0 > most)
                    continue;
                ticks.Count = static_cast<int>(intervals) + 1;
                step = round;
                if (span.LowFixed) {
                    ticks.Minimum = low;
                    ticks.Maximum = low + intervals * round;
                } else if (span.HighFixed) {
                    ticks.Maximum = high;
                    ticks.Minimum = high - intervals * round;
                } else {
                    ticks.Minimum = std::floor(low / round + 1e-9) * round;
                    ticks.Maximum = ticks.Minimum + intervals * round;
                }
                break;
            }
        }
    }
    ticks.Decimals = DecimalsFor(ticks.Minimum, step, ticks.Count);
    // As the chart library writes them: from the lower end by equal parts of the span.
    for (int i = 0; i < ticks.Count; ++i) {
        double value = ticks.Minimum + i * (ticks.Maximum - ticks.Minimum) / (ticks.Count - 1);
        if (std::abs(value) < step * 1e-9)
            value = 0.0;
        ticks.Labels.push_back(ValueText(value, ticks.Decimals));
    }
    return ticks;
}

double FrontPlaneDepth(double boxWidth, double boxHeight, int percent)
{
    // The depth d is a share k of the front plane's smaller side, which is the box's smaller side
    // less d: d = k (m - d).
    const int shown = percent <= 0 ? DefaultDepthPercent : std::min(percent, MaxThreeDPercent);
    const double k = DepthScale * shown / 100.0;
    return std::max(0.0, k * std::min(boxWidth, boxHeight) / (1.0 + k));
}

std::string BottomLabelText(double x, int decimals) { return ValueText(x, decimals); }

int BottomDecimals(double minX, double maxX)
{
    // Written as it is: within a billionth of its last place, or of its size where that is more
    // (a double's own error); a millionth of its size would take 99999.07 for 99999.1.
    const auto exact = [](double x, int decimals) {
        const double v = x * std::pow(10.0, decimals);
        return std::abs(v - std::round(v)) < 1e-9 * std::max(1.0, std::abs(v));
    };
    for (int decimals = 0; decimals < MostBottomDecimals; ++decimals)
        if (exact(minX, decimals) && exact(maxX, decimals) &&
            BottomLabelText(minX, decimals) != BottomLabelText(maxX, decimals))
            return decimals;
    return MostBottomDecimals;
}

std::vector<double> BottomTickValues(double minX, double maxX, double interval, double anchor)
{
    std::vector<double> values;
    if (!(interval > 0.0) || maxX < minX)
        return values;
    for (double value = anchor - std::floor((anchor - minX) / interval) * interval; value <= maxX; value += interval) {
        values.push_back(value);
        if (value + interval <= value)
            break; // a step too small to move on from a value this large
    }
    return values;
}

std::string ShortenedText(const std::string& text, double width, double scale, const TextMeasure& measure)
{
    if (measure.Width(text, scale) <= width)
        return text;
    // The longest start of whole characters that leaves room for the ellipsis.
    std::vector<std::size_t> starts;
    for (std::size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    const auto fits = [&](std::size_t bytes) {
        return measure.Width(text.substr(0, bytes) + Ellipsis, scale) <= width;
    };
    std::size_t low = 0, high = starts.size(); // starts[0, low) fit; [high, end) do not
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (fits(starts[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return measure.Width(Ellipsis, scale) <= width ? std::string(Ellipsis) : std::string();
    return text.substr(0, starts[low - 1]) + Ellipsis;
}

namespace {

// Whether shown tells apart every two of texts that differ.
bool ReadApart(const std::vector<std::string>& texts, const std::vector<std::string>& shown)
{
    std::map<std::string, const std::string*> first;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (const auto [at, added] = first.emplace(shown[i], &texts[i]); !added && *at->second != texts[i])
            return false;
    return true;
}

} // namespace

ChartLayout LayOutChart(const ChartModel& model, double width, double height, const AxisTexts& axes,
                        const TextMeasure& measure)
{
    ChartLayout layout;
    layout.Chart = {0.0, 0.0, width, height};
    layout.MarginLeft = layout.MarginTop = layout.MarginRight = layout.MarginBottom = ChartEdge;
    if (!model.Drawable)
        return layout;

    const double line = measure.LineHeight(1.0);
    if (!model.Header.empty())
        layout.HeaderHeight =
            measure.LineHeight(HeaderScale) * static_cast<double>(model.Header.size()) + 2.0 * TitleMargin + 1.0;
    // The footer across the chart; one beside a legend keeps to the plot's side.
    layout.Footer = LayOutFooter(model, width, height, measure);

    // The room of the axes: the value axis' labels and its turned title left of the plot, the
    // bottom axis' labels and title under it, half a bottom label (and its blank) beyond each end.
    layout.BottomDecimals = axes.Categories ? 0 : BottomDecimals(axes.MinX, axes.MaxX);
    const double bottomLabel = axes.Categories
                                   ? 0.0
                                   : std::max(measure.Width(BottomLabelText(axes.MinX, layout.BottomDecimals), 1.0),
                                              measure.Width(BottomLabelText(axes.MaxX, layout.BottomDecimals), 1.0));
    const double top = layout.MarginTop + layout.HeaderHeight;
    const AxesFit fit =
        FitAxes(model, height, top, std::max(ChartEdge, layout.Footer.Area.Height), axes.Left, measure, layout);
    const double leftAxis = std::max(fit.LeftWidth, bottomLabel / 2.0);
    const double bottomAxis = fit.BottomHeight;
    const double rightOverhang = bottomLabel / 2.0 + AxisLabelPadding;

    LegendLayout& legend = layout.Legend;
    const std::vector<std::size_t> named = model.LegendVisible ? NamedSeries(model) : std::vector<std::size_t>{};
    if (!named.empty()) {
        const int count = static_cast<int>(named.size());
        const double plotShare = width < SmallChartWidth ? SmallPlotWidthShare : PlotWidthShare;
        // Beside the plot, from the chart's top to its bottom (the header and the footer keep to
        // the plot's side), as wide as the plot's share leaves.
        const double besideHeight = std::max(0.0, height - 2.0 * ChartEdge);
        const double besideWidth = width - 2.0 * ChartEdge - leftAxis - plotShare * width - rightOverhang - LegendGap;
        // Under the plot: across the chart, as high as the plot's share leaves.
        const double underWidth = width - 2.0 * ChartEdge;
        const double underHeight = height - std::max(ChartEdge, layout.Footer.Area.Height) - top - fit.TopOverhang -
                                   bottomAxis - PlotHeightShare * height - LegendGap;
        std::vector<std::string> titles;
        for (const std::size_t i : named)
            titles.push_back(model.Series[i].Title);
        // The largest font whose names fit whole, beside the plot rather than under it.
        bool placed = false;
        LegendShape shape;
        for (double scale = 1.0; scale >= SmallestLegendScale - 1e-9 && !placed; scale -= 0.1) {
            shape = ShapeAt(scale, Widest(titles, scale, measure), measure);
            InRows(shape, count, besideHeight);
            if (shape.Width() <= besideWidth && shape.Height() <= besideHeight + 0.5) {
                placed = true;
                break;
            }
            InColumns(shape, count, underWidth);
            if (shape.Width() <= underWidth && shape.Height() <= underHeight) {
                placed = legend.Below = true;
                break;
            }
        }
        if (!placed) {
            // The smallest font beside the plot, the names shortened to their columns (but never
            // below a letter and the ellipsis).
            shape = ShapeAt(SmallestLegendScale, 0.0, measure);
            InRows(shape, count, besideHeight);
            const double room = (besideWidth - (shape.Columns - 1) * LegendGap) / shape.Columns;
            const double least =
                shape.Marker + MarkerGap + std::ceil(measure.Width("W\xE2\x80\xA6", shape.Scale)) + 1.0;
            shape.Column = std::floor(room);
            placed = shape.Column >= least && shape.Height() <= besideHeight + 0.5 &&
                     ReadApart(titles,
                               ShortenedApart(titles, shape.Column - shape.Marker - MarkerGap, shape.Scale, measure));
        }
        // A chart too small even for shortened names that tell the series apart shows no legend
        // rather than lose its plot or name two series alike.
        if (placed) {
            if (legend.Below) {
                const double legendTop = height - std::max(ChartEdge, layout.Footer.Area.Height) - shape.Height();
                legend.Area = {ChartEdge + std::max(0.0, (underWidth - shape.Width()) / 2.0), legendTop, shape.Width(),
                               shape.Height()};
                layout.MarginBottom = height - legendTop + LegendGap / 2.0;
            } else {
                const double legendTop = ChartEdge + std::max(0.0, (besideHeight - shape.Height()) / 2.0);
                legend.Area = {width - ChartEdge - shape.Width(), legendTop, shape.Width(), shape.Height()};
                layout.MarginRight += shape.Width() + LegendGap;
                layout.Footer = LayOutFooter(model, width - shape.Width() - LegendGap, height, measure);
            }
            PlaceEntries(legend, shape, model, named, measure);
        } else {
            legend = {};
        }
    }

    if (!legend.Below)
        layout.MarginBottom = std::max(ChartEdge, layout.Footer.Area.Height);
    // The axes again for the room the legend has left (a legend under the plot takes some height).
    const AxesFit final = FitAxes(model, height, top, layout.MarginBottom, axes.Left, measure, layout);
    // A value axis wider than the chart library lets it be would have its labels cut: its title
    // goes first, then its labels.
    const double across = width - layout.MarginLeft - layout.MarginRight;
    if (final.LeftLibraryWidth > AxisRoomShare * across && layout.LeftTitleShown) {
        layout.LeftTitleShown = false;
        if (final.LeftLibraryWidth - final.LeftTitleWidth > AxisRoomShare * across)
            layout.LeftLabelsShown = false;
    } else if (final.LeftLibraryWidth > AxisRoomShare * across) {
        layout.LeftLabelsShown = false;
    }
    // What was left out takes no room beside the plot.
    const double leftWidth =
        (layout.LeftLabelsShown ? final.LeftLabelsPart : 0.0) + (layout.LeftTitleShown ? final.LeftTitlePart : 0.0);
    const double plotLeft = layout.MarginLeft + std::max(leftWidth, bottomLabel / 2.0);
    // The last bottom label stands half beyond the plot's right end, inside the margins.
    const double plotRight = width - layout.MarginRight - rightOverhang;
    const double plotTop = top + final.TopOverhang;
    const double plotBottom = height - layout.MarginBottom - final.BottomHeight;
    layout.Plot = {plotLeft, plotTop, std::max(0.0, plotRight - plotLeft), std::max(0.0, plotBottom - plotTop)};
    layout.BottomLabels =
        BottomLabels(axes, layout.Plot, width - layout.MarginLeft - layout.MarginRight, line, measure, layout);
    if (!layout.BottomLabelsShown)
        layout.BottomLabels.clear();
    return layout;
}

} // namespace stats::graph
