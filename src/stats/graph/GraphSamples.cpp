/*
 * Reads back a change-only sample table. Each series keeps its changes in rising step order, so a
 * single lookup is a binary search for the last change at or before a step, and a full read walks
 * the changes once alongside the steps. Reset must come before any Set, since Set ignores series
 * outside the table. Reset drops all changes and sizes the table to seriesTop + 1 series.
 */
#include "stats/graph/GraphSamples.h"

#include <algorithm>

namespace stats::graph {

void GraphSamples::Reset(Index seriesTop, float startValue)
{
    // A seriesTop below 0 leaves the table empty, so every read then returns 0 or false.
    changes_.assign(static_cast<std::size_t>(std::max<Index>(seriesTop + 1, 0)), {});
    startValue_ = startValue;
}

float GraphSamples::At(Index step, Index series) const
{
    if (series < 0 || series >= static_cast<Index>(changes_.size()))
        return 0.0f;
    const std::vector<Change>& changes = changes_[static_cast<std::size_t>(series)];
    // The last change at or before the step.
    const auto after = std::upper_bound(changes.begin(), changes.end(), step,
                                        [](Index s, const Change& change) { return s < change.Step; });
    return after == changes.begin() ? startValue_ : std::prev(after)->Value;
}

std::vector<float> GraphSamples::Values(Index series, Index lastStep) const
{
    std::vector<float> values;
    if (lastStep < 1)
        return values;
    values.reserve(static_cast<std::size_t>(lastStep));
    if (series < 0 || series >= static_cast<Index>(changes_.size())) {
        // A series outside the table reads 0 at every step, not the start value, matching At.
        values.assign(static_cast<std::size_t>(lastStep), 0.0f);
        return values;
    }
    const std::vector<Change>& changes = changes_[static_cast<std::size_t>(series)];
    float value = startValue_;
    std::size_t next = 0;
    for (Index step = 1; step <= lastStep; ++step) {
        // Steps rise by one and changes rise too, so each change is taken once; the cost is
        // lastStep plus the series' change count.
        while (next < changes.size() && changes[next].Step <= step)
            value = changes[next++].Value;
        values.push_back(value);
    }
    return values;
}

bool GraphSamples::AnyValueOtherThan(Index series, Index lastStep, float a, float b) const
{
    if (series < 0 || series >= static_cast<Index>(changes_.size()) || lastStep < 1)
        return false;
    const std::vector<Change>& changes = changes_[static_cast<std::size_t>(series)];
    const auto differs = [&](float v) { return v != a && v != b; };
    // The start value holds at step 1 unless a change comes at step 1.
    if ((changes.empty() || changes.front().Step > 1) && differs(startValue_))
        return true;
    for (const Change& change : changes) {
        // The break relies on rising steps: every later change also lies beyond lastStep.
        if (change.Step > lastStep)
            break;
        if (differs(change.Value))
            return true;
    }
    return false;
}

Index GraphSamples::ChangeCount() const
{
    Index count = 0;
    for (const std::vector<Change>& changes : changes_)
        count += static_cast<Index>(changes.size());
    return count;
}

} // namespace stats::graph
