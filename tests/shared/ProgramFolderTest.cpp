#include "shared/ProgramFolder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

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
