// Time to load a collection of 1,000,000 frags over 5,000 maps (200 frags each, 64 players) into the
// in-memory tables: the whole load of an opened database, dominated by reading every frag table.
// The database is generated once into a temporary folder; items/second counts frags.

#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/Loaders.h"
#include "store/Schema.h"
#include "store/dao/Database.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

constexpr int kMaps = 5000;
constexpr int kFragsPerMap = 200;
constexpr int kPlayers = 64;

void Must(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

std::filesystem::path MakeCollection()
{
    using namespace store::dao;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvalo-bench-XXXXXX").string();
    Must(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    const auto file = std::filesystem::path(pattern) / "bench.kvd";
    store::Collection c;
    Database& db = c.DB;
    Must(db.Create(file, store::DataBaseLocale).has_value(), "create");
    for (const auto& def :
         {store::GamesTableDef(), store::MapsTableDef(), store::PlayersTableDef(), store::ClansTableDef()})
        Must(db.CreateTable(def).has_value(), def.Name.c_str());
    Must(store::AddNewTablesToDataBase(c).has_value(), "weapons and categories");
    Must(store::CreateFormularTables(c).has_value(), "formula tables");

    Must(db.BeginTrans().has_value(), "begin");
    Must(db.Execute("INSERT INTO Games (GameName) VALUES ('Bench')").has_value(), "game");
    for (int p = 1; p <= kPlayers; ++p)
        Must(db.Execute("INSERT INTO Players (PlayerName, PlayerClan, PlayerVisible) VALUES (?1, 0, -1)",
                        {Value("player" + std::to_string(p))})
                 .has_value(),
             "player");
    for (int m = 1; m <= kMaps; ++m) {
        Must(db.Execute("INSERT INTO Maps (GameID, MapName, PatchID, Team1, Team2, Team3, Team4) "
                        "VALUES (1, ?1, 0, 'None', 'None', 'None', 'None')",
                        {Value("map" + std::to_string(m))})
                 .has_value(),
             "map");
        Must(db.CreateTable(store::FragTableDef(m)).has_value(), "frag table");
        Must(db.Execute("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                        std::to_string(kFragsPerMap - 1) + ") INSERT INTO \"" + std::to_string(m) +
                        "\" (Killer, Target, Art, Weapon, Score, Time) SELECT CAST(i % " + std::to_string(kPlayers) +
                        " + 1 AS TEXT), CAST((i * 7) % " + std::to_string(kPlayers) +
                        " + 1 AS TEXT), 1, i % 31 + 1, 0, i * 3 FROM s")
                 .has_value(),
             "frags");
    }
    Must(db.CommitTrans().has_value(), "commit");
    return file;
}

// KORVALO_BENCH_COLLECTION names a file to keep between runs (made when missing), for profiling the
// load alone.
std::filesystem::path Collection()
{
    const char* kept = std::getenv("KORVALO_BENCH_COLLECTION");
    if (!kept)
        return MakeCollection();
    if (!std::filesystem::exists(kept))
        std::filesystem::copy_file(MakeCollection(), kept);
    return kept;
}

void BM_LoadCollection(benchmark::State& state)
{
    static const std::filesystem::path file = Collection();
    shared::SilentUserInterface ui;
    for (auto _ : state) {
        store::Collection c;
        if (!c.DB.Open(file)) {
            state.SkipWithError("cannot open the collection");
            break;
        }
        auto loaded = store::LoadTables(c, ui);
        if (!loaded || c.FragListCount != static_cast<shared::Index>(kMaps) * kFragsPerMap) {
            state.SkipWithError("the load failed");
            break;
        }
        benchmark::DoNotOptimize(c.FragList.data());
    }
    state.SetItemsProcessed(state.iterations() * kMaps * kFragsPerMap);
    if (!std::getenv("KORVALO_BENCH_COLLECTION")) {
        std::error_code ec;
        std::filesystem::remove_all(file.parent_path(), ec);
    }
}
BENCHMARK(BM_LoadCollection)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
