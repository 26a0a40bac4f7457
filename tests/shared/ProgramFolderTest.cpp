#include "shared/FileKind.h"
#include "shared/ProgramFolder.h"
#include "shared/Sha256.h"
#include "support/InChild.h"
#include "support/RecordingUserInterface.h"
#include "support/ReturnsWithin.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A shipped data folder of the given files (path in the folder, contents), made anew, and the list
// the seeding takes from it.
shared::ShippedData ShipFiles(const fs::path& shipped, const std::vector<std::pair<std::string, std::string>>& files,
                              std::span<const shared::ShippedVersion> earlier = {})
{
    fs::remove_all(shipped);
    shared::ShippedData data{{}, earlier};
    for (const auto& [file, bytes] : files) {
        fs::create_directories((shipped / file).parent_path());
        std::ofstream(shipped / file, std::ios::binary) << bytes;
        data.Files.push_back(file);
    }
    return data;
}

// Gives folder and everything in it to nobody.
void GiveFolderToNobody(const fs::path& folder)
{
    ASSERT_EQ(::chown(folder.c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), testsupport::NobodyId, testsupport::NobodyId), 0) << entry.path();
    }
}

} // namespace

// Asking for the folder writes nothing; the start makes it and seeds it.
TEST(ProgramFolder, AskingForThePathWritesNothingAndTheStartMakesAndSeedsIt)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "fresh";
    setenv("KORVALO_HOME", folder.c_str(), 1);
    const fs::path shipped = home.path() / "shipped";
    const shared::ShippedData ships = ShipFiles(shipped, {{"Quake1Data.kvl", "shipped"}, {"templates/top.tpl", "top"}});
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    EXPECT_EQ(shared::ProgramFolder(), folder);
    EXPECT_EQ(shared::ProgramFolderText(), folder.string());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(shared::MakeProgramFolder(), folder);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "shipped");
    EXPECT_TRUE(fs::exists(folder / "templates" / "top.tpl"));

    // A file the user changed is never overwritten by a later seed; an older folder gets the files
    // it lacks.
    std::ofstream(folder / "Quake1Data.kvl", std::ios::trunc) << "mine";
    fs::remove_all(folder / "templates");
    shared::SeedProgramFolder(folder, ships);
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "mine");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "top.tpl"), "top");
    unsetenv("KORVALO_DATA_DIR");
}

// An empty file where the shipped one has contents is a copy cut short, copied again, unless the
// record says the program put a version there: its copies are written whole, so that one was
// emptied by the user, and is kept as any change of theirs (a template emptied to leave its part
// out of the pages). A death-message file is copied again all the same, and named once: empty, it
// reads no log.
TEST(ProgramFolder, AnEmptyFileIsCopiedAgainUnlessTheRecordSaysTheProgramPutItThere)
{
    const std::string shippedDigest = shared::Sha256Hex("shipped");
    struct Case
    {
        const char* what;
        std::optional<std::string> record; // each line for both files (@); none: no record at all
        bool kept;
    };
    const Case cases[] = {
        {"a folder filled before the record", std::nullopt, false},
        {"a record that lacks the file", shared::Sha256Hex("other") + " - templates/other.tpl\n", false},
        {"a record of a file only told of", "- " + shippedDigest + " @\n", false},
        {"a record of the file put there", shippedDigest + " - @\n", true},
        {"a record of an earlier version put there", shared::Sha256Hex("earlier") + " - @\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const fs::path folder = home.path() / "folder";
        fs::create_directories(folder / "templates");
        std::ofstream(folder / "Quake1Data.kvl");          // empty
        std::ofstream(folder / "Quake2Data.kvl") << " \n"; // "echo >" of it: as empty
        std::ofstream(folder / "templates" / "top.tpl");   // empty
        std::ofstream(folder / "templates" / "empty.tpl"); // empty like the shipped one
        // A template left with a blank line alone is no death-message file: the user's own.
        std::ofstream(folder / "templates" / "blank.tpl") << "\n";
        if (c.record) {
            std::ofstream record(folder / std::string(shared::ShippedRecordName));
            for (const char* file : {"Quake1Data.kvl", "Quake2Data.kvl", "templates/top.tpl", "templates/blank.tpl"}) {
                std::string line = *c.record;
                if (const auto at = line.find('@'); at != std::string::npos)
                    line.replace(at, 1, file);
                record << line;
            }
        }
        const fs::path shipped = home.path() / "shipped";
        const shared::ShippedData ships = ShipFiles(shipped, {{"Quake1Data.kvl", "shipped"},
                                                              {"Quake2Data.kvl", "shipped"},
                                                              {"templates/empty.tpl", ""},
                                                              {"templates/top.tpl", "shipped"},
                                                              {"templates/blank.tpl", "shipped"}});
        setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

        const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
        // The user's own change of this version is the user's business: nothing to tell until a
        // new version comes.
        const bool newVersion = c.kept && c.record->find(shippedDigest) == std::string::npos;
        const std::vector<std::string> changedTemplates = {"templates/blank.tpl", "templates/top.tpl"};
        EXPECT_EQ(seeded.Kept, newVersion ? changedTemplates : std::vector<std::string>{});
        EXPECT_TRUE(seeded.Failures.empty());
        // Not put there by the program as far as the record tells: the user's, and kept.
        for (const std::string& name : seeded.KeptUnrecorded)
            EXPECT_EQ(name, "templates/blank.tpl");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "top.tpl"), c.kept ? "" : "shipped");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "blank.tpl"), "\n");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "empty.tpl"), "");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "shipped");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake2Data.kvl"), "shipped");
        // Emptied since the program put it there: the start says what it did.
        EXPECT_EQ(seeded.EmptiedCopiedAgain,
                  c.kept ? (std::vector<std::string>{"Quake1Data.kvl", "Quake2Data.kvl"}) : std::vector<std::string>{});
        const std::string note = "The death-message files Quake1Data.kvl and Quake2Data.kvl in the program folder " +
                                 folder.string() +
                                 " were empty, and an empty one reads no client log: Korvalo put the ones it ships "
                                 "there again.";
        EXPECT_EQ(shared::SeedRemark(folder, seeded).find(note) != std::string::npos, c.kept)
            << shared::SeedRemark(folder, seeded);
        // Over later starts each stays as it is, and nothing more is said.
        EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "top.tpl"), c.kept ? "" : "shipped");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "blank.tpl"), "\n");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "shipped");
        unsetenv("KORVALO_DATA_DIR");
    }
}

TEST(ProgramFolder, AFailedCopyIsReportedAndLeavesNoFile)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    fs::create_directories(folder);
    std::ofstream(folder / "templates") << "a file where the templates folder belongs";
    setenv("KORVALO_HOME", folder.c_str(), 1);
    const fs::path shipped = home.path() / "shipped";
    const shared::ShippedData ships = ShipFiles(shipped, {{"Quake1Data.kvl", "shipped"}, {"templates/top.tpl", "top"}});
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    testsupport::RecordingUserInterface ui;
    shared::SeedProgramFolder(folder, ui, ships);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(folder.string()), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("templates/top.tpl: "), std::string::npos) << ui.messages[0];
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "shipped");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Quake1Data.kvl", std::string(shared::ShippedRecordName), "templates"}));
    unsetenv("KORVALO_DATA_DIR");
}

// What a start under umask 077 copies into a program folder is read by another user's start there
// all the same (the account's runs after root tried one).
TEST(ProgramFolder, TheCopiedFilesAndFoldersAreReadableByAllWhateverTheUmask)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    fs::create_directories(folder);
    const fs::path shipped = home.path() / "shipped";
    const shared::ShippedData ships =
        ShipFiles(shipped, {{"Quake1Data.kvl", "shipped"}, {"templates/images/top.png", "png"}});
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    const mode_t before = ::umask(077);
    const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
    ::umask(before);
    EXPECT_TRUE(seeded.empty()) << seeded.Blocked;
    for (const fs::path& made : {folder / "templates", folder / "templates" / "images"})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::others_all,
                  fs::perms::others_read | fs::perms::others_exec)
            << made;
    for (const fs::path& made : {folder / "Quake1Data.kvl", folder / "templates" / "images" / "top.png",
                                 folder / std::string(shared::ShippedRecordName)})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::others_all, fs::perms::others_read) << made;
    unsetenv("KORVALO_DATA_DIR");
}

TEST(ProgramFolder, FileInFolderJoinsAsPathsDo)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/home/k", "logout.tmp"}, {"/home/k/", "logout.tmp"},    {"", "logout.tmp"}, {"html", "sub/page.html"},
        {"/home/k", ""},           {"/home/k", "/abs/page.html"},
    };
    for (const auto& [folder, name] : cases)
        EXPECT_EQ(shared::FileInFolder(folder, name), (std::filesystem::path(folder) / name).string())
            << folder << " + " << name;
}

TEST(ProgramFolder, WithoutKorvaloHomeTheFolderIsUnderTheDataHome)
{
    // Each variable is set or cleared for one case and given back as it was.
    struct Variable
    {
        const char* name;
        std::optional<std::string> old;
        explicit Variable(const char* n) : name(n)
        {
            if (const char* value = std::getenv(n))
                old = value;
        }
        ~Variable() { old ? setenv(name, old->c_str(), 1) : unsetenv(name); }
        void Set(const char* value) const { value ? setenv(name, value, 1) : unsetenv(name); }
    };
    const Variable korvaloHome("KORVALO_HOME"), dataHome("XDG_DATA_HOME"), home("HOME");
    struct Case
    {
        const char* korvaloHome;
        const char* dataHome;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/k/home", "/x/data", "/home/k", "/k/home"},
        {nullptr, "/x/data", "/home/k", "/x/data/korvalo"},
        {"", "/x/data/", "/home/k", "/x/data/korvalo"},
        {nullptr, nullptr, "/home/k", "/home/k/.local/share/korvalo"},
        {nullptr, "", "/home/k/", "/home/k/.local/share/korvalo"},
    };
    for (const Case& c : cases) {
        korvaloHome.Set(c.korvaloHome);
        dataHome.Set(c.dataHome);
        home.Set(c.home);
        EXPECT_EQ(shared::ProgramFolderPath(), fs::path(c.folder)) << c.folder;
    }
}

// An upgrade: what the program put in the folder and the user left alone becomes the new version;
// what the user changed stays, and is named once for each new version that it stands in for.
TEST(ProgramFolder, AnUpgradeReplacesTheUnchangedFilesAndKeepsTheEditedOnes)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    shared::ShippedData ships = ShipFiles(shipped, {{"Quake2Data.kvl", "q2 v1"},
                                                    {"help/index.html", "help v1"},
                                                    {"templates/korvalo.css", "css v1"},
                                                    {"templates/ranktop.tpl", "top v1"}});
    fs::create_directories(folder);
    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    std::ofstream(folder / "templates" / "korvalo.css", std::ios::trunc) << "my css";
    std::ofstream(folder / "help" / "index.html", std::ios::trunc) << "my help";

    ships = ShipFiles(shipped, {{"Quake2Data.kvl", "q2 v2"},
                                {"help/index.html", "help v1"},
                                {"templates/korvalo.css", "css v2"},
                                {"templates/ranktop.tpl", "top v1"},
                                {"templates/legendtop.tpl", "legend v2"}});
    const shared::SeedResult upgraded = shared::SeedProgramFolder(folder, ships);
    EXPECT_TRUE(upgraded.Failures.empty() && upgraded.Blocked.empty() && upgraded.NoShippedFiles.empty());
    // help/index.html is the user's too, but this version ships it unchanged: nothing to tell.
    EXPECT_EQ(upgraded.Kept, std::vector<std::string>{"templates/korvalo.css"});
    const std::pair<const char*, const char*> after[] = {
        {"Quake2Data.kvl", "q2 v2"},
        {"help/index.html", "my help"},
        {"templates/korvalo.css", "my css"},
        {"templates/ranktop.tpl", "top v1"},
        {"templates/legendtop.tpl", "legend v2"},
    };
    for (const auto& [file, bytes] : after)
        EXPECT_EQ(testsupport::ReadFileBytes(folder / file), bytes) << file;
    const std::string remark = shared::SeedKeptMessage(folder, upgraded);
    for (const std::string& part : {folder.string(), shipped.string(), std::string("\ntemplates/korvalo.css")})
        EXPECT_NE(remark.find(part), std::string::npos) << part << " in " << remark;

    // Said once: the next start with the same version says nothing and writes nothing.
    const auto recorded = fs::last_write_time(folder / std::string(shared::ShippedRecordName));
    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    EXPECT_EQ(fs::last_write_time(folder / std::string(shared::ShippedRecordName)), recorded);

    // A later version of both: the user's help is now named, their style sheet named again.
    ships = ShipFiles(shipped, {{"Quake2Data.kvl", "q2 v2"},
                                {"help/index.html", "help v3"},
                                {"templates/korvalo.css", "css v3"},
                                {"templates/ranktop.tpl", "top v1"}});
    EXPECT_EQ(shared::SeedProgramFolder(folder, ships).Kept,
              (std::vector<std::string>{"help/index.html", "templates/korvalo.css"}));
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "korvalo.css"), "my css");

    // A file the user removed is the new version again, and is then replaced like any other.
    fs::remove(folder / "templates" / "korvalo.css");
    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    ships = ShipFiles(shipped, {{"templates/korvalo.css", "css v4"}});
    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "korvalo.css"), "css v4");
    unsetenv("KORVALO_DATA_DIR");
}

// A folder an earlier release filled has no record: a file equal to a version a release shipped is
// the program's, any other the user's.
TEST(ProgramFolder, AFolderFilledBeforeTheRecordIsUpgradedByTheShippedVersionsItHolds)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    ShipFiles(folder, {{"Quake2Data.kvl", "q2 as shipped long ago"},
                       {"help/mainwindow.html", "help as shipped long ago"},
                       {"templates/korvalo.css", "the user's css"}});
    const std::string q2 = shared::Sha256Hex("q2 as shipped long ago");
    const std::string help = shared::Sha256Hex("help as shipped long ago");
    // Listed under another file, a digest says nothing of this one.
    const std::string css = shared::Sha256Hex("the user's css");
    const shared::ShippedVersion earlier[] = {
        {"Quake2Data.kvl", q2}, {"help/mainwindow.html", help}, {"templates/other.css", css}};
    shared::ShippedData ships = ShipFiles(
        shipped,
        {{"Quake2Data.kvl", "q2 new"}, {"help/mainwindow.html", "help new"}, {"templates/korvalo.css", "css new"}},
        earlier);

    const shared::SeedResult upgraded = shared::SeedProgramFolder(folder, ships);
    // Which version the user's style sheet began from is not known: the shipped one may be that
    // very version, so the start names the file without calling the shipped one new.
    EXPECT_TRUE(upgraded.Kept.empty());
    EXPECT_EQ(upgraded.KeptUnrecorded, std::vector<std::string>{"templates/korvalo.css"});
    const std::string remark = shared::SeedKeptMessage(folder, upgraded);
    EXPECT_EQ(remark.find("new version"), std::string::npos) << remark;
    for (const std::string& part : {folder.string(), shipped.string(), std::string("\ntemplates/korvalo.css")})
        EXPECT_NE(remark.find(part), std::string::npos) << part << " in " << remark;
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake2Data.kvl"), "q2 new");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "help" / "mainwindow.html"), "help new");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "korvalo.css"), "the user's css");
    // The record says what is there now, as sha256sum would.
    const std::string record = testsupport::ReadFileBytes(folder / std::string(shared::ShippedRecordName));
    EXPECT_NE(record.find(shared::Sha256Hex("q2 new") + " - Quake2Data.kvl\n"), std::string::npos) << record;
    EXPECT_NE(record.find("- " + shared::Sha256Hex("css new") + " templates/korvalo.css\n"), std::string::npos)
        << record;
    // Told once; a later version is new against the one told of, and is named as such.
    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    ships = ShipFiles(shipped, {{"templates/korvalo.css", "css newer"}}, earlier);
    const shared::SeedResult later = shared::SeedProgramFolder(folder, ships);
    EXPECT_EQ(later.Kept, std::vector<std::string>{"templates/korvalo.css"});
    EXPECT_TRUE(later.KeptUnrecorded.empty());
    unsetenv("KORVALO_DATA_DIR");
}

// No shipped files: one message that names every place looked in and what to do; the folder is
// still made, and holds no file but what the user put there.
TEST(ProgramFolder, NoShippedFilesAreToldOnceWithThePlacesLookedIn)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    setenv("KORVALO_HOME", folder.c_str(), 1);
    const fs::path nowhere = home.path() / "moved-away" / "data";
    setenv("KORVALO_DATA_DIR", nowhere.c_str(), 1);
    EXPECT_TRUE(shared::ShippedDataFolder().empty());
    // An empty folder in its place (an install cut short) holds none of them either.
    fs::create_directories(nowhere);
    EXPECT_TRUE(shared::ShippedDataFolder().empty());

    testsupport::RecordingUserInterface ui;
    shared::SeedProgramFolder(shared::MakeProgramFolder(), ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    for (const std::string& part : {nowhere.string(), std::string("KORVALO_DATA_DIR"), folder.string(),
                                    std::string("cmake --install"), std::string("unset it")})
        EXPECT_NE(ui.messages[0].find(part), std::string::npos) << part << " in " << ui.messages[0];
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    unsetenv("KORVALO_DATA_DIR");

    // Without KORVALO_DATA_DIR the places are beside the program, where it is installed and the
    // source tree, in that order.
    const auto places = shared::ShippedDataPlaces();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].Folder.filename(), "data");
    EXPECT_EQ(places[1].Folder.filename(), "korvalo");
    EXPECT_EQ(places[1].Folder.parent_path().filename(), "share");
    shared::SeedResult none;
    none.NoShippedFiles = shared::NoShippedDataMessage(folder, places);
    const std::string message = shared::SeedFailureMessage(folder, none);
    for (const auto& place : places)
        EXPECT_NE(message.find(place.Folder.string()), std::string::npos) << place.Folder;
    EXPECT_EQ(message.find("unset it"), std::string::npos) << message;
}

namespace {

// Every file and folder under folder (paths in it, '/' between the parts; links not followed),
// sorted.
std::vector<std::string> EverythingUnder(const fs::path& folder)
{
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        found.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(found.begin(), found.end());
    return found;
}

// Each file under folder with its bytes (links as "-> target").
std::map<std::string, std::string> ContentsUnder(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).generic_string();
        if (it->is_symlink())
            contents[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            contents[name] = testsupport::ReadFileBytes(it->path());
        else
            contents[name] = "folder";
    }
    return contents;
}

} // namespace

// KORVALO_DATA_DIR at a folder that is not the shipped files' (the slips the README's advice
// invites): nothing is taken from it, the place is named once with why; where the shipped files lie
// among other things, only they are copied.
TEST(ProgramFolder, OnlyAFolderOfTheShippedFilesCountsAndOnlyTheyAreCopied)
{
    const std::vector<std::pair<std::string, std::string>> files{
        {"Quake1Data.kvl", "q1"}, {"help/index.html", "help"}, {"templates/korvalo.css", "css"}};
    struct Case
    {
        const char* what;
        std::string dataDir;           // under the test's folder
        std::string programFolder;     // under the test's folder
        std::vector<std::string> told; // in the one message; none: no message
        bool filled = false;           // the program folder has every file from an earlier start
    };
    const std::vector<Case> cases{
        {"an install's prefix",
         "prefix",
         "home/k",
         {"prefix (named by KORVALO_DATA_DIR: it holds none of the 3 files", "prefix/share/korvalo does"}},
        {"a clone", "clone", "home/k", {"clone (named by KORVALO_DATA_DIR: it holds none", "clone/data does"}},
        {"a folder that holds the program folder",
         "home",
         "home/k",
         {"home (named by KORVALO_DATA_DIR: it holds none"}},
        {"the program folder itself",
         "home/k",
         "home/k",
         {"home/k (named by KORVALO_DATA_DIR: it is the program folder)"}},
        {"the program folder itself, filled before",
         "home/k",
         "home/k",
         {"home/k (named by KORVALO_DATA_DIR: it is the program folder)", "has every one of them"},
         true},
        {"a folder in the program folder",
         "home/k/help",
         "home/k",
         {"home/k/help (named by KORVALO_DATA_DIR: it lies in the program folder)"},
         true},
        {"a folder that lacks one of them", "partial", "home/k", {"it lacks templates/korvalo.css of the files"}},
        {"the shipped files among others", "mixed", "home/k", {}},
        // A link among them could point at a file only the one who starts may read.
        {"a link in place of one of them",
         "linked",
         "home/k",
         {"linked (named by KORVALO_DATA_DIR: it holds a symbolic link in place of templates/korvalo.css"}},
        // ... or at a folder that holds files of their names.
        {"a link in place of a folder of them",
         "folder-linked",
         "home/k",
         {"folder-linked (named by KORVALO_DATA_DIR: it holds a symbolic link in place of templates, which Korvalo "
          "does not follow)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const fs::path root = home.path();
        const shared::ShippedData ships = ShipFiles(root / "prefix" / "share" / "korvalo", files);
        home.Write("prefix/bin/korvalo", "the program");
        ShipFiles(root / "clone" / "data", files);
        home.Write("clone/src/main.cpp", "source");
        home.Write("clone/.git/HEAD", "ref");
        ShipFiles(root / "mixed", files);
        home.Write("mixed/notes.txt", "not shipped");
        home.Write("mixed/help/extra.html", "not shipped");
        ShipFiles(root / "partial", {files[0], files[1]});
        ShipFiles(root / "linked", {files[0], files[1]});
        home.Write("secret", "the starter's own");
        fs::create_directories(root / "linked" / "templates");
        fs::create_symlink(root / "secret", root / "linked" / "templates" / "korvalo.css");
        ShipFiles(root / "folder-linked", {files[0], files[1]});
        home.Write("private/korvalo.css", "the starter's own sheet");
        fs::create_directory_symlink(root / "private", root / "folder-linked" / "templates");
        home.Write("home/k/Korvalo.ini", "the user's");
        home.Write("home/photo.jpg", "the user's");
        const fs::path folder = root / c.programFolder;
        if (c.filled) {
            // The user's own help page among them: the record must never take it for the program's.
            home.Write("home/k/Quake1Data.kvl", "q1");
            home.Write("home/k/help/index.html", "the user's help");
            home.Write("home/k/templates/korvalo.css", "css");
            home.Write("home/k/help/Quake1Data.kvl", "q1");
            home.Write("home/k/help/help/index.html", "help");
            home.Write("home/k/help/templates/korvalo.css", "css");
        }
        setenv("KORVALO_DATA_DIR", (root / c.dataDir).c_str(), 1);

        testsupport::RecordingUserInterface ui;
        const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ui, ships);
        std::vector<std::string> expected{"Korvalo.ini"};
        if (c.filled) {
            expected = {
                "Korvalo.ini",          "Quake1Data.kvl",  "help",           "help/Quake1Data.kvl",        "help/help",
                "help/help/index.html", "help/index.html", "help/templates", "help/templates/korvalo.css", "templates",
                "templates/korvalo.css"};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(testsupport::ReadFileBytes(folder / "help" / "index.html"), "the user's help");
            EXPECT_FALSE(fs::exists(folder / std::string(shared::ShippedRecordName)));
        }
        if (c.told.empty()) {
            EXPECT_TRUE(ui.messages.empty()) << ui.messages[0];
            expected = {"Korvalo.ini",
                        "Quake1Data.kvl",
                        "help",
                        "help/index.html",
                        std::string(shared::ShippedRecordName),
                        "templates",
                        "templates/korvalo.css"};
            std::sort(expected.begin(), expected.end());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            for (const std::string& part : c.told)
                EXPECT_NE(ui.messages[0].find(part), std::string::npos) << part << " in " << ui.messages[0];
        }
        EXPECT_EQ(EverythingUnder(folder), expected);
    }
    unsetenv("KORVALO_DATA_DIR");
}

// A link where a shipped file or folder belongs is never followed, whatever the record says:
// nothing outside the folder is written, and the links are named.
TEST(ProgramFolder, NoLinkInTheFolderIsFollowed)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    const fs::path outside = home.path() / "outside";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const shared::ShippedData ships = ShipFiles(shipped, {{"Quake1Data.kvl", "q1 new"},
                                                          {"help/index.html", "help new"},
                                                          {"help/logs.html", "logs new"},
                                                          {"templates/korvalo.css", "css new"}});
    home.Write("outside/index.html", "someone's page");
    home.Write("outside/korvalo.css", "someone's sheet");
    fs::create_directories(folder / "templates");
    fs::create_directory_symlink(outside, folder / "help");
    fs::create_symlink(outside / "korvalo.css", folder / "templates" / "korvalo.css");
    // A record that claims the files behind the links, and one outside the folder, as the
    // program's own.
    const std::string forged = shared::Sha256Hex("someone's page") + " - help/index.html\n" +
                               shared::Sha256Hex("someone's sheet") + " - templates/korvalo.css\n" +
                               shared::Sha256Hex("someone's page") + " - ../outside/index.html\n";
    home.Write("folder/" + std::string(shared::ShippedRecordName), forged);
    const auto before = ContentsUnder(outside);

    testsupport::RecordingUserInterface ui;
    const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ui, ships);
    EXPECT_EQ(ContentsUnder(outside), before);
    EXPECT_TRUE(fs::is_symlink(folder / "help"));
    EXPECT_TRUE(fs::is_symlink(folder / "templates" / "korvalo.css"));
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "q1 new");
    EXPECT_EQ(seeded.Links, (std::vector<std::string>{"help", "templates/korvalo.css"}));
    EXPECT_TRUE(seeded.Failures.empty() && seeded.Blocked.empty());
    // Named in a remark, not as a failure.
    ASSERT_EQ(ui.messages.size(), 1u);
    for (const std::string& part : {std::string("symbolic links"), std::string(": help and templates/korvalo.css.")})
        EXPECT_NE(ui.messages[0].find(part), std::string::npos) << part << " in " << ui.messages[0];
    // The record keeps only files this version ships.
    const std::string record = testsupport::ReadFileBytes(folder / std::string(shared::ShippedRecordName));
    EXPECT_EQ(record.find("../"), std::string::npos) << record;
    unsetenv("KORVALO_DATA_DIR");
}

// A link the user put in place of a shipped folder or file (a shared template folder, a dotfile
// manager) is their choice: named at the start that first finds it, then quiet while it stays.
// It is named again when it points elsewhere, or when it is back after a start found it gone; a
// record of a version that kept no links names it once more.
TEST(ProgramFolder, ALinkOfTheUsersIsNamedOnceWhileItStays)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const shared::ShippedData ships =
        ShipFiles(shipped, {{"Quake1Data.kvl", "q1"}, {"help/index.html", "help"}, {"templates/korvalo.css", "css"}});
    for (const char* place : {"shared-a", "shared-b"})
        home.Write(std::string(place) + "/korvalo.css", "our css");
    const fs::path record = folder / std::string(shared::ShippedRecordName);
    const auto linkTemplates = [&](const char* to) {
        fs::remove_all(folder / "templates");
        fs::create_directory_symlink(home.path() / to, folder / "templates");
    };
    const auto dotfileCss = [&] {
        fs::remove(folder / "Quake1Data.kvl");
        fs::create_symlink(home.path() / "shared-a" / "korvalo.css", folder / "Quake1Data.kvl");
    };
    struct Step
    {
        std::string what;
        std::function<void()> before;
        std::vector<std::string> named;
    };
    const std::vector<Step> steps = {
        {"a first start", [&] { fs::create_directories(folder); }, {}},
        {"a link put in place of the templates", [&] { linkTemplates("shared-a"); }, {"templates"}},
        {"the next start", [] {}, {}},
        {"and the one after", [] {}, {}},
        {"a link in place of a file beside it", dotfileCss, {"Quake1Data.kvl"}},
        {"both stay", [] {}, {}},
        {"the templates' link pointed elsewhere", [&] { linkTemplates("shared-b"); }, {"templates"}},
        {"the templates' link removed", [&] { fs::remove(folder / "templates"); }, {}},
        {"and put back", [&] { linkTemplates("shared-b"); }, {"templates"}},
        {"a record of a version that kept no links",
         [&] {
             std::string text = testsupport::ReadFileBytes(record);
             std::string kept;
             for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
                 end = text.find('\n', at);
                 if (text.compare(at, 5, "link ") != 0)
                     kept += text.substr(at, end - at + 1);
             }
             home.Write("folder/" + std::string(shared::ShippedRecordName), kept);
         },
         {"Quake1Data.kvl", "templates"}},
        {"then quiet again", [] {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        testsupport::RecordingUserInterface ui;
        const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ui, ships);
        EXPECT_EQ(seeded.Links, step.named);
        EXPECT_TRUE(seeded.Failures.empty() && seeded.Blocked.empty());
        if (step.named.empty()) {
            EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_NE(ui.messages[0].find(step.named.back()), std::string::npos) << ui.messages[0];
        }
    }
    // Only a digest of where a link points is kept: the record is readable by all.
    EXPECT_EQ(testsupport::ReadFileBytes(record).find("shared-"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFileBytes(shipped / "templates" / "korvalo.css"), "css");
    unsetenv("KORVALO_DATA_DIR");
}

// An operator customises a template of an account's program folder as root under umask 077 and
// moves it in: the account may not read it, and its starts never put the shipped one in its place.
// It is named at the start that first finds it, with whose it is and the remedy, then quiet while it
// stays; named again when its owner or mode changes, or when it is closed again after a start could
// read it. As another user a file of mode 0 stands for root's.
TEST(ProgramFolder, AFileThisUserMayNotReadIsKeptAndNamedOnceWhileItStays)
{
    const bool root = ::geteuid() == 0;
    testsupport::TempHome home;
    fs::permissions(home.path(), fs::perms(0755), fs::perm_options::replace);
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const shared::ShippedData ships = ShipFiles(
        shipped, {{"Quake1Data.kvl", "q1"}, {"templates/ranktop.tpl", "top"}, {"templates/korvalo.css", "css"}});
    fs::create_directories(folder);
    const fs::path customised = folder / "templates" / "ranktop.tpl";
    const auto closeWith = [&](unsigned mode) {
        return [&, mode] { fs::permissions(customised, fs::perms(mode), fs::perm_options::replace); };
    };
    struct Step
    {
        std::string what;
        std::function<void()> before;
        std::vector<std::string> named;
        std::string why; // of the file named
    };
    const std::string me = root ? "nobody" : shared::OwnerName(::geteuid());
    const std::string remedy = root ? "give it to nobody (chown nobody " + customised.string() + ")"
                                    : "let " + me + " read it (chmod u+r " + customised.string() + ")";
    const unsigned closed = root ? 0600 : 0;
    const unsigned closedOtherwise = root ? 0640 : 0200;
    const std::vector<Step> steps = {
        {"a first start", [] {}, {}, ""},
        {"the customised template moved in",
         [&] {
             const fs::path edited = home.Write("edited.tpl", "the operator's top");
             fs::permissions(edited, fs::perms(closed), fs::perm_options::replace);
             fs::rename(edited, customised);
         },
         {"templates/ranktop.tpl"},
         (root ? "root" : me) + "'s, mode 0" + (root ? "600" : "000")},
        {"the next start", [] {}, {}, ""},
        {"and the one after", [] {}, {}, ""},
        {"its mode changed, still closed",
         closeWith(closedOtherwise),
         {"templates/ranktop.tpl"},
         (root ? "root" : me) + "'s, mode 0" + (root ? "640" : "200")},
        {"made readable", closeWith(0644), {}, ""},
        {"closed again", closeWith(closed), {"templates/ranktop.tpl"}, ""},
    };
    if (root) {
        GiveFolderToNobody(folder);
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        const std::string told = testsupport::TextAsNobody([&] {
            const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
            std::string named;
            for (const std::string& file : seeded.Unreadable)
                named += file + ",";
            return named + "|" + std::to_string(seeded.Failures.size()) + "|" + seeded.Blocked + "|" +
                   shared::SeedRemark(folder, seeded);
        });
        std::string named;
        for (const std::string& file : step.named)
            named += file + ",";
        ASSERT_TRUE(told.starts_with(named + "|0||")) << told;
        const std::string remark = told.substr(named.size() + 4);
        if (step.named.empty()) {
            EXPECT_EQ(remark, "");
        } else {
            for (const std::string& part :
                 {"Korvalo may not read templates/ranktop.tpl (" + step.why,
                  " of the program folder " + folder.string(),
                  "It keeps the file as it is and puts no shipped one in its place. To let it use it, " + remedy +
                      "; to have the shipped one instead, remove it and the next start copies it."})
                EXPECT_NE(remark.find(part), std::string::npos) << part << " in " << remark;
        }
        if (::access(customised.c_str(), R_OK) == 0) {
            EXPECT_EQ(testsupport::ReadFileBytes(customised), &step == &steps.front() ? "top" : "the operator's top");
        }
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "korvalo.css"), "css");
    }
    closeWith(0644)();
    EXPECT_EQ(testsupport::ReadFileBytes(customised), "the operator's top");
    unsetenv("KORVALO_DATA_DIR");
}

// The record left closed to the user who starts (a user's own made mode 0, root's 0600 left in the
// folder by a run tried as root): what the program put there is not known, so it is no empty record.
// Every start until it is mended copies only the missing files, keeps an emptied and a changed
// template, leaves the record as it is and names it, with whose it is and the remedy; readable
// again, the start is as before and silent.
TEST(ProgramFolder, ARecordThisUserMayNotReadIsNoEmptyRecordAndIsNamedUntilMended)
{
    const bool root = ::geteuid() == 0;
    testsupport::TempHome home;
    fs::permissions(home.path(), fs::perms(0755), fs::perm_options::replace);
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const shared::ShippedData ships =
        ShipFiles(shipped, {{"Quake1Data.kvl", "q1"}, {"templates/rankbot.tpl", "bot"}, {"templates/top.tpl", "top"}});
    fs::create_directories(folder);
    if (root) {
        GiveFolderToNobody(folder);
    }
    // What a start says, as nobody when root: the message, then the remark.
    const auto start = [&] {
        return testsupport::TextAsNobody([&] {
            const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
            return shared::SeedFailureMessage(folder, seeded) + "|" + shared::SeedRemark(folder, seeded);
        });
    };
    ASSERT_EQ(start(), "|");
    std::ofstream(folder / "templates" / "rankbot.tpl", std::ios::trunc).flush();
    std::ofstream(folder / "templates" / "top.tpl", std::ios::trunc) << "mine";
    ASSERT_EQ(start(), "|");
    const fs::path record = folder / std::string(shared::ShippedRecordName);
    const std::string recordBytes = testsupport::ReadFileBytes(record);
    ASSERT_NE(recordBytes.find(" templates/rankbot.tpl\n"), std::string::npos);

    fs::remove(folder / "Quake1Data.kvl");
    if (root) {
        ASSERT_EQ(::chown(record.c_str(), 0, 0), 0);
    }
    const unsigned closed = root ? 0600 : 0;
    fs::permissions(record, fs::perms(closed), fs::perm_options::replace);
    struct stat closedStatus;
    ASSERT_EQ(::stat(record.c_str(), &closedStatus), 0);
    const std::string me = root ? "nobody" : shared::OwnerName(::geteuid());
    const std::string remedy = root ? "give it to nobody (chown nobody " + record.string() + ")"
                                    : "let " + me + " read it (chmod u+r " + record.string() + ")";
    const std::string named = "Korvalo may not read the program folder's record of the files it put there, " +
                              record.string() + " (" + (root ? "root" : me) + "'s, mode 0" + (root ? "600" : "000") +
                              "): until it can, it copies only the files it ships that are missing, leaves every "
                              "file there as it is and does not write the record. To let it read the record, " +
                              remedy +
                              "; or remove it, and the next start copies anew the shipped files it finds empty or "
                              "unchanged (a template emptied on purpose among them).";
    for (const char* which : {"the start that finds it closed", "the next start"}) {
        SCOPED_TRACE(which);
        EXPECT_EQ(start(), named + "|");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "q1");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "rankbot.tpl"), "");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "top.tpl"), "mine");
        struct stat status;
        ASSERT_EQ(::stat(record.c_str(), &status), 0);
        EXPECT_EQ(status.st_ino, closedStatus.st_ino);
        EXPECT_EQ(status.st_mode, closedStatus.st_mode);
        EXPECT_EQ(status.st_uid, closedStatus.st_uid);
        EXPECT_EQ(status.st_size, static_cast<off_t>(recordBytes.size()));
    }

    fs::permissions(record, fs::perms(0644), fs::perm_options::replace);
    EXPECT_EQ(start(), "|");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "rankbot.tpl"), "");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "top.tpl"), "mine");
    EXPECT_EQ(testsupport::ReadFileBytes(record), recordBytes);
    unsetenv("KORVALO_DATA_DIR");
}

// A symbolic link (to a copy of the record, or to nothing) or a folder in the record's place is
// neither followed nor replaced: as with a record this user may not read, each start copies only the
// missing files, keeps the emptied template the record listed, leaves the link or folder as it is
// and names it. Removed, the next start is as with no record: it writes one and refills the emptied
// template.
TEST(ProgramFolder, ARecordThatIsALinkOrAFolderIsNeitherFollowedNorReplacedAndIsNamedUntilRemoved)
{
    struct Case
    {
        const char* what;
        const char* kind;
        const char* notFollowed;
        std::function<void(const fs::path& record, const fs::path& copy)> plant;
    };
    const std::vector<Case> cases{
        {"a link to a copy of the record", "a symbolic link", "follow it",
         [](const fs::path& record, const fs::path& copy) { fs::create_symlink(copy, record); }},
        {"a dangling link", "a symbolic link", "follow it",
         [](const fs::path& record, const fs::path& copy) { fs::create_symlink(copy.parent_path() / "gone", record); }},
        {"a folder", "a folder", "look into it",
         [](const fs::path& record, const fs::path&) { fs::create_directories(record / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const fs::path folder = home.path() / "folder";
        const fs::path shipped = home.path() / "shipped";
        setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
        const shared::ShippedData ships = ShipFiles(
            shipped, {{"Quake1Data.kvl", "q1"}, {"templates/rankbot.tpl", "bot"}, {"templates/top.tpl", "top"}});
        fs::create_directories(folder);
        const auto start = [&] {
            const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
            return shared::SeedFailureMessage(folder, seeded) + "|" + shared::SeedRemark(folder, seeded);
        };
        ASSERT_EQ(start(), "|");
        std::ofstream(folder / "templates" / "rankbot.tpl", std::ios::trunc).flush();
        ASSERT_EQ(start(), "|");
        const fs::path record = folder / std::string(shared::ShippedRecordName);
        const fs::path copy = home.path() / "copy";
        fs::copy_file(record, copy);
        const std::string recordBytes = testsupport::ReadFileBytes(copy);
        fs::remove(record);
        c.plant(record, copy);
        const fs::file_status planted = fs::symlink_status(record);
        const fs::path target = fs::is_symlink(planted) ? fs::read_symlink(record) : fs::path();
        fs::remove(folder / "Quake1Data.kvl");

        const std::string named = "The program folder's record of the files Korvalo put there, " + record.string() +
                                  ", is " + c.kind + ", not a file: Korvalo does not " + c.notFollowed +
                                  " and, until it is a file, it copies only the files it ships that are missing, "
                                  "leaves every file there as it is and does not write the record. Remove it, and "
                                  "the next start writes a new record and copies anew the shipped files it finds "
                                  "empty or unchanged (a template emptied on purpose among them).";
        for (const char* which : {"the start that finds it", "the next start"}) {
            SCOPED_TRACE(which);
            EXPECT_EQ(start(), named + "|");
            EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "q1");
            EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "rankbot.tpl"), "");
            EXPECT_EQ(fs::symlink_status(record).type(), planted.type());
            if (fs::is_symlink(planted))
                EXPECT_EQ(fs::read_symlink(record), target);
            else
                EXPECT_TRUE(fs::is_directory(record / "inside"));
            EXPECT_EQ(testsupport::ReadFileBytes(copy), recordBytes);
            EXPECT_FALSE(fs::exists(home.path() / "gone"));
        }

        fs::remove_all(record);
        EXPECT_EQ(start(), "|");
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "rankbot.tpl"), "bot");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record)));
        EXPECT_EQ(testsupport::ReadFileBytes(record), recordBytes);
        unsetenv("KORVALO_DATA_DIR");
    }
}

// A copy of the shipped files made under a strict umask (files 0600, folders 0700) and used by
// another user: the files are there, so they are named as unreadable, with the remedy that lets
// every user read them, never as missing; done as told, the copy counts.
TEST(ProgramFolder, ShippedFilesThisUserMayNotReadAreNamedSoWithTheReadRemedy)
{
    const std::vector<std::pair<std::string, std::string>> files{
        {"Quake1Data.kvl", "q1"}, {"help/index.html", "help"}, {"templates/korvalo.css", "css"}};
    struct Case
    {
        const char* what;
        std::vector<std::string> closed;  // files and folders of the copy this user may not read
        std::vector<std::string> missing; // shipped files the copy lacks
        std::string why;                  // @USER@: the user who starts
    };
    const std::vector<Case> cases{
        {"every file",
         {"Quake1Data.kvl", "help/index.html", "templates/korvalo.css"},
         {},
         "the user @USER@ may read none of the 3 files Korvalo ships there"},
        {"some of them",
         {"help/index.html", "templates/korvalo.css"},
         {},
         "the user @USER@ may not read help/index.html and 1 other of the 3 files Korvalo ships there"},
        {"a folder of them", {"templates"}, {}, "the user @USER@ may not read templates/korvalo.css there"},
        {"every folder and file",
         {"help/index.html", "templates/korvalo.css", "Quake1Data.kvl", "help", "templates"},
         {},
         "the user @USER@ may read none of the 3 files Korvalo ships there"},
        {"one missing, one unreadable",
         {"help/index.html"},
         {"Quake1Data.kvl"},
         "it lacks Quake1Data.kvl of the files Korvalo ships, and the user @USER@ may not read help/index.html there"},
    };
    // Root's files of mode 0600 keep nobody out, a user's files of mode 0 that user.
    const bool root = ::geteuid() == 0;
    const std::string user = root ? "nobody" : shared::OwnerName(::geteuid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        fs::permissions(home.path(), fs::perms(0755), fs::perm_options::replace);
        const fs::path copy = home.path() / "copy";
        const fs::path folder = home.path() / "k";
        shared::ShippedData ships = ShipFiles(copy, files);
        for (const std::string& file : c.missing)
            fs::remove(copy / file);
        for (const std::string& closed : c.closed)
            fs::permissions(copy / closed,
                            fs::perms(fs::is_directory(copy / closed) ? (root ? 0700 : 0) : (root ? 0600 : 0)),
                            fs::perm_options::replace);
        setenv("KORVALO_DATA_DIR", copy.c_str(), 1);
        const auto told = [&] {
            return shared::NoShippedDataMessage(folder, shared::ShippedDataPlaces(), ships.Files);
        };
        std::string why;
        const std::optional<std::string> message =
            testsupport::TextFromChild(testsupport::BecomeNobodyIfRoot, told, why);
        ASSERT_TRUE(message) << why;
        std::string expected = c.why;
        expected.replace(expected.find("@USER@"), 6, user);
        EXPECT_NE(message->find(copy.string() + " (named by KORVALO_DATA_DIR: " + expected + ")"), std::string::npos)
            << *message;
        EXPECT_NE(message->find(", or let every user read the files there (chmod -R a+rX " + copy.string() + ")."),
                  std::string::npos)
            << *message;
        EXPECT_EQ(message->find("holds none"), std::string::npos) << *message;

        // Done as told, the copy counts; only a missing file is still missing.
        ASSERT_EQ(std::system(("chmod -R a+rX " + copy.string()).c_str()), 0);
        const std::optional<std::string> after = testsupport::TextFromChild(
            testsupport::BecomeNobodyIfRoot, [&] { return shared::WhyNoShippedDataFolder(copy, ships.Files, folder); },
            why);
        ASSERT_TRUE(after) << why;
        EXPECT_EQ(*after, c.missing.empty() ? "" : "it lacks " + c.missing.front() + " of the files Korvalo ships");
    }
    unsetenv("KORVALO_DATA_DIR");
}

// The program folder and a folder of the shipped files are reached through links of this user and
// root, never through another user's: that user may point a link at a folder only the one who
// starts may write or read, and the start would make and write its files there, or copy from there
// into a folder readable by all. A remedy names the folder itself, never the link.
TEST(ProgramFolder, NoOtherUsersLinkIsFollowedOnTheWayToTheFolders)
{
    struct Link
    {
        std::string at; // under the test's folder
        std::string to; // a path under the test's folder, or, relative, as it is written
        bool nobodys;   // the link belongs to nobody
        bool relative = false;
    };
    struct Case
    {
        const char* what;
        std::vector<Link> links;
        std::string way;     // the folder named, under the test's folder
        std::string itself;  // where the way leads
        std::string refused; // the link named ("" when followed)
        bool isTheFolder = false;
        bool asNobody = false; // the folders are nobody's, who looks: root's links are another user's to it
    };
    const std::vector<Case> cases{
        {"this user's link as the folder", {{"mine", "real", false}}, "mine", "real", ""},
        {"this user's relative link above it", {{"up", "real", false, true}}, "up/korvalo", "real/korvalo", ""},
        {"a link of nobody's as the folder",
         {{"acct/korvalo", "private", true}},
         "acct/korvalo",
         "private",
         "acct/korvalo",
         true},
        {"a link of nobody's above it",
         {{"acct/share", "private", true}},
         "acct/share/korvalo",
         "private/korvalo",
         "acct/share"},
        {"a link of nobody's behind one of this user's",
         {{"mine", "acct", false}, {"acct/korvalo", "private", true}},
         "mine/korvalo",
         "private",
         "acct/korvalo",
         true},
        {"a relative link of nobody's", {{"acct/up", "../private", true, true}}, "acct/up/k", "private/k", "acct/up"},
        // The folder named is this user's link: nobody's is where it leads, another name.
        {"this user's link as the folder to one of nobody's",
         {{"mine", "acct/korvalo", false}, {"acct/korvalo", "private", true}},
         "mine",
         "private",
         "acct/korvalo"},
        // A /home moved elsewhere and linked by root: every user's way goes through root's link.
        {"root's link above it, to another user", {{"home", "moved", false}}, "home/k", "moved/k", "", false, true},
    };
    const std::vector<std::pair<std::string, std::string>> files{{"Quake1Data.kvl", "q1"}, {"help/index.html", "help"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool othersLink =
            std::any_of(c.links.begin(), c.links.end(), [](const Link& link) { return link.nobodys; });
        if ((othersLink || c.asNobody) && ::geteuid() != 0)
            continue; // a link of another user's, and root's, can only be made by root
        testsupport::TempHome home;
        const fs::path root = home.path();
        fs::create_directories(root / "real");
        fs::create_directories(root / "private");
        fs::create_directories(root / "acct");
        if (c.asNobody) {
            fs::permissions(root, fs::perms(0755), fs::perm_options::replace);
            fs::create_directories(root / "moved");
            ASSERT_EQ(::chown((root / "moved").c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
        }
        const auto asTheUser = [&](const std::function<std::string()>& work) {
            return c.asNobody ? testsupport::TextAsNobody(work) : work();
        };
        for (const Link& link : c.links) {
            fs::create_directories((root / link.at).parent_path());
            fs::create_symlink(link.relative ? fs::path(link.to) : root / link.to, root / link.at);
            if (link.nobodys) {
                ASSERT_EQ(::lchown((root / link.at).c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
            }
        }
        const fs::path way = root / c.way;
        const fs::path itself = fs::weakly_canonical(root / c.itself);
        setenv("KORVALO_HOME", way.c_str(), 1);
        const std::string message = asTheUser([&] {
            try {
                return shared::MakeProgramFolder() == way ? std::string() : std::string("another folder");
            } catch (const std::runtime_error& error) {
                return std::string(error.what());
            }
        });
        if (c.refused.empty()) {
            EXPECT_EQ(message, "");
            EXPECT_TRUE(fs::is_directory(itself));
        } else {
            const std::string link =
                (fs::weakly_canonical((root / c.refused).parent_path()) / fs::path(c.refused).filename()).string();
            const std::string how = c.isTheFolder ? " is a symbolic link of nobody, "
                                                  : " is reached through " + link + ", a symbolic link of nobody, ";
            EXPECT_EQ(message, "The program folder " + way.string() + how + "and Korvalo run by " +
                                   shared::OwnerName(::geteuid()) +
                                   " follows no other user's link to its program folder (nobody may point it at any "
                                   "folder): set KORVALO_HOME to a folder of " +
                                   shared::OwnerName(::geteuid()) + "'s own, or to the folder itself (" +
                                   itself.string() + ") if that is the one meant.");
            EXPECT_TRUE(fs::is_empty(root / "private")) << "nothing is made where the link points";
        }

        // The same way to a folder of the shipped files.
        ShipFiles(itself, files);
        const std::string why = asTheUser([&] {
            return shared::WhyNoShippedDataFolder(way, {"Quake1Data.kvl", "help/index.html"}, root / "k");
        });
        if (c.refused.empty())
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find("a symbolic link of nobody, which Korvalo does not follow"), std::string::npos) << why;
    }
}

// A start killed while it copied leaves "<file>.<pid>.tmp": the next start removes those of a
// process that no longer runs, and nothing else.
TEST(ProgramFolder, SideFilesOfAKilledStartAreRemoved)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const shared::ShippedData ships =
        ShipFiles(shipped, {{"Quake1Data.kvl", "q1"}, {"help/index.html", "help"}, {"templates/korvalo.css", "css"}});
    fs::create_directories(folder);
    ASSERT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(getppid());
    for (const std::string& left :
         {"Quake1Data.kvl." + dead + ".tmp", "help/index.html." + dead + ".tmp",
          "templates/korvalo.css." + dead + ".tmp", std::string(shared::ShippedRecordName) + "." + dead + ".tmp"})
        home.Write("folder/" + left, "half a copy");
    // A copy another process may be writing now, and files that are no side file of a shipped one.
    const std::vector<std::string> kept{"help/index.html." + alive + ".tmp", "help/notes." + dead + ".tmp",
                                        "Quake1Data.kvl.x" + dead + ".tmp", "Quake1Data.kvl." + dead};
    for (const std::string& file : kept)
        home.Write("folder/" + file, "not ours to remove");

    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    std::vector<std::string> expected{"Quake1Data.kvl",  "help",
                                      "help/index.html", std::string(shared::ShippedRecordName),
                                      "templates",       "templates/korvalo.css"};
    expected.insert(expected.end(), kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(EverythingUnder(folder), expected);
    unsetenv("KORVALO_DATA_DIR");
}

// A copy is written beside its place under "<file>.<pid>.tmp". Whatever someone put under that name
// beforehand (here hard links to files outside the folder, as the account could for root's start
// in its folder) is replaced, never written through: the files it leads to stay as they were.
TEST(ProgramFolder, NothingIsWrittenThroughWhatStandsAtACopysSideName)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const shared::ShippedData ships = ShipFiles(shipped, {{"Quake1Data.kvl", "q1"}, {"help/index.html", "help"}});
    fs::create_directories(folder / "help");
    const std::string pid = std::to_string(::getpid());
    std::map<std::string, fs::path> planted;
    for (const std::string& side : {"Quake1Data.kvl." + pid + ".tmp", "help/index.html." + pid + ".tmp",
                                    std::string(shared::ShippedRecordName) + "." + pid + ".tmp"}) {
        const fs::path outside = home.Write("outside/" + fs::path(side).filename().string(), "someone else's");
        fs::create_hard_link(outside, folder / side);
        planted[side] = outside;
    }

    const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
    EXPECT_TRUE(seeded.Failures.empty() && seeded.Blocked.empty());
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "q1");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "help" / "index.html"), "help");
    EXPECT_NE(testsupport::ReadFileBytes(folder / std::string(shared::ShippedRecordName)).find("help/index.html"),
              std::string::npos);
    for (const auto& [side, outside] : planted) {
        SCOPED_TRACE(side);
        EXPECT_EQ(testsupport::ReadFileBytes(outside), "someone else's");
        EXPECT_FALSE(fs::exists(folder / side));
    }
    unsetenv("KORVALO_DATA_DIR");
}

// A record that is no file (a named pipe nobody writes held the start for good, and the folder's
// lock with it) is not read: the seeding names it once and writes its record in its place.
TEST(ProgramFolder, ARecordThatIsNoFileIsNotReadButNamedAndReplaced)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    fs::create_directories(folder);
    const fs::path shipped = home.path() / "shipped";
    const shared::ShippedData ships = ShipFiles(shipped, {{"Quake1Data.kvl", "shipped"}});
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const fs::path record = folder / std::string(shared::ShippedRecordName);
    ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);

    const std::optional<std::string> told = testsupport::ReturnsWithin(10, [&] {
        const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
        return seeded.RecordSetAside + "|" + std::to_string(seeded.Failures.size()) + "|" +
               shared::SeedRemark(folder, seeded);
    });
    ASSERT_TRUE(told) << "the seeding did not end";
    const std::string said = "The program folder's record of the files Korvalo put there, " + record.string() +
                             ", was a named pipe, no file: Korvalo read nothing from it and wrote a new record in "
                             "its place.";
    EXPECT_EQ(*told, said + "|0|" + said);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record)));
    EXPECT_NE(testsupport::ReadFileBytes(record).find(" Quake1Data.kvl\n"), std::string::npos);
    EXPECT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    unsetenv("KORVALO_DATA_DIR");
}

// No folder of shipped files found (the clone the program was built in removed): a program folder
// that has every file goes on with them and says so in a remark; one that lacks some needs the
// person.
TEST(ProgramFolder, WithoutShippedFilesACompleteFolderIsANoteAndAnIncompleteOneAMessage)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    const fs::path shipped = home.path() / "shipped";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);
    const shared::ShippedData ships = ShipFiles(shipped, {{"Quake1Data.kvl", "q1"}, {"templates/korvalo.css", "css"}});
    fs::create_directories(folder);
    ASSERT_TRUE(shared::SeedProgramFolder(folder, ships).empty());
    fs::remove_all(shipped);

    struct Case
    {
        const char* what;
        bool complete;
    };
    for (const Case& c : {Case{"complete", true}, Case{"a template removed", false}}) {
        SCOPED_TRACE(c.what);
        if (!c.complete)
            fs::remove(folder / "templates" / "korvalo.css");
        const shared::SeedResult seeded = shared::SeedProgramFolder(folder, ships);
        EXPECT_EQ(seeded.NoShippedFiles.empty(), c.complete) << seeded.NoShippedFiles;
        EXPECT_EQ(seeded.NoShippedFilesNote.empty(), !c.complete) << seeded.NoShippedFilesNote;
        EXPECT_EQ(shared::SeedFailureMessage(folder, seeded).empty(), c.complete);
        const std::string told =
            c.complete ? shared::SeedRemark(folder, seeded) : shared::SeedFailureMessage(folder, seeded);
        for (const std::string& part : {shipped.string() + " (named by KORVALO_DATA_DIR: not there)", folder.string()})
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        EXPECT_EQ(told.find("has every one of them") != std::string::npos, c.complete) << told;
    }
    unsetenv("KORVALO_DATA_DIR");
}

TEST(Sha256, DigestsAsSha256sumPrintsThem)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length goes into a second block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    testsupport::TempHome home;
    for (const auto& [bytes, digest] : cases) {
        EXPECT_EQ(shared::Sha256Hex(bytes), digest) << bytes.size();
        // Read in pieces: a file longer than one read gives the same digest.
        const fs::path file = home.Write("bytes", bytes);
        EXPECT_EQ(shared::FileSha256Hex(file).value_or("(none)"), digest) << bytes.size();
    }
    EXPECT_FALSE(shared::FileSha256Hex(home.path() / "none").has_value());
}
