#include "store/FileState.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Runs sql on file through a connection of its own, in SQLite's default journal mode, as a
// database tool does.
void ToolRuns(const fs::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Sets the file's times to a whole second, as a file system that keeps no finer time has them.
void SetWholeSecond(const fs::path& file, time_t second)
{
    const struct timespec times[2] = {{second, 0}, {second, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

} // namespace

// On a file system whose times are coarse, another program can write into the collection file
// and leave it with the size and the time it had: SQLite's change counter in its header tells the
// write all the same (a tool in the default journal mode raises it with every write), so the file
// is not as taken. A tool that only reads the file leaves the counter alone, and the file is as
// taken.
TEST(CollectionFileState, AWriteThatLeavesTheFileTimeAsItWasIsToldByTheChangeCounter)
{
    struct Case
    {
        const char* what;
        std::string sql;
        bool changed;
    };
    const Case cases[] = {
        {"adds a row within a page", "INSERT INTO Games(GameName) VALUES('Tool')", true},
        {"changes a row in place", "UPDATE Games SET GameName = 'QUAKE' WHERE GameName = 'Quake'", true},
        {"reads the file in a transaction", "BEGIN; SELECT count(*) FROM Games; COMMIT", false},
    };
    const time_t second = 1'700'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const fs::path file = home.path() / "stats.kvd";
        ToolRuns(file, "CREATE TABLE Games(GameID INTEGER PRIMARY KEY, GameName TEXT);"
                       "INSERT INTO Games(GameName) VALUES('Quake')");
        SetWholeSecond(file, second);
        const auto taken = store::TakeFileState(file, file.string());
        ASSERT_TRUE(taken && *taken);

        ToolRuns(file, c.sql);
        SetWholeSecond(file, second);
        const auto now = store::TakeFileState(file, file.string());
        ASSERT_TRUE(now && *now);
        // Nothing but the header's counter can tell the write.
        EXPECT_EQ((*now)->Device, (*taken)->Device);
        EXPECT_EQ((*now)->Inode, (*taken)->Inode);
        EXPECT_EQ((*now)->Size, (*taken)->Size);
        EXPECT_EQ((*now)->ModifiedNs, (*taken)->ModifiedNs);

        const store::dao::Status checked = store::CheckUnchanged(**taken, file);
        if (!c.changed) {
            EXPECT_TRUE(checked) << checked.error().Description;
            continue;
        }
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().Number, store::dao::ErrorNumber::ChangedElsewhere);
        EXPECT_EQ(checked.error().Description, store::ChangedElsewhereMessage(file));
    }
}
