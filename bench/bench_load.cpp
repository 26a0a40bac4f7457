// Time to load a collection of 1,000,000 frags over 5,000 maps (200 frags each, 64 players) into the
// in-memory tables: the whole load of an opened database, dominated by reading every frag table.
// The database is generated once into a temporary folder; items/second counts frags.

#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/Loaders.h"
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
    Database db;
    Must(db.Create(file, ";LANGID=0x0409;CP=1252;COUNTRY=0").has_value(), "create");
    Must(db.CreateTable({"Games", {CounterField("GameID"), TextField("GameName", 50)}}).has_value(), "Games");
    Must(db.CreateTable({"Maps",
                         {CounterField("MapID"), LongField("GameID"), TextField("MapName", 50), IntegerField("PatchID"),
                          MemoField("Team1"), MemoField("Team2"), MemoField("Team3"), MemoField("Team4"),
                          TextField("PatchName", 50)}})
             .has_value(),
         "Maps");
    Must(db.CreateTable({"Players",
                         {CounterField("PlayerID"), TextField("PlayerName", 50), LongField("PlayerClan"),
                          BooleanField("PlayerVisible")}})
             .has_value(),
         "Players");
    Must(db.CreateTable({"Clans", {CounterField("ClanID"), TextField("ClanName", 50), TextField("ClanAb", 50),
                                   TextField("ClanAbr", 0)}})
             .has_value(),
         "Clans");
    Must(db.CreateTable({"Weapon", {TextField("WeaponName", 50), IntegerField("WeaponID")}}).has_value(), "Weapon");
    Must(db.CreateTable({"TypeOfScore",
                         {TextField("TypeOfScore", 50), IntegerField("TypeOfScoreID"), BooleanField("Display"),
                          BooleanField("SortBy"), LongField("TypeOfScoreOrder"), LongField("TypeOfScoreType"),
                          LongField("TypeOfScoreAvOrSumTotal"), LongField("TypeOfScoreDispMin"),
                          LongField("TypeOfScoreDispMax")}})
             .has_value(),
         "TypeOfScore");
    Must(db.CreateTable({"Formulars", {LongField("FormularID"), TextField("FormularName", 50)}}).has_value(),
         "Formulars");
    Must(db.CreateTable({"FElements",
                         {CounterField("FElementID"), LongField("FormularID"), LongField("ElementType"),
                          LongField("ElementContent"), LongField("ElementOperator"), LongField("WeaponDataType"),
                          IntegerField("ElementBracket")}})
             .has_value(),
         "FElements");

    Must(db.BeginTrans().has_value(), "begin");
    Must(db.Execute("INSERT INTO Games (GameName) VALUES ('Bench')").has_value(), "game");
    for (int p = 1; p <= kPlayers; ++p)
        Must(db.Execute("INSERT INTO Players (PlayerName, PlayerClan, PlayerVisible) VALUES (?1, 0, -1)",
                        {Value("player" + std::to_string(p))})
                 .has_value(),
             "player");
    for (int w = 1; w <= 31; ++w)
        Must(db.Execute("INSERT INTO Weapon (WeaponName, WeaponID) VALUES (?1, ?2)", {Value("w" + std::to_string(w)), Value(w)})
                 .has_value(),
             "weapon");
    for (int t = 1; t <= 22; ++t)
        Must(db.Execute("INSERT INTO TypeOfScore (TypeOfScore, TypeOfScoreID, Display, SortBy, TypeOfScoreOrder, "
                        "TypeOfScoreType, TypeOfScoreAvOrSumTotal, TypeOfScoreDispMin, TypeOfScoreDispMax) "
                        "VALUES (?1, ?2, -1, 0, ?2, 2, 2, 0, 0)",
                        {Value(t == 21 ? "Mod Total" : t == 22 ? "Total" : "t" + std::to_string(t)), Value(t)})
                 .has_value(),
             "category");
    for (int m = 1; m <= kMaps; ++m) {
        Must(db.Execute("INSERT INTO Maps (GameID, MapName, PatchID, Team1, Team2, Team3, Team4) "
                        "VALUES (1, ?1, 0, 'None', 'None', 'None', 'None')",
                        {Value("map" + std::to_string(m))})
                 .has_value(),
             "map");
        Must(db.CreateTable({std::to_string(m),
                             {CounterField("FragListID"), TextField("Killer", 50), TextField("Target", 50),
                              IntegerField("Art"), IntegerField("Score"), IntegerField("Weapon"), LongField("Time"),
                              IntegerField("Ping")}})
                 .has_value(),
             "frag table");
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
