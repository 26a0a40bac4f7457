// Standard-log import throughput. A synthetic standard log of 20 maps x 5000 frag lines
// (16 players, 10 weapons; about 4.5 MB, 100,000 frag lines) is generated once; the benchmarks
// report frag lines per second for
//  - BM_ReadAndSplit: reading the file, cutting it into lines and splitting each into fields;
//  - BM_ImportToMemory: the whole import with writers that keep nothing (reader, handler, lookups);
//  - BM_ImportToDatabase: the whole import into a fresh collection database (SQLite file).
// Compare the import figures with the read-and-split figure beside them.

#include "StdLogGenerator.h"

#include "logimport/DataBaseImportStore.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"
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

const bench::StdLogShape Shape{20, 16, 5000};

const std::filesystem::path& BenchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvalo-bench-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        std::filesystem::path path = made ? made : std::filesystem::temp_directory_path();
        setenv("KORVALO_HOME", path.c_str(), 1);
        return path;
    }();
    return folder;
}

const std::filesystem::path& LogFile()
{
    static const std::filesystem::path file = [] {
        auto path = BenchFolder() / "bench.log";
        bench::WriteFile(path.string(), bench::GenerateStdLog(Shape));
        return path;
    }();
    return file;
}

void SetRate(benchmark::State& state)
{
    state.counters["frag_lines_per_s"] =
        benchmark::Counter(static_cast<double>(Shape.FragLines()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ReadAndSplit(benchmark::State& state)
{
    const auto& path = LogFile();
    std::unique_ptr<char[]> buffer(new char[1 << 16]);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        logimport::LogLineSplitter splitter(1);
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
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);

// Writers that number games, players and maps and keep nothing.
class NullStore : public logimport::ImportStore
{
public:
    logimport::StoreOutcome GameNameToDataBase(store::Collection&, logimport::ImportState& s, const std::string&) override
    {
        s.ImportGameID = 1;
        return {1, ""};
    }
    logimport::StoreOutcome AddPlayerToPlayerDataBase(store::Collection& c, const std::string& name) override
    {
        const auto id = static_cast<shared::Id>(++c.PlayerCount);
        if (c.PlayerNames.size() <= static_cast<std::size_t>(id))
            c.PlayerNames.resize(static_cast<std::size_t>(id) + 500);
        c.PlayerNames[static_cast<std::size_t>(id)] = name;
        return {id, ""};
    }
    logimport::StoreOutcome TransferMapToDataBase(store::Collection&, logimport::ImportState& s) override
    {
        benchmark::DoNotOptimize(s.TempFragList.data());
        s.TempFragCount = 0;
        s.LogMapName.clear();
        s.LogPatchName.clear();
        return {1, ""};
    }
};

void BM_ImportToMemory(benchmark::State& state)
{
    const auto& path = LogFile();
    shared::SilentUserInterface ui;
    for (auto _ : state) {
        store::Collection collection;
        logimport::ImportState importState;
        NullStore writers;
        logimport::ImportContext context{collection, importState, writers, ui, {}};
        const auto result = logimport::AnalyseStandardLog(context, "bench", path, 1);
        if (result.MapsStored != Shape.Maps)
            state.SkipWithError("not every map was imported");
    }
    SetRate(state);
}
BENCHMARK(BM_ImportToMemory)->Unit(benchmark::kMillisecond);

// A fresh collection database with the tables an import writes to, and an empty collection.
bool OpenEmptyCollection(store::Collection& c, const std::filesystem::path& file)
{
    using namespace store::dao;
    std::filesystem::remove(file);
    if (!c.DB.Create(file, ";LANGID=0x0409;CP=1252;COUNTRY=0"))
        return false;
    bool ok = true;
    ok = ok && c.DB.CreateTable({"Games", {CounterField("GameID"), TextField("GameName", 50)}});
    ok = ok && c.DB.CreateTable({"Maps",
                                 {CounterField("MapID"), LongField("GameID"), TextField("MapName", 50),
                                  IntegerField("PatchID"), MemoField("Team1"), MemoField("Team2"), MemoField("Team3"),
                                  MemoField("Team4"), TextField("PatchName", 50)}});
    ok = ok && c.DB.CreateTable({"Players",
                                 {CounterField("PlayerID"), TextField("PlayerName", 50), LongField("PlayerClan"),
                                  BooleanField("PlayerVisible")}});
    ok = ok && c.DB.CreateTable({"Weapon", {TextField("WeaponName", 50), IntegerField("WeaponID")}});
    ok = ok && c.DB.CreateTable({"TypeOfScore",
                                 {TextField("TypeOfScore", 50), IntegerField("TypeOfScoreID"), BooleanField("Display"),
                                  BooleanField("SortBy"), LongField("TypeOfScoreOrder"), LongField("TypeOfScoreType"),
                                  LongField("TypeOfScoreAvOrSumTotal"), LongField("TypeOfScoreDispMin"),
                                  LongField("TypeOfScoreDispMax")}});
    store::ReDimMapArray(c, 0, false);
    store::ReDimFragListArray(c, 0, false);
    store::ReDimPlayerArray(c, 0, false);
    store::GrowTypeOfScoreArrays(c, 0);
    c.WeaponNames.resize(1);
    return ok;
}

void BM_ImportToDatabase(benchmark::State& state)
{
    const auto& path = LogFile();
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
        const auto result = logimport::AnalyseStandardLog(context, "bench", path, 1);
        if (result.MapsStored != Shape.Maps)
            state.SkipWithError("not every map was stored");
    }
    SetRate(state);
}
BENCHMARK(BM_ImportToDatabase)->Unit(benchmark::kMillisecond);

} // namespace
