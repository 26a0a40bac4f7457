#pragma once
// A small collection database for the store's tests, with the tables of a collection file and the
// default weapons and categories, opened into a Collection.

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/Loaders.h"
#include "store/Schema.h"
#include "store/SchemaChecks.h"
#include "store/dao/Database.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace storetest {

using store::dao::Value;

inline void Exec(store::dao::Database& db, const std::string& sql, std::vector<Value> params = {})
{
    auto done = db.Execute(sql, params);
    ASSERT_TRUE(done) << sql << ": " << done.error().Description;
}

inline std::int64_t Long(const store::dao::Database& db, const std::string& sql, std::vector<Value> params = {})
{
    auto rows = db.Query(sql, params);
    EXPECT_TRUE(rows) << sql << ": " << (rows ? "" : rows.error().Description);
    if (!rows || rows->Rows.empty())
        return -1;
    return rows->Rows[0][0].AsLong();
}

inline std::string Text(const store::dao::Database& db, const std::string& sql, std::vector<Value> params = {})
{
    auto rows = db.Query(sql, params);
    EXPECT_TRUE(rows) << sql;
    if (!rows || rows->Rows.empty())
        return "<no row>";
    return rows->Rows[0][0].IsNull() ? "<null>" : rows->Rows[0][0].AsText();
}

inline void CreateFragTable(store::dao::Database& db, shared::Id mapId, bool withScoreAndTime = true)
{
    using namespace store::dao;
    std::vector<FieldDef> fields = {CounterField("FragListID"), TextField("Killer", 50), TextField("Target", 50),
                                    IntegerField("Art")};
    if (withScoreAndTime)
        fields.push_back(IntegerField("Score"));
    fields.push_back(IntegerField("Weapon"));
    if (withScoreAndTime)
        fields.push_back(LongField("Time"));
    fields.push_back(IntegerField("Ping"));
    auto made = db.CreateTable({std::to_string(mapId), fields});
    ASSERT_TRUE(made) << made.error().Description;
}

class StoreTest : public ::testing::Test
{
protected:
    testsupport::TempHome home;
    store::Collection c;

    void SetUp() override
    {
        ASSERT_TRUE(c.DB.Create(home.path() / "fixture.kvd", store::DataBaseLocale));
        for (const auto& def :
             {store::GamesTableDef(), store::MapsTableDef(), store::PlayersTableDef(), store::ClansTableDef()})
            ASSERT_TRUE(c.DB.CreateTable(def));
        ASSERT_TRUE(store::AddNewTablesToDataBase(c));
        ASSERT_TRUE(store::CreateFormularTables(c));
        // As on a working copy that has been opened once.
        ASSERT_TRUE(store::CheckClanDSForFields(c.DB, c.RsClans));
    }

    void AddCategory(const std::string& name, int id, int order, bool sortBy = false)
    {
        Exec(c.DB,
             "INSERT INTO TypeOfScore (TypeOfScore, TypeOfScoreID, Display, SortBy, TypeOfScoreOrder, "
             "TypeOfScoreType, TypeOfScoreAvOrSumTotal, TypeOfScoreDispMin, TypeOfScoreDispMax) "
             "VALUES (?1, ?2, -1, ?3, ?4, 1, 2, 0, 0)",
             {Value(name), Value(id), Value(sortBy), Value(order)});
    }

    void AddGame(const std::string& name) { Exec(c.DB, "INSERT INTO Games (GameName) VALUES (?1)", {Value(name)}); }

    // A stored map with its frag table; rows are (Killer, Target, Art, Weapon, Score, Time).
    void AddMap(shared::Id gameId, const std::string& name, const std::vector<std::vector<Value>>& rows)
    {
        Exec(c.DB,
             "INSERT INTO Maps (GameID, MapName, PatchID, Team1, Team2, Team3, Team4) "
             "VALUES (?1, ?2, 0, 'None', 'None', 'None', 'None')",
             {Value(gameId), Value(name)});
        const auto mapId = static_cast<shared::Id>(Long(c.DB, "SELECT max(MapID) FROM Maps"));
        CreateFragTable(c.DB, mapId);
        for (const auto& row : rows)
            Exec(c.DB,
                 "INSERT INTO \"" + std::to_string(mapId) +
                     "\" (Killer, Target, Art, Weapon, Score, Time) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                 row);
    }

    std::vector<std::vector<Value>> Kills(int count, int killer = 1, int target = 2)
    {
        std::vector<std::vector<Value>> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({Value(std::to_string(killer)), Value(std::to_string(target)), Value(1), Value(11), Value(0),
                            Value(i)});
        return rows;
    }
};

// One frag-table row: Killer, Target (text in the table), Art, Weapon, Score, Time.
struct FragTableRow
{
    std::string Killer;
    std::string Target;
    long long Art = 0;
    long long Weapon = 0;
    long long Score = 0;
    long long Time = 0;
    friend bool operator==(const FragTableRow&, const FragTableRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FragTableRow& r)
    {
        return out << "{" << r.Killer << "," << r.Target << "," << r.Art << "," << r.Weapon << "," << r.Score << ","
                   << r.Time << "}";
    }
};

// The rows of a map's frag table in the order they were stored. Every row must hold the ids of
// Killer and Target as text and the rest as whole numbers, as the collection file keeps them.
inline std::vector<FragTableRow> FragTableRows(const store::dao::Database& db, long long mapId)
{
    auto rows = db.Query("SELECT Killer, Target, Art, Weapon, Score, Time, typeof(Killer) || typeof(Target) || "
                         "typeof(Art) || typeof(Weapon) || typeof(Score) || typeof(Time) FROM \"" +
                         std::to_string(mapId) + "\" ORDER BY FragListID");
    EXPECT_TRUE(rows);
    std::vector<FragTableRow> out;
    if (!rows)
        return out;
    for (const auto& r : rows->Rows) {
        EXPECT_EQ(r[6].AsText(), "texttextintegerintegerintegerinteger");
        out.push_back({r[0].AsText(), r[1].AsText(), r[2].AsLong(), r[3].AsLong(), r[4].AsLong(), r[5].AsLong()});
    }
    return out;
}

// A reload of the collection's database gives back what memory held after the writes: every
// map's frags, name, patch, game and team members. The database goes back to `c` afterwards.
inline void ExpectReloadGivesTheSameMaps(store::Collection& c, shared::UserInterface& ui)
{
    store::Collection reloaded;
    reloaded.DB = std::move(c.DB);
    const bool loaded = store::LoadTables(reloaded, ui).has_value();
    c.DB = std::move(reloaded.DB);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(reloaded.MapCount, c.MapCount);
    for (shared::Index m = 0; m < c.MapCount; ++m) {
        SCOPED_TRACE("map " + std::to_string(m));
        const auto before = store::FragsOfMap(c, m);
        const auto after = store::FragsOfMap(reloaded, m);
        EXPECT_EQ(std::vector<shared::FragRecord>(before.begin(), before.end()),
                  std::vector<shared::FragRecord>(after.begin(), after.end()));
        EXPECT_EQ(reloaded.MapNames[m], c.MapNames[m]);
        EXPECT_EQ(reloaded.MapPatchNames[m], c.MapPatchNames[m]);
        EXPECT_EQ(reloaded.MapGameIDs[m], c.MapGameIDs[m]);
        EXPECT_EQ(reloaded.MapTeam1[m], c.MapTeam1[m]);
        EXPECT_EQ(reloaded.MapTeam2[m], c.MapTeam2[m]);
    }
}

} // namespace storetest
