// Throughput of storing frags: one frag table per map, its rows written in one transaction with
// the same INSERT each row (as an import stores a map), and read back through a recordset (as a
// table is walked). Synthetic maps of 2000 frag rows in a collection file in the temp folder;
// reported as rows/second.

#include "store/Schema.h"
#include "store/dao/Database.h"
#include "store/dao/Recordset.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRowsPerMap = 2000;

std::filesystem::path BenchFile()
{
    return std::filesystem::temp_directory_path() / ("korvalo-bench-store-" + std::to_string(::getpid()) + ".kvd");
}

void BM_StoreMapFrags(benchmark::State& state)
{
    const auto file = BenchFile();
    std::filesystem::remove(file);
    store::dao::Database db;
    if (!db.Create(file, store::DataBaseLocale)) {
        state.SkipWithError("cannot create the collection file");
        return;
    }
    shared::Id mapId = 0;
    for (auto _ : state) {
        ++mapId;
        auto def = store::FragTableDef(mapId);
        (void)db.CreateTable(def);
        (void)db.BeginTrans();
        const std::string insert = "INSERT INTO \"" + def.Name +
                                   "\" (Killer, Target, Art, Score, Weapon, Time) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
        for (int i = 0; i < kRowsPerMap; ++i)
            (void)db.Execute(insert, {std::to_string(i % 16 + 1), std::to_string(i % 13 + 1), 1, 0, i % 31 + 1, i});
        (void)db.CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerMap);
    db.Close();
    std::filesystem::remove(file);
}
BENCHMARK(BM_StoreMapFrags)->Unit(benchmark::kMillisecond);

void BM_WalkFragTable(benchmark::State& state)
{
    const auto file = BenchFile();
    std::filesystem::remove(file);
    store::dao::Database db;
    if (!db.Create(file, store::DataBaseLocale) || !db.CreateTable(store::FragTableDef(1))) {
        state.SkipWithError("cannot create the collection file");
        return;
    }
    (void)db.BeginTrans();
    for (int i = 0; i < kRowsPerMap; ++i)
        (void)db.Execute("INSERT INTO \"1\" (Killer, Target, Art, Score, Weapon, Time) VALUES (?1, ?2, 1, 0, 3, ?3)",
                         {std::to_string(i % 16 + 1), std::to_string(i % 13 + 1), i});
    (void)db.CommitTrans();
    for (auto _ : state) {
        auto rs = db.OpenRecordset("1");
        std::int64_t sum = 0;
        for (auto st = rs->MoveFirst(); st && !rs->Eof(); st = rs->MoveNext())
            sum += rs->Field("Time").AsLong() + rs->Field("Killer").AsLong();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerMap);
    db.Close();
    std::filesystem::remove(file);
}
BENCHMARK(BM_WalkFragTable)->Unit(benchmark::kMillisecond);

} // namespace
