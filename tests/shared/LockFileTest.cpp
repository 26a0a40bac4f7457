#include "shared/LockFile.h"
#include "shared/SingleInstance.h"

#include "support/InChild.h"
#include "support/ReturnsWithin.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What opening a lock file gave: whether it opened, the reason, read-only, and whether a lock could
// be taken on it; and what a start in the folder made of it.
struct LockFileSeen
{
    int Opened = -1;
    int Error = 0;
    int ReadOnly = 0;
    int Locked = 0;
    int StartRefused = 0;
    bool operator==(const LockFileSeen&) const = default;
};

LockFileSeen SeeLockFile(const fs::path& file)
{
    LockFileSeen seen;
    {
        const shared::OpenedLockFile opened = shared::OpenLockFile(file);
        seen.Opened = opened.Fd.get() >= 0 ? 1 : 0;
        seen.Error = opened.Error;
        seen.ReadOnly = opened.ReadOnly ? 1 : 0;
        seen.Locked = seen.Opened == 1 && ::flock(opened.Fd.get(), LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    }
    if (file.filename() == shared::InstanceLockName) {
        const shared::SingleInstanceLock start(file.parent_path());
        seen.StartRefused = start.HeldByAnother() ? 1 : 0;
    }
    return seen;
}

// The same as nobody, in a child process that is given up after a while: an open that waits (for
// a writer of a named pipe) fails the case instead of holding the suite.
LockFileSeen SeeLockFileAsNobody(const fs::path& file)
{
    const std::optional<std::string> said = testsupport::ReturnsWithin(10, [&] {
        LockFileSeen seen;
        if (testsupport::BecomeNobodyIfRoot().empty())
            seen = SeeLockFile(file);
        return std::string(reinterpret_cast<const char*>(&seen), sizeof seen);
    });
    LockFileSeen seen;
    if (said && said->size() == sizeof seen)
        std::memcpy(&seen, said->data(), sizeof seen);
    return seen;
}

} // namespace

// Both locks of the program (one Korvalo per program folder, one export per site folder) open their
// file alike: for reading and writing, for reading only where only the permission to write is
// missing (flock needs no more), and nothing else; a symbolic link is not followed, so nothing is
// made or changed where it points, and a start in a folder whose lock file is one is refused.
TEST(LockFile, IsOpenedForWritingElseForReadingAndNeverThroughALink)
{
    struct Case
    {
        std::string what;
        std::function<void(const fs::path& folder, const fs::path& file)> make;
        bool asNobody; // root made the file; nobody opens it
        LockFileSeen seen;
    };
    const std::vector<Case> cases = {
        {"no lock file yet", [](const fs::path&, const fs::path&) {}, false, {1, 0, 0, 1, 0}},
        {"the user's own lock file",
         [](const fs::path&, const fs::path& file) { std::ofstream{file}; },
         false,
         {1, 0, 0, 1, 0}},
        {"another user's lock file this user may read",
         [](const fs::path&, const fs::path& file) {
             std::ofstream{file};
             fs::permissions(file, fs::perms(0644), fs::perm_options::replace);
         },
         true,
         {1, 0, 1, 1, 0}},
        {"another user's lock file this user may not read",
         [](const fs::path&, const fs::path& file) {
             std::ofstream{file};
             fs::permissions(file, fs::perms(0600), fs::perm_options::replace);
         },
         true,
         {0, EACCES, 0, 0, 1}},
        {"a symbolic link to a file that is not there",
         [](const fs::path& folder, const fs::path& file) { fs::create_symlink(folder / "elsewhere", file); },
         false,
         {0, ELOOP, 0, 0, 1}},
        {"a symbolic link to another user's file this user may read",
         [](const fs::path& folder, const fs::path& file) {
             std::ofstream{folder / "elsewhere"};
             fs::permissions(folder / "elsewhere", fs::perms(0644), fs::perm_options::replace);
             fs::create_symlink(folder / "elsewhere", file);
         },
         true,
         {0, ELOOP, 0, 0, 1}},
        {"a folder in its place",
         [](const fs::path&, const fs::path& file) { fs::create_directory(file); },
         false,
         {0, EISDIR, 0, 0, 1}},
        // Nothing but a file is a lock file, and a named pipe is never waited on: not even where
        // the user may only read it (then the open for reading only would wait for a writer).
        {"a named pipe in its place",
         [](const fs::path&, const fs::path& file) { ::mkfifo(file.c_str(), 0666); },
         false,
         {0, 0, 0, 0, 1}},
        {"another user's named pipe this user may read",
         [](const fs::path&, const fs::path& file) {
             ::mkfifo(file.c_str(), 0644);
             ::chmod(file.c_str(), 0644);
         },
         true,
         {0, 0, 0, 0, 1}},
    };
    for (const bool programFolder : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (programFolder ? " (program folder)" : " (site folder)"));
            if (c.asNobody && ::geteuid() != 0)
                continue; // acting as a second user needs root

            testsupport::TempHome home;
            fs::permissions(home.path(), fs::perms::all, fs::perm_options::replace);
            const fs::path file = home.path() / (programFolder ? "korvalo.lock" : ".korvalo-export.lock");
            c.make(home.path(), file);
            const fs::path elsewhere = home.path() / "elsewhere";
            const bool elsewhereBefore = fs::exists(fs::symlink_status(elsewhere));
            const mode_t before = ::umask(077);
            LockFileSeen seen = c.asNobody ? SeeLockFileAsNobody(file) : SeeLockFile(file);
            ::umask(before);
            LockFileSeen expected = c.seen;
            if (!programFolder)
                expected.StartRefused = 0;
            EXPECT_EQ(seen.Opened, expected.Opened);
            EXPECT_EQ(seen.Error, expected.Error) << std::strerror(seen.Error);
            EXPECT_EQ(seen.ReadOnly, expected.ReadOnly);
            EXPECT_EQ(seen.Locked, expected.Locked);
            EXPECT_EQ(seen.StartRefused, expected.StartRefused);
            // Nothing is made where a link points.
            EXPECT_EQ(fs::exists(fs::symlink_status(elsewhere)), elsewhereBefore);
            struct stat st
            {
            };
            if (seen.Opened == 1 && ::lstat(file.c_str(), &st) == 0 && st.st_uid == ::geteuid()) {
                // Readable by all, whatever the umask: it never shuts another user out.
                EXPECT_EQ(st.st_mode & 0444, 0444u);
            }
        }
    }
}

// A program folder on a read-only file system, with or without the lock file an earlier start made
// there: the start is refused with that reason, whoever runs, and never told that another Korvalo
// may be running.
TEST(LockFile, AProgramFolderOnAReadOnlyFileSystemIsToldAsSo)
{
    for (const bool earlierLockFile : {true, false}) {
        SCOPED_TRACE(earlierLockFile ? "a lock file from an earlier start" : "no lock file");
        testsupport::TempHome home;
        const fs::path folder = home.path() / "program";
        fs::create_directories(folder);
        if (earlierLockFile) {
            const shared::SingleInstanceLock earlier(folder);
            ASSERT_FALSE(earlier.HeldByAnother());
        }
        std::string why;
        const std::optional<std::string> told =
            testsupport::TextFromChild([&] { return testsupport::MountReadOnly(folder); },
                                       [&] {
                                           const shared::SingleInstanceLock start(folder);
                                           return std::string(start.HeldByAnother() ? "refused" : "started") +
                                                  (start.FolderOutOfReach() ? " out of reach: " : ": ") +
                                                  start.Message();
                                       },
                                       why);
        if (!told)
            GTEST_SKIP() << why;
        EXPECT_EQ(*told, "refused out of reach: The program folder " + folder.string() +
                             " lies on a read-only file system, so Korvalo can keep neither its settings nor the "
                             "working copy of a collection there: mount that file system writable, or set "
                             "KORVALO_HOME to a folder on a writable one, and Korvalo starts again.");
        EXPECT_EQ(fs::exists(folder / shared::InstanceLockName), earlierLockFile);
    }
}

// A named pipe at the lock file's name, another user's that this user may read only, holds no
// start: the start is refused at once and names what is in the way.
TEST(LockFile, ANamedPipeAtTheLocksNameIsNamedAndNeverWaitedOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    testsupport::TempHome home;
    fs::permissions(home.path(), fs::perms::all, fs::perm_options::replace);
    const fs::path file = home.path() / shared::InstanceLockName;
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const std::optional<std::string> told = testsupport::ReturnsWithin(10, [&] {
        if (const std::string why = testsupport::BecomeNobodyIfRoot(); !why.empty())
            return why;
        const shared::SingleInstanceLock start(home.path());
        return std::string(start.HeldByAnother() ? "refused: " : "started: ") + start.Message();
    });
    ASSERT_TRUE(told) << "the start waited on the named pipe";
    EXPECT_EQ(*told, "refused: The lock file " + file.string() +
                         " of the program folder is not a file but a named pipe, so Korvalo cannot tell whether "
                         "another Korvalo runs in this folder. Remove it (that needs write permission on the folder "
                         "only), and Korvalo starts again and makes the file anew.");
}
