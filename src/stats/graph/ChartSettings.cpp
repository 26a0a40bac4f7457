/*
 * Converts a chart's model to the editor's flat settings and back. SettingsOf joins the header and
 * footer lines into single texts, copies each series' look and builds both axes' settings, then
 * keeps a copy of the axes as offered. SettingsProblem checks the edited values, and WithSettings
 * splits the texts into lines again and writes the values onto a copy of the model. The offered
 * copies let WithSettings tell an untouched range from an edited one, so they must reach it
 * unchanged.
 */
#include "stats/graph/ChartSettings.h"

#include <algorithm>
#include <cmath>

namespace stats::graph {

namespace {

// Puts '\n' only between entries: {"a","b"} gives "a\nb", and an empty list gives an empty text.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

// A text box may hand over CR LF line ends.
std::vector<std::string> SplitLines(const std::string& text)
{
    // The text after the last '\n' is always pushed, so "a\n" gives "a" and an empty line. Any
    // '\r' is dropped wherever it stands.
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// An automatic end is offered as the end shown now, and a fixed one as the model's own. The range
// counts as automatic only when both ends are.
AxisSettings AxisSettingsOf(const ChartAxis& axis, AxisRange shown, bool rangeEditable)
{
    AxisSettings settings;
    settings.Automatic = axis.AutomaticMinimum && axis.AutomaticMaximum;
    settings.Minimum = axis.AutomaticMinimum ? shown.Minimum : axis.Minimum;
    settings.Maximum = axis.AutomaticMaximum ? shown.Maximum : axis.Maximum;
    settings.RangeEditable = rangeEditable;
    settings.GridVisible = axis.GridVisible;
    return settings;
}

// The grid is always taken. An edited range sets both automatic flags alike, and on a switch to
// automatic the model's old Minimum and Maximum stay as they were.
void ApplyAxis(ChartAxis& axis, const AxisSettings& settings, const AxisSettings& offered)
{
    axis.GridVisible = settings.GridVisible;
    if (!settings.RangeEditable)
        return;
    // A fixed minimum under an automatic maximum is offered as one fixed range: taken back as it
    // was offered, it must not fix the maximum too and lose its rounding.
    const bool asOffered =
        settings.Automatic == offered.Automatic &&
        (settings.Automatic || (settings.Minimum == offered.Minimum && settings.Maximum == offered.Maximum));
    if (asOffered)
        return;
    axis.AutomaticMinimum = settings.Automatic;
    axis.AutomaticMaximum = settings.Automatic;
    if (!settings.Automatic) {
        axis.Minimum = settings.Minimum;
        axis.Maximum = settings.Maximum;
    }
}

// Infinite or NaN ends fail, and so do equal ones, such as 5 to 5.
std::optional<std::string> AxisProblem(const AxisSettings& axis, const std::string& name)
{
    if (axis.Automatic || !axis.RangeEditable)
        return std::nullopt;
    if (!std::isfinite(axis.Minimum) || !std::isfinite(axis.Maximum) || axis.Minimum >= axis.Maximum)
        return "The minimum of the " + name + " must be less than its maximum.";
    return std::nullopt;
}

bool HasBars(const ChartModel& model)
{
    return std::any_of(model.Series.begin(), model.Series.end(),
                       [](const ChartSeries& series) { return series.Kind == SeriesKind::Bar; });
}

} // namespace

ChartSettings SettingsOf(const ChartModel& model, AxisRange shownLeft, AxisRange shownBottom)
{
    ChartSettings settings;
    settings.Header = JoinLines(model.Header);
    settings.Footer = model.FooterVisible ? JoinLines(model.Footer) : std::string();
    settings.LegendVisible = model.LegendVisible;
    for (const ChartSeries& series : model.Series)
        settings.Series.push_back({series.Title, series.Colour, series.PenWidth, series.Visible});
    settings.LeftAxis = AxisSettingsOf(model.LeftAxis, shownLeft, true);
    // The bars stand in named groups along the bottom axis.
    settings.BottomAxis = AxisSettingsOf(model.BottomAxis, shownBottom, !HasBars(model));
    settings.ThreeD = model.ThreeD;
    settings.ThreeDPercent = model.ThreeDPercent;
    settings.BackgroundColour = model.BackgroundColour;
    settings.OfferedLeftAxis = settings.LeftAxis;
    settings.OfferedBottomAxis = settings.BottomAxis;
    return settings;
}

std::optional<std::string> SettingsProblem(const ChartSettings& settings)
{
    // Only the first problem is reported, pen widths first in series order. An untitled series is
    // named by its 1-based place, such as "series 3".
    for (std::size_t k = 0; k < settings.Series.size(); ++k) {
        const SeriesSettings& series = settings.Series[k];
        if (series.PenWidth < 0 || series.PenWidth > MaxPenWidth) {
            const std::string name = series.Title.empty() ? "series " + std::to_string(k + 1) : series.Title;
            return "The line width of " + name + " must be 0 to " + std::to_string(MaxPenWidth) + ".";
        }
    }
    if (auto problem = AxisProblem(settings.LeftAxis, "left axis"))
        return problem;
    if (auto problem = AxisProblem(settings.BottomAxis, "bottom axis"))
        return problem;
    if (settings.ThreeDPercent < 0 || settings.ThreeDPercent > MaxThreeDPercent)
        return "The 3D depth must be 0 to " + std::to_string(MaxThreeDPercent) + " percent.";
    return std::nullopt;
}

ChartModel WithSettings(ChartModel model, const ChartSettings& settings)
{
    model.Header = SplitLines(settings.Header);
    // Compared in the joined form SettingsOf offered. An unchanged text keeps the model's lines,
    // visibility, lead and entries. A changed one loses its lead and entries so it stands as
    // written, and it is hidden when emptied.
    const std::string footer = model.FooterVisible ? JoinLines(model.Footer) : std::string();
    if (settings.Footer != footer) {
        model.Footer = SplitLines(settings.Footer);
        model.FooterVisible = !model.Footer.empty();
        model.FooterLead.clear();
        model.FooterEntries.clear();
    }
    model.LegendVisible = settings.LegendVisible;
    // Extra settings are ignored, and extra model series keep their look.
    const std::size_t count = std::min(model.Series.size(), settings.Series.size());
    for (std::size_t k = 0; k < count; ++k) {
        ChartSeries& series = model.Series[k];
        const SeriesSettings& edited = settings.Series[k];
        series.Title = edited.Title;
        series.Colour = edited.Colour;
        series.PenWidth = edited.PenWidth;
        series.Visible = edited.Visible;
    }
    ApplyAxis(model.LeftAxis, settings.LeftAxis, settings.OfferedLeftAxis);
    ApplyAxis(model.BottomAxis, settings.BottomAxis, settings.OfferedBottomAxis);
    model.ThreeD = settings.ThreeD;
    model.ThreeDPercent = settings.ThreeDPercent;
    model.BackgroundColour = settings.BackgroundColour;
    return model;
}

} // namespace stats::graph
