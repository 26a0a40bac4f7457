/*
 * Reads the tables of the open database into the collection's in-memory arrays, each loader
 * replacing what the previous load left. Most loaders query their table in rowid order and index
 * the arrays by the row's id, skipping ids outside 1 .. MaxLoadedId; games and maps are instead
 * indexed by row position. LoadTables runs the loaders in a fixed order and stops at the first
 * error. Later loaders read what earlier ones set: players take the clan names, maps check against
 * the loaded game ids, and frags are read per loaded map. Read errors are wrapped by Damaged,
 * which keeps the error number and prefixes a readable text.
 */
#include "store/Loaders.h"

#include "shared/CategoryTable.h"
#include "store/Registration.h"
#include "store/SchemaChecks.h"
#include "store/StoreDatabase.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace store {

namespace {

// A damaged file must not make the loader reserve more than this before a row is read.
constexpr std::int64_t MaxReservedFrags = 16'000'000;
// The fewest bytes a frag row takes in the file: its cell pointer, sizes, row number and record
// header, and one byte for each of Killer and Target.
constexpr std::int64_t MinFragRowBytes = 16;
constexpr const char* LoadingFrags = "Loading Frags ...";
constexpr const char* Ready = "Ready";

// Converts an index or id to a vector subscript; callers check the value is not negative first.
std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

// Both the highest-id pass and the fill pass of each loader use this same test, so a skipped row
// can never index past the arrays sized from the highest usable id.
bool UsableId(std::int64_t id) { return id > 0 && id <= MaxLoadedId; }

// Discards the old contents and makes index upperBound valid: upperBound 5 gives 6 default
// entries, indexes 0 to 5.
template <typename T>
void Recreate(std::vector<T>& v, shared::Index upperBound)
{
    v.assign(At(upperBound) + 1, T{});
}

// A SELECT of the wanted fields that the table has, in the wanted order; absent fields read as Null.
struct FieldSelection
{
    std::string Sql;
    std::vector<int> Column; // per wanted field its column in the result, -1 when absent
};

// Example: wanted {"ClanID", "ClanName", "ClanAbr"} on a table without ClanAbr gives "SELECT
// ClanID, ClanName FROM Clans ORDER BY rowid" and Column {0, 1, -1}.
dao::Result<FieldSelection> SelectFields(const dao::Database& db, const std::string& table,
                                         const std::vector<std::string>& wanted)
{
    auto fields = db.Fields(table);
    if (!fields)
        return tl::unexpected(fields.error());
    FieldSelection sel;
    std::string columns;
    int next = 0;
    for (const auto& name : wanted) {
        if (HasField(*fields, name)) {
            columns += (columns.empty() ? "" : ", ") + name;
            sel.Column.push_back(next++);
        } else {
            sel.Column.push_back(-1);
        }
    }
    // With no wanted field present, selecting NULL keeps the query valid, so every row still comes
    // back.
    if (columns.empty())
        columns = "NULL";
    sel.Sql = "SELECT " + columns + " FROM " + table + " ORDER BY rowid";
    return sel;
}

// The static default value lives past the call, so a reference to it can be returned for an absent
// field.
const dao::Value& Cell(const std::vector<dao::Value>& row, const FieldSelection& sel, std::size_t wanted)
{
    static const dao::Value null;
    const int column = sel.Column[wanted];
    return column < 0 ? null : row[static_cast<std::size_t>(column)];
}

// sel is filled before the query runs, so the caller can map each row's cells with Cell
// afterwards.
dao::Result<dao::QueryResult> ReadTable(const dao::Database& db, const std::string& table,
                                        const std::vector<std::string>& wanted, FieldSelection& sel)
{
    auto s = SelectFields(db, table, wanted);
    if (!s)
        return tl::unexpected(s.error());
    sel = std::move(*s);
    return db.Query(sel.Sql);
}

dao::Error Damaged(const dao::Error& cause, const std::string& what)
{
    return dao::Error{cause.Number, "The database has errors: " + what + " could not be read.\n" + cause.Description};
}

// One pass of the category loader; false when the table is empty.
dao::Result<bool> ReadTypeOfScore(Collection& c)
{
    // The three ids are reset first, so a total missing from the table reads as 0 and
    // LoadTypeOfScore adds it.
    c.SortByTypeOfScore = 0;
    c.ModTotalTypeID = 0;
    c.TotalTypeID = 0;
    FieldSelection sel;
    auto rows = ReadTable(c.DB, "TypeOfScore",
                          {"TypeOfScoreID", "TypeOfScore", "Display", "SortBy", "TypeOfScoreOrder", "TypeOfScoreType",
                           "TypeOfScoreAvOrSumTotal", "TypeOfScoreDispMin", "TypeOfScoreDispMax"},
                          sel);
    if (!rows)
        return tl::unexpected(Damaged(rows.error(), "the categories"));
    // An empty table leaves the arrays as the previous load left them; only LastTypeOfScoreID is
    // cleared.
    if (rows->Rows.empty()) {
        c.LastTypeOfScoreID = 0;
        return false;
    }
    std::int64_t last = 0;
    for (const auto& row : rows->Rows) {
        const std::int64_t id = Cell(row, sel, 0).AsLong();
        if (UsableId(id))
            last = std::max(last, id);
    }
    c.LastTypeOfScoreID = static_cast<shared::Id>(last);
    // Names, display and data flags get one entry more than the other arrays: indexes 0 to last +
    // 2 against 0 to last + 1.
    Recreate(c.TypeOfScoreNames, last + 2);
    Recreate(c.TypeDisplay, last + 2);
    Recreate(c.TypeHasData, last + 2);
    Recreate(c.TypeKind, last + 1);
    Recreate(c.TypeOrder, last + 1);
    Recreate(c.TypeAvOrSum, last + 1);
    Recreate(c.TypeDispMin, last + 1);
    Recreate(c.TypeDispMax, last + 1);
    for (const auto& row : rows->Rows) {
        const std::int64_t id64 = Cell(row, sel, 0).AsLong();
        if (!UsableId(id64))
            continue;
        const auto id = static_cast<shared::Id>(id64);
        const auto i = At(id);
        const std::string name = Cell(row, sel, 1).AsText();
        c.TypeOfScoreNames[i] = name;
        // When several rows carry a built-in name, the last in rowid order gives the id.
        if (name == shared::BuiltInName(shared::TypeOfScoreId::ModTotal))
            c.ModTotalTypeID = id;
        if (name == shared::BuiltInName(shared::TypeOfScoreId::Total))
            c.TotalTypeID = id;
        c.TypeDisplay[i] = Cell(row, sel, 2).AsBool();
        // The last row flagged SortBy wins.
        if (Cell(row, sel, 3).AsBool()) {
            c.SortByTypeOfScore = id;
            c.SortTypeID = id;
        }
        const std::int64_t position = Cell(row, sel, 4).AsLong();
        // TypeOrder has last + 2 entries, so positions 0 to last + 1 fit; with last 5 a position
        // of 7 is ignored.
        if (position >= 0 && position <= last + 1)
            c.TypeOrder[At(position)] = id;
        c.TypeKind[i] = ToInt32(Cell(row, sel, 5));
        c.TypeAvOrSum[i] = ToInt32(Cell(row, sel, 6));
        c.TypeDispMin[i] = ToInt32(Cell(row, sel, 7));
        c.TypeDispMax[i] = ToInt32(Cell(row, sel, 8));
    }
    return true;
}

} // namespace

dao::Status LoadClans(Collection& c, shared::UserInterface& ui)
{
    ui.StatusText("Loading Clans ...");
    // A missing ClanAbr is added here; should that fail, the abbreviations read as empty.
    (void)CheckClanDSForFields(c.DB, c.RsClans);
    FieldSelection sel;
    auto rows = ReadTable(c.DB, "Clans", {"ClanID", "ClanName", "ClanAbr"}, sel);
    if (!rows)
        return tl::unexpected(Damaged(rows.error(), "the clans"));
    std::int64_t last = 0;
    for (const auto& row : rows->Rows) {
        const std::int64_t id = Cell(row, sel, 0).AsLong();
        if (UsableId(id))
            last = std::max(last, id);
    }
    // ClanCount is the highest usable id, not the number of rows; ids missing below it keep an
    // empty ClanName.
    c.ClanCount = last;
    Recreate(c.ClanNames, last + ClanHeadroom);
    for (const auto& row : rows->Rows) {
        const std::int64_t id = Cell(row, sel, 0).AsLong();
        if (!UsableId(id))
            continue;
        c.ClanNames[At(id)] = ClanName{Cell(row, sel, 1).AsText(), Cell(row, sel, 2).AsText()};
    }
    ui.StatusText(Ready);
    return {};
}

dao::Status LoadPlayers(Collection& c, shared::UserInterface& ui)
{
    c.PlayerCount = 0;
    ui.StatusText("Loading Players ...");
    // The four fields are read by fixed position, so the Players table must have all of them or
    // the load fails.
    auto rows = c.DB.Query("SELECT PlayerID, PlayerName, PlayerClan, PlayerVisible FROM Players ORDER BY rowid");
    if (!rows)
        return tl::unexpected(Damaged(rows.error(), "the players"));
    std::int64_t highest = 0;
    for (const auto& row : rows->Rows)
        if (UsableId(row[0].AsLong()))
            highest = std::max(highest, row[0].AsLong());
    if (!rows->Rows.empty()) {
        // The bar runs up to the highest id, since the progress below reports ids and not a row
        // count.
        ui.Progress(0, highest);
        ui.ProcessEvents();
    }
    ReDimPlayerArray(c, highest, false);
    c.PlayerCount = highest;
    std::size_t done = 0;
    for (const auto& row : rows->Rows) {
        const std::int64_t id = row[0].AsLong();
        if (!UsableId(id))
            continue;
        c.PlayerNames[At(id)] = row[1].AsText();
        c.PlayerClanIDs[At(id)] = ToInt32(row[2]);
        c.PlayerVisibleFlags[At(id)] = row[3].AsBool();
        // The bar is updated after every 256th loaded row (for 1000 rows, after rows 256, 512 and
        // 768), keeping event handling off the per-row cost.
        if (++done % 256 == 0) {
            ui.Progress(id, highest);
            ui.ProcessEvents();
        }
    }
    // Each clan is also entered as a player at PlayerCount + clan, visible, with the clan's name;
    // the player arrays must hold PlayerCount + ClanCount + 1 entries by now, and ClanNames must
    // come from LoadClans.
    for (shared::Index clan = 1; clan <= c.ClanCount; ++clan) {
        c.PlayerNames[At(c.PlayerCount + clan)] = c.ClanNames[At(clan)].Name;
        c.PlayerVisibleFlags[At(c.PlayerCount + clan)] = true;
    }
    ui.StatusText(Ready);
    return {};
}

dao::Status LoadGames(Collection& c)
{
    auto rows = c.DB.Query("SELECT GameID, GameName FROM Games ORDER BY rowid");
    if (!rows)
        return tl::unexpected(Damaged(rows.error(), "the games"));
    // Games are kept by row position from 0; GameIDs maps a position to the game's database id.
    c.GameCount = static_cast<shared::Index>(rows->Rows.size());
    c.GameCapacity = c.GameCount + GameHeadroom;
    Recreate(c.GameNames, c.GameCapacity);
    Recreate(c.GameIDs, c.GameCapacity);
    for (std::size_t k = 0; k < rows->Rows.size(); ++k) {
        c.GameIDs[k] = ToInt32(rows->Rows[k][0]);
        c.GameNames[k] = rows->Rows[k][1].AsText();
    }
    return {};
}

dao::Status LoadMaps(Collection& c, shared::UserInterface& ui)
{
    auto rows = c.DB.Query(
        "SELECT GameID, MapName, MapID, PatchID, Team1, Team2, Team3, Team4, PatchName FROM Maps ORDER BY rowid");
    // On failure the map arrays are emptied before returning, so no maps of a previous load stay
    // behind; the caller tells this case by MapsDamagedMessage.
    if (!rows) {
        c.MapCount = 0;
        ReDimMapArray(c, 0, false);
        return tl::unexpected(dao::Error{rows.error().Number, MapsDamagedMessage});
    }
    c.MapCount = static_cast<shared::Index>(rows->Rows.size());
    ReDimMapArray(c, c.MapCount, false);

    // Only the first GameCount ids are real games; the headroom entries are left out of the set.
    std::unordered_set<shared::Id> games(c.GameIDs.begin(), c.GameIDs.begin() + c.GameCount);
    bool repairAnnounced = false;
    bool repairFailed = false;
    std::string repairError;
    // A Null team field reads as NoTeamMembers rather than as empty text.
    auto team = [](const dao::Value& v) { return v.IsNull() ? std::string(shared::NoTeamMembers) : v.AsText(); };
    for (std::size_t j = 0; j < rows->Rows.size(); ++j) {
        const auto& row = rows->Rows[j];
        c.MapGameIDs[j] = ToInt32(row[0]);
        c.MapNames[j] = row[1].AsText();
        c.MapIDs[j] = ToInt32(row[2]);
        c.MapPatchIDs[j] = ToInt32(row[3]);
        c.MapTeam1[j] = team(row[4]);
        c.MapTeam2[j] = team(row[5]);
        c.MapTeam3[j] = team(row[6]);
        c.MapTeam4[j] = team(row[7]);
        c.MapPatchNames[j] = row[8].AsText();

        // A map whose game id is among the loaded games needs no repair.
        if (games.count(c.MapGameIDs[j]))
            continue;
        // The remark is shown once per load, however many maps are repaired.
        if (!repairAnnounced) {
            ui.Remark(RepairingDatabaseMessage);
            repairAnnounced = true;
        }
        // The map goes to the first loaded game; without any game one is made for such maps.
        if (c.GameCount == 0) {
            auto made = GameNameToDataBase(c, "Unknown Game");
            if (!made) {
                repairFailed = true;
                repairError = made.error().Description;
                continue;
            }
            games.insert(*made);
        }
        // The map is changed in memory even when writing the change fails, so it shows under the
        // first game either way.
        const shared::Id target = c.GameIDs[0];
        c.MapGameIDs[j] = target;
        auto written = c.DB.Execute(
            "UPDATE Maps SET GameID=?1 WHERE MapID=?2",
            {dao::Value(static_cast<std::int64_t>(target)), dao::Value(static_cast<std::int64_t>(c.MapIDs[j]))});
        // A failed write does not stop the load; only the last failure's text is kept for the
        // message below.
        if (!written) {
            repairFailed = true;
            repairError = written.error().Description;
        }
    }
    if (repairFailed)
        ui.Message("The repair could not be written to the database; it is repeated at the next opening.\n" +
                   repairError);
    return {};
}

dao::Status LoadWeapons(Collection& c)
{
    c.WeaponCount = 0;
    auto rows = c.DB.Query("SELECT WeaponID, WeaponName FROM Weapon ORDER BY rowid");
    if (!rows)
        return tl::unexpected(Damaged(rows.error(), "the weapons"));
    // An empty table leaves WeaponCount 0 and WeaponNames as they were.
    if (rows->Rows.empty())
        return {};
    std::int64_t last = 0;
    for (const auto& row : rows->Rows)
        if (UsableId(row[0].AsLong()))
            last = std::max(last, row[0].AsLong());
    // WeaponCount is the highest usable id; WeaponNames gets entries 0 to last + 1.
    c.WeaponCount = last;
    Recreate(c.WeaponNames, last + 1);
    for (const auto& row : rows->Rows)
        if (UsableId(row[0].AsLong()))
            c.WeaponNames[At(row[0].AsLong())] = row[1].AsText();
    return {};
}

dao::Status LoadTypeOfScore(Collection& c, shared::UserInterface& ui)
{
    // Each missing total is added at most once per load, so a table that refuses the new row
    // cannot keep the loader going round.
    bool triedModTotal = false;
    bool triedTotal = false;
    for (;;) {
        // At most three passes run: each tried flag is set once. With both totals missing, the
        // first pass adds Mod Total, the second adds Total, and the third reads both and breaks.
        auto filled = ReadTypeOfScore(c);
        if (!filled)
            return tl::unexpected(filled.error());
        // An empty table is left empty: the totals are added only to a table that has rows.
        if (!*filled)
            break;
        std::string_view missing;
        if (c.ModTotalTypeID == 0 && !triedModTotal) {
            triedModTotal = true;
            missing = shared::BuiltInName(shared::TypeOfScoreId::ModTotal);
        } else if (c.TotalTypeID == 0 && !triedTotal) {
            triedTotal = true;
            missing = shared::BuiltInName(shared::TypeOfScoreId::Total);
        }
        if (missing.empty())
            break;
        auto added = AddTypeofScoreToTypeofScoreDataBase(
            c, missing, static_cast<std::int32_t>(shared::TypeOfScoreType::Computed),
            static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Average));
        // A failed add is reported and the loop goes on; the tried flag keeps it from being
        // attempted again.
        if (!added)
            ui.Message("The category \"" + std::string(missing) + "\" is missing and could not be added.\n" +
                       added.error().Description);
    }
    // FirstCustomTypeID becomes the id after the last category named as the built-in MapsPlayed;
    // without such a category it keeps its previous value.
    for (shared::Id id = 1; id <= c.LastTypeOfScoreID; ++id)
        if (c.TypeOfScoreNames[At(id)] == shared::BuiltInName(shared::TypeOfScoreId::MapsPlayed))
            c.FirstCustomTypeID = id + 1;
    // With no SortBy flag in the table, sorting falls back to category id 1.
    if (c.SortByTypeOfScore == 0)
        c.SortByTypeOfScore = 1;
    return {};
}

dao::Status LoadFormularData(Collection& c)
{
    // These lists are 1-based: index 0 stays unused, and with FormularTop + 1 entries index
    // FormularTop is the last that fits.
    Recreate(c.FormularNames, FormularTop);
    Recreate(c.FormularIDs, FormularTop);
    Recreate(c.FormularElements, FormularElementTop);
    c.FormularCount = 0;
    c.FormularElementCount = 0;
    auto formulas = c.DB.Query("SELECT FormularName, FormularID FROM Formulars ORDER BY rowid");
    if (!formulas)
        return tl::unexpected(Damaged(formulas.error(), "the formulas"));
    // The formula editor never writes more than the fixed tables hold; of a larger table the first
    // rows are kept.
    for (const auto& row : formulas->Rows) {
        if (c.FormularCount == FormularTop)
            break;
        ++c.FormularCount;
        c.FormularNames[At(c.FormularCount)] = row[0].AsText();
        c.FormularIDs[At(c.FormularCount)] = ToInt32(row[1]);
    }
    auto elements =
        c.DB.Query("SELECT FormularID, ElementType, ElementContent, FElementID FROM FElements ORDER BY rowid");
    if (!elements)
        return tl::unexpected(Damaged(elements.error(), "the formula elements"));
    for (const auto& row : elements->Rows) {
        // Elements beyond FormularElementTop are dropped in the same way as formulas.
        if (c.FormularElementCount == FormularElementTop)
            break;
        ++c.FormularElementCount;
        c.FormularElements[At(c.FormularElementCount)] =
            FormularElement{ToInt32(row[0]), ToInt32(row[1]), ToInt32(row[2]), ToInt32(row[3])};
    }
    return {};
}

dao::Result<LoadEnd> LoadFragList(Collection& c, shared::UserInterface& ui)
{
    // One pass over the frag tables: the list grows as it is read (amortised, without a counting
    // pass over every table), and gets its headroom once at the end.
    c.FragListCount = 0;
    c.FragList.clear();
    // The list is allocated once (and its memory touched once) from a hint of its size. Frag rows
    // are never deleted, so the numbers given to the rows of a frag table count them: frag tables
    // made with a counter have the last one in sqlite_sequence. Newer frag tables keep no such
    // record; when there are any, the size of the file bounds their rows (a frag row takes at
    // least MinFragRowBytes of its pages). Only a hint.
    auto numbered = QueryLong(c.DB, "SELECT coalesce(sum(seq), 0) FROM sqlite_sequence "
                                    "WHERE name GLOB '[0-9]*' AND name NOT GLOB '*[^0-9]*'");
    auto sequenced = QueryLong(c.DB, "SELECT count(*) FROM sqlite_sequence "
                                     "WHERE name GLOB '[0-9]*' AND name NOT GLOB '*[^0-9]*'");
    std::int64_t hint = numbered ? *numbered : 0;
    // When fewer such rows exist than maps, some frag tables have no counter, and the file size is
    // used as an upper bound too: a 64 MiB file gives 67108864 / 16 = 4194304.
    if (!sequenced || *sequenced < c.MapCount) {
        auto bytes = QueryLong(c.DB, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
        if (bytes)
            hint = std::max<std::int64_t>(hint, *bytes / MinFragRowBytes);
    }
    if (hint > 0)
        c.FragList.reserve(At(std::min<std::int64_t>(hint, MaxReservedFrags) + 1 + FragListHeadroom + 1));
    const std::size_t maps = At(c.MapCount);
    ui.StatusText(LoadingFrags);
    // The bar reaches its end with the last map.
    const long long progressEnd = std::max<long long>(c.MapCount, 1);
    ui.Progress(0, progressEnd);

    std::vector<std::size_t> unreadable;
    c.UnreadableFragTables = 0;
    auto& list = c.FragList;
    LoadEnd end = LoadEnd::Complete;
    std::size_t i = 0;
    for (; i < maps; ++i) {
        const std::string table = FragTableName(c.MapIDs[i]);
        // The map's frags start at the list's current size; this 0-based position becomes the
        // range's First.
        const std::size_t first = list.size();
        const std::string select =
            "SELECT Killer, Target, Art, Weapon, Score, Time FROM \"" + table + "\" ORDER BY rowid";
        auto readRow = [&](const dao::RowView& row) {
            list.push_back(shared::FragRecord{ToInt32(row, 0), ToInt32(row, 1), ToInt32(row, 2), ToInt32(row, 3),
                                              ToInt32(row, 4), ToInt32(row, 5)});
            return true;
        };
        auto read = c.DB.QueryEach(select, {}, readRow);
        if (!read && c.DB.TableExists(table)) {
            // An older frag table may lack Score or Time: the check adds them, and the map is read
            // once more. A table that still cannot be read stays unread.
            list.resize(first);
            if (CheckMapForScoreAndTimeField(c.DB, c.RsMapFrags, table))
                read = c.DB.QueryEach(select, {}, readRow);
            // RsMapFrags is closed after the check, whether or not the map was read again.
            c.RsMapFrags.Close();
        }
        if (!read) {
            // An unreadable map keeps no partial rows and gets an empty range.
            list.resize(first);
            unreadable.push_back(i);
        }
        // An empty map gets Last = First - 1: with first 10 and no rows the range is {10, 9}.
        c.MapFragRange[i] = FragRange{static_cast<shared::Index>(first), static_cast<shared::Index>(list.size()) - 1};
        ui.Progress(static_cast<long long>(i + 1), progressEnd);
        ui.ProcessEvents();
        if (ui.AbortRequested()) {
            end = LoadEnd::Aborted;
            // The break skips the loop's increment, so i is advanced here to keep the map just
            // read out of the empty-range loop below.
            ++i;
            break;
        }
    }
    const auto count = static_cast<shared::Index>(list.size());
    // Maps not reached after an abort get empty ranges at the list's end.
    for (; i < maps; ++i)
        c.MapFragRange[i] = FragRange{count, count - 1};
    c.FragListCount = count;
    ReDimFragListArray(c, count + 1, true);

    ui.Progress(0, 0);
    ui.StatusText(Ready);
    c.UnreadableFragTables = static_cast<int>(unreadable.size());
    if (!unreadable.empty()) {
        std::string text = "The frags of these maps could not be read; they are shown without frags:";
        // At most ten maps are named: with 13 unreadable maps the text lists ten and adds "... and
        // 3 more".
        for (std::size_t k = 0; k < unreadable.size() && k < 10; ++k) {
            const std::size_t m = unreadable[k];
            text += "\n" + c.MapNames[m] + " (MapID " + std::to_string(c.MapIDs[m]) + ")";
        }
        if (unreadable.size() > 10)
            text += "\n... and " + std::to_string(unreadable.size() - 10) + " more";
        ui.Message(text);
    }
    return end;
}

dao::Result<LoadEnd> LoadTables(Collection& c, shared::UserInterface& ui)
{
    // Each loader needs what the ones before it set, so the order must stay; the first error ends
    // the load and is returned as it is.
    if (auto st = LoadClans(c, ui); !st)
        return tl::unexpected(st.error());
    if (auto st = LoadPlayers(c, ui); !st)
        return tl::unexpected(st.error());
    if (auto st = LoadGames(c); !st)
        return tl::unexpected(st.error());
    if (auto st = LoadMaps(c, ui); !st)
        return tl::unexpected(st.error());
    if (auto st = LoadWeapons(c); !st)
        return tl::unexpected(st.error());
    if (auto st = LoadTypeOfScore(c, ui); !st)
        return tl::unexpected(st.error());
    if (auto st = LoadFormularData(c); !st)
        return tl::unexpected(st.error());
    // An aborted frag load is not an error: LoadEnd::Aborted is passed on to the caller.
    return LoadFragList(c, ui);
}

} // namespace store
