#include "shared/FileReplacing.h"
#include "support/InChild.h"
#include "support/ReturnsWithin.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

namespace {

// Everything in a folder but the names given: a side file left behind shows up here.
std::vector<std::string> Leftovers(const fs::path& folder, std::initializer_list<std::string> expected)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            names.push_back(name);
    }
    return names;
}

} // namespace

TEST(FileReplacing, WritesAndReplacesWholeFilesLeavingNoSideFile)
{
    testsupport::TempHome home;
    const fs::path target = home.path() / "page.html";
    ASSERT_TRUE(shared::WriteFileReplacing(target, std::string("first\0x", 7)));
    EXPECT_EQ(ReadFileBytes(target), std::string("first\0x", 7));
    ASSERT_TRUE(shared::WriteFileReplacing(target, "")); // shorter: nothing of the old file remains
    EXPECT_EQ(ReadFileBytes(target), "");

    const fs::path source = home.Write("source.bin", std::string(200000, 'q') + "end");
    ASSERT_TRUE(shared::CopyFileReplacing(source, target)); // more than one read buffer
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(source));
    EXPECT_TRUE(Leftovers(home.path(), {"page.html", "source.bin"}).empty());
}

TEST(FileReplacing, AFailureSaysWhyAndLeavesTheOlderFileWhole)
{
    testsupport::TempHome home;
    const fs::path target = home.Write("kept.ini", "old");

    // Something that is no file in the side file's place: the new bytes have nowhere to go.
    const fs::path side = home.path() / ("kept.ini." + std::to_string(::getpid()) + ".tmp");
    fs::create_directory(side);
    const shared::FileResult blocked = shared::WriteFileReplacing(target, "new");
    EXPECT_FALSE(blocked);
    EXPECT_EQ(blocked.Reason, "Is a directory");
    EXPECT_EQ(ReadFileBytes(target), "old");
    fs::remove(side);

    // A side file that a dead process of the same id left behind is written over.
    home.Write(side.filename().string(), "stale and longer than the new bytes");
    ASSERT_TRUE(shared::WriteFileReplacing(target, "new"));
    EXPECT_EQ(ReadFileBytes(target), "new");
    home.Write("kept.ini", "old");

    // A folder in the target's place cannot be replaced by a file.
    const fs::path folder = home.path() / "folder";
    fs::create_directories(folder / "inside");
    const shared::FileResult notReplaced = shared::WriteFileReplacing(folder, "new");
    EXPECT_FALSE(notReplaced);
    EXPECT_FALSE(notReplaced.Reason.empty());
    EXPECT_TRUE(fs::is_directory(folder / "inside"));

    const shared::FileResult noSource = shared::CopyFileReplacing(home.path() / "missing.kvl", target);
    EXPECT_FALSE(noSource);
    EXPECT_NE(noSource.Reason.find("missing.kvl"), std::string::npos) << noSource.Reason;
    EXPECT_EQ(ReadFileBytes(target), "old");

    // A named pipe nobody writes is not waited on: only a file is copied.
    const fs::path pipe = home.path() / "pipe.kvl";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::optional<std::string> fromPipe = testsupport::ReturnsWithin(10, [&] {
        const shared::FileResult copied = shared::CopyFileReplacing(pipe, target);
        return copied ? std::string("copied") : copied.Reason;
    });
    EXPECT_EQ(fromPipe, pipe.string() + ": a named pipe, no file");
    EXPECT_EQ(ReadFileBytes(target), "old");
    fs::remove(pipe);

    const shared::FileResult noFolder = shared::WriteFileReplacing(home.path() / "absent" / "x.ini", "new");
    EXPECT_FALSE(noFolder);
    EXPECT_EQ(noFolder.Reason, "No such file or directory");

    EXPECT_TRUE(Leftovers(home.path(), {"kept.ini", "folder"}).empty());
}

// A hard link someone put under the side file's name (to a file elsewhere that the writer, root
// in another account's folder, may write) is replaced, not written through.
TEST(FileReplacing, AHardLinkAtTheSideFilesNameIsNotWrittenThrough)
{
    testsupport::TempHome home;
    const fs::path target = home.Write("folder/korvalo.shipped", "old");
    const fs::path elsewhere = home.Write("elsewhere.txt", "not the writer's to change");
    fs::create_hard_link(elsewhere,
                         home.path() / "folder" / ("korvalo.shipped." + std::to_string(::getpid()) + ".tmp"));
    ASSERT_TRUE(shared::WriteFileReplacing(target, "new"));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(ReadFileBytes(elsewhere), "not the writer's to change");
    EXPECT_EQ(fs::hard_link_count(elsewhere), 1u);
}

// A folder the user may write in but not list (a drop folder, mode -wx) takes a whole file as it
// did when files were replaced by their path.
TEST(FileReplacing, AFolderThatCanBeWrittenButNotListedTakesTheFile)
{
    testsupport::TempHome home;
    const fs::path drop = home.path() / "drop";
    fs::create_directories(drop);
    ASSERT_EQ(::chown(drop.c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    fs::permissions(home.path(), fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(drop,
                    fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_write | fs::perms::others_exec,
                    fs::perm_options::replace);
    std::string why;
    const std::optional<std::string> said = testsupport::TextFromChild(
        testsupport::BecomeNobodyIfRoot,
        [&] {
            if (::access(drop.c_str(), R_OK) == 0)
                return std::string("listable");
            const shared::FileResult written = shared::WriteFileReplacing(drop / "page.html", "whole");
            return written ? std::string("written") : written.Reason;
        },
        why);
    ASSERT_TRUE(said) << why;
    if (*said == "listable")
        GTEST_SKIP() << "this user may list a folder of mode -wx";
    EXPECT_EQ(*said, "written");
    EXPECT_EQ(ReadFileBytes(drop / "page.html"), "whole");
}
