#pragma once
// The samples of a graph run: one value per series at each step 1, 2, 3, ...
//
// A run over many maps takes a sample at the end of every map, and a collection can hold thousands
// of series, most of which stay the same from one sample to the next. So a series keeps only the
// steps at which its value changed; a step without an entry has the value of the series' entry
// before it (the start value before the first). Reading gives the same values as a full table.

#include "shared/Types.h"

#include <cstdint>
#include <vector>

namespace stats::graph {

using shared::Index;

class GraphSamples
{
public:
    // Forgets every sample; series 0 .. seriesTop read startValue at every step until set.
    void Reset(Index seriesTop, float startValue);

    // The value of a series at step (1 or more). A series' steps must come in rising order; a series
    // outside the table is left alone.
    void Set(Index step, Index series, float value)
    {
        if (series < 0 || series >= static_cast<Index>(changes_.size()))
            return;
        std::vector<Change>& changes = changes_[static_cast<std::size_t>(series)];
        const float current = changes.empty() ? startValue_ : changes.back().Value;
        if (current == value)
            return;
        const auto s = static_cast<std::int32_t>(step);
        if (!changes.empty() && changes.back().Step == s)
            changes.back().Value = value;
        else
            changes.push_back({s, value});
    }

    // The value at a step; the start value before the first change, 0 outside the table.
    float At(Index step, Index series) const;
    // The values at steps 1 .. lastStep.
    std::vector<float> Values(Index series, Index lastStep) const;
    // True when some step from 1 to lastStep holds a value other than both a and b.
    bool AnyValueOtherThan(Index series, Index lastStep, float a, float b) const;

    Index SeriesTop() const { return static_cast<Index>(changes_.size()) - 1; }
    float StartValue() const { return startValue_; }
    // Changes held, over all series: what the samples cost in memory.
    Index ChangeCount() const;

private:
    struct Change
    {
        std::int32_t Step = 0;
        float Value = 0.0f;
    };
    std::vector<std::vector<Change>> changes_;
    float startValue_ = 0.0f;
};

} // namespace stats::graph
