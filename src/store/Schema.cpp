/*
 * Defines the tables of a collection and creates those that are missing, with default rows for
 * Weapon and TypeOfScore. Each creation passes through EnsureTable, which reports whether it made
 * the table. The collection's recordset for that table is then reopened in either case. Default
 * rows are written only for a table just made, with all of that table's rows inside one
 * transaction. Formulars and FElements are created and opened the same way but get no rows.
 */
#include "store/Schema.h"

#include "shared/CategoryTable.h"

#include <string>

namespace store {

using namespace dao;

dao::TableDef GamesTableDef() { return {"Games", {CounterField("GameID"), TextField("GameName", 50)}}; }

dao::TableDef MapsTableDef()
{
    // The team fields were made with a size of 640, which never limited them: memo fields.
    return {"Maps",
            {CounterField("MapID"), LongField("GameID"), TextField("MapName", 50), IntegerField("PatchID"),
             MemoField("Team1"), MemoField("Team2"), MemoField("Team3"), MemoField("Team4"),
             TextField("PatchName", 50)}};
}

dao::TableDef PlayersTableDef()
{
    return {"Players",
            {CounterField("PlayerID"), TextField("PlayerName", 50), LongField("PlayerClan"),
             BooleanField("PlayerVisible")}};
}

dao::TableDef ClansTableDef()
{
    return {"Clans", {CounterField("ClanID"), TextField("ClanName", 50), TextField("ClanAb", 50)}};
}

dao::TableDef WeaponTableDef() { return {"Weapon", {TextField("WeaponName", 50), IntegerField("WeaponID")}}; }

dao::TableDef TypeOfScoreTableDef()
{
    return {"TypeOfScore",
            {TextField("TypeOfScore", 50), IntegerField("TypeOfScoreID"), BooleanField("Display"),
             BooleanField("SortBy"), LongField("TypeOfScoreOrder"), LongField("TypeOfScoreType"),
             LongField("TypeOfScoreAvOrSumTotal"), LongField("TypeOfScoreDispMin"), LongField("TypeOfScoreDispMax")}};
}

dao::TableDef FormularsTableDef() { return {"Formulars", {LongField("FormularID"), TextField("FormularName", 50)}}; }

dao::TableDef FElementsTableDef()
{
    return {"FElements",
            {CounterField("FElementID"), LongField("FormularID"), LongField("ElementType"), LongField("ElementContent"),
             LongField("ElementOperator"), LongField("WeaponDataType"), IntegerField("ElementBracket")}};
}

// Map 42 gives a table named "42"; the same field list serves every map.
dao::TableDef FragTableDef(shared::Id mapId)
{
    return {std::to_string(mapId),
            {RowNumberField("FragListID"), TextField("Killer", 50), TextField("Target", 50), IntegerField("Art"),
             IntegerField("Score"), IntegerField("Weapon"), LongField("Time"), IntegerField("Ping")}};
}

namespace {
// created is cleared first, so a caller reusing one flag for several tables never reads the
// previous table's answer; it turns true only after a successful CreateTable.
Status EnsureTable(Database& db, const TableDef& def, bool& created)
{
    created = false;
    if (db.TableExists(def.Name))
        return {};
    if (auto st = db.CreateTable(def); !st)
        return st;
    created = true;
    return {};
}

// Runs fill inside one transaction; a failure rolls it back.
template <typename F>
Status InTransaction(Database& db, F&& fill)
{
    if (auto st = db.BeginTrans(); !st)
        return st;
    Status st = fill();
    if (!st) {
        (void)db.Rollback();
        return st;
    }
    return db.CommitTrans();
}

// rs is replaced only when the open succeeds; on failure it keeps what it held.
Status Reopen(Database& db, Recordset& rs, std::string_view table)
{
    auto opened = db.OpenRecordset(table);
    if (!opened)
        return tl::unexpected(opened.error());
    rs = std::move(*opened);
    return {};
}
} // namespace

dao::Status AddNewTablesToDataBase(Collection& c)
{
    Database& db = c.DB;
    bool created = false;
    if (auto st = EnsureTable(db, WeaponTableDef(), created); !st)
        return st;
    // Reopened also for an existing table, so RsWeapon is opened on the table in the file before
    // any rows are added through it.
    if (auto st = Reopen(db, c.RsWeapon, "Weapon"); !st)
        return st;
    if (created) {
        // Index 0 of WeaponNames stays empty so each default weapon sits at its WeaponID: Axe at
        // 1, Grapple at 31, with WeaponCount 31.
        c.WeaponCount = static_cast<shared::Index>(DefaultWeaponNames.size());
        c.WeaponNames.assign(DefaultWeaponNames.size() + 1, std::string());
        for (std::size_t i = 0; i < DefaultWeaponNames.size(); ++i)
            c.WeaponNames[i + 1] = std::string(DefaultWeaponNames[i]);
        auto st = InTransaction(db, [&]() -> Status {
            for (std::size_t id = 1; id <= DefaultWeaponNames.size(); ++id) {
                Recordset& rs = c.RsWeapon;
                if (auto s = rs.AddNew(); !s)
                    return s;
                if (auto s = rs.SetField("weaponName", c.WeaponNames[id]); !s)
                    return s;
                if (auto s = rs.SetField("WeaponID", static_cast<int>(id)); !s)
                    return s;
                if (auto s = rs.Update(); !s)
                    return s;
            }
            return {};
        });
        if (!st)
            return st;
    }

    // EnsureTable resets created, so the flag now speaks for TypeOfScore alone.
    if (auto st = EnsureTable(db, TypeOfScoreTableDef(), created); !st)
        return st;
    if (auto st = Reopen(db, c.RsTypeOfScore, "TypeOfScore"); !st)
        return st;
    // An existing TypeOfScore keeps its rows; adding the built-in rows again would duplicate them.
    if (!created)
        return {};
    return InTransaction(db, [&]() -> Status {
        Recordset& rs = c.RsTypeOfScore;
        // Each built-in category takes its display position from its id, and only the one with id
        // 1 becomes the sort category.
        for (const shared::BuiltInCategory& row : shared::BuiltInCategories) {
            const int id = row.TypeOfScoreId;
            const std::pair<std::string_view, Value> fields[] = {
                {"TypeofScore", Value(row.Name)},
                {"typeofscoreid", Value(id)},
                {"Display", Value(true)},
                {"TypeofScoreOrder", Value(id)},
                {"TypeofScoreDispMin", Value(0)},
                {"TypeofScoreDispMax", Value(0)},
                {"TypeofScoreType", Value(static_cast<int>(row.Kind))},
                {"TypeofScoreAvOrSumTotal", Value(static_cast<int>(row.Totals))},
                {"SortBy", Value(id == 1)},
            };
            if (auto s = rs.AddNew(); !s)
                return s;
            for (const auto& [field, value] : fields)
                if (auto s = rs.SetField(field, value); !s)
                    return s;
            if (auto s = rs.Update(); !s)
                return s;
        }
        return {};
    });
}

// created is ignored here: neither formula table gets rows, whether made now or already present.
dao::Status CreateFormularTables(Collection& c)
{
    bool created = false;
    if (auto st = EnsureTable(c.DB, FormularsTableDef(), created); !st)
        return st;
    if (auto st = Reopen(c.DB, c.RsFormulars, "Formulars"); !st)
        return st;
    if (auto st = EnsureTable(c.DB, FElementsTableDef(), created); !st)
        return st;
    return Reopen(c.DB, c.RsFElements, "FElements");
}

} // namespace store
