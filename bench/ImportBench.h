#pragma once
// What the import benchmarks share: a scratch folder, a store that keeps nothing, and an empty
// collection database with the tables an import writes to.

#include "logimport/ImportContext.h"
#include "store/Collection.h"
#include "store/MapWriter.h"
#include "store/dao/Database.h"

#include "ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A temporary folder for the benchmark's files; it is also the program folder of the run.
inline const std::filesystem::path& BenchFolder()
{
    // Removed with its files when the benchmark program ends.
    static const ScratchFolder scratch;
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = scratch.path.empty() ? std::filesystem::temp_directory_path() : scratch.path;
        setenv("KORVALO_HOME", path.c_str(), 1);
        return path;
    }();
    return folder;
}

// Numbers names in memory and drops every map, so the reader alone is measured.
class NullStore : public logimport::ImportStore
{
public:
    logimport::StoreOutcome GameNameToDataBase(store::Collection&, logimport::ImportState& s,
                                               const std::string&) override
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
    logimport::StoreOutcome AddWeaponToWeaponDataBase(store::Collection& c, const std::string& name) override
    {
        const auto id = static_cast<shared::Id>(++c.WeaponCount);
        if (c.WeaponNames.size() <= static_cast<std::size_t>(id))
            c.WeaponNames.resize(static_cast<std::size_t>(id) + 100);
        c.WeaponNames[static_cast<std::size_t>(id)] = name;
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
    logimport::StoreOutcome StoreMap(store::Collection&, const store::NewMap&,
                                     const std::vector<shared::FragRecord>& frags) override
    {
        benchmark::DoNotOptimize(frags.data());
        return {1, ""};
    }
};

// A fresh collection database with the tables an import writes to, and an empty collection.
inline bool OpenEmptyCollection(store::Collection& c, const std::filesystem::path& file)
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

} // namespace bench
