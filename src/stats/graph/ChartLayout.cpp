#include "stats/graph/ChartLayout.h"

#include "stats/graph/GraphChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace stats::graph {

namespace {

constexpr const char* Ellipsis = "\xE2\x80\xA6";
// The chart library's blank around a title inside its box, and between a title and its axis.
constexpr double TitleMargin = 4.0;
constexpr double AxisTitlePadding = 2.0;
// The most labels the bottom axis shows, however wide the chart.
constexpr int MostBottomLabels = 11;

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
    for (std::size_t i = 0; i < named.size(); ++i) {
        const int row = legend.Below ? static_cast<int>(i) / shape.Columns : static_cast<int>(i) % shape.Rows;
        const int column = legend.Below ? static_cast<int>(i) % shape.Columns : static_cast<int>(i) / shape.Rows;
        const double x = legend.Area.Left + column * (shape.Column + LegendGap);
        const double y = legend.Area.Top + row * shape.RowHeight;
        LegendSlot slot;
        slot.Series = named[i];
        slot.Marker = {x, y + (shape.RowHeight - shape.Marker) / 2.0, shape.Marker, shape.Marker};
        slot.Label = {x + shape.Marker + MarkerGap, y, shape.Column - shape.Marker - MarkerGap, shape.RowHeight};
        const std::string& title = model.Series[named[i]].Title;
        slot.Text = ShortenedText(title, slot.Label.Width, shape.Scale, measure);
        legend.Shortened = legend.Shortened || slot.Text != title;
        legend.Entries.push_back(std::move(slot));
    }
}

// The bottom axis' labels: as many, evenly spread, as have room side by side, both on the plot
// and in the share of the axis the chart library gives each label.
std::vector<PlacedText> BottomLabels(const AxisTexts& axes, const Box& plot, double axisWidth, double labelHeight,
                                     const TextMeasure& measure, int& tickCount)
{
    std::vector<PlacedText> labels;
    if (axes.Categories || plot.Width <= 0.0)
        return labels;
    const double widest =
        std::max(measure.Width(BottomLabelText(axes.MinX), 1.0), measure.Width(BottomLabelText(axes.MaxX), 1.0));
    const auto fits = [&](int count) {
        if (axisWidth / count - 2.0 * AxisLabelPadding < widest)
            return false;
        return count < 2 || plot.Width / (count - 1) >= widest + 2.0 * AxisLabelPadding;
    };
    tickCount = 2;
    for (int count = MostBottomLabels; count > 2; --count)
        if (fits(count)) {
            tickCount = count;
            break;
        }
    for (int i = 0; i < tickCount; ++i) {
        const double value = axes.MinX + (axes.MaxX - axes.MinX) * i / (tickCount - 1);
        PlacedText label;
        label.Text = BottomLabelText(value);
        label.Width = measure.Width(label.Text, 1.0);
        label.Height = labelHeight;
        label.Left = plot.Left + plot.Width * i / (tickCount - 1) - label.Width / 2.0;
        label.Top = plot.Bottom() + AxisLabelPadding;
        labels.push_back(std::move(label));
    }
    return labels;
}

} // namespace

std::string BottomLabelText(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", x);
    return text;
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
    const double bottomLabel = axes.Categories ? 0.0
                                               : std::max(measure.Width(BottomLabelText(axes.MinX), 1.0),
                                                          measure.Width(BottomLabelText(axes.MaxX), 1.0));
    const double leftTitle = model.LeftAxis.Title.empty() ? 0.0 : line + 2.0 * AxisTitlePadding;
    const double leftAxis =
        std::max(Widest(axes.LeftLabels, 1.0, measure) + 2.0 * AxisLabelPadding + leftTitle, bottomLabel / 2.0);
    const double bottomTitle = model.BottomAxis.Title.empty() ? 0.0 : line + 2.0 * AxisTitlePadding;
    const double bottomAxis = line + 2.0 * AxisLabelPadding + bottomTitle;
    const double rightOverhang = bottomLabel / 2.0 + AxisLabelPadding;

    const double top = layout.MarginTop + layout.HeaderHeight;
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
        const double underHeight = height - std::max(ChartEdge, layout.Footer.Area.Height) - top - bottomAxis -
                                   PlotHeightShare * height - LegendGap;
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
            placed = shape.Column >= least && shape.Height() <= besideHeight + 0.5;
        }
        // A chart too small even for shortened names shows no legend rather than lose its plot.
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
    const double plotLeft = layout.MarginLeft + leftAxis;
    // The last bottom label stands half beyond the plot's right end, inside the margins.
    const double plotRight = width - layout.MarginRight - rightOverhang;
    const double plotTop = top;
    const double plotBottom = height - layout.MarginBottom - bottomAxis;
    layout.Plot = {plotLeft, plotTop, std::max(0.0, plotRight - plotLeft), std::max(0.0, plotBottom - plotTop)};
    layout.BottomLabels = BottomLabels(axes, layout.Plot, width - layout.MarginLeft - layout.MarginRight, line, measure,
                                       layout.BottomTickCount);
    return layout;
}

} // namespace stats::graph
