#include "export/StoredLogs.h"

#include "logimport/StdLogFormat.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

std::optional<store::ReadLogRecord> RecordOfFile(const fs::path& file)
{
    const exporting::RunLogFile log(file.string());
    EXPECT_EQ(log.Error(), "");
    return exporting::RecordOfLog(file.string(), log.State(), log.Fd());
}

// The record of file once its import stored frag rows from the line (counted as its reader of
// logType counts them) on, through lastLine, the first stored map's last (-1: not known).
std::optional<store::ReadLogRecord> RecordNotingFirstStoredLine(const fs::path& file, int logType, long long line,
                                                                long long lastLine = -1)
{
    auto record = RecordOfFile(file);
    if (record) {
        const exporting::RunLogFile log(file.string());
        exporting::NoteFirstStoredLine(*record, log.Fd(), logType, line, lastLine);
    }
    return record;
}

// Compared as a run reading logs of logType (a standard log unless told) compares them.
exporting::StoredPart StoredPartOf(const std::vector<store::ReadLogRecord>& records, const fs::path& file,
                                   int logType = 1)
{
    const exporting::RunLogFile log(file.string());
    EXPECT_EQ(log.Error(), "");
    return exporting::FindStoredPart(records, log.State(), log.Fd(), logType);
}

fs::path WriteLogBytes(const fs::path& log, const std::string& bytes)
{
    std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;
    return log;
}

// Lines of a standard log up to at least size bytes, each of its own: maps of one kill each.
std::string LogLines(std::size_t size, const std::string& map = "q2dm")
{
    std::string s;
    for (int i = 0; s.size() < size; ++i)
        s += "\t\tMap\t" + map + std::to_string(i) + "\r\nRanger\tGrunt\tKill\tRailgun\t1\t" + std::to_string(i) +
             "\t50\r\n";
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
        {"another log that begins with the same lines before the first kill", small,
         [&](const fs::path& log, const store::ReadLogRecord&) {
             return WriteLogBytes(log, small.substr(0, small.find("Ranger")) + LogLines(100, "other"));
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
            EXPECT_TRUE(part.Bytes > 0 && part.Bytes < size) << part.Bytes;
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

namespace {

// A day of a server restarted each morning with the same first map: the maps nobody played, each
// with its clock from 0:00, then a game of its own. Standard-log lines (CR LF).
std::string QuietMaps(int maps)
{
    std::string s = "\t\tStdLog\t1.22\r\n";
    for (int m = 0; m < maps; ++m)
        s += "\t\tMap\tq2dm" + std::to_string(m % 3 + 1) + "\r\n\t\tGameStart\t\t\t0\r\n\t\tGameEnd\r\n";
    return s;
}

std::string GameOn(int quietMaps, const std::string& player)
{
    std::string s = "\t\tMap\tq2dm" + std::to_string(quietMaps % 3 + 1) + "\r\n\t\tGameStart\t\t\t0\r\n";
    s += "\t\tPlayerConnect\t" + player + "\t\t1\r\n\t\tPlayerConnect\tGrunt\t\t2\r\n";
    for (int k = 0; k < 30; ++k)
        s += player + "\tGrunt\tKill\tRailgun\t1\t" + std::to_string(10 + k) + "\t50\r\n";
    return s + "\t\tGameEnd\r\n";
}

// The number of the line that starts at offset at of text (1-based).
long long LineAt(const std::string& text, std::size_t at)
{
    return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
}

} // namespace

// A record notes where the first line that gave a stored map a frag row ends. A log that shares
// with the recorded one only what comes before that line (a server's quiet maps, the start of the
// map and the connects of its bots or of a listen server's own player) is another log, however
// much of it that is; one that shares that line may hold the stored map and is refused. A record
// that does not know the line (an older version's) takes the first frag line of the shared bytes
// in its place: it never refuses a log for what it shares before any kill, and still tells its
// own log whole, cut at a kept line end, grown, or cut past a kill.
TEST(StoredLogs, OnlyAShareHoldingAStoredFragMakesALogBeginAsARecordedOne)
{
    using Kind = exporting::StoredPart::Kind;
    const std::string recorded = QuietMaps(40) + GameOn(40, "Ranger");
    const std::size_t firstFrag = recorded.find("Ranger\tGrunt\tKill");
    const std::size_t firstFragEnd = recorded.find('\n', firstFrag) + 1;
    // A line end that the record does not keep, from the given place on.
    const auto notKept = [&](const store::ReadLogRecord& r, std::size_t from) {
        for (std::size_t at = recorded.find('\n', from) + 1; at < recorded.size(); at = recorded.find('\n', at) + 1)
            if (std::none_of(r.Starts.begin(), r.Starts.end(),
                             [&](const store::LogStart& s) { return s.Size == static_cast<std::int64_t>(at); }))
                return at;
        ADD_FAILURE() << "every line end is kept";
        return recorded.size();
    };
    // The recorded game's map, its connects and then kills of another day.
    const std::string sameConnects = recorded.substr(0, firstFrag) + "Visor\tGrunt\tKill\tRailgun\t1\t12\t50\r\n" +
                                     "Grunt\tVisor\tKill\tRailgun\t1\t14\t50\r\n\t\tGameEnd\r\n";
    struct Case
    {
        std::string what;
        std::function<std::string(const store::ReadLogRecord&)> log;
        long long storedLine; // as the import said; -1: not known
        Kind expected;
    };
    const long long line = LineAt(recorded, firstFrag);
    const auto nextDay = [](const store::ReadLogRecord&) { return QuietMaps(44) + GameOn(44, "Visor"); };
    const auto sameStart = [&](const store::ReadLogRecord&) { return sameConnects; };
    const auto firstFragThenAnother = [&](const store::ReadLogRecord&) {
        return recorded.substr(0, firstFragEnd) + GameOn(1, "Visor");
    };
    const auto cutInGame = [&](const store::ReadLogRecord& r) { return recorded.substr(0, notKept(r, firstFragEnd)); };
    const auto cutAtKept = [&](const store::ReadLogRecord& r) {
        return recorded.substr(0, static_cast<std::size_t>(r.Starts.at(r.Starts.size() / 2).Size));
    };
    const auto grown = [&](const store::ReadLogRecord&) { return recorded + GameOn(2, "Visor"); };
    const std::vector<Case> cases = {
        {"the next day: more quiet maps, then its own game", nextDay, line, Kind::None},
        {"a shorter quiet opening, then its own game",
         [](const store::ReadLogRecord&) { return QuietMaps(38) + GameOn(38, "Visor"); }, line, Kind::None},
        {"the recorded game's map and connects, then kills of its own", sameStart, line, Kind::None},
        {"the recorded game's first kill, then another game", firstFragThenAnother, line, Kind::BeginsAs},
        {"cut at a line end of the game that the record does not keep", cutInGame, line, Kind::BeginsAs},
        {"cut within the first kill", [&](const store::ReadLogRecord&) { return recorded.substr(0, firstFragEnd - 3); },
         line, Kind::None},
        {"cut at a line end of the quiet maps that the record does not keep",
         [&](const store::ReadLogRecord& r) { return recorded.substr(0, notKept(r, 0)); }, line, Kind::None},
        {"grown", grown, line, Kind::Grown},
        {"grown, of a log that stored no map", grown, 0, Kind::None},
        {"not knowing the line: the next day", nextDay, -1, Kind::None},
        {"not knowing the line: the same map and connects, then kills of its own", sameStart, -1, Kind::None},
        {"not knowing the line: kills up to a kept line end, then another game",
         [&](const store::ReadLogRecord& r) {
             const auto kept = std::find_if(r.Starts.begin(), r.Starts.end(), [&](const store::LogStart& s) {
                 return s.Size > static_cast<std::int64_t>(firstFragEnd);
             });
             return recorded.substr(0, static_cast<std::size_t>(kept->Size)) + GameOn(1, "Visor");
         },
         -1, Kind::BeginsAs},
        {"not knowing the line: cut past a kill", cutInGame, -1, Kind::BeginsAs},
        {"not knowing the line: cut at a kept line end", cutAtKept, -1, Kind::Start},
        {"not knowing the line: grown", grown, -1, Kind::Grown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const fs::path log = WriteLogBytes(home.path() / "games.log", recorded);
        auto record = RecordNotingFirstStoredLine(log, 1, c.storedLine);
        ASSERT_TRUE(record);
        const std::int64_t noted = c.storedLine > 0 ? static_cast<std::int64_t>(firstFragEnd) : c.storedLine;
        EXPECT_EQ(record->FirstStoredLineEnd, noted);
        const std::string content = c.log(*record);
        ASSERT_NE(content, recorded);
        const auto part = StoredPartOf({*record}, WriteLogBytes(home.path() / "other.log", content));
        EXPECT_EQ(part.Is, c.expected);
        // Nothing proves such a log stored: no message tells to delete it.
        const std::string why = exporting::WhyNotImportedAgain("other.log", part);
        EXPECT_EQ(why.find("can be deleted"), std::string::npos) << why;
        EXPECT_EQ(why.find("delete it"), std::string::npos) << why;
    }
}

// The first stored line is found as its reader counts lines: at CR or LF for a standard log of
// either kind (an LF right after a CR part of the line end), at LF for the others; the last line
// may have no end.
TEST(StoredLogs, TheFirstStoredLineEndsWhereItsReaderEndsIt)
{
    struct Case
    {
        std::string content;
        int logType;
        long long line;
        std::int64_t end; // -1: not known
    };
    const std::vector<Case> cases = {
        {"a\r\nbb\r\ncc\r\n", 1, 2, 7}, {"a\rbb\rcc\r", 1, 2, 5}, {"a\r\nbb\ncc\r\n", 1, 2, 6},
        {"a\nbb\r\ncc\n", 2, 2, 6},     {"a\nbb\rcc\n", 2, 2, 5}, {"a\nbb\ncc", 5, 3, 7},
        {"a\r\nbb\r", 1, 2, 6},         {"a\rb\nc\n", 5, 1, 4},   {"a\nbb\n", 5, 3, -1},
        {"a\nbb\n", 5, 0, 0},           {"a\nbb\n", 5, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content + " " + std::to_string(c.line));
        TempHome home;
        const fs::path log = WriteLogBytes(home.path() / "games.log", c.content);
        auto record = RecordNotingFirstStoredLine(log, c.logType, c.line);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->FirstStoredLineEnd, c.end);
        if (c.end <= 0)
            continue;
        // The log cut there is a recorded start of it.
        const fs::path cut =
            WriteLogBytes(home.path() / "cut.log", c.content.substr(0, static_cast<std::size_t>(c.end)));
        const auto part = StoredPartOf({*record}, cut);
        EXPECT_TRUE(part.Is == exporting::StoredPart::Kind::Start || part.Is == exporting::StoredPart::Kind::Whole);
        EXPECT_EQ(part.Bytes, c.end);
    }
}

// A record that knows where its first stored map's last row ends refuses a log as beginning as it
// only where the shared bytes hold that map whole, or where the log ends before the record can
// tell its last bytes. Another day of a server restarted on the same map, whose opening and first
// kill are the recorded day's byte for byte and whose kills then are its own, is another log; so
// is a day that shares the recorded one up to any of its kills but the last. Copies of the
// recorded log are told as before: whole, cut at a line end, cut within the map, edited after it.
TEST(StoredLogs, ALogThatDiffersBeforeTheFirstStoredMapEndsIsAnotherGame)
{
    using Kind = exporting::StoredPart::Kind;
    // The map's first kill is shared; a game of 100 kills, then a second map.
    const auto day = [](const std::string& player, int from) {
        std::string s = QuietMaps(2) + "\t\tMap\tq2dm3\r\n\t\tGameStart\t\t\t0\r\n\t\tPlayerConnect\tGrunt\t\t0\r\n";
        s += "Grunt\tGrunt\tSuicide\tLava\t-1\t3\t50\r\n";
        s += "\t\tPlayerConnect\t" + player + "\t\t5\r\n";
        for (int k = 0; k < 100; ++k)
            s += player + "\tGrunt\tKill\tRailgun\t1\t" + std::to_string(from + k) + "\t50\r\n";
        return s + "\t\tGameEnd\r\n" + GameOn(7, player + "Two");
    };
    const std::string recorded = day("Ranger", 10);
    const std::size_t firstFragEnd = recorded.find('\n', recorded.find("Grunt\tGrunt\tSuicide")) + 1;
    const std::size_t lastRow = recorded.rfind("Ranger\tGrunt\tKill");
    const std::size_t mapEnd = recorded.find('\n', lastRow) + 1;
    const std::size_t tenthKill = [&] {
        std::size_t at = recorded.find("Ranger\tGrunt\tKill");
        for (int k = 0; k < 10; ++k)
            at = recorded.find('\n', at) + 1;
        return at;
    }();
    struct Case
    {
        std::string what;
        std::string log;
        Kind expected;
        bool untold;
    };
    std::string editedInMap = recorded;
    editedInMap.replace(tenthKill, 6, "Ranged");
    std::string editedAfterMap = recorded;
    editedAfterMap.replace(editedAfterMap.rfind("RangerTwo"), 9, "RangerSix");
    const std::vector<Case> cases = {
        {"another day: the opening and first kill, then kills of its own", day("Tank", 10), Kind::None, false},
        {"another day: the same first ten kills, then its own", editedInMap, Kind::None, false},
        {"the recorded log edited after its first map", editedAfterMap, Kind::BeginsAs, false},
        {"the recorded log cut after its first kill", recorded.substr(0, firstFragEnd), Kind::Start, false},
        {"the recorded log cut after its first map", recorded.substr(0, mapEnd), Kind::Start, false},
        {"the recorded log cut within a line of its first map", recorded.substr(0, tenthKill - 4), Kind::BeginsAs,
         true},
        {"the recorded log cut within its second map", recorded.substr(0, recorded.size() - 40), Kind::BeginsAs, true},
        {"the recorded log whole", recorded, Kind::Whole, false},
    };
    for (const int logType : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + ", kind " + std::to_string(logType));
            TempHome home;
            const fs::path log = WriteLogBytes(home.path() / "games.log", recorded);
            auto record = RecordNotingFirstStoredLine(log, logType, LineAt(recorded, firstFragEnd - 1),
                                                      LineAt(recorded, lastRow));
            ASSERT_TRUE(record);
            EXPECT_EQ(record->FirstStoredLineEnd, static_cast<std::int64_t>(firstFragEnd));
            EXPECT_EQ(record->FirstStoredMapEnd, static_cast<std::int64_t>(mapEnd));
            const auto part = StoredPartOf({*record}, WriteLogBytes(home.path() / "other.log", c.log), logType);
            EXPECT_EQ(part.Is, c.expected);
            if (c.expected != Kind::BeginsAs)
                continue;
            EXPECT_EQ(part.Untold, c.untold);
            const std::string why = exporting::WhyNotImportedAgain("other.log", part);
            EXPECT_NE(why.find(c.untold ? "(a copy cut shorter?)" : "(an edited copy?)"), std::string::npos) << why;
            EXPECT_NE(why.find(part.Bytes >= record->FirstStoredMapEnd ? "a whole map stored from it included"
                                                                       : "lines of a map stored from it included"),
                      std::string::npos)
                << why;
        }
    }
}

namespace {

// A day of a server restarted each morning on the same map, as a standard log (kind 1) or a
// Quake III Arena log (kind 5): the same opening and, at the same second, the world kills the same
// bot; then the day's player kills it kills times, the map ends, and a second map of the day's
// player follows.
std::string RestartedDay(int logType, const std::string& player, int kills)
{
    std::string s;
    const auto map = [&](const std::string& name) {
        if (logType == 5)
            s += "  0:00 ------------------------------------------------------------\n  0:00 InitGame: "
                 "\\sv_hostname\\Morning\\g_gametype\\0\\mapname\\" +
                 name + "\n  0:00 ClientConnect: 0\n  0:00 ClientUserinfoChanged: 0 n\\Sarge\\t\\0\n";
        else
            s += "\t\tMap\t" + name + "\r\n\t\tGameStart\t\t\t0\r\n\t\tPlayerConnect\tSarge\t\t0\r\n";
    };
    const auto kill = [&](const std::string& killer, int second) {
        if (logType == 5)
            s += "  0:" + std::to_string(10 + second % 50) +
                 (killer == "<world>" ? " Kill: 1022 0 22: " : " Kill: 1 0 10: ") + killer + " killed Sarge by " +
                 (killer == "<world>" ? "MOD_TRIGGER_HURT" : "MOD_RAILGUN") + "\n";
        else
            s += killer + "\tSarge\t" + (killer == "Sarge" ? "Suicide\tLava\t-1\t" : "Kill\tRailgun\t1\t") +
                 std::to_string(second) + "\t50\r\n";
    };
    const auto join = [&] {
        if (logType == 5)
            s += "  0:06 ClientConnect: 1\n  0:06 ClientUserinfoChanged: 1 n\\" + player + "\\t\\0\n";
        else
            s += "\t\tPlayerConnect\t" + player + "\t\t6\r\n";
    };
    const std::string end = logType == 5 ? "  1:00 Exit: Fraglimit hit.\n  1:00 ShutdownGame:\n" : "\t\tGameEnd\r\n";
    if (logType == 1)
        s += "\t\tStdLog\t1.22\r\n";
    map("q3dm17");
    kill(logType == 5 ? "<world>" : "Sarge", 5);
    join();
    for (int k = 0; k < kills; ++k)
        kill(player, 10 + k);
    s += end;
    map("q3dm6");
    join();
    for (int k = 0; k < 20; ++k)
        kill(player, 10 + k);
    return s + end;
}

} // namespace

// A record of the previous version knows where its first stored frag line ends, not where that
// map ends. The log tells it: where the log's own map of that frag line has a frag line past the
// record's first line end at which the two differ, they differ while that map is open in both,
// and the log holds another game (another morning that began with the same kill). Where the log's
// map is over before that, the collection tells it: a map of that line that ends with fewer frag
// lines than the collection holds rows of the stored map is another game (a warm-up, a map changed
// early), while a copy holds them all. Without those rows, such a log is refused as before; copies
// of the recorded log are told as before either way, a copy cut within the map included.
TEST(StoredLogs, APreviousVersionsRecordTellsAnotherDayByTheLogsOwnFirstMap)
{
    using Kind = exporting::StoredPart::Kind;
    for (const int logType : {1, 5}) {
        // A long first game: the record keeps few of its line ends.
        const std::string recorded = RestartedDay(logType, "Ranger", 400);
        const std::size_t firstFrag = recorded.find(logType == 5 ? "Kill:" : "Sarge\tSarge\tSuicide");
        const std::size_t firstFragEnd = recorded.find('\n', firstFrag) + 1;
        const std::size_t secondMap = recorded.find(logType == 5 ? "q3dm6" : "\t\tMap\tq3dm6");
        const std::size_t firstMapEnd = recorded.find(logType == 5 ? "  1:00 Exit:" : "\t\tGameEnd");
        std::size_t fourthKill = recorded.find(logType == 5 ? "Ranger killed" : "Ranger\tSarge");
        for (int k = 0; k < 3; ++k)
            fourthKill = recorded.find('\n', fourthKill) + 1;
        std::string editedAfterMap = recorded;
        editedAfterMap.replace(editedAfterMap.rfind("Ranger"), 6, "Rangor");
        struct Case
        {
            std::string what;
            std::string log;
            // The collection's rows not known; nothing where it hangs on which line ends the record
            // keeps near the shared kill.
            std::optional<Kind> byTheLog;
            Kind byTheCollection; // known
        };
        const std::vector<Case> cases = {
            {"another morning: the same first kill, then its own game", RestartedDay(logType, "Tank", 40), Kind::None,
             Kind::None},
            {"another morning with a shorter game of its own", RestartedDay(logType, "Tank", 12), Kind::None,
             Kind::None},
            {"another morning whose first map is a warm-up of three kills", RestartedDay(logType, "Tank", 3),
             std::nullopt, Kind::None},
            {"another morning whose map ends at the shared kill", RestartedDay(logType, "Tank", 0), Kind::BeginsAs,
             Kind::None},
            {"the recorded log edited after its first map", editedAfterMap, Kind::BeginsAs, Kind::BeginsAs},
            {"the recorded log cut within its first map", recorded.substr(0, secondMap - 30), Kind::BeginsAs,
             Kind::BeginsAs},
            {"the recorded log cut within its first map's last kill", recorded.substr(0, firstMapEnd - 6),
             Kind::BeginsAs, Kind::BeginsAs},
            {"the recorded log cut within its fourth kill", recorded.substr(0, fourthKill + 10), Kind::BeginsAs,
             Kind::BeginsAs},
            {"the recorded log cut after its first kill", recorded.substr(0, firstFragEnd), Kind::Start, Kind::Start},
            {"the recorded log whole", recorded, Kind::Whole, Kind::Whole},
            {"the recorded log grown", recorded + RestartedDay(logType, "Tank", 20), Kind::Grown, Kind::Grown},
        };
        for (const Case& c : cases) {
            for (const bool rowsKnown : {false, true}) {
                SCOPED_TRACE(c.what + ", kind " + std::to_string(logType) +
                             (rowsKnown ? ", the stored map's rows known" : ""));
                TempHome home;
                const fs::path log = WriteLogBytes(home.path() / "games.log", recorded);
                // As the previous version noted it: the first stored line alone.
                auto record = RecordNotingFirstStoredLine(log, logType, LineAt(recorded, firstFrag));
                ASSERT_TRUE(record);
                ASSERT_EQ(record->FirstStoredLineEnd, static_cast<std::int64_t>(firstFragEnd));
                ASSERT_EQ(record->FirstStoredMapEnd, -1);
                if (rowsKnown) {
                    // The first map's 401 frag lines as the collection holds them; a Quake III Arena
                    // map also holds the pickups of its Item lines, which are no Kill lines.
                    record->FirstMapKillRows = 401;
                    record->FirstMapFragRows = logType == 5 ? 480 : 401;
                }
                const auto part = StoredPartOf({*record}, WriteLogBytes(home.path() / "other.log", c.log), logType);
                if (rowsKnown) {
                    EXPECT_EQ(part.Is, c.byTheCollection);
                } else if (c.byTheLog) {
                    EXPECT_EQ(part.Is, *c.byTheLog);
                }
            }
        }
    }
}

// The records and the kept lines cut a log's lines where its reader does: a CR LF split between two
// reads of a block ends one line, a lone CR or LF ends one in a standard log, and a line too long
// for the reader is one line. Each line's end as the first stored line, and each line kept alone,
// are the splitter's.
TEST(StoredLogs, TheRecordsAndTheKeptLinesCutLinesAsTheReaderDoes)
{
    // A CR at the last byte of the first 64 KiB block, its LF the first of the next.
    std::string log = "\t\tStdLog\t1.22\r\n";
    while (log.size() < 65536 - 40)
        log += "\t\tMap\tq2dm1\r\n";
    log += std::string(65535 - log.size(), 'm') + "\r\n";
    log += "a\rb\nc\r\r\n" + std::string(logimport::MaxLogLineBytes + 5, 'z') + "\r\nlast";
    std::vector<std::int64_t> ends;
    logimport::LogLineSplitter splitter = logimport::LogLineSplitter::OfLogFile(1);
    const auto onEnd = [&](std::int64_t end) { ends.push_back(end); };
    splitter.Feed(
        log, [&](std::string_view, std::int64_t end) { onEnd(end); }, onEnd);
    splitter.Finish([&](std::string_view, std::int64_t end) { onEnd(end); }, onEnd);
    ASSERT_EQ(ends.back(), static_cast<std::int64_t>(log.size()));
    ASSERT_NE(std::find(ends.begin(), ends.end(), 65537), ends.end());

    TempHome home;
    const fs::path path = WriteLogBytes(home.path() / "games.log", log);
    const exporting::RunLogFile file(path.string());
    const auto record = RecordOfFile(path);
    ASSERT_TRUE(record);
    const long long count = static_cast<long long>(ends.size());
    for (long long line = count - 8; line <= count; ++line) {
        SCOPED_TRACE(line);
        auto noted = *record;
        exporting::NoteFirstStoredLine(noted, file.Fd(), 1, line);
        EXPECT_EQ(noted.FirstStoredLineEnd, ends[static_cast<std::size_t>(line - 1)]);
        const exporting::KeptLines kept = exporting::KeepLinesOfLog(file.Fd(), 1, {line}, home.path(), path.string());
        ASSERT_EQ(kept.Error, "");
        std::ifstream in(kept.File, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto from = static_cast<std::size_t>(ends[static_cast<std::size_t>(line - 2)]);
        EXPECT_EQ(bytes, log.substr(from, static_cast<std::size_t>(ends[static_cast<std::size_t>(line - 1)]) - from));
        fs::remove(kept.File);
    }
}

// A frag line too long for the reader is dropped by it, so it gives no map a row: a record that
// does not know where its stored maps begin does not take the bytes up to it for a stored frag,
// and a log that shares only them is another log.
TEST(StoredLogs, ALineTooLongForTheReaderIsNoFragOfARecord)
{
    using Kind = exporting::StoredPart::Kind;
    const std::string opening = "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n"
                                "Ranger\tGrunt\tKill\tRailgun\t1\t10\t50" +
                                std::string(logimport::MaxLogLineBytes, ' ') + "\r\n";
    const std::string recorded = opening + "\t\tGameEnd\r\n" + GameOn(1, "Ranger");
    TempHome home;
    const fs::path log = WriteLogBytes(home.path() / "games.log", recorded);
    auto record = RecordOfFile(log);
    ASSERT_TRUE(record);
    ASSERT_NE(
        std::find_if(record->Starts.begin(), record->Starts.end(),
                     [&](const store::LogStart& s) { return s.Size == static_cast<std::int64_t>(opening.size()); }),
        record->Starts.end());
    ASSERT_EQ(record->FirstStoredLineEnd, -1);
    const auto part = StoredPartOf({*record}, WriteLogBytes(home.path() / "other.log", opening + GameOn(2, "Tank")), 1);
    EXPECT_EQ(part.Is, Kind::None);
}

// The command a grown log's message offers is run by an operator's shell as it is copied: a log
// whose name holds blanks, quotes or a command substitution is still one word there, and the
// command cuts that log and nothing else.
TEST(StoredLogs, TheGrownLogsCommandTakesAnyLogNameAsOneWord)
{
    TempHome home;
    const std::string header = "\t\tStdLog\t1.22\r\n";
    const std::string stored = header + "\t\tMap\tq2dm1\r\n";
    const std::string more = "\t\tMap\tq2dm2\r\n";
    for (const std::string name : {"server1.log", "server 1's log", "$(touch pwned).log", "a;touch pwned`x`.log"}) {
        SCOPED_TRACE(name);
        const fs::path log = WriteLogBytes(home.path() / name, stored + more);
        exporting::StoredPart part;
        part.Is = exporting::StoredPart::Kind::Grown;
        part.Record.Path = log.string();
        part.Record.Recorded = "2026-12-15 23:00:00";
        part.Bytes = static_cast<std::int64_t>(stored.size());
        part.StandardLog = true;
        part.HeaderStart = 0;
        part.HeaderEnd = static_cast<std::int64_t>(header.size());
        const std::string said = exporting::WhyNotImportedAgain(log.string(), part);
        const std::size_t from = said.find("for instance: ");
        const std::size_t to = said.find("), then run again.", from);
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << said;
        const std::string command = said.substr(from + 14, to - from - 14);
        // The command handed to sh -c as one argument, as a terminal would run the pasted line.
        const fs::path script = home.path() / "remedy.sh";
        std::ofstream(script, std::ios::binary) << command << "\n";
        ASSERT_EQ(std::system(("cd '" + home.path().string() + "' && sh ./remedy.sh").c_str()), 0) << command;
        std::ifstream in(log, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, header + more) << command;
        EXPECT_FALSE(fs::exists(home.path() / "pwned")) << command;
        EXPECT_FALSE(fs::exists(log.string() + ".rest")) << command;
        fs::remove(log);
        fs::remove(script);
    }
}
