#pragma once
// What an HTML export benchmark sets up around its collection: the window's view state, which the
// built-in and template sections read, and the loop that exports once per iteration.

#include "export/ExportDriver.h"
#include "stats/StatisticsResults.h"
#include "views/DisplayState.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace bench {

// The view state of a window showing the collection, with a user interface that answers nothing.
struct ExportScene
{
    explicit ExportScene(store::Collection& collection) : View{collection, Selection, Results, Display, Controls, Ui} {}
    ExportScene(const ExportScene&) = delete;
    ExportScene& operator=(const ExportScene&) = delete;

    shared::SelectionState Selection;
    stats::StatisticsResults Results;
    views::DisplayState Display;
    views::MainControls Controls;
    shared::SilentUserInterface Ui;
    views::ViewContext View;
};

// Exports the collection once per iteration, plugged in by plug(request); count() reads what an
// export wrote outside the timed part. Returns the sum of the counts, or nothing when an export
// failed (the benchmark then stops with that error).
template <typename Plug, typename Count>
std::optional<std::int64_t> ExportEachIteration(benchmark::State& state, exporting::ExportRunMode mode,
                                                store::KVOptions& options, ExportScene& scene,
                                                const std::filesystem::path& program, Plug plug, Count count)
{
    std::int64_t counted = 0;
    for (auto _ : state) {
        exporting::ExportRequest request(mode, options, scene.View.Collection, scene.Selection, scene.Ui);
        request.ProgramFolder = program;
        plug(request);
        if (exporting::ExportHtml(request) != exporting::ExportOutcome::Done) {
            state.SkipWithError("the export failed");
            return std::nullopt;
        }
        state.PauseTiming();
        counted += static_cast<std::int64_t>(count());
        state.ResumeTiming();
    }
    return counted;
}

} // namespace bench
