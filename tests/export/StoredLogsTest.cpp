#include "export/StoredLogs.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

std::optional<store::ReadLogRecord> RecordOfFile(const fs::path& file)
{
    const exporting::RunLogFile log(file.string());
    EXPECT_EQ(log.Error(), "");
    return exporting::RecordOfLog(file.string(), log.State(), log.Fd());
}

exporting::StoredPart StoredPartOf(const std::vector<store::ReadLogRecord>& records, const fs::path& file)
{
    const exporting::RunLogFile log(file.string());
    EXPECT_EQ(log.Error(), "");
    return exporting::FindStoredPart(records, log.State(), log.Fd());
}

fs::path WriteLogBytes(const fs::path& log, const std::string& bytes)
{
    std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;
    return log;
}

// Lines of a log up to at least size bytes, each of its own.
std::string LogLines(std::size_t size, const std::string& map = "q2dm")
{
    std::string s;
    for (int i = 0; s.size() < size; ++i)
        s += "\t\tMap\t" + map + std::to_string(i) + "\r\n";
    return s;
}

} // namespace

// A log is known by its bytes alone, wherever it lies: stored when the bytes up to the recorded
// size are those recorded, grown with more after them, and the start of a recorded log when cut
// shorter at one of its recorded line ends. A large log (more than two digest blocks) and a small
// one of few lines, whose every line end is recorded.
TEST(StoredLogs, ALogIsKnownByItsRecordedBytesWhereverItLies)
{
    using Kind = exporting::StoredPart::Kind;
    const std::string large = LogLines(3 * exporting::LogDigestBlock);
    const std::string small = LogLines(150);
    struct Case
    {
        std::string what;
        const std::string& content;
        // After the record: makes the log to look at (the record's file, or another) and says it.
        std::function<fs::path(const fs::path& log, const store::ReadLogRecord& record)> change;
        Kind expected;
        std::int64_t storedBytes; // -1: the whole recorded size
    };
    const auto same = [](const fs::path& log, const store::ReadLogRecord&) { return log; };
    const auto differentAt = [](const std::string& content, std::size_t at) {
        return [&content, at](const fs::path& log, const store::ReadLogRecord&) {
            std::string bytes = content;
            bytes[at] = bytes[at] == 'x' ? 'y' : 'x';
            return WriteLogBytes(log, bytes);
        };
    };
    // logrotate's copytruncate: a dated copy, and the original cut to nothing and written on.
    const auto rotated = [](const fs::path& log, const store::ReadLogRecord&) {
        const fs::path copy = log.parent_path() / "games-20261216.log";
        fs::copy_file(log, copy);
        WriteLogBytes(log, "");
        return copy;
    };
    const auto cutAtRecordedStart = [](const std::string& content, std::size_t start) {
        return [&content, start](const fs::path& log, const store::ReadLogRecord& record) {
            EXPECT_GT(record.Starts.size(), start + 1);
            return WriteLogBytes(log, content.substr(0, static_cast<std::size_t>(record.Starts.at(start).Size)));
        };
    };
    const std::vector<Case> cases = {
        {"unchanged", large, same, Kind::Whole, -1},
        {"copied back as a new file", large,
         [&](const fs::path& log, const store::ReadLogRecord&) {
             fs::remove(log);
             return WriteLogBytes(log, large);
         },
         Kind::Whole, -1},
        {"moved under another name", large,
         [](const fs::path& log, const store::ReadLogRecord&) {
             fs::rename(log, log.parent_path() / "moved.log");
             return log.parent_path() / "moved.log";
         },
         Kind::Whole, -1},
        {"copied by logrotate under a dated name", large, rotated, Kind::Whole, -1},
        {"cut to nothing by logrotate and written on", large,
         [&](const fs::path& log, const store::ReadLogRecord& r) {
             rotated(log, r);
             return WriteLogBytes(log, LogLines(200, "new"));
         },
         Kind::None, 0},
        {"written to after the record", large,
         [&](const fs::path& log, const store::ReadLogRecord&) { return WriteLogBytes(log, large + "more\r\n"); },
         Kind::Grown, -1},
        {"another log in its first block", large, differentAt(large, 10), Kind::None, 0},
        {"another last line", large, differentAt(large, large.size() - 3), Kind::BeginsAs, -3},
        {"cut shorter at a recorded line end", large, cutAtRecordedStart(large, 40), Kind::Start, -2},
        {"a small log cut shorter at any line end", small,
         [&](const fs::path& log, const store::ReadLogRecord&) {
             return WriteLogBytes(log, small.substr(0, small.find("q2dm3") - 6));
         },
         Kind::Start, -2},
        {"cut shorter within a line", small,
         [&](const fs::path& log, const store::ReadLogRecord&) {
             return WriteLogBytes(log, small.substr(0, small.size() - 3));
         },
         Kind::BeginsAs, -3},
        {"its start, then other lines", large,
         [&](const fs::path& log, const store::ReadLogRecord& r) {
             return WriteLogBytes(log, large.substr(0, static_cast<std::size_t>(r.Starts.at(40).Size)) + "other\r\n");
         },
         Kind::BeginsAs, -3},
        {"another log that begins with the same lines", small,
         [&](const fs::path& log, const store::ReadLogRecord&) {
             return WriteLogBytes(log, small.substr(0, small.find("q2dm2") - 6) + LogLines(100, "other"));
         },
         Kind::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const fs::path log = WriteLogBytes(home.path() / "games.log", c.content);
        const auto record = RecordOfFile(log);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Size, static_cast<std::int64_t>(c.content.size()));
        EXPECT_LE(record->Starts.size(), static_cast<std::size_t>(exporting::MaxLogStarts) + 1);
        const fs::path looked = c.change(log, *record);
        const auto part = StoredPartOf({*record}, looked);
        EXPECT_EQ(part.Is, c.expected);
        const auto size = static_cast<std::int64_t>(fs::file_size(looked));
        if (c.storedBytes == -1)
            EXPECT_EQ(part.Bytes, record->Size);
        else if (c.storedBytes == -2)
            EXPECT_EQ(part.Bytes, size);
        else if (c.storedBytes == -3)
            EXPECT_TRUE(part.Bytes > 0 && part.Bytes < size && 2 * part.Bytes >= size) << part.Bytes;
        else
            EXPECT_EQ(part.Bytes, c.storedBytes);
    }
}

// A record counts while the collection holds the maps its log stored: with none of them left it
// says nothing; with some of them deleted, the log may be neither imported nor taken as stored.
// A record of an older version, which knows neither its starts nor its maps, still counts.
TEST(StoredLogs, ARecordCountsWhileTheCollectionHoldsItsMaps)
{
    using Kind = exporting::StoredPart::Kind;
    TempHome home;
    const fs::path log = WriteLogBytes(home.path() / "games.log", LogLines(500));
    auto record = RecordOfFile(log);
    ASSERT_TRUE(record);
    record->FirstMap = 7;
    record->LastMap = 9;
    record->Maps = 3;
    struct Case
    {
        std::int64_t held;
        Kind expected;
    };
    for (const Case& c : {Case{3, Kind::Whole}, Case{1, Kind::MapsDeleted}, Case{0, Kind::None}}) {
        SCOPED_TRACE(c.held);
        record->MapsHeld = c.held;
        EXPECT_EQ(StoredPartOf({*record}, log).Is, c.expected);
    }

    store::ReadLogRecord older = *record;
    older.Starts.clear();
    older.Maps = 0;
    older.MapsHeld = -1;
    EXPECT_EQ(StoredPartOf({older}, log).Is, Kind::Whole);
    WriteLogBytes(log, LogLines(600));
    EXPECT_EQ(StoredPartOf({older}, log).Is, Kind::Grown);
}
