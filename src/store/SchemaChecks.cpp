#include "store/SchemaChecks.h"

#include "shared/CategoryTable.h"
#include "shared/Text.h"
#include "store/KVOptions.h"
#include "store/Schema.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace store {

using namespace dao;

namespace {

Result<bool> TableHasField(Database& db, std::string_view table, std::string_view field)
{
    auto fields = db.Fields(table);
    if (!fields)
        return tl::unexpected(fields.error());
    for (const auto& f : *fields)
        if (EqualsName(f.Name, field))
            return true;
    return false;
}

// Adds the field when the table lacks it; tells whether it did.
Result<bool> EnsureField(Database& db, std::string_view table, const FieldDef& def)
{
    auto has = TableHasField(db, table, def.Name);
    if (!has)
        return tl::unexpected(has.error());
    if (*has)
        return false;
    if (auto st = db.AddField(table, def); !st)
        return tl::unexpected(st.error());
    return true;
}

// One version step and the raise of KVVersion, together or not at all.
template <typename F>
Status VersionStep(Collection& c, double version, F&& step)
{
    Database& db = c.DB;
    if (auto st = db.BeginTrans(); !st)
        return st;
    Status st = step();
    if (st) {
        st = db.SetProperty("KVVersion", version);
        if (!st && st.error().Number == ErrorNumber::PropertyNotFound)
            st = db.CreateProperty("KVVersion", FieldType::Double, version);
    }
    if (!st) {
        (void)db.Rollback();
        return Fail(st.error().Number, "The database could not be brought to version " + Value(version).AsText() +
                                           ": " + st.error().Description);
    }
    if (auto commit = db.CommitTrans(); !commit)
        return commit;
    c.DataBaseChanged = true;
    return {};
}

} // namespace

dao::Status CheckDataBaseVersion(Collection& c, shared::UserInterface& ui)
{
    auto stored = GetDBPropUnlessDamaged(c.DB, "KVVersion", Value(CurrentDataBaseVersion), FieldType::Double, ui);
    if (!stored)
        return tl::unexpected(stored.error());
    const double version = stored->AsDouble();
    // The tables come first, in their current form, so that the steps below find them and add
    // nothing twice (a file without them would otherwise fail its steps at every opening).
    if (auto st = AddNewTablesToDataBase(c); !st)
        return st;
    if (version < FormularDataBaseVersion) {
        if (auto st = VersionStep(c, FormularDataBaseVersion, [&] { return UpgradeDataBaseForFormulars(c); }); !st)
            return st;
    }
    if (version < CurrentDataBaseVersion) {
        if (auto st = VersionStep(c, CurrentDataBaseVersion, [&] { return AddTypeOfScoreDispMinMaxFields(c); }); !st)
            return st;
    }
    return {};
}

dao::Status UpgradeDataBaseForFormulars(Collection& c)
{
    if (auto st = CreateFormularTables(c); !st)
        return st;
    return AddTypeOfScoreOrderFields(c);
}

dao::Status AddTypeOfScoreOrderFields(Collection& c)
{
    Database& db = c.DB;
    bool added = false;
    for (const char* name : {"TypeOfScoreOrder", "TypeOfScoreType", "TypeOfScoreAvOrSumTotal"}) {
        auto did = EnsureField(db, "TypeOfScore", LongField(name));
        if (!did)
            return tl::unexpected(did.error());
        added = added || *did;
    }
    auto opened = db.OpenRecordset("TypeOfScore");
    if (!opened)
        return tl::unexpected(opened.error());
    c.RsTypeOfScore = std::move(*opened);
    Recordset& rs = c.RsTypeOfScore;

    // The two summing categories, unless the file has them already.
    for (const shared::Id totalId : {shared::TypeOfScoreId::ModTotal, shared::TypeOfScoreId::Total}) {
        const shared::BuiltInCategory& row = *shared::BuiltInCategoryOf(totalId);
        const std::string_view total = row.Name;
        bool present = false;
        for (auto st = rs.MoveFirst(); st && !rs.Eof(); st = rs.MoveNext())
            if (rs.Field("TypeofScore").AsText() == total)
                present = true;
        if (present)
            continue;
        const int id = static_cast<int>(rs.RecordCount() + 1);
        const std::pair<const char*, Value> fields[] = {
            {"TypeofScore", Value(total)},
            {"typeofscoreid", Value(id)},
            {"Display", Value(true)},
            {"SortBy", Value(false)},
            {"TypeofScoreOrder", Value(id)},
            {"TypeofScoreType", Value(static_cast<int>(row.Kind))},
            {"TypeofScoreAvOrSumTotal", Value(static_cast<int>(row.Totals))},
        };
        if (auto st = rs.AddNew(); !st)
            return st;
        for (const auto& [field, value] : fields)
            if (auto st = rs.SetField(field, value); !st)
                return st;
        if (auto st = rs.Update(); !st)
            return st;
        added = true;
    }
    if (!added)
        return {};

    // Files of that age know no kinds: derive them from the names of the built-in categories of
    // their time (pickups came later), and sort by category 1.
    for (auto st = rs.MoveFirst(); st && !rs.Eof(); st = rs.MoveNext()) {
        const shared::BuiltInCategory* builtIn = shared::BuiltInCategoryNamed(rs.Field("TypeofScore").AsText());
        if (builtIn && builtIn->Pickup)
            builtIn = nullptr;
        const bool computed = builtIn && builtIn->Kind == shared::TypeOfScoreType::Computed;
        const bool average = builtIn && builtIn->Totals == shared::TypeOfScoreAvOrSumTotal::Average;
        if (auto s = rs.Edit(); !s)
            return s;
        const std::pair<const char*, Value> fields[] = {
            {"TypeofScoreOrder", rs.Field("typeofscoreid")},
            {"TypeofScoreType", Value(computed ? 2 : 1)},
            {"TypeofScoreAvOrSumTotal", Value(average ? 1 : 2)},
            {"SortBy", Value(false)},
        };
        for (const auto& [field, value] : fields)
            if (auto s = rs.SetField(field, value); !s)
                return s;
        if (auto s = rs.Update(); !s)
            return s;
    }
    return {};
}

dao::Status AddTypeOfScoreDispMinMaxFields(Collection& c)
{
    for (const char* name : {"TypeOfScoreDispMin", "TypeOfScoreDispMax"}) {
        FieldDef def = LongField(name);
        def.DefaultValue = Value(0);
        if (auto did = EnsureField(c.DB, "TypeOfScore", def); !did)
            return tl::unexpected(did.error());
    }
    auto opened = c.DB.OpenRecordset("TypeOfScore");
    if (!opened)
        return tl::unexpected(opened.error());
    c.RsTypeOfScore = std::move(*opened);
    return {};
}

dao::Status CheckForFormularTables(Collection& c)
{
    if (c.DB.TableExists("Formulars") && c.DB.TableExists("FElements"))
        return {};
    return CreateFormularTables(c);
}

dao::Status CheckMapDefinitions(Collection& c)
{
    if (auto did = EnsureField(c.DB, "Maps", TextField("PatchName", 50)); !did)
        return tl::unexpected(did.error());
    return {};
}

dao::Status CheckClanDSForFields(dao::Database& db, dao::Recordset& rsClans)
{
    FieldDef abr = TextField("ClanAbr", 0);
    abr.DefaultValue = Value("None");
    // Rows that exist when the field is added read its default.
    if (auto did = EnsureField(db, "Clans", abr); !did)
        return tl::unexpected(did.error());
    if (!rsClans.IsOpen()) {
        auto opened = db.OpenRecordset("Clans");
        if (!opened)
            return tl::unexpected(opened.error());
        rsClans = std::move(*opened);
    }
    return {};
}

dao::Status CheckMapForScoreAndTimeField(dao::Database& db, dao::Recordset& rsMapFrags, std::string_view table)
{
    (void)rsMapFrags; // an open recordset reads the table's fields anew by itself
    for (const char* name : {"Score", "Time"})
        if (auto did = EnsureField(db, table, LongField(name)); !did)
            return tl::unexpected(did.error());
    return {};
}

namespace {

// The lower-cased first word of every part of a CREATE TABLE definition, at the outer level of
// its parentheses: the field names (and the keyword of a table constraint). Quoted names and texts
// are read whole, so a default text never passes for a field.
std::vector<std::string> DefinedNames(std::string_view sql)
{
    std::vector<std::string> names;
    int depth = 0;
    bool nameNext = false;
    std::size_t i = 0;
    const auto lower = [](char ch) { return shared::AsciiLower(ch); };
    while (i < sql.size()) {
        const char ch = sql[i];
        if (depth == 1 && nameNext && !std::isspace(static_cast<unsigned char>(ch))) {
            nameNext = false;
            std::string name;
            const char close = ch == '"' ? '"' : ch == '[' ? ']' : ch == '`' ? '`' : '\0';
            if (close != '\0') {
                for (++i; i < sql.size(); ++i) {
                    if (sql[i] == close) {
                        if (close == ']' || i + 1 >= sql.size() || sql[i + 1] != close)
                            break;
                        ++i; // a doubled quote inside the name
                    }
                    name += lower(sql[i]);
                }
                ++i;
            } else {
                for (; i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'); ++i)
                    name += lower(sql[i]);
            }
            names.push_back(std::move(name));
            continue;
        }
        if (ch == '\'') {
            // A text: to its closing quote ('' stays inside).
            for (++i; i < sql.size(); ++i)
                if (sql[i] == '\'' && (i + 1 >= sql.size() || sql[++i] != '\''))
                    break;
            continue;
        }
        if (ch == '(')
            nameNext = ++depth == 1;
        else if (ch == ')')
            --depth;
        else if (ch == ',' && depth == 1)
            nameNext = true;
        ++i;
    }
    return names;
}

} // namespace

dao::Status CheckFragTablesForScoreAndTime(Collection& c)
{
    // One read of the table list with each table's definition: a frag table whose definition names
    // both fields (as every table made or completed by this program does) needs nothing more. Only
    // the others are asked for their fields, one at a time.
    auto tables = c.DB.Query("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name GLOB '[0-9]*' "
                             "AND name NOT GLOB '*[^0-9]*' ORDER BY rowid");
    if (!tables)
        return tl::unexpected(tables.error());
    for (const auto& row : tables->Rows) {
        const std::string table = row[0].AsText();
        const std::vector<std::string> names = DefinedNames(row[1].AsText());
        const auto has = [&names](std::string_view n) {
            return std::find(names.begin(), names.end(), n) != names.end();
        };
        if (has("score") && has("time"))
            continue;
        if (auto st = CheckMapForScoreAndTimeField(c.DB, c.RsMapFrags, table); !st)
            return st;
    }
    return {};
}

} // namespace store
