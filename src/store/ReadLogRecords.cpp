#include "store/ReadLogRecords.h"

#include "store/StoreDatabase.h"

#include <charconv>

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

} // namespace

dao::TableDef ReadLogsTableDef()
{
    using namespace dao;
    return {std::string(ReadLogsTableName),
            {MemoField("LogPath"), TextField("Device", 20), TextField("Inode", 20), TextField("LogSize", 20),
             TextField("Digest", 20), TextField("Recorded", 19)}};
}

dao::Result<std::vector<ReadLogRecord>> LoadReadLogRecords(const dao::Database& db)
{
    std::vector<ReadLogRecord> records;
    if (!db.TableExists(ReadLogsTableName))
        return records;
    auto rows = db.Query("SELECT LogPath, Device, Inode, LogSize, Digest, Recorded FROM ReadLogs ORDER BY rowid");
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
        records.push_back(std::move(r));
    }
    return records;
}

dao::Status RecordReadLogs(dao::Database& db, const std::vector<ReadLogRecord>& records)
{
    if (records.empty())
        return {};
    return InTransaction(db, [&]() -> dao::Status {
        if (!db.TableExists(ReadLogsTableName))
            if (auto made = db.CreateTable(ReadLogsTableDef()); !made)
                return made;
        for (const ReadLogRecord& r : records) {
            if (auto gone = db.Execute("DELETE FROM ReadLogs WHERE LogPath=?1 OR (Device=?2 AND Inode=?3)",
                                       {dao::Value(r.Path), dao::Value(Digits(r.Device)), dao::Value(Digits(r.Inode))});
                !gone)
                return tl::unexpected(gone.error());
            if (auto added = db.Execute("INSERT INTO ReadLogs(LogPath, Device, Inode, LogSize, Digest, Recorded) "
                                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                                        {dao::Value(r.Path), dao::Value(Digits(r.Device)), dao::Value(Digits(r.Inode)),
                                         dao::Value(std::to_string(r.Size)), dao::Value(Digits(r.Digest)),
                                         dao::Value(r.Recorded)});
                !added)
                return tl::unexpected(added.error());
        }
        auto trimmed = db.Execute("DELETE FROM ReadLogs WHERE rowid NOT IN "
                                  "(SELECT rowid FROM ReadLogs ORDER BY rowid DESC LIMIT ?1)",
                                  {dao::Value(static_cast<std::int64_t>(MaxReadLogRecords))});
        if (!trimmed)
            return tl::unexpected(trimmed.error());
        return {};
    });
}

} // namespace store
