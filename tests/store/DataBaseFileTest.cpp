#include "store/DataBaseFile.h"

#include "shared/CategoryTable.h"
#include "store/FileState.h"
#include "store/KVOptions.h"
#include "store/Schema.h"
#include "store/SchemaChecks.h"
#include "store/SqliteHolders.h"

#include "StoreTestSupport.h"
#include "support/RecordingUserInterface.h"
#include "support/SqliteFiles.h"
#include "support/SqliteLeftovers.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using store::dao::FieldType;
using store::dao::Value;
namespace fs = std::filesystem;

class DataBaseFileTest : public ::testing::Test
{
protected:
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    store::Collection c;
    shared::TableView view = shared::TableView::Regular;
    store::DataBaseHooks hooks;
    std::vector<std::string> opened; // the recent-database list

    void SetUp() override
    {
        c.KVOptions = store::StartupKVOptions();
        hooks.Opened = [this](const store::Collection& col) { opened.push_back(col.DataBaseFileName); };
    }

    fs::path FromFixture(const std::string& script)
    {
        const fs::path file = home.path() / "user" / (script + ".kvd");
        fs::create_directories(file.parent_path());
        storetest::MakeCollectionFile(file, storetest::Fixture(script + ".sql"));
        return file;
    }

    store::LoadResult Open(const fs::path& file) { return store::LoadDataBase(c, file.string(), view, ui, hooks); }

    std::int64_t Count(const store::dao::Database& db, const std::string& sql)
    {
        auto r = db.Query(sql);
        EXPECT_TRUE(r) << (r ? "" : r.error().Description);
        return r && !r->Rows.empty() ? r->Rows.front().front().AsLong() : -1;
    }

    bool HasField(const store::dao::Database& db, const std::string& table, const std::string& field)
    {
        auto fields = db.Fields(table);
        if (!fields)
            return false;
        for (const auto& f : *fields)
            if (f.Name == field)
                return true;
        return false;
    }
};

TEST_F(DataBaseFileTest, NewDatabaseHoldsTheDefaultRowsAndEveryOption)
{
    const fs::path file = home.path() / "stats.kvd";
    home.Write("stats.kvd", "an old file of that name");
    c.DataBaseFileName = file.string();
    ASSERT_TRUE(store::NewDataBase(c, view, ui, hooks));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(opened, std::vector<std::string>{file.string()});
    EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));

    store::dao::Database user;
    ASSERT_TRUE(user.Open(file));
    auto tables = user.TableNames();
    EXPECT_EQ(*tables, (std::vector<std::string>{"Games", "Maps", "Players", "Clans", "Weapon", "TypeOfScore",
                                                 "Formulars", "FElements"}));
    for (const char* table : {"Games", "Maps", "Players", "Clans", "Formulars", "FElements"})
        EXPECT_EQ(Count(user, std::string("SELECT count(*) FROM ") + table), 0) << table;

    auto weapons = user.Query("SELECT WeaponID, WeaponName FROM Weapon ORDER BY rowid");
    ASSERT_EQ(weapons->Rows.size(), 31u);
    for (std::size_t i = 0; i < 31; ++i)
        EXPECT_EQ(weapons->Rows[i][0], Value(static_cast<int>(i + 1)));
    EXPECT_EQ(weapons->Rows[30][1], Value("Grapple"));
    EXPECT_EQ(weapons->Rows[13][1], Value("Railgun"));

    // id, kind (1 event, 2 computed), totals row (1 average, 2 sum)
    const int kinds[22][3] = {{1, 1, 2},  {2, 1, 2},  {3, 1, 2},  {4, 2, 2},  {5, 2, 1},  {6, 2, 1},
                              {7, 2, 1},  {8, 2, 1},  {9, 2, 1},  {10, 2, 1}, {11, 2, 1}, {12, 1, 2},
                              {13, 1, 2}, {14, 1, 2}, {15, 1, 2}, {16, 1, 2}, {17, 1, 2}, {18, 1, 2},
                              {19, 2, 1}, {20, 2, 1}, {21, 2, 2}, {22, 2, 2}};
    auto types = user.Query("SELECT TypeOfScoreID, TypeOfScore, TypeOfScoreType, TypeOfScoreAvOrSumTotal, SortBy, "
                            "Display, TypeOfScoreOrder, TypeOfScoreDispMin, TypeOfScoreDispMax FROM TypeOfScore "
                            "ORDER BY rowid");
    ASSERT_EQ(types->Rows.size(), 22u);
    for (std::size_t i = 0; i < 22; ++i) {
        const auto& row = types->Rows[i];
        SCOPED_TRACE(row[1].AsText());
        EXPECT_EQ(row[0], Value(kinds[i][0]));
        EXPECT_EQ(row[1], Value(shared::BuiltInTypeOfScoreNames[i]));
        EXPECT_EQ(row[2], Value(kinds[i][1]));
        EXPECT_EQ(row[3], Value(kinds[i][2]));
        EXPECT_EQ(row[4], Value(i == 0 ? -1 : 0));
        EXPECT_EQ(row[5], Value(-1));
        EXPECT_EQ(row[6], Value(kinds[i][0]));
        EXPECT_EQ(row[7], Value(0));
        EXPECT_EQ(row[8], Value(0));
    }

    // The user's file as made: every option, ClanAb without ClanAbr, no version yet.
    auto props = user.Properties();
    EXPECT_EQ(props->size(), static_cast<std::size_t>(store::KVOptionKeyCount));
    EXPECT_EQ(user.GetProperty("UseTemplate")->Val, Value(1));
    EXPECT_EQ(user.GetProperty("MinKillsPerMap")->Val, Value(1));
    EXPECT_EQ(user.GetProperty("DefaultTemplate")->Val, Value(1));
    EXPECT_EQ(user.GetProperty("GraphWidth")->Val, Value(700));
    EXPECT_EQ(user.GetProperty("HTMLDir")->Val, Value("none"));
    EXPECT_EQ(user.GetProperty("IgnorePlayer")->Val, Value("none"));
    EXPECT_EQ(user.GetProperty("DataDir")->Val, Value(store::AppDir()));
    EXPECT_EQ(user.GetProperty("ViewTable")->Val, Value(0));
    EXPECT_EQ(user.GetProperty("KVVersion").error().Number, store::dao::ErrorNumber::PropertyNotFound);
    EXPECT_TRUE(HasField(user, "Clans", "ClanAb"));
    EXPECT_FALSE(HasField(user, "Clans", "ClanAbr"));
    EXPECT_EQ(user.Locale(), store::DataBaseLocale);

    // The working copy got the first opening's additions.
    EXPECT_EQ(c.DB.GetProperty("KVVersion")->Val, Value(2.6));
    EXPECT_TRUE(HasField(c.DB, "Clans", "ClanAbr"));
    EXPECT_FALSE(c.DataBaseChanged);
    EXPECT_EQ(view, shared::TableView::Ranking); // Regular is never restored
}

TEST_F(DataBaseFileTest, OldCollectionsAreUpgradedInTheWorkingCopyOnly)
{
    struct Case
    {
        const char* script;
        std::int64_t typeRows;
    };
    for (const Case& fixture :
         {Case{"version-2.4", 22}, Case{"version-2.5", 5}, Case{"no-weapon-no-typeofscore", 22}}) {
        SCOPED_TRACE(fixture.script);
        const fs::path file = FromFixture(fixture.script);
        const std::string before = testsupport::ReadFileBytes(file);

        ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
        EXPECT_EQ(testsupport::ReadFileBytes(file), before);
        EXPECT_FALSE(c.DataBaseChanged);
        store::dao::Database& db = c.DB;
        EXPECT_EQ(db.GetProperty("KVVersion")->Val, Value(2.6));
        EXPECT_EQ(Count(db, "SELECT count(*) FROM TypeOfScore"), fixture.typeRows);
        EXPECT_EQ(Count(db, "SELECT count(*) FROM TypeOfScore WHERE TypeOfScore='Mod Total'"), 1);
        EXPECT_EQ(Count(db, "SELECT count(*) FROM TypeOfScore WHERE TypeOfScore='Total'"), 1);
        for (const char* field : {"TypeOfScoreOrder", "TypeOfScoreType", "TypeOfScoreAvOrSumTotal",
                                  "TypeOfScoreDispMin", "TypeOfScoreDispMax"})
            EXPECT_TRUE(HasField(db, "TypeOfScore", field)) << field;
        EXPECT_TRUE(db.TableExists("Formulars"));
        EXPECT_TRUE(db.TableExists("FElements"));
        EXPECT_TRUE(db.TableExists("Weapon"));
        EXPECT_TRUE(HasField(db, "Maps", "PatchName"));
        EXPECT_TRUE(HasField(db, "Clans", "ClanAbr"));

        // Saved, it is a current collection; opening it again changes nothing more.
        ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks));
        store::dao::Database saved;
        ASSERT_TRUE(saved.Open(file));
        const std::string savedDump = storetest::Dump(saved);
        saved.Close();
        EXPECT_NE(savedDump.find("prop KVVersion:7=2.6"), std::string::npos);
        const std::string savedBytes = testsupport::ReadFileBytes(file);
        ASSERT_EQ(Open(file), store::LoadResult::Opened);
        EXPECT_EQ(storetest::Dump(c.DB), savedDump);
        EXPECT_FALSE(c.DataBaseChanged);
        EXPECT_EQ(testsupport::ReadFileBytes(file), savedBytes);
    }
}

TEST_F(DataBaseFileTest, OpeningCompletesEveryFragTableThatLacksScoreOrTime)
{
    // "1" of the fixture has neither field; the others are written the ways a definition can name them.
    const fs::path file = FromFixture("version-2.4");
    {
        store::dao::Database db;
        ASSERT_TRUE(db.Open(file));
        ASSERT_TRUE(
            db.Execute("CREATE TABLE \"2\" (Killer VARCHAR(50), Target VARCHAR(50), Art SMALLINT, Score INTEGER);"
                       "CREATE TABLE \"3\" (\"Killer\" TEXT, \"SCORE\" INTEGER, \"Time\" INTEGER);"
                       "CREATE TABLE \"4\" (\"Killer\" TEXT, \"Scores\" INTEGER, \"Timer\" INTEGER);"
                       "CREATE TABLE \"5\" (Killer TEXT, Note TEXT DEFAULT '\"score\" \"time\"')"));
    }
    ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
    for (const char* table : {"1", "2", "3", "4", "5"}) {
        auto fields = c.DB.Fields(table);
        ASSERT_TRUE(fields) << table;
        int found = 0;
        for (const auto& f : *fields)
            found += store::dao::EqualsName(f.Name, "Score") + store::dao::EqualsName(f.Name, "Time");
        EXPECT_EQ(found, 2) << table;
    }
}

TEST_F(DataBaseFileTest, TheStepTo25DerivesKindsFromNames)
{
    ASSERT_EQ(Open(FromFixture("version-2.4")), store::LoadResult::Opened);
    auto rows = c.DB.Query("SELECT TypeOfScore, TypeOfScoreID, TypeOfScoreOrder, TypeOfScoreType, "
                           "TypeOfScoreAvOrSumTotal, SortBy, TypeOfScoreDispMin FROM TypeOfScore ORDER BY rowid");
    ASSERT_EQ(rows->Rows.size(), 22u);
    for (const auto& row : rows->Rows) {
        SCOPED_TRACE(row[0].AsText());
        EXPECT_EQ(row[2], row[1]);   // the order is the id
        EXPECT_EQ(row[5], Value(0)); // nothing sorts until the person chooses
    }
    const auto& armor = rows->Rows[18];
    EXPECT_EQ(armor[3], Value(1)); // an upgraded "Armor" counts as a score event and is summed
    EXPECT_EQ(armor[4], Value(2));
    EXPECT_EQ(rows->Rows[4][3], Value(2)); // Efficiency: computed, averaged
    EXPECT_EQ(rows->Rows[4][4], Value(1));
    EXPECT_EQ(rows->Rows[20][0], Value("Mod Total"));
    EXPECT_EQ(rows->Rows[20][1], Value(21));
    EXPECT_EQ(rows->Rows[21][0], Value("Total"));
    EXPECT_EQ(rows->Rows[21][1], Value(22));
    EXPECT_EQ(rows->Rows[21][3], Value(2));
    EXPECT_EQ(rows->Rows[21][4], Value(2));

    // The frag table got Score and Time; its rows read them as empty.
    EXPECT_TRUE(HasField(c.DB, "1", "Score"));
    EXPECT_TRUE(HasField(c.DB, "1", "Time"));
    auto frags = c.DB.OpenRecordset("1");
    ASSERT_TRUE(frags);
    EXPECT_EQ(frags->RecordCount(), 2);
    ASSERT_TRUE(frags->MoveFirst());
    EXPECT_TRUE(frags->Field("Score").IsNull());
    // The loaders read the map with its frags.
    EXPECT_EQ(c.MapCount, 1);
    EXPECT_EQ(c.FragListCount, 2);
    // The clan got the abbreviation "None".
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Clans WHERE ClanAbr='None'"), 1);
    // A new category after the step holds 0 in the limits.
    ASSERT_TRUE(c.RsTypeOfScore.AddNew());
    ASSERT_TRUE(c.RsTypeOfScore.SetField("TypeOfScore", "Headshot"));
    ASSERT_TRUE(c.RsTypeOfScore.Update());
    ASSERT_TRUE(c.RsTypeOfScore.MoveLast());
    EXPECT_EQ(c.RsTypeOfScore.Field("TypeOfScoreDispMax"), Value(0));
}

TEST_F(DataBaseFileTest, AFailedSaveLeavesTheOldFileAndReachesTheCaller)
{
    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    const std::string before = testsupport::ReadFileBytes(file);
    ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('Unsaved')"));

    hooks.BeforeReplace = [](const fs::path&) -> store::dao::Status {
        return store::dao::Fail(store::dao::ErrorNumber::DiskError, "Disk or network error.");
    };
    auto saved = store::SaveDataBase(c, view, ui, hooks);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Number, store::dao::ErrorNumber::DiskError);
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().find("could not be saved"), std::string::npos);

    // Nothing was lost: the next save writes it.
    hooks.BeforeReplace = nullptr;
    ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks));
    store::dao::Database user;
    ASSERT_TRUE(user.Open(file));
    EXPECT_EQ(Count(user, "SELECT count(*) FROM Games WHERE GameName='Unsaved'"), 1);

    c.DataBaseFileName.clear();
    ui.messages.clear();
    EXPECT_FALSE(store::SaveDataBase(c, view, ui, hooks));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"You have to save the database with a name first!"});
}

TEST_F(DataBaseFileTest, SaveIntoAReadOnlyFolderFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    const std::string before = testsupport::ReadFileBytes(file);
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto saved = store::SaveDataBase(c, view, ui, hooks);
    fs::permissions(file.parent_path(), fs::perms::owner_all);
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
}

TEST_F(DataBaseFileTest, CompactionKeepsEveryRowAndReopensFromTheFile)
{
    const fs::path file = FromFixture("version-2.4");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    ASSERT_TRUE(c.DB.BeginTrans());
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(c.RsPlayers.AddNew());
        ASSERT_TRUE(c.RsPlayers.SetField("PlayerName", "Player " + std::to_string(i)));
        ASSERT_TRUE(c.RsPlayers.Update());
    }
    ASSERT_TRUE(c.DB.CommitTrans());
    ASSERT_TRUE(c.DB.Execute("DELETE FROM Players WHERE PlayerID % 2 = 0"));
    c.KVOptions.TopText = "Not saved";
    const std::string expected = storetest::Dump(c.DB);

    ASSERT_TRUE(store::CompressDataBase(c, view, ui, hooks));
    store::dao::Database user;
    ASSERT_TRUE(user.Open(file));
    EXPECT_EQ(storetest::Dump(user), expected);
    EXPECT_EQ(Count(user, "SELECT count(*) FROM Players"), 151);
    EXPECT_EQ(c.KVOptions.TopText, "Tournament"); // the options come from the file again
    EXPECT_TRUE(c.DB.IsOpen());

    // A compaction that cannot replace the file changes nothing.
    const std::string before = testsupport::ReadFileBytes(file);
    hooks.BeforeReplace = [](const fs::path&) -> store::dao::Status {
        return store::dao::Fail(store::dao::ErrorNumber::DiskError, "Disk full.");
    };
    ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('Kept')"));
    EXPECT_FALSE(store::CompressDataBase(c, view, ui, hooks));
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games WHERE GameName='Kept'"), 1);
}

// Saving and compacting both write a new file beside the collection file and put it in its place.
struct ReplacingWrite
{
    const char* name;
    store::dao::Status (*run)(store::Collection&, shared::TableView&, shared::UserInterface&,
                              const store::DataBaseHooks&);
};
const ReplacingWrite replacingWrites[] = {
    {"save", [](store::Collection& col, shared::TableView& v, shared::UserInterface& u,
                const store::DataBaseHooks& h) { return store::SaveDataBase(col, v, u, h); }},
    {"compact", &store::CompressDataBase},
};

TEST_F(DataBaseFileTest, NeitherSaveNorCompactionReplacesAFileTheyMayNotWrite)
{
    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    const std::string before = testsupport::ReadFileBytes(file);
    for (const ReplacingWrite& writing : replacingWrites) {
        SCOPED_TRACE(writing.name);
        {
            // Another program gets hold of the file the open collection no longer locks.
            c.FileLock.Release();
            auto other = store::CollectionFileLock::Take(file);
            ASSERT_TRUE(other.has_value());
            EXPECT_FALSE(writing.run(c, view, ui, hooks));
            EXPECT_NE(ui.messages.back().find(store::CollectionInUseMessage(file)), std::string::npos);
        }
        fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        EXPECT_FALSE(writing.run(c, view, ui, hooks));
        EXPECT_NE(ui.messages.back().find("cannot be written (it is read-only)"), std::string::npos);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

        EXPECT_EQ(testsupport::ReadFileBytes(file), before);
        EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));
        EXPECT_TRUE(c.DB.IsOpen());
    }
}

// A program that wrote into the collection file and closed it again holds no lock a save could
// see: the save and the compaction tell its work by the file itself, which is no longer the one the
// working copy was taken from, and leave it as it is. What changes nothing in the file (a reading,
// its permissions) or leaves nothing in it to lose (its removal) stops neither.
TEST_F(DataBaseFileTest, WhatAnotherProgramWroteSinceTheOpeningIsNeverSavedOver)
{
    using Mode = testsupport::SqliteHolder::Mode;
    const auto writesAndCloses = [](Mode mode) {
        return [mode](const fs::path& file) {
            testsupport::SqliteHolder other(file, mode);
            EXPECT_TRUE(other.Write());
            EXPECT_TRUE(other.Close());
        };
    };
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> act;
        bool refused;
    };
    const Case cases[] = {
        {"writes a row and closes it", writesAndCloses(Mode::RollbackIdle), true},
        {"writes a row in WAL mode and closes it", writesAndCloses(Mode::Wal), true},
        {"adds a row within a page and sets the file's time back",
         [](const fs::path& file) {
             struct stat before
             {
             };
             ASSERT_EQ(::stat(file.c_str(), &before), 0);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "INSERT INTO Games (GameName) VALUES ('Tool')", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
             ASSERT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(before.st_size));
         },
         true},
        {"moves a copy of it into its place",
         [](const fs::path& file) {
             fs::copy_file(file, file.string() + ".new");
             fs::rename(file.string() + ".new", file);
         },
         true},
        {"reads it and closes it",
         [](const fs::path& file) {
             testsupport::SqliteHolder other(file, Mode::Reading);
             EXPECT_TRUE(other.Close());
         },
         false},
        {"makes it readable for the group",
         [](const fs::path& file) { fs::permissions(file, fs::perms::group_read, fs::perm_options::add); }, false},
        {"removes it", [](const fs::path& file) { fs::remove(file); }, false},
    };
    const fs::path fixture = FromFixture("version-2.5");
    int made = 0;
    for (const ReplacingWrite& writing : replacingWrites) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(writing.name) + " after another program " + k.what);
            const fs::path file = home.path() / ("taken" + std::to_string(++made) + ".kvd");
            fs::copy_file(fixture, file);
            ASSERT_EQ(Open(file), store::LoadResult::Opened);
            ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('Unsaved')"));
            k.act(file);
            std::error_code ec;
            const std::string left = fs::exists(file, ec) ? testsupport::ReadFileBytes(file) : std::string();
            ui.messages.clear();

            const store::dao::Status written = writing.run(c, view, ui, hooks);
            EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));
            EXPECT_TRUE(c.DB.IsOpen());
            if (!k.refused) {
                ASSERT_TRUE(written) << written.error().Description;
                store::dao::Database user;
                ASSERT_TRUE(user.OpenForReading(file));
                EXPECT_EQ(Count(user, "SELECT count(*) FROM Games WHERE GameName='Unsaved'"), 1);
                // The file it wrote is the collection's own now: the next save raises no alarm.
                EXPECT_TRUE(store::SaveDataBase(c, view, ui, hooks));
                continue;
            }
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().Number, store::dao::ErrorNumber::ChangedElsewhere);
            EXPECT_EQ(written.error().Description, store::ChangedElsewhereMessage(file));
            EXPECT_TRUE(testsupport::ReadFileBytes(file) == left) << "the file changed";
            EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
            // The work stays in the working copy, for a save under another name.
            EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games WHERE GameName='Unsaved'"), 1);
            // A save leaves the words to the window or the run that asked for it; a compaction
            // says them itself.
            const bool saving = std::string(writing.name) == "save";
            ASSERT_EQ(ui.messages.size(), saving ? 0u : 1u);
            if (!saving) {
                EXPECT_NE(ui.messages[0].find(store::ChangedElsewhereMessage(file)), std::string::npos);
            }
            // Asked again, it is refused again: the other program's work is no less there.
            EXPECT_FALSE(writing.run(c, view, ui, hooks));
            EXPECT_TRUE(testsupport::ReadFileBytes(file) == left) << "the file changed";
        }
    }
}

// A program killed in WAL mode leaves its committed work in "-wal" alone: the file, in WAL mode
// already when the collection was opened from it, is byte for byte as it was. A save or a
// compaction puts nothing in its place, since the new file would take that log for its own at the
// next opening and be damaged; the next opening finishes the change, and then a save keeps both
// programs' work. A Save As onto another file that has such a log beside it is refused alike.
TEST_F(DataBaseFileTest, AChangeAKilledProgramLeftBesideTheFileIsNeverSavedOver)
{
    const fs::path fixture = FromFixture("version-2.5");
    const auto inWalMode = [&](const std::string& name) {
        const fs::path file = home.path() / name;
        fs::copy_file(fixture, file);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
        return file;
    };
    const auto expectLeftAsItWas = [](const fs::path& file, const std::string& bytes, const std::string& log) {
        EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "the file changed";
        EXPECT_TRUE(testsupport::ReadFileBytes(file.string() + "-wal") == log) << "the log beside it changed";
        EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));
    };
    int made = 0;
    for (const ReplacingWrite& writing : replacingWrites) {
        SCOPED_TRACE(writing.name);
        const fs::path file = inWalMode("wal" + std::to_string(++made) + ".kvd");
        ASSERT_EQ(Open(file), store::LoadResult::Opened);
        ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('Unsaved')"));
        testsupport::LeaveAsATool(file, testsupport::Leftover::KilledInWal);
        const std::string bytes = testsupport::ReadFileBytes(file);
        const std::string log = testsupport::ReadFileBytes(file.string() + "-wal");
        ASSERT_FALSE(log.empty());

        const store::dao::Status written = writing.run(c, view, ui, hooks);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().Number, store::dao::ErrorNumber::ChangedElsewhere);
        EXPECT_EQ(written.error().Description, store::ChangeLeftBesideMessage(file, {file.string() + "-wal"}));
        expectLeftAsItWas(file, bytes, log);
        EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games WHERE GameName='Unsaved'"), 1);

        // The next opening finishes the other program's change, and a save then keeps it.
        CloseDataBase(c);
        c.FileLock.Release();
        ui.messages.clear();
        ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
        ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('Unsaved')"));
        ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks));
        EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
        store::dao::Database user;
        ASSERT_TRUE(user.OpenForReading(file));
        EXPECT_EQ(Count(user, "SELECT count(*) FROM other_tool"), 1);
        EXPECT_EQ(Count(user, "SELECT count(*) FROM Games WHERE GameName='Unsaved'"), 1);
    }

    // Save As onto another file: the person confirmed replacing it, not spoiling it.
    const fs::path other = inWalMode("other.kvd");
    testsupport::LeaveAsATool(other, testsupport::Leftover::KilledInWal);
    const std::string bytes = testsupport::ReadFileBytes(other);
    const std::string log = testsupport::ReadFileBytes(other.string() + "-wal");
    const std::string name = c.DataBaseFileName;
    c.DataBaseFileName = other.string();
    c.FileAsTaken.reset();
    ui.messages.clear();
    EXPECT_FALSE(store::SaveDataBase(c, view, ui, hooks));
    c.DataBaseFileName = name;
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(store::ChangeLeftBesideMessage(other, {other.string() + "-wal"})), std::string::npos)
        << ui.messages[0];
    expectLeftAsItWas(other, bytes, log);
}

// A "sqlite3" session that opened the collection in WAL mode and read nothing is seen by no lock; a
// save puts its new file (in the default journal mode) in place, and the session's next change goes
// into "-wal" for the old file, where SQLite leaves it when the session quits. A save puts nothing
// in place of such a log and says what the next opening does with it; the next opening sets the
// log and its "-shm" aside, never played in, says so once with their new names and opens the
// collection whole with every map; the opening after has nothing to say, and a save goes through.
TEST_F(DataBaseFileTest, ALogWrittenForTheReplacedFileIsSetAsideAtTheNextOpening)
{
    const fs::path file = FromFixture("version-2.4");
    testsupport::LeaveStrayLog(file, [&] {
        ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
        ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks));
    });
    ASSERT_FALSE(HasFatalFailure());
    const std::string wal = file.string() + "-wal";
    const std::string shm = file.string() + "-shm";
    const std::int64_t maps = Count(c.DB, "SELECT count(*) FROM Maps");
    ASSERT_GT(maps, 0);
    ASSERT_TRUE(store::HasStrayLogBeside(file));
    {
        const fs::path alone = home.path() / "alone.kvd";
        fs::copy_file(file, alone);
        fs::copy_file(wal, alone.string() + "-wal");
        EXPECT_TRUE(testsupport::IntegrityOf(alone) != "ok" || testsupport::OtherToolRows(alone) != -1)
            << "SQLite does not play the log in: the case shows nothing";
    }
    const std::string bytes = testsupport::ReadFileBytes(file);
    const std::string log = testsupport::ReadFileBytes(wal);

    ui.messages.clear();
    const store::dao::Status saved = store::SaveDataBase(c, view, ui, hooks);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Description, store::ChangeLeftBesideMessage(file, {wal}, true));
    EXPECT_EQ(saved.error().Description.find("finishes that change"), std::string::npos) << saved.error().Description;
    EXPECT_NE(saved.error().Description.find("sets that log aside"), std::string::npos) << saved.error().Description;
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "the file changed";
    EXPECT_TRUE(testsupport::ReadFileBytes(wal) == log) << "the log changed";

    CloseDataBase(c);
    c.FileLock.Release();
    ui.messages.clear();
    ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
    const std::vector<fs::path> aside = {wal + ".set-aside", shm + ".set-aside"};
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], store::StrayLogSetAsideRemark(file, aside));
    for (const fs::path& name : aside)
        EXPECT_NE(ui.messages[0].find(name.string()), std::string::npos) << ui.messages[0];
    EXPECT_TRUE(testsupport::ReadFileBytes(aside[0]) == log);
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_FALSE(fs::exists(shm));
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "the saved file changed";
    EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Maps"), maps);
    auto check = c.DB.Query("PRAGMA integrity_check");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Rows.front().front().AsText(), "ok");

    CloseDataBase(c);
    c.FileLock.Release();
    ui.messages.clear();
    ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks));
    EXPECT_EQ(testsupport::IntegrityOf(file), "ok");
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Maps"), maps);
    EXPECT_TRUE(testsupport::ReadFileBytes(aside[0]) == log);
}

// A collection opened through a symbolic link: SQLite writes the session's log beside the file the
// link leads to, and there the next opening sets it aside.
TEST_F(DataBaseFileTest, ALogWrittenForTheReplacedFileBehindALinkIsSetAside)
{
    const fs::path file = FromFixture("version-2.4");
    const fs::path link = home.path() / "link.kvd";
    fs::create_symlink(file, link);
    testsupport::LeaveStrayLog(file, [&] {
        ASSERT_EQ(Open(link), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
        ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks));
    });
    ASSERT_FALSE(HasFatalFailure());
    const std::int64_t maps = Count(c.DB, "SELECT count(*) FROM Maps");
    const std::string bytes = testsupport::ReadFileBytes(file);
    // A save through the link puts nothing in place, and names the log where it lies.
    const store::dao::Status saved = store::SaveDataBase(c, view, ui, hooks);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().Description, store::ChangeLeftBesideMessage(link, {file.string() + "-wal"}, true));
    EXPECT_NE(saved.error().Description.find("(" + file.string() + "-wal)"), std::string::npos);
    EXPECT_EQ(saved.error().Description.find("left a change"), std::string::npos) << saved.error().Description;
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "the file changed";
    CloseDataBase(c);
    c.FileLock.Release();
    ui.messages.clear();
    ASSERT_EQ(Open(link), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
    const std::vector<fs::path> aside = {file.string() + "-wal.set-aside", file.string() + "-shm.set-aside"};
    EXPECT_EQ(ui.messages, std::vector<std::string>{store::StrayLogSetAsideRemark(link, aside)});
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes) << "the saved file changed";
    EXPECT_EQ(testsupport::OtherToolRows(file), -1);
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Maps"), maps);
}

TEST_F(DataBaseFileTest, TheReplacedFileIsLockedUnlessItIsUntitled)
{
    const fs::path named = FromFixture("version-2.5");
    const fs::path untitled = named.parent_path() / "[Untitled].kvd";
    fs::copy_file(named, untitled);
    for (const ReplacingWrite& writing : replacingWrites) {
        for (const fs::path& file : {named, untitled}) {
            SCOPED_TRACE(std::string(writing.name) + " of " + file.filename().string());
            const bool locked = file == named;
            ASSERT_EQ(Open(file), store::LoadResult::Opened);
            EXPECT_EQ(c.FileLock.Covers(file), locked);
            // The write takes the lock again for the file it puts in place.
            c.FileLock.Release();
            ASSERT_TRUE(writing.run(c, view, ui, hooks));
            EXPECT_EQ(c.FileLock.Held(), locked);
            EXPECT_EQ(c.FileLock.Covers(file), locked);
        }
    }
}

TEST_F(DataBaseFileTest, AFileThatIsNoDatabaseStartsANewUntitledCollection)
{
    const fs::path text = home.Write("logs/notes.kvd", "This is a text file.\r\n");
    const std::string before = testsupport::ReadFileBytes(text);
    c.KVOptions.DataDir = (home.path() / "data").string();
    fs::create_directories(c.KVOptions.DataDir);

    EXPECT_EQ(Open(text), store::LoadResult::NotADatabase);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front(), "Error loading database! Creating new!");
    EXPECT_EQ(testsupport::ReadFileBytes(text), before);
    for (const auto& recent : opened)
        EXPECT_NE(recent, text.string());
    EXPECT_EQ(c.DataBaseFileName, (home.path() / "data" / "[Untitled].kvd").string());
    ASSERT_TRUE(c.DB.IsOpen());
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games"), 0);
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Weapon"), 31);
}

TEST_F(DataBaseFileTest, OpeningsThatCannotCompleteLeaveAConsistentCollection)
{
    const fs::path good = FromFixture("version-2.5");
    ASSERT_EQ(Open(good), store::LoadResult::Opened);
    c.GameCount = 7; // stands for loaded tables

    // No file: only the message, the open collection stays.
    EXPECT_EQ(Open(home.path() / "missing.kvd"), store::LoadResult::FileMissing);
    EXPECT_EQ(ui.messages.back(), "Could not find Database!");
    EXPECT_TRUE(c.DB.IsOpen());
    EXPECT_EQ(c.GameCount, 7);

    // A collection without its Maps table cannot be used.
    const fs::path broken = home.path() / "broken.kvd";
    storetest::MakeCollectionFile(broken, "CREATE TABLE Games (GameID INTEGER PRIMARY KEY AUTOINCREMENT);");
    const std::string before = testsupport::ReadFileBytes(broken);
    EXPECT_EQ(Open(broken), store::LoadResult::Failed);
    EXPECT_EQ(testsupport::ReadFileBytes(broken), before);
    ASSERT_FALSE(ui.messages.empty());
    // The error's number and its text stand apart.
    EXPECT_EQ(ui.messages.back().rfind("This Error occured: 3265: ", 0), 0u) << ui.messages.back();
    EXPECT_EQ(c.GameCount, 0);
    EXPECT_EQ(fs::path(c.DataBaseFileName).filename(), "[Untitled].kvd");
    EXPECT_TRUE(c.DB.IsOpen());

    // Escape while loading: a new untitled collection, the file untouched.
    hooks.LoadTables = [](store::Collection&, shared::UserInterface&) -> store::dao::Result<bool> { return false; };
    const std::string goodBytes = testsupport::ReadFileBytes(good);
    const auto result = Open(good);
    EXPECT_EQ(result, store::LoadResult::Aborted);
    EXPECT_EQ(testsupport::ReadFileBytes(good), goodBytes);
    // The untitled one was aborted as well, so nothing stays open on a half-loaded file.
    EXPECT_FALSE(c.DB.IsOpen());
    EXPECT_TRUE(c.DataBaseFileName.empty());
}

// Damaged options are told once, in the words damaged tables are told in, and the collection is
// not opened: defaults in their place would pass for its options and be saved over the file.
TEST_F(DataBaseFileTest, ACollectionWithDamagedOptionsIsToldOnceAndNotOpened)
{
    c.KVOptions.DataDir = (home.path() / "data/").string();
    fs::create_directories(c.KVOptions.DataDir);
    const fs::path file = home.path() / "user" / "damaged.kvd";
    fs::create_directories(file.parent_path());
    c.DataBaseFileName = file.string();
    ASSERT_TRUE(store::NewDataBase(c, view, ui, hooks));
    store::CloseDataBase(c);
    testsupport::DamageTable(file, "kv_properties");
    const std::string before = testsupport::ReadFileBytes(file);
    ui.messages.clear();

    EXPECT_EQ(Open(file), store::LoadResult::Failed);
    ASSERT_EQ(ui.messages.size(), 1u) << ui.messages.back();
    EXPECT_EQ(ui.messages.front().rfind("The database has errors: its options could not be read.\n", 0), 0u)
        << ui.messages.front();
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
    EXPECT_EQ(c.DataBaseFileName, (home.path() / "data" / "[Untitled].kvd").string());
    EXPECT_TRUE(c.DB.IsOpen());
}

TEST_F(DataBaseFileTest, TheOpenDialogSetsTheDataFolder)
{
    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    const fs::path elsewhere = home.path() / "elsewhere";
    std::vector<std::optional<std::string>> answers = {std::string(home.path() / "*.kvd"),
                                                       std::string(elsewhere / "missing.kvd")};
    std::size_t next = 0;
    hooks.ChooseDataBase = [&](const std::string&) { return answers[next++]; };
    // The folder is taken even when the load then fails; the open collection stays.
    EXPECT_EQ(store::SelDataBaseToLoad(c, view, ui, hooks), store::LoadResult::FileMissing);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Invalid filename!", "Could not find Database!"}));
    EXPECT_EQ(c.KVOptions.DataDir, elsewhere.string() + "/");
    EXPECT_TRUE(c.DB.IsOpen());
    EXPECT_EQ(c.DataBaseFileName, file.string());

    ui.messages.clear();
    const std::string fileName = c.DataBaseFileName;
    hooks.ChooseDataBase = [](const std::string&) { return std::optional<std::string>(); };
    EXPECT_EQ(store::SelDataBaseToLoad(c, view, ui, hooks), store::LoadResult::Cancelled);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"No database has been created/ loaded!."});
    EXPECT_EQ(c.KVOptions.DataDir, elsewhere.string() + "/");
    EXPECT_EQ(c.DataBaseFileName, fileName);
}

// A journal left beside the working copy by a crash of an earlier build belongs to another file: it
// must not be played back into the copy of the collection being opened.
TEST_F(DataBaseFileTest, AStaleJournalOfTheWorkingCopyIsNotPlayedBack)
{
    const fs::path good = FromFixture("version-2.5");
    const fs::path working = home.path() / std::string(store::WorkingCopyName);

    // A small database in the middle of a transaction that outgrew the cache: its journal has been
    // made durable, as a crash leaves it behind, and would shrink any file to the small one's size.
    const fs::path other = home.path() / "other.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=DELETE; CREATE TABLE t (a); PRAGMA cache_size=1; BEGIN;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                           "  INSERT INTO t SELECT zeroblob(500) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(other.string() + "-journal", working.string() + "-journal");
    sqlite3_close_v2(db);
    home.Write(std::string(store::WorkingCopyName) + "-wal", "left by an earlier build");

    ASSERT_EQ(Open(good), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Weapon"), 1);
    auto check = c.DB.Query("PRAGMA integrity_check");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Rows.front().front().AsText(), "ok");
    EXPECT_FALSE(fs::exists(working.string() + "-journal"));
    EXPECT_FALSE(fs::exists(working.string() + "-wal"));
}

// What a tool killed in the middle of its work left beside the collection is finished before the
// working copy is made, so the copy holds what the tool committed and none of what it had under
// way, and the opening says so without asking anything. A journal a tool keeps between its changes
// is nothing to finish.
TEST_F(DataBaseFileTest, AnOpeningFinishesWhatAKilledToolLeftBeforeItCopies)
{
    using testsupport::Leftover;
    const std::pair<Leftover, const char*> cases[] = {
        {Leftover::KilledInWal, "-wal"},
        {Leftover::KilledWithHotJournal, "-journal"},
        {Leftover::PersistJournal, nullptr},
    };
    for (const auto& [left, finished] : cases) {
        SCOPED_TRACE(finished ? finished : "persist");
        const fs::path file = FromFixture("version-2.5");
        testsupport::LeaveAsATool(file, left);
        ui.messages.clear();
        ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
        if (finished) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0], store::LeftChangesFinishedRemark(file, {file.string() + finished}));
        } else {
            EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        }
        EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM other_tool"), 1);
        auto check = c.DB.Query("PRAGMA integrity_check");
        ASSERT_TRUE(check);
        EXPECT_EQ(check->Rows.front().front().AsText(), "ok");
        EXPECT_TRUE(store::PendingChangesBeside(file).empty());
        CloseDataBase(c);
        c.FileLock.Release();
        fs::remove_all(file.parent_path());
    }
}

// A tool that is in the middle of a change keeps the collection: the opening is refused, changes
// nothing of the open collection or of the tool's files, and goes through once the tool has
// committed.
TEST_F(DataBaseFileTest, AnOpeningLeavesAChangeUnderWayToItsTool)
{
    const fs::path file = FromFixture("version-2.5");
    testsupport::ToolMidChange tool(file);
    const std::string bytes = testsupport::ReadFileBytes(file);
    const std::string journal = testsupport::ReadFileBytes(file.string() + "-journal");
    EXPECT_EQ(Open(file), store::LoadResult::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], store::ChangeBesideHeldMessage(file, {fs::path(file.string() + "-journal")}));
    EXPECT_FALSE(c.DB.IsOpen());
    EXPECT_TRUE(c.DataBaseFileName.empty());
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == bytes);
    EXPECT_TRUE(testsupport::ReadFileBytes(file.string() + "-journal") == journal);

    ASSERT_TRUE(tool.Commit());
    ui.messages.clear();
    ASSERT_EQ(Open(file), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM other_tool"), 301);
}

TEST_F(DataBaseFileTest, AnotherProgramsCollectionIsNeitherOpenedNorSavedOver)
{
    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    c.GameCount = 7; // stands for loaded tables
    const std::string before = testsupport::ReadFileBytes(file);
    // Another program gets hold of the file the open collection no longer locks.
    c.FileLock.Release();
    auto other = store::CollectionFileLock::Take(file);
    ASSERT_TRUE(other.has_value());

    // A save of the windows waits for nobody: it is refused, the file stays.
    ASSERT_FALSE(store::SaveDataBase(c, view, ui, hooks));
    EXPECT_NE(ui.messages.back().find(store::CollectionInUseMessage(file)), std::string::npos) << ui.messages.back();
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp~"));

    // An opening is refused and changes nothing.
    EXPECT_EQ(Open(file), store::LoadResult::Refused);
    EXPECT_EQ(c.GameCount, 7);
    EXPECT_TRUE(c.DB.IsOpen());
    EXPECT_FALSE(c.FileLock.Held());

    // Once the other lets it go, the opening takes the lock and every save hands it on to the new
    // file, with no moment free of it.
    other->Release();
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    EXPECT_TRUE(c.FileLock.Covers(file));
    for (int save = 0; save < 2; ++save) {
        int takenByOthers = 0;
        hooks.BeforeReplace = [&](const fs::path&) -> store::dao::Status {
            takenByOthers += store::CollectionFileLock::Take(file).has_value();
            return {};
        };
        ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks));
        EXPECT_EQ(takenByOthers, 0);
        EXPECT_TRUE(c.FileLock.Covers(file));
        EXPECT_EQ(store::CollectionFileLock::Take(file).error().Number, store::dao::ErrorNumber::FileInUse);
    }
}

// After a crash the working copy holds the last session's work, and a person opens it to get it
// back; every opening makes the working copy anew, so it is never opened itself but through a copy.
TEST_F(DataBaseFileTest, OpeningTheWorkingCopyOpensACopyAndLosesNothing)
{
    const fs::path working = store::WorkingCopyPath();
    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    // A game not saved yet: it lives in the open collection's working copy only.
    ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('unsaved')"));
    const std::int64_t games = Count(c.DB, "SELECT count(*) FROM Games");

    // The open collection's own working copy, then one that nothing has open (a crash's).
    const fs::path copies[] = {home.path() / "kvtemp copy.kvd", home.path() / "kvtemp copy 2.kvd"};
    std::string firstCopy;
    for (const fs::path& copy : copies) {
        SCOPED_TRACE(copy.filename().string());
        if (copy == copies[1]) {
            store::CloseDataBase(c);
            firstCopy = testsupport::ReadFileBytes(copies[0]);
        }
        ASSERT_EQ(Open(working), store::LoadResult::Opened) << (ui.messages.empty() ? "" : ui.messages.back());
        EXPECT_EQ(c.DataBaseFileName, copy.string());
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_NE(ui.messages.back().find("A copy of it, " + copy.string() + ", is opened in its place"),
                  std::string::npos)
            << ui.messages.back();
        EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games WHERE GameName = 'unsaved'"), 1);
        EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games"), games);
        EXPECT_EQ(opened.back(), copy.string());
    }
    EXPECT_EQ(testsupport::ReadFileBytes(copies[0]), firstCopy);

    // No copy can be made (the open working copy is inside a transaction): nothing is opened and
    // the working copy stays as it is.
    ASSERT_TRUE(c.DB.BeginTrans());
    const std::string workingBytes = testsupport::ReadFileBytes(working);
    EXPECT_EQ(Open(working), store::LoadResult::Refused);
    EXPECT_NE(ui.messages.back().find("no copy of it could be made"), std::string::npos) << ui.messages.back();
    EXPECT_EQ(testsupport::ReadFileBytes(working), workingBytes);
    EXPECT_TRUE(c.DB.IsOpen());
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games"), games);
    ASSERT_TRUE(c.DB.Rollback());
}

TEST_F(DataBaseFileTest, AReadOnlyCollectionTakesChangesInItsCopyButIsNotSavedOver)
{
    const fs::path file = FromFixture("version-2.5");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = testsupport::ReadFileBytes(file);
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    // The copy is the program's own: an import into it must not fail for the file's modes.
    EXPECT_NE(fs::status(c.WorkingDataBase).permissions() & fs::perms::owner_write, fs::perms::none);
    ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('cup')"));

    ASSERT_FALSE(store::SaveDataBase(c, view, ui, hooks));
    EXPECT_NE(ui.messages.back().find("cannot be written (it is read-only)"), std::string::npos) << ui.messages.back();
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == before);
}

// A start finds the working copy of a program that did not end. A running program's own is left to
// it; one that nobody holds takes the first free name of a copy, with all of its work.
TEST_F(DataBaseFileTest, AStartKeepsAWorkingCopyThatNoRunningProgramHolds)
{
    using Found = store::LeftoverWorkingCopy::Found;
    const fs::path working = store::WorkingCopyPath();
    EXPECT_EQ(store::KeepLeftoverWorkingCopy().What, Found::None);

    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('unsaved')"));
    const std::string before = testsupport::ReadFileBytes(working);
    const store::LeftoverWorkingCopy held = store::KeepLeftoverWorkingCopy();
    EXPECT_EQ(held.What, Found::InUse);
    EXPECT_EQ(store::LeftoverWorkingCopyMessage(held), "");
    EXPECT_EQ(testsupport::ReadFileBytes(working), before);
    EXPECT_FALSE(fs::exists(home.path() / "kvtemp copy.kvd"));

    // The program ends without deleting its working copy, as a killed one does.
    store::CloseDataBase(c);
    c.WorkingCopyHold.Release();
    const fs::path taken = home.Write("kvtemp copy.kvd", "somebody's file");
    const store::LeftoverWorkingCopy kept = store::KeepLeftoverWorkingCopy();
    ASSERT_EQ(kept.What, Found::Kept) << kept.Reason;
    EXPECT_EQ(kept.Copy, home.path() / "kvtemp copy 2.kvd");
    EXPECT_FALSE(fs::exists(working));
    EXPECT_EQ(testsupport::ReadFileBytes(taken), "somebody's file");
    const std::string message = store::LeftoverWorkingCopyMessage(kept);
    EXPECT_NE(message.find("It is kept as " + kept.Copy.string() + ": open that file with File > Open"),
              std::string::npos)
        << message;
    ASSERT_EQ(Open(kept.Copy), store::LoadResult::Opened);
    EXPECT_EQ(Count(c.DB, "SELECT count(*) FROM Games WHERE GameName = 'unsaved'"), 1);
}

// A save or a compaction writes the file a symbolic link names, and the link stays a link. The new
// file keeps the modes, owner and group of the one it replaces: a collection its group shares
// stays the group's to write.
TEST_F(DataBaseFileTest, ASaveKeepsLinksModesOwnersAndGroups)
{
    const bool root = ::geteuid() == 0;
    struct Case
    {
        const char* name;
        const char* link; // the name the collection is opened by, a link to the file; "" for none
        fs::perms mode;
        bool otherOwner; // owner and group another user's (only root may set them)
    };
    constexpr auto rw = fs::perms::owner_read | fs::perms::owner_write;
    const Case cases[] = {
        {"relative link", "../links/stats.kvd", rw | fs::perms::group_read | fs::perms::others_read, false},
        {"link to a link", "../links/second.kvd", rw, false},
        {"group collection", "", rw | fs::perms::group_read | fs::perms::group_write, root},
        {"private collection", "", rw, false},
    };
    for (const bool compress : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (compress ? ", compressed" : ", saved"));
            fs::remove_all(home.path() / "user");
            fs::remove_all(home.path() / "links");
            const fs::path file = FromFixture("version-2.5");
            fs::permissions(file, test.mode);
            if (test.otherOwner) {
                ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
            }
            fs::path named = file;
            if (*test.link != '\0') {
                fs::create_directories(home.path() / "links");
                fs::create_symlink("../user/version-2.5.kvd", home.path() / "links" / "stats.kvd");
                fs::create_symlink("stats.kvd", home.path() / "links" / "second.kvd");
                named = file.parent_path() / test.link;
            }
            struct stat before
            {
            };
            ASSERT_EQ(::stat(file.c_str(), &before), 0);

            ASSERT_EQ(Open(named), store::LoadResult::Opened);
            ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('kept')"));
            if (compress)
                ASSERT_TRUE(store::CompressDataBase(c, view, ui, hooks)) << ui.messages.back();
            else
                ASSERT_TRUE(store::SaveDataBase(c, view, ui, hooks)) << ui.messages.back();
            EXPECT_EQ(c.DataBaseFileName, named.string());
            store::CloseDataBase(c);

            if (*test.link != '\0') {
                EXPECT_TRUE(fs::is_symlink(named));
                EXPECT_EQ(fs::read_symlink(home.path() / "links" / "stats.kvd"), "../user/version-2.5.kvd");
            }
            EXPECT_FALSE(fs::is_symlink(file));
            struct stat after
            {
            };
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            EXPECT_NE(after.st_ino, before.st_ino); // a new file, put in place in one step
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            store::dao::Database saved;
            ASSERT_TRUE(saved.Open(file));
            EXPECT_EQ(Count(saved, "SELECT count(*) FROM Games WHERE GameName = 'kept'"), 1);
            saved.Close();
            std::error_code ignored; // no folder of links
            for (const fs::path& folder : {file.parent_path(), home.path() / "links"})
                for (const auto& entry : fs::directory_iterator(folder, ignored))
                    EXPECT_EQ(entry.path().string().find(".tmp~"), std::string::npos) << entry.path();
        }
    }
}

// The modes of every file in one folder at each moment SQLite opens a file, through a file system
// layer put in front of SQLite's own for the time of a test.
class SaveModeWatch
{
public:
    explicit SaveModeWatch(fs::path folder)
    {
        folder_ = std::move(folder);
        seen_.clear();
        base_ = sqlite3_vfs_find(nullptr);
        layer_ = *base_;
        layer_.pNext = nullptr;
        layer_.zName = "korvalo-save-mode-watch";
        layer_.xOpen = &SaveModeWatch::Open;
        sqlite3_vfs_register(&layer_, 1);
    }
    ~SaveModeWatch() { sqlite3_vfs_unregister(&layer_); }
    SaveModeWatch(const SaveModeWatch&) = delete;
    SaveModeWatch& operator=(const SaveModeWatch&) = delete;

    // Each file seen with its permission bits, as "name 0644".
    static const std::vector<std::pair<std::string, mode_t>>& Seen() { return seen_; }
    static void Look()
    {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder_, ec)) {
            struct stat st
            {
            };
            if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
                seen_.emplace_back(entry.path().filename().string(), st.st_mode & 07777);
        }
    }

private:
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int rc = base_->xOpen(base_, name, file, flags, outFlags);
        Look();
        return rc;
    }

    static inline fs::path folder_;
    static inline std::vector<std::pair<std::string, mode_t>> seen_;
    static inline sqlite3_vfs* base_ = nullptr;
    static inline sqlite3_vfs layer_{};
};

// From the new file's first byte to its place, nothing beside a collection (the new version, the
// journals) is open to anyone the collection is not open to, whatever the umask says.
TEST_F(DataBaseFileTest, NoFileOfASaveIsOpenToMoreUsersThanTheCollection)
{
    const mode_t umaskBefore = ::umask(022);
    const bool root = ::geteuid() == 0;
    enum class Step { Save, Compress, SaveAs };
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
        for (const Step step : {Step::Save, Step::Compress, Step::SaveAs}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", step " + std::to_string(static_cast<int>(step)));
            fs::remove_all(home.path() / "user");
            fs::remove_all(home.path() / "elsewhere");
            const fs::path file = FromFixture("version-2.5");
            ::chmod(file.c_str(), mode);
            // Another group's collection, which root's new file must not show to root's group.
            if (root && mode == 0640) {
                ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
            }
            ASSERT_EQ(Open(file), store::LoadResult::Opened);
            ASSERT_TRUE(c.DB.Execute("INSERT INTO Games (GameName) VALUES ('kept')"));
            const fs::path target = step == Step::SaveAs ? home.path() / "elsewhere" / "copy.kvd" : file;
            fs::create_directories(target.parent_path());
            {
                const SaveModeWatch watch(target.parent_path());
                hooks.BeforeReplace = [](const fs::path&) {
                    SaveModeWatch::Look();
                    return store::dao::Status{};
                };
                store::dao::Status done;
                if (step == Step::Compress) {
                    done = store::CompressDataBase(c, view, ui, hooks);
                } else {
                    c.DataBaseFileName = target.string();
                    done = store::SaveDataBase(c, view, ui, hooks);
                }
                hooks.BeforeReplace = nullptr;
                ASSERT_TRUE(done) << ui.messages.back();
                bool sawNewFile = false;
                for (const auto& [name, seenMode] : SaveModeWatch::Seen()) {
                    sawNewFile = sawNewFile || name.find(".tmp~") != std::string::npos;
                    EXPECT_EQ(seenMode & ~mode, 0U) << name << " stood at " << std::oct << seenMode;
                }
                EXPECT_TRUE(sawNewFile);
            }
            store::CloseDataBase(c);
            struct stat after
            {
            };
            ASSERT_EQ(::stat(target.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, mode);
        }
    }
    ::umask(umaskBefore);
}

// A child process that takes the working copy's lock as a running Korvalo does and holds it until
// it is let go.
class WorkingCopyHolder
{
public:
    explicit WorkingCopyHolder(const fs::path& file)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);
            auto lock = store::WorkingCopyLock::Take(file);
            char answer = lock ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            (void)!::read(release_[0], &answer, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char answer = 'n';
        holding_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~WorkingCopyHolder()
    {
        if (pid_ <= 0)
            return;
        ::close(release_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    WorkingCopyHolder(const WorkingCopyHolder&) = delete;
    WorkingCopyHolder& operator=(const WorkingCopyHolder&) = delete;
    bool Holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// Two programs on one program folder (two users sharing it, or a lock file that failed): the
// working copy the other one works in is its session; no start, opening or end here takes it.
TEST_F(DataBaseFileTest, AWorkingCopyThatAnotherProgramHoldsIsNeverRemoved)
{
    const fs::path working = store::WorkingCopyPath();
    home.Write("~kvtemp.kvd", "the other program's session");
    WorkingCopyHolder other(working);
    ASSERT_TRUE(other.Holding());

    EXPECT_EQ(store::KeepLeftoverWorkingCopy().What, store::LeftoverWorkingCopy::Found::InUse);

    const fs::path file = FromFixture("version-2.5");
    EXPECT_EQ(Open(file), store::LoadResult::Refused);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().find("The working copy " + working.string() + " is in use by another Korvalo"),
              std::string::npos)
        << ui.messages.back();
    EXPECT_FALSE(c.FileLock.Held());

    // A collection that ends with that path as its working copy leaves the file too.
    c.WorkingDataBase = working.string();
    store::DeleteWorkingCopy(c);
    EXPECT_EQ(testsupport::ReadFileBytes(working), "the other program's session");
}

// The other user's working copy cannot even be opened to ask whether its program runs: that
// cannot be told, so it is left as a running program's.
TEST_F(DataBaseFileTest, AnotherUsersWorkingCopyThatCannotBeReadIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const fs::path working = store::WorkingCopyPath();
    home.Write("~kvtemp.kvd", "root's session");
    fs::permissions(working, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    fs::permissions(home.path(), fs::perms::all, fs::perm_options::replace);

    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        const auto found = store::KeepLeftoverWorkingCopy().What;
        ::_exit(!dropped ? 2 : found == store::LeftoverWorkingCopy::Found::InUse ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testsupport::ReadFileBytes(working), "root's session");
    EXPECT_FALSE(fs::exists(home.path() / "kvtemp copy.kvd"));
}

// A run's working copy has a second name, the same file, from the moment it is made, so that a start
// after a kill at any moment tells it from a window's without any record elsewhere: the run's goes
// without a word, a window's is kept, and whatever a running program holds is left alone.
TEST_F(DataBaseFileTest, AStartRemovesWhatAKilledRunLeftAndKeepsAWindowsCopy)
{
    using Found = store::LeftoverWorkingCopy::Found;
    const fs::path working = store::WorkingCopyPath();
    const fs::path runsName = store::RunsWorkingCopyName(working);
    const fs::path kept = home.path() / "kvtemp copy.kvd";

    // What a run's opening makes, and its end takes.
    hooks.UnattendedRun = true;
    ASSERT_EQ(Open(FromFixture("version-2.5")), store::LoadResult::Opened);
    struct stat copy
    {
    };
    ASSERT_EQ(::stat(working.c_str(), &copy), 0);
    EXPECT_EQ(copy.st_nlink, 2u);
    EXPECT_TRUE(store::IsRunsWorkingCopy(working));
    EXPECT_EQ(store::KeepLeftoverWorkingCopy().What, Found::InUse);
    store::DeleteWorkingCopy(c);
    EXPECT_FALSE(fs::exists(working));
    EXPECT_FALSE(fs::exists(runsName));

    enum class Second { None, SameFile, OtherFile };
    struct Case
    {
        std::string what;
        bool copy;     // a working copy with work in it is there
        Second second; // the run's second name
        bool held;     // a running program holds the copy, or its second name where it is alone
        Found found;
        bool copyAfter;
        bool secondAfter;
        bool keptAfter;
    };
    const std::vector<Case> cases = {
        {"a run killed as it copied: only its second name", false, Second::OtherFile, false, Found::None, false, false,
         false},
        {"a run killed once its copy was made", true, Second::SameFile, false, Found::RunsCopy, false, false, false},
        {"a window killed with its work", true, Second::None, false, Found::Kept, false, false, true},
        {"a window killed with its work beside a second name a killed run left", true, Second::OtherFile, false,
         Found::Kept, false, false, true},
        {"a running run's copy", true, Second::SameFile, true, Found::InUse, true, true, false},
        {"a running run making its copy", false, Second::OtherFile, true, Found::None, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.copy)
            home.Write(working.filename().string(), "work");
        if (k.second == Second::SameFile)
            fs::create_hard_link(working, runsName);
        else if (k.second == Second::OtherFile)
            home.Write(runsName.filename().string(), "a copy in the making");
        std::optional<WorkingCopyHolder> holder;
        if (k.held) {
            holder.emplace(k.copy ? working : runsName);
            ASSERT_TRUE(holder->Holding());
        }

        const store::LeftoverWorkingCopy found = store::KeepLeftoverWorkingCopy();
        EXPECT_EQ(found.What, k.found) << found.Reason;
        EXPECT_EQ(store::LeftoverWorkingCopyMessage(found).empty(), !k.keptAfter);
        EXPECT_EQ(fs::exists(working), k.copyAfter);
        EXPECT_EQ(fs::exists(runsName), k.secondAfter);
        EXPECT_EQ(fs::exists(kept), k.keptAfter);
        if (k.keptAfter) {
            EXPECT_EQ(testsupport::ReadFileBytes(kept), "work");
        }
        holder.reset();
        for (const fs::path& file : {working, runsName, kept})
            fs::remove(file);
    }
}

// A save that cannot be made says so: nothing of the session is let go without a word.
TEST_F(DataBaseFileTest, ASaveWithoutItsWorkingCopySaysSo)
{
    const fs::path file = FromFixture("version-2.5");
    ASSERT_EQ(Open(file), store::LoadResult::Opened);
    fs::remove(c.WorkingDataBase);
    ui.messages.clear();
    EXPECT_FALSE(store::SaveDataBase(c, view, ui, hooks));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("could not be saved to " + file.string()), std::string::npos) << ui.messages[0];
}

// A collection named through a loop of symbolic links is not missing: the message says what is
// there.
TEST_F(DataBaseFileTest, ALoopOfSymbolicLinksIsToldAsSuch)
{
    const fs::path loop = home.path() / "loop.kvd";
    fs::create_symlink(home.path() / "back.kvd", loop);
    fs::create_symlink(loop, home.path() / "back.kvd");
    EXPECT_EQ(Open(loop), store::LoadResult::FileMissing);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The database " + loop.string() + " is a loop of symbolic links: no file is opened.");
}

} // namespace
