#include "store/KVOptions.h"

#include "StoreTestSupport.h"
#include "support/RecordingUserInterface.h"
#include "support/SqliteFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using store::dao::FieldType;
using store::dao::Value;
namespace fs = std::filesystem;

class KVOptionsTest : public ::testing::Test
{
protected:
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    store::dao::Database db;

    void SetUp() override { ASSERT_TRUE(db.Create(home.path() / "o.kvd", store::DataBaseLocale)); }

    Value Stored(const char* key) { return db.GetProperty(key)->Val; }

    // Saves options, then reads them into a record that starts from other values.
    store::KVOptions RoundTrip(store::KVOptions& options, shared::TableView& view)
    {
        store::SaveKVOptions(db, options, view, ui);
        store::KVOptions read;
        read.MinKillsPerMap = 99;
        view = shared::TableView::HighScores;
        store::LoadKVOptions(db, read, view, ui);
        return read;
    }
};

TEST_F(KVOptionsTest, MissingPropertiesReadTheirDefaultsAndAreCreated)
{
    store::KVOptions options;
    options.GraphRes = 5;
    shared::TableView view = shared::TableView::Regular;
    store::LoadKVOptions(db, options, view, ui);

    store::KVOptions expected = store::StartupKVOptions();
    EXPECT_EQ(options, expected);
    EXPECT_EQ(view, shared::TableView::Ranking);
    EXPECT_EQ(db.Properties()->size(), static_cast<std::size_t>(store::KVOptionKeyCount));
    // Created with the reader's default: the stored form of the empty texts is "none".
    EXPECT_EQ(Stored("HTMLDir"), Value("none"));
    EXPECT_EQ(Stored("LinkCol"), Value("Navy"));
    EXPECT_EQ(Stored("UseTemplate"), Value(1));
    EXPECT_EQ(db.GetProperty("IngnoreBrackets")->Type, FieldType::Integer);
    EXPECT_EQ(db.GetProperty("TopXPlayer")->Type, FieldType::Long);
    EXPECT_EQ(db.GetProperty("GameOrderAlpha")->Type, FieldType::Boolean);
    EXPECT_TRUE(db.GetProperty("MisssionParameters6"));
    EXPECT_TRUE(db.GetProperty("GraphFormat2"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(KVOptionsTest, SavedValuesComeBackWithTheStoredFormRules)
{
    store::KVOptions options = store::StartupKVOptions();
    options.GameName = "none"; // "none" is the stored form of the empty text
    options.TopText = "None";  // a capital N is an ordinary value
    options.RTSLogFileName = "None";
    options.LinkCol = ""; // empty texts are stored as their own default
    options.HTMLDir = "";
    options.GraphFormat = "png";
    options.MissionParameters[3] = "Capture the flag";
    options.DeathDataFileName = "Quake2data.kvl";
    options.TopXPlayer = 100000;
    options.GameOrderAlpha = true;
    shared::TableView view = shared::TableView::CtfTeamScores;

    store::KVOptions read = RoundTrip(options, view);
    // What the save put into empty fields stays in memory until the next load.
    EXPECT_EQ(options.HTMLDir, "none");
    EXPECT_EQ(options.LinkCol, "Blue");
    EXPECT_EQ(Stored("LinkCol"), Value("Blue"));
    EXPECT_EQ(Stored("GameName"), Value("none"));

    EXPECT_EQ(read.GameName, "");
    EXPECT_EQ(read.HTMLDir, "");
    EXPECT_EQ(read.TopText, "None");
    EXPECT_EQ(read.RTSLogFileName, "None");
    EXPECT_EQ(read.LinkCol, "Blue");
    EXPECT_EQ(read.GraphFormat, "png");
    EXPECT_EQ(read.MissionParameters[3], "Capture the flag");
    EXPECT_EQ(read.DeathDataFileName, "Quake2data.kvl");
    EXPECT_EQ(read.TopXPlayer, 100000);
    EXPECT_TRUE(read.GameOrderAlpha);
    EXPECT_EQ(read.MinKillsPerMap, 1);
    EXPECT_EQ(view, shared::TableView::CtfTeamScores);
}

TEST_F(KVOptionsTest, ValuesThatWouldBreakTheirUsersAreRepaired)
{
    struct Case
    {
        const char* key;
        Value stored;
        int expected; // GraphRes, MaxGraphPlayer or the view
    };
    const Case cases[] = {
        {"ViewTable", 0, 1},       {"ViewTable", 7, 1},       {"ViewTable", 6, 6},
        {"ViewTable", -3, 1},      {"GraphRes", 19, 400},     {"GraphRes", 20, 20},
        {"MaxGraphPlayer", 1, 16}, {"MaxGraphPlayer", 0, 16}, {"MaxGraphPlayer", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.AsText());
        store::KVOptions options = store::StartupKVOptions();
        shared::TableView view = shared::TableView::Regular;
        store::SaveKVOptions(db, options, view, ui);
        ASSERT_TRUE(db.SetProperty(c.key, c.stored));
        store::LoadKVOptions(db, options, view, ui);
        const int got = std::string(c.key) == "ViewTable"  ? static_cast<int>(view)
                        : std::string(c.key) == "GraphRes" ? options.GraphRes
                                                           : options.MaxGraphPlayer;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(KVOptionsTest, FoldersThatNoLongerExistFallBack)
{
    const fs::path html = home.path() / "html";
    const fs::path data = home.path() / "data";
    fs::create_directories(html);
    fs::create_directories(data);
    store::KVOptions options = store::StartupKVOptions();
    options.HTMLDir = html.string();
    options.DataDir = data.string() + "/";
    options.LogDir = (home.path() / "o.kvd").string(); // a file passes
    shared::TableView view = shared::TableView::Ranking;
    store::SaveKVOptions(db, options, view, ui);

    store::KVOptions kept;
    store::LoadKVOptions(db, kept, view, ui);
    EXPECT_EQ(kept.HTMLDir, html.string());
    EXPECT_EQ(kept.DataDir, data.string() + "/");
    EXPECT_EQ(kept.LogDir, options.LogDir);

    fs::remove_all(html);
    fs::remove_all(data);
    store::KVOptions repaired;
    store::LoadKVOptions(db, repaired, view, ui);
    EXPECT_EQ(repaired.HTMLDir, "");
    EXPECT_EQ(repaired.DataDir, store::AppDir());
    EXPECT_EQ(repaired.LogDir, options.LogDir);
}

// A collection names the folders of whoever made it. For a user who cannot make files in the
// stored data folder (a file in its place, another account's folder) it counts as gone, as it
// would for its new untitled collections, grid exports and import files; the log folder only
// needs to be one this user can look into; the HTML folder stays unless it is gone (an export
// says why it cannot write there). A folder this user may not even look at ends no checks.
// Another account is acted by nobody, in a child.
TEST_F(KVOptionsTest, StoredFoldersThisUserCannotUseFallBack)
{
    fs::permissions(home.path(), fs::perms::others_exec, fs::perm_options::add);
    const std::string own = home.path().string() + "/";
    const std::string file = home.Write("a-file", "x").string();
    fs::create_directories(home.path() / "theirs-closed" / "inner");
    const auto folder = [&](const char* name, fs::perms perms) {
        const fs::path made = home.path() / name;
        fs::create_directories(made);
        fs::permissions(made, perms);
        return made.string() + "/";
    };
    const std::string readable =
        folder("theirs-readable", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    const std::string closed = folder("theirs-closed", fs::perms::owner_all);
    struct Case
    {
        const char* name;
        bool asNobody;
        std::string folder; // stored as HTMLDir, DataDir and LogDir
        int kept;           // 1: DataDir, 2: LogDir, 4: HTMLDir; the others fell back
    };
    const Case cases[] = {
        {"a folder of one's own", false, own, 1 + 2 + 4},
        {"a file in place of the folder", false, file, 2 + 4},
        {"another account's folder others may read", true, readable, 2 + 4},
        {"another account's folder only it may enter", true, closed, 4},
        {"a folder inside that one", true, closed + "inner/", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && ::geteuid() != 0)
            continue; // acting as a second user needs root
        // 8, 16, 32: DataDir, LogDir, HTMLDir neither kept nor fallen back.
        const auto validate = [&] {
            store::KVOptions options = store::StartupKVOptions();
            options.HTMLDir = options.DataDir = options.LogDir = c.folder;
            store::ValidationOfKVOptions(options);
            return (options.DataDir == c.folder          ? 1
                    : options.DataDir == store::AppDir() ? 0
                                                         : 8) +
                   (options.LogDir == c.folder          ? 2
                    : options.LogDir == store::AppDir() ? 0
                                                        : 16) +
                   (options.HTMLDir == c.folder ? 4
                    : options.HTMLDir.empty()   ? 0
                                                : 32);
        };
        if (!c.asNobody) {
            EXPECT_EQ(validate(), c.kept);
            continue;
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            ::_exit(validate());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.kept); // 100: could not become nobody
    }
    fs::permissions(home.path() / "theirs-closed", fs::perms::owner_all);
}

TEST_F(KVOptionsTest, StoredValuesThatDoNotFitLeaveTheFieldAsItWas)
{
    store::KVOptions options = store::StartupKVOptions();
    shared::TableView view = shared::TableView::Ranking;
    store::SaveKVOptions(db, options, view, ui);
    // A property made by hand with a wider type than the field.
    ASSERT_TRUE(db.Execute("UPDATE kv_properties SET Type=4, Value=70000 WHERE Name='GraphWidth'"));
    ASSERT_TRUE(db.Execute("UPDATE kv_properties SET Value='abc' WHERE Name='ColWidth'"));
    store::KVOptions read;
    read.GraphWidth = 640;
    read.ColWidth = 800;
    store::LoadKVOptions(db, read, view, ui);
    EXPECT_EQ(read.GraphWidth, 640);
    EXPECT_EQ(read.ColWidth, 800);
}

TEST_F(KVOptionsTest, EngineErrorsAreShownWithTheirNumber)
{
    db.Close();
    Value v("x");
    store::SetDBProp(db, "TopText", v, FieldType::Text, Value("Tournament"), ui);
    EXPECT_EQ(store::GetDBProp(db, "GraphRes", Value(400), FieldType::Long, ui), Value(400));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].rfind("Fehlernummer: 3420\r", 0), 0u) << ui.messages[0];
}

// Defaults read from a damaged options table would pass for the collection's own options and be
// saved over them: the first damaged read or write ends the work and goes to the caller, unshown.
TEST_F(KVOptionsTest, ADamagedOptionsTableEndsReadingAndWritingAtOnce)
{
    store::KVOptions options = store::StartupKVOptions();
    options.UseTemplate = 0;
    shared::TableView view = shared::TableView::HighScores;
    ASSERT_TRUE(store::SaveKVOptions(db, options, view, ui));
    db.Close();
    testsupport::DamageTable(home.path() / "o.kvd", "kv_properties");
    ASSERT_TRUE(db.Open(home.path() / "o.kvd"));

    store::KVOptions read = options;
    read.MinKillsPerMap = 7;
    const store::KVOptions before = read;
    shared::TableView shown = shared::TableView::ClanTeamScores;
    const auto loaded = store::LoadKVOptions(db, read, shown, ui);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().Number, store::dao::ErrorNumber::DatabaseCorrupt);
    EXPECT_EQ(loaded.error().Description.rfind("The database has errors: its options could not be read.\n", 0), 0u)
        << loaded.error().Description;
    EXPECT_EQ(read, before);
    EXPECT_EQ(shown, shared::TableView::ClanTeamScores);

    const auto saved = store::SaveKVOptions(db, read, shown, ui);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(store::IsDamage(saved.error()));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

} // namespace
