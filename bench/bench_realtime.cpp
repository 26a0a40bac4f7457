// A million standard-log lines through the real-time line path into a collection database:
// received in packets (the line splitter of the TCP feed, the line handler, the map writer and the
// live table's counting at each refresh), read by the file feed's first pass, and, beside them,
// imported as a file by the standard-log reader.

#include "ImportBench.h"
#include "StdLogGenerator.h"

#include "logimport/DataBaseImportStore.h"
#include "logimport/LogKinds.h"
#include "logimport/RealTimeRun.h"
#include "logimport/StdLogReader.h"
#include "views/LiveFragTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using bench::BenchFolder;
using bench::OpenEmptyCollection;

// 50 maps of 20,000 frags: a little more than a million lines with the keyword lines.
const bench::StdLogShape Shape{50, 16, 20000};
// A packet of a game server on an ordinary network; the live table is refreshed once per 64 KiB
// received (a window refreshes every few seconds, so this is far more often).
constexpr std::size_t PacketBytes = 1460;
constexpr std::size_t RefreshBytes = 1 << 16;

const std::string& Log()
{
    static const std::string log = bench::GenerateStdLog(Shape);
    return log;
}

long long LogLines()
{
    static const long long lines = std::count(Log().begin(), Log().end(), '\n');
    return lines;
}

const std::string& LogFile()
{
    static const std::string path = [] {
        const std::string file = (BenchFolder() / "realtime.log").string();
        bench::WriteFile(file, Log());
        return file;
    }();
    return path;
}

void SetRate(benchmark::State& state)
{
    state.counters["lines"] = static_cast<double>(LogLines());
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(LogLines()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A fresh collection and a run on it, set for the feed; false when the database could not be made.
struct RunFixture
{
    store::Collection collection;
    logimport::ImportState importState;
    logimport::DataBaseImportStore writers;
    shared::SilentUserInterface ui;
    logimport::RealTimeRun run{collection, importState, writers, ui};
    views::LiveFragTableState live;

    bool Open(bool fileFeed)
    {
        if (!OpenEmptyCollection(collection, BenchFolder() / "realtime.kvd"))
            return false;
        store::KVOptions& options = collection.KVOptions;
        options.MinKillsPerMap = 0;
        options.RTSRecFile = fileFeed ? 1 : 0;
        options.RTSRecIP = fileFeed ? 0 : 1;
        options.RTSLogFileName = LogFile();
        live.DisplayMode = views::LiveDisplayMode::Table;
        run.DisplayData = [this] { views::LiveDisplayData(live, importState, collection); };
        return true;
    }
};

void BM_RealTimeReceivedLines(benchmark::State& state)
{
    const std::string_view log = Log();
    for (auto _ : state) {
        state.PauseTiming();
        RunFixture f;
        if (!f.Open(false) || !f.run.Start()) {
            state.SkipWithError("could not start the run");
            break;
        }
        f.run.PeerConnected("bench");
        state.ResumeTiming();
        std::size_t sinceRefresh = 0;
        for (std::size_t at = 0; at < log.size(); at += PacketBytes) {
            f.run.ApplyReceivedBytes(log.substr(at, PacketBytes));
            sinceRefresh += PacketBytes;
            if (sinceRefresh >= RefreshBytes) {
                sinceRefresh = 0;
                f.run.DisplayData();
            }
        }
        f.run.Stop();
        f.run.DisplayData();
        if (f.collection.MapCount != Shape.Maps || f.run.LogLineCount() != LogLines())
            state.SkipWithError("not every line or map arrived");
    }
    SetRate(state);
}
BENCHMARK(BM_RealTimeReceivedLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RealTimeFileFeedFirstPass(benchmark::State& state)
{
    LogFile();
    for (auto _ : state) {
        state.PauseTiming();
        RunFixture f;
        if (!f.Open(true)) {
            state.SkipWithError("could not make the database");
            break;
        }
        state.ResumeTiming();
        if (!f.run.Start()) {
            state.SkipWithError("could not start the run");
            break;
        }
        f.run.Stop();
        if (f.collection.MapCount != Shape.Maps)
            state.SkipWithError("not every map was stored");
    }
    SetRate(state);
}
BENCHMARK(BM_RealTimeFileFeedFirstPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same lines imported as a file, for comparison.
void BM_FileImportOfTheSameLines(benchmark::State& state)
{
    LogFile();
    shared::SilentUserInterface ui;
    for (auto _ : state) {
        state.PauseTiming();
        store::Collection collection;
        if (!OpenEmptyCollection(collection, BenchFolder() / "realtime.kvd")) {
            state.SkipWithError("could not make the database");
            break;
        }
        logimport::ImportState importState;
        logimport::DataBaseImportStore writers;
        state.ResumeTiming();
        logimport::ImportContext context{collection, importState, writers, ui, {}};
        context.Settings.MinKillsPerMap = 0;
        const auto result = logimport::AnalyseStandardLog(context, "bench", LogFile(),
                                                          logimport::LogKindCode(shared::LogType::Standard));
        if (result.MapsStored != Shape.Maps)
            state.SkipWithError("not every map was stored");
    }
    SetRate(state);
}
BENCHMARK(BM_FileImportOfTheSameLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
