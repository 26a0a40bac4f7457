// Standard-log import throughput. A synthetic standard log of 20 maps x 5000 frag lines
// (16 players, 10 weapons; about 4.5 MB, 100,000 frag lines) is generated once; the benchmarks
// report frag lines per second for
//  - BM_ReadAndSplit: reading the file, cutting it into lines and splitting each into fields;
//  - BM_ImportToMemory: the whole import with writers that keep nothing (reader, handler, lookups);
//  - BM_ImportToDatabase: the whole import into a fresh collection database (SQLite file);
//  - BM_ImportShortMapsToDatabase: the same with the frag lines in 500 maps of 200.
// Compare the import figures with the read-and-split figure beside them. All are timed by the
// wall clock (the rates too): the database import writes the rows of long maps on a second
// thread, whose time the main thread's processor time would leave out.

#include "StdLogGenerator.h"

#include "logimport/DataBaseImportStore.h"
#include "logimport/LogKinds.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"
#include "ImportBench.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/dao/Database.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using bench::BenchFolder;
using bench::NullStore;
using bench::OpenEmptyCollection;

const bench::StdLogShape Shape{20, 16, 5000};
// The same number of frag lines in many short maps, as real logs have them.
const bench::StdLogShape ShortMaps{500, 16, 200};

const std::filesystem::path& LogFile()
{
    static const std::filesystem::path file = [] {
        auto path = BenchFolder() / "bench.log";
        bench::WriteFile(path.string(), bench::GenerateStdLog(Shape));
        return path;
    }();
    return file;
}

const std::filesystem::path& ShortMapsLogFile()
{
    static const std::filesystem::path file = [] {
        auto path = BenchFolder() / "bench-short-maps.log";
        bench::WriteFile(path.string(), bench::GenerateStdLog(ShortMaps));
        return path;
    }();
    return file;
}

void SetRate(benchmark::State& state, const bench::StdLogShape& shape = Shape)
{
    state.counters["frag_lines_per_s"] = benchmark::Counter(
        static_cast<double>(shape.FragLines()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadAndSplit(benchmark::State& state)
{
    const auto& path = LogFile();
    std::unique_ptr<char[]> buffer(new char[1 << 16]);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        logimport::LogLineSplitter splitter = logimport::LogLineSplitter::AnyLineEnd();
        logimport::LogFieldArray fields;
        long long count = 0;
        const auto onLine = [&](std::string_view line) { count += logimport::LogReadEntries(line, fields).fieldCount; };
        while (const std::size_t got = std::fread(buffer.get(), 1, 1 << 16, file))
            splitter.Feed(std::string_view(buffer.get(), got), onLine);
        splitter.Finish(onLine);
        std::fclose(file);
        benchmark::DoNotOptimize(count);
    }
    SetRate(state);
}
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writers that number games, players and maps and keep nothing.
void BM_ImportToMemory(benchmark::State& state)
{
    const auto& path = LogFile();
    shared::SilentUserInterface ui;
    for (auto _ : state) {
        store::Collection collection;
        logimport::ImportState importState;
        NullStore writers;
        logimport::ImportContext context{collection, importState, writers, ui, {}};
        const auto result =
            logimport::AnalyseStandardLog(context, "bench", path, logimport::LogKindCode(shared::LogType::Standard));
        if (result.MapsStored != Shape.Maps)
            state.SkipWithError("not every map was imported");
    }
    SetRate(state);
}
BENCHMARK(BM_ImportToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void ImportToDatabase(benchmark::State& state, const std::filesystem::path& path, const bench::StdLogShape& shape)
{
    const auto database = BenchFolder() / "bench.kvd";
    shared::SilentUserInterface ui;
    for (auto _ : state) {
        state.PauseTiming();
        store::Collection collection;
        if (!OpenEmptyCollection(collection, database)) {
            state.SkipWithError("could not create the database");
            break;
        }
        logimport::ImportState importState;
        logimport::DataBaseImportStore writers;
        state.ResumeTiming();
        logimport::ImportContext context{collection, importState, writers, ui, {}};
        const auto result =
            logimport::AnalyseStandardLog(context, "bench", path, logimport::LogKindCode(shared::LogType::Standard));
        if (result.MapsStored != shape.Maps)
            state.SkipWithError("not every map was stored");
    }
    SetRate(state, shape);
}

void BM_ImportToDatabase(benchmark::State& state) { ImportToDatabase(state, LogFile(), Shape); }
BENCHMARK(BM_ImportToDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportShortMapsToDatabase(benchmark::State& state) { ImportToDatabase(state, ShortMapsLogFile(), ShortMaps); }
BENCHMARK(BM_ImportShortMapsToDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
