// Quake III Arena server log import throughput. A synthetic log of 100 maps x 10,000 lines (16
// players; kills, world deaths, pickups and weapon pickups; about 1,000,200 lines, 40 MB) is
// generated once; the benchmarks report log lines per second for
//  - BM_Q3ReadAndSplit: reading the file, cutting it into lines and splitting each line;
//  - BM_Q3ImportToMemory: the whole import with writers that keep nothing;
//  - BM_Q3ImportToDatabase: the whole import into a fresh collection database (SQLite file).
// Compare the import figures with the read-and-split figure beside them.

#include "logimport/DataBaseImportStore.h"
#include "logimport/Q3ArenaLog.h"
#include "ImportBench.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/MapWriter.h"
#include "store/dao/Database.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using bench::BenchFolder;
using bench::NullStore;
using bench::OpenEmptyCollection;

// Each map of the log must come out as one stored map: both import benchmarks skip with an error
// unless MapsStored equals Maps.
constexpr int Maps = 100;
constexpr int LinesPerMap = 10000;
constexpr int Players = 16;

// Prefixes a log line with its game time as minutes (width three, wrapped below 1000) and
// two-digit seconds plus a space; 999 seconds gives " 16:39 ".
std::string Stamp(int seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3d:%02d ", (seconds / 60) % 1000, seconds % 60);
    return text;
}

// Returns the number of lines written.
long long WriteSyntheticLog(const std::filesystem::path& path)
{
    const char* items[] = {"item_armor_shard", "weapon_rocketlauncher", "item_health", "ammo_rockets",
                           "item_health_mega"};
    // Binary mode keeps each line ending a single '\n', with no newline translation.
    std::ofstream out(path, std::ios::binary);
    long long lines = 0;
    const auto line = [&](int seconds, const std::string& text) {
        out << Stamp(seconds) << text << '\n';
        ++lines;
    };
    for (int map = 0; map < Maps; ++map) {
        line(0, "------------------------------------------------------------");
        // The map name cycles through q3dm1 to q3dm19, so map 19 gives q3dm1 again.
        line(0, "InitGame: \\sv_hostname\\Bench\\g_gametype\\0\\mapname\\q3dm" + std::to_string(map % 19 + 1) +
                    "\\sv_maxclients\\16");
        for (int p = 0; p < Players; ++p)
            line(0, "ClientUserinfoChanged: " + std::to_string(p) + " n\\^" + std::to_string(p % 8) + "Player" +
                        std::to_string(p) + "\\t\\0\\model\\sarge\\hmodel\\sarge\\c1\\4\\c2\\5");
        // Starting at Players + 3 makes each map exactly LinesPerMap lines: 2 header lines, 16
        // player lines, 9,981 event lines and the Exit line.
        for (int i = Players + 3; i < LinesPerMap; ++i) {
            // Ten events share each second, so i = 9999 is stamped at 999 s, before the Exit line
            // at 1000 s.
            const int seconds = i / 10;
            // Killer and victim never match: 7i and 11i + 3 would have to agree modulo 16, which
            // needs 4i to be 13 modulo 16. For i = 21 the killer is 3 and the victim 10.
            const int killer = (i * 7) % Players;
            const int victim = (i * 11 + 3) % Players;
            // The multiple-of-5 test comes first, so i = 85 is a pickup while i = 34 is a world
            // death; every other i is a player kill.
            if (i % 5 == 0)
                line(seconds, "Item: " + std::to_string(killer) + " " + items[(i / 5) % 5]);
            else if (i % 17 == 0)
                line(seconds,
                     "Kill: 1022 " + std::to_string(victim) + " 22: <world> killed Player by MOD_TRIGGER_HURT");
            else
                line(seconds, "Kill: " + std::to_string(killer) + " " + std::to_string(victim) + " " +
                                  std::to_string(i % 24) + ": Player killed Player by MOD_ROCKET");
        }
        line(LinesPerMap / 10, "Exit: Fraglimit hit.");
    }
    return lines;
}

struct LogFile
{
    std::filesystem::path Path;
    long long Lines = 0;
};

// Written once per process, on the first call. Each benchmark makes that call before its timed
// loop, so generating the file is never timed.
const LogFile& SyntheticLog()
{
    static const LogFile file = [] {
        LogFile made;
        made.Path = BenchFolder() / "games.log";
        made.Lines = WriteSyntheticLog(made.Path);
        return made;
    }();
    return file;
}

void SetRate(benchmark::State& state)
{
    // kIsRate divides by the elapsed time, so 1,000,000 lines over 5 iterations in 2 s reports
    // 2,500,000 lines per second.
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(SyntheticLog().Lines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_Q3ReadAndSplit(benchmark::State& state)
{
    const auto& log = SyntheticLog();
    for (auto _ : state) {
        // A new reader each iteration, so opening the file is part of the time; a non-empty string
        // from Open counts as an error.
        logimport::Q3LogFile file;
        if (!file.Open(log.Path).empty()) {
            state.SkipWithError("could not open the log");
            break;
        }
        std::string_view line;
        long long keywords = 0;
        // Summing the keyword lengths uses each split, so the split cannot be dropped as dead
        // work.
        while (file.Q3GetNextLineInLog(line))
            keywords += static_cast<long long>(logimport::Q3SplitLogLine(line).Keyword.size());
        benchmark::DoNotOptimize(keywords);
    }
    SetRate(state);
}
BENCHMARK(BM_Q3ReadAndSplit)->Unit(benchmark::kMillisecond);

// Writers that number games, players and weapons and keep no maps.
void BM_Q3ImportToMemory(benchmark::State& state)
{
    const auto& log = SyntheticLog();
    shared::SilentUserInterface ui;
    for (auto _ : state) {
        // Fresh objects each iteration, so no numbering carries over from one run to the next.
        store::Collection collection;
        logimport::ImportState importState;
        NullStore writers;
        logimport::ImportContext context{collection, importState, writers, ui, {}};
        const auto result = logimport::AnalyseQ3ArenaLog(context, "bench", log.Path);
        if (result.MapsStored != Maps)
            state.SkipWithError("not every map was imported");
    }
    SetRate(state);
}
BENCHMARK(BM_Q3ImportToMemory)->Unit(benchmark::kMillisecond);

void BM_Q3ImportToDatabase(benchmark::State& state)
{
    const auto& log = SyntheticLog();
    const auto database = BenchFolder() / "bench.kvd";
    shared::SilentUserInterface ui;
    for (auto _ : state) {
        // Making the empty database is left out of the time.
        state.PauseTiming();
        store::Collection collection;
        if (!OpenEmptyCollection(collection, database)) {
            state.SkipWithError("could not create the database");
            break;
        }
        logimport::ImportState importState;
        logimport::DataBaseImportStore writers;
        // From here the run is timed, including the destruction of the loop's objects at the end
        // of the iteration.
        state.ResumeTiming();
        logimport::ImportContext context{collection, importState, writers, ui, {}};
        const auto result = logimport::AnalyseQ3ArenaLog(context, "bench", log.Path);
        if (result.MapsStored != Maps)
            state.SkipWithError("not every map was stored");
    }
    SetRate(state);
}
BENCHMARK(BM_Q3ImportToDatabase)->Unit(benchmark::kMillisecond);

} // namespace
