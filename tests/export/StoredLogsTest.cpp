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

exporting::StoredPart::Kind StoredPartOf(const std::vector<store::ReadLogRecord>& records, const fs::path& file)
{
    const exporting::RunLogFile log(file.string());
    EXPECT_EQ(log.Error(), "");
    return exporting::FindStoredPart(records, file.string(), log.State(), log.Fd()).Is;
}

} // namespace

// A log is known by its path or its file, and stored when the bytes up to the recorded size are
// those recorded; what was added after them makes it grown. Larger than two digest blocks, so
// that both the first and the last block count.
TEST(StoredLogs, ALogIsStoredWhenItsRecordedBytesAreTheSame)
{
    using Kind = exporting::StoredPart::Kind;
    const std::string content = [] {
        std::string s;
        for (int i = 0; s.size() < 3 * exporting::LogDigestBlock; ++i)
            s += "\t\tMap\tq2dm" + std::to_string(i) + "\r\n";
        return s;
    }();
    struct Case
    {
        std::string what;
        std::function<fs::path(const fs::path& log)> change; // after the record; the log's path then
        Kind expected;
    };
    const auto write = [](const fs::path& log, const std::string& bytes) {
        std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;
        return log;
    };
    const auto differentAt = [&](std::size_t at) {
        return [&, at](const fs::path& log) {
            std::string bytes = content;
            bytes[at] = bytes[at] == 'x' ? 'y' : 'x';
            return write(log, bytes);
        };
    };
    const std::vector<Case> cases = {
        {"unchanged", [](const fs::path& log) { return log; }, Kind::Whole},
        {"copied back as a new file",
         [&](const fs::path& log) {
             fs::remove(log);
             return write(log, content);
         },
         Kind::Whole},
        {"moved under another name",
         [&](const fs::path& log) {
             fs::rename(log, log.parent_path() / "moved.log");
             return log.parent_path() / "moved.log";
         },
         Kind::Whole},
        {"written to after the record", [&](const fs::path& log) { return write(log, content + "more\r\n"); },
         Kind::Grown},
        {"another log in its first block", differentAt(10), Kind::None},
        {"another log in its last block", differentAt(content.size() - 3), Kind::None},
        {"cut short", [&](const fs::path& log) { return write(log, content.substr(0, content.size() - 1)); },
         Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const fs::path log = home.path() / "games.log";
        write(log, content);
        const auto record = RecordOfFile(log);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Size, static_cast<std::int64_t>(content.size()));
        EXPECT_EQ(StoredPartOf({*record}, c.change(log)), c.expected);
    }

    // A record of another path and another file says nothing of this log, even with its bytes.
    TempHome home;
    const fs::path log = home.path() / "games.log";
    write(log, content);
    auto record = RecordOfFile(log);
    ASSERT_TRUE(record);
    record->Path = (home.path() / "other.log").string();
    record->Inode += 1;
    EXPECT_EQ(StoredPartOf({*record}, log), Kind::None);
}
