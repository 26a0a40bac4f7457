#include "store/ReadLogRecords.h"

#include "store/StoreDatabase.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace store {

namespace {

// The numbers are kept as text: the collection's whole-number fields hold 32 bits, and a file's
// size, inode and digest need 64.
std::string Digits(std::uint64_t value) { return std::to_string(value); }

template <typename T>
bool ParseNumber(const std::string& text, T& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The fields a record of an older version of the program lacks, in the order they came.
std::vector<dao::FieldDef> LaterFields()
{
    using namespace dao;
    return {MemoField("Starts"),          LongField("FirstMap"),          LongField("LastMap"),
            LongField("MapCount"),        TextField("StoredLineEnd", 20), TextField("StoredFragEnd", 20),
            TextField("StoredMapEnd", 20)};
}

// "" when not known.
std::string LineEndText(std::int64_t end) { return end < 0 ? std::string() : std::to_string(end); }

// "size:digest size:digest ..."
std::string StartsText(const std::vector<LogStart>& starts)
{
    std::string text;
    for (const LogStart& s : starts)
        text += (text.empty() ? "" : " ") + std::to_string(s.Size) + ":" + Digits(s.Digest);
    return text;
}

bool ParseStarts(const std::string& text, std::vector<LogStart>& starts)
{
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        const auto colon = item.find(':');
        LogStart s;
        if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), s.Size) ||
            !ParseNumber(item.substr(colon + 1), s.Digest) || (!starts.empty() && s.Size <= starts.back().Size))
            return false;
        starts.push_back(s);
    }
    return true;
}

// Which fields the table has of those an older version lacked: the maps (Starts to MapCount,
// which came together), where the first stored frag line ends and where the first stored map's
// last row ends. The version before that noted
// in StoredLineEnd where the first line of a player ends (a connect, often the same every day),
// which says nothing of where a stored game begins: it is written for that version's sake and
// never read.
struct LaterFieldsHeld
{
    bool Maps = false;
    bool FragEnd = false;
    bool MapEnd = false;
};

dao::Result<LaterFieldsHeld> HasLaterFields(const dao::Database& db)
{
    auto fields = db.Fields(ReadLogsTableName);
    if (!fields)
        return tl::unexpected(fields.error());
    const auto has = [&](std::string_view name) {
        return std::any_of(fields->begin(), fields->end(), [&](const dao::FieldDef& f) { return f.Name == name; });
    };
    return LaterFieldsHeld{has("MapCount"), has("StoredFragEnd"), has("StoredMapEnd")};
}

// The rows of the first stored map of each record that knows where its first stored line ends
// but not where that map ends, and whose maps the collection all holds (so that map is the one of
// that line): what tells such a record's map from another day's that repeats its first kill.
dao::Status CountFirstMapRows(const dao::Database& db, std::vector<ReadLogRecord>& records)
{
    for (ReadLogRecord& r : records) {
        if (r.FirstStoredLineEnd <= 0 || r.FirstStoredMapEnd >= 0 || r.Maps <= 0 || r.MapsHeld != r.Maps ||
            r.FirstMap <= 0 || r.FirstMap > r.LastMap)
            continue;
        const std::string table = FragTableName(r.FirstMap);
        if (!db.TableExists(table))
            continue;
        auto rows = db.Query("SELECT count(*), count(CASE WHEN Art = ?1 OR Art = ?2 THEN 1 END) FROM \"" + table +
                                 "\" WHERE Art < ?3",
                             {dao::Value(shared::FragKind::Kill), dao::Value(shared::FragKind::Suicide),
                              dao::Value(shared::FragKind::FirstEventCode)});
        if (!rows)
            return tl::unexpected(rows.error());
        if (rows->Rows.size() != 1)
            continue;
        r.FirstMapFragRows = rows->Rows[0][0].AsLong();
        r.FirstMapKillRows = rows->Rows[0][1].AsLong();
    }
    return {};
}

} // namespace

dao::TableDef ReadLogsTableDef()
{
    using namespace dao;
    TableDef def{std::string(ReadLogsTableName),
                 {MemoField("LogPath"), TextField("Device", 20), TextField("Inode", 20), TextField("LogSize", 20),
                  TextField("Digest", 20), TextField("Recorded", 19)}};
    for (FieldDef& f : LaterFields())
        def.Fields.push_back(std::move(f));
    return def;
}

dao::Result<std::vector<ReadLogRecord>> LoadReadLogRecords(const dao::Database& db)
{
    std::vector<ReadLogRecord> records;
    if (!db.TableExists(ReadLogsTableName))
        return records;
    const auto later = HasLaterFields(db);
    if (!later)
        return tl::unexpected(later.error());
    const bool maps = later->Maps;
    const bool fragEnd = maps && later->FragEnd;
    const bool mapEnd = fragEnd && later->MapEnd;
    const bool held = maps && db.TableExists("Maps");
    const std::string sql =
        std::string("SELECT LogPath, Device, Inode, LogSize, Digest, Recorded") +
        (maps ? ", Starts, FirstMap, LastMap, MapCount" : "") + (fragEnd ? ", StoredFragEnd" : "") +
        (mapEnd ? ", StoredMapEnd" : "") +
        (held ? ", (SELECT count(*) FROM Maps WHERE MapID BETWEEN ReadLogs.FirstMap AND ReadLogs.LastMap)" : "") +
        " FROM ReadLogs ORDER BY rowid";
    auto rows = db.Query(sql);
    if (!rows)
        return tl::unexpected(rows.error());
    for (const auto& row : rows->Rows) {
        ReadLogRecord r;
        r.Path = row[0].AsText();
        r.Recorded = row[5].AsText();
        // A record that cannot be read names no log: it cannot make a run leave one out.
        if (!ParseNumber(row[1].AsText(), r.Device) || !ParseNumber(row[2].AsText(), r.Inode) ||
            !ParseNumber(row[3].AsText(), r.Size) || !ParseNumber(row[4].AsText(), r.Digest) || r.Path.empty())
            continue;
        if (maps) {
            if (!ParseStarts(row[6].AsText(), r.Starts))
                continue;
            r.FirstMap = row[7].AsLong();
            r.LastMap = row[8].AsLong();
            r.Maps = row[9].AsLong();
            std::size_t next = 10;
            // Not known (an older record, or a number that cannot be read): the record counts as
            // one that does not say where its stored maps begin.
            if (fragEnd) {
                const std::string end = row[next++].AsText();
                if (!end.empty() && (!ParseNumber(end, r.FirstStoredLineEnd) || r.FirstStoredLineEnd < 0))
                    r.FirstStoredLineEnd = -1;
            }
            if (mapEnd) {
                const std::string end = row[next++].AsText();
                if (!end.empty() && (!ParseNumber(end, r.FirstStoredMapEnd) ||
                                     r.FirstStoredMapEnd < r.FirstStoredLineEnd || r.FirstStoredLineEnd <= 0))
                    r.FirstStoredMapEnd = -1;
            }
            if (r.Maps > 0 && held)
                r.MapsHeld = row[next].AsLong();
        }
        records.push_back(std::move(r));
    }
    if (const dao::Status counted = CountFirstMapRows(db, records); !counted)
        return tl::unexpected(counted.error());
    return records;
}

dao::Status RecordReadLogs(dao::Database& db, const std::vector<ReadLogRecord>& records)
{
    if (records.empty())
        return {};
    return InTransaction(db, [&]() -> dao::Status {
        if (!db.TableExists(ReadLogsTableName)) {
            if (auto made = db.CreateTable(ReadLogsTableDef()); !made)
                return made;
        } else {
            // A table an older version made gains the fields it lacks, its records kept as they are.
            auto fields = db.Fields(ReadLogsTableName);
            if (!fields)
                return tl::unexpected(fields.error());
            for (const dao::FieldDef& f : LaterFields()) {
                const bool held = std::any_of(fields->begin(), fields->end(),
                                              [&](const dao::FieldDef& had) { return had.Name == f.Name; });
                if (!held)
                    if (auto added = db.AddField(ReadLogsTableName, f); !added)
                        return added;
            }
        }
        for (const ReadLogRecord& r : records) {
            if (auto added = db.Execute(
                    "INSERT INTO ReadLogs(LogPath, Device, Inode, LogSize, Digest, Recorded, Starts, FirstMap, "
                    "LastMap, MapCount, StoredLineEnd, StoredFragEnd, StoredMapEnd) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11, ?12)",
                    {dao::Value(r.Path), dao::Value(Digits(r.Device)), dao::Value(Digits(r.Inode)),
                     dao::Value(std::to_string(r.Size)), dao::Value(Digits(r.Digest)), dao::Value(r.Recorded),
                     dao::Value(StartsText(r.Starts)), dao::Value(r.FirstMap), dao::Value(r.LastMap),
                     dao::Value(r.Maps), dao::Value(LineEndText(r.FirstStoredLineEnd)),
                     dao::Value(LineEndText(r.FirstStoredMapEnd))});
                !added)
                return tl::unexpected(added.error());
        }
        // The records just added are of logs this run may not have deleted yet.
        const std::size_t kept = std::max(MaxReadLogRecords, records.size());
        auto trimmed = db.Execute("DELETE FROM ReadLogs WHERE rowid NOT IN "
                                  "(SELECT rowid FROM ReadLogs ORDER BY rowid DESC LIMIT ?1)",
                                  {dao::Value(static_cast<std::int64_t>(kept))});
        if (!trimmed)
            return tl::unexpected(trimmed.error());
        return {};
    });
}

dao::Status DropReadLogRecordsOfDeletedMaps(dao::Database& db)
{
    if (!db.TableExists(ReadLogsTableName))
        return {};
    const auto later = HasLaterFields(db);
    if (!later)
        return tl::unexpected(later.error());
    if (!later->Maps)
        return {};
    auto dropped = db.Execute("DELETE FROM ReadLogs WHERE MapCount > 0 AND NOT EXISTS "
                              "(SELECT 1 FROM Maps WHERE MapID BETWEEN ReadLogs.FirstMap AND ReadLogs.LastMap)");
    if (!dropped)
        return tl::unexpected(dropped.error());
    return {};
}

} // namespace store
