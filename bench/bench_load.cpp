// Time to open a collection of 1,000,000 frags over 5,000 maps (200 frags each, 64 players) through
// the program's own opening (File > Open, an unattended run): the working copy, the checks of the
// tables and the load into the in-memory tables, dominated by reading every frag table. The
// database is generated once into a temporary folder; items/second counts frags.

#include "ScratchFolder.h"

#include "program/Program.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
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

// The program folder of the run (the working copy goes there) and the generated collection;
// removed when the program ends.
const std::filesystem::path& Folder()
{
    static const bench::ScratchFolder scratch;
    static const std::filesystem::path folder = [] {
        Must(!scratch.path.empty(), "temporary folder");
        setenv("KORVALO_HOME", scratch.path.c_str(), 1);
        return scratch.path;
    }();
    return folder;
}

std::filesystem::path MakeCollection()
{
    using namespace store::dao;
    const auto file = Folder() / "bench.kvd";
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
        program::Program program(Folder(), ui);
        if (program.Open(file.string()) != store::LoadResult::Opened ||
            program.Collection().FragListCount != static_cast<shared::Index>(kMaps) * kFragsPerMap) {
            state.SkipWithError("the opening failed");
            break;
        }
        benchmark::DoNotOptimize(program.Collection().FragList.data());
    }
    state.SetItemsProcessed(state.iterations() * kMaps * kFragsPerMap);
}
BENCHMARK(BM_LoadCollection)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
