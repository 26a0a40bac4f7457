#include "shared/ProgramFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(ProgramFolder, UsesKorvaloHomeAndSeedsItOnce)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "fresh";
    setenv("KORVALO_HOME", folder.c_str(), 1);
    const fs::path shipped = home.path() / "shipped";
    fs::create_directories(shipped / "templates");
    std::ofstream(shipped / "Quake1Data.kvl") << "shipped";
    std::ofstream(shipped / "templates" / "top.tpl") << "top";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    EXPECT_EQ(shared::ProgramFolder(), folder);
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "shipped");
    EXPECT_TRUE(fs::exists(folder / "templates" / "top.tpl"));

    // A file the user changed is never overwritten by a later seed.
    std::ofstream(folder / "Quake1Data.kvl", std::ios::trunc) << "mine";
    shared::SeedProgramFolder(folder);
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "mine");
    unsetenv("KORVALO_DATA_DIR");
}

TEST(ProgramFolder, AnOlderFolderGetsTheFilesItLacks)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "older";
    fs::create_directories(folder);
    std::ofstream(folder / "Quake1Data.kvl") << "mine";
    setenv("KORVALO_HOME", folder.c_str(), 1);
    const fs::path shipped = home.path() / "shipped";
    fs::create_directories(shipped / "templates");
    std::ofstream(shipped / "Quake1Data.kvl") << "shipped";
    std::ofstream(shipped / "templates" / "korvalo.css") << "css";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    EXPECT_EQ(shared::ProgramFolder(), folder);
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "korvalo.css"), "css");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "mine");
    unsetenv("KORVALO_DATA_DIR");
}

TEST(ProgramFolder, AnEmptyFileLeftByACutShortCopyIsCopiedAgain)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    fs::create_directories(folder / "templates");
    std::ofstream(folder / "Quake1Data.kvl");          // empty: a copy that found the disk full
    std::ofstream(folder / "templates" / "empty.tpl"); // empty like the shipped one
    const fs::path shipped = home.path() / "shipped";
    fs::create_directories(shipped / "templates");
    std::ofstream(shipped / "Quake1Data.kvl") << "shipped";
    std::ofstream(shipped / "templates" / "empty.tpl");
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    EXPECT_TRUE(shared::SeedProgramFolder(folder).empty());
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "shipped");
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "templates" / "empty.tpl"), "");
    unsetenv("KORVALO_DATA_DIR");
}

TEST(ProgramFolder, AFailedCopyIsReportedAndLeavesNoFile)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "folder";
    fs::create_directories(folder);
    std::ofstream(folder / "templates") << "a file where the templates folder belongs";
    setenv("KORVALO_HOME", folder.c_str(), 1);
    const fs::path shipped = home.path() / "shipped";
    fs::create_directories(shipped / "templates");
    std::ofstream(shipped / "Quake1Data.kvl") << "shipped";
    std::ofstream(shipped / "templates" / "top.tpl") << "top";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    testsupport::RecordingUserInterface ui;
    EXPECT_EQ(shared::ProgramFolder(ui), folder);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find(folder.string()), std::string::npos) << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("templates/top.tpl: "), std::string::npos) << ui.messages[0];
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "Quake1Data.kvl"), "shipped");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Quake1Data.kvl", "templates"}));

    // Seeded once per run: a later call says nothing more.
    EXPECT_EQ(shared::ProgramFolder(ui), folder);
    EXPECT_EQ(ui.messages.size(), 1u);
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
    fs::create_directories(shipped / "templates" / "images");
    std::ofstream(shipped / "Quake1Data.kvl") << "shipped";
    std::ofstream(shipped / "templates" / "images" / "top.png") << "png";
    setenv("KORVALO_DATA_DIR", shipped.c_str(), 1);

    const mode_t before = ::umask(077);
    const shared::SeedResult seeded = shared::SeedProgramFolder(folder);
    ::umask(before);
    EXPECT_TRUE(seeded.empty()) << seeded.Blocked;
    for (const fs::path& made : {folder / "templates", folder / "templates" / "images"})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::others_all,
                  fs::perms::others_read | fs::perms::others_exec)
            << made;
    for (const fs::path& made : {folder / "Quake1Data.kvl", folder / "templates" / "images" / "top.png"})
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
