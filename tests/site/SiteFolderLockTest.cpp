#include "site/SiteFolderLock.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One export at a time in a site folder, whether the other runs in this program or in another
// one; the lock file goes with the export that held it.
TEST(SiteFolderLock, ASiteFolderIsHeldByOneExportAtATime)
{
    testsupport::TempHome home;
    const auto site = home.path() / "site";
    std::filesystem::create_directories(site);
    const auto lockFile = site / site::SiteLockFileName;
    {
        const site::SiteFolderLock first = site::SiteFolderLock::Take(site);
        ASSERT_TRUE(first.Held()) << first.Refusal();
        // Another spelling of the same folder is the same folder.
        const site::SiteFolderLock second = site::SiteFolderLock::Take(home.path() / "site" / ".");
        EXPECT_FALSE(second.Held());
        EXPECT_EQ(second.Refusal(), site::SiteInUseMessage((home.path() / "site" / ".").string()));
        EXPECT_TRUE(std::filesystem::exists(lockFile));
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile));

    // Another process holds it: refused here until that one lets go.
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(held[0]);
        ::close(release[1]);
        {
            const site::SiteFolderLock lock = site::SiteFolderLock::Take(site);
            const char c = lock.Held() ? 'y' : 'n';
            (void)!::write(held[1], &c, 1);
            char go = 0;
            (void)!::read(release[0], &go, 1);
        }
        ::_exit(0);
    }
    ::close(held[1]);
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(site::SiteFolderLock::Take(site).Held());
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ::close(held[0]);
    ::close(release[1]);
    EXPECT_TRUE(site::SiteFolderLock::Take(site).Held());
    EXPECT_FALSE(std::filesystem::exists(lockFile));

    // A folder where no lock can be made is refused with the reason.
    const site::SiteFolderLock nowhere = site::SiteFolderLock::Take(home.path() / "missing");
    EXPECT_FALSE(nowhere.Held());
    EXPECT_NE(nowhere.Refusal().find("could not be locked"), std::string::npos) << nowhere.Refusal();

    // Nothing but a file is a lock file: a named pipe in its place is named, and stays.
    ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0);
    const site::SiteFolderLock piped = site::SiteFolderLock::Take(site);
    EXPECT_FALSE(piped.Held());
    EXPECT_EQ(piped.Refusal(), "The HTML folder " + site.string() + " could not be locked for the export (" +
                                   lockFile.string() + ": a named pipe, no file). No pages were written.");
    EXPECT_TRUE(std::filesystem::is_fifo(lockFile));
}

// An export killed as another user leaves its lock file behind, which this user may not write,
// or, made under a strict umask by an older build, not even read: neither stops an export, and
// the lock still keeps a second export out; in a sticky folder, where the file cannot be taken
// away, it is locked as it stands. The export runs as nobody in a child, the file is root's.
TEST(SiteFolderLock, ALockFileLeftByAnotherUserStopsNoExport)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    struct Case
    {
        mode_t mode;
        bool sticky;
    };
    for (const Case c : {Case{0644, false}, Case{0600, false}, Case{0644, true}}) {
        const mode_t mode = c.mode;
        SCOPED_TRACE("lock file mode " + std::to_string(mode) + (c.sticky ? " in a sticky folder" : ""));
        testsupport::TempHome home;
        const auto site = home.path() / "site";
        std::filesystem::create_directories(site);
        std::filesystem::permissions(home.path(), std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        std::filesystem::permissions(site, std::filesystem::perms::all | (c.sticky ? std::filesystem::perms::sticky_bit
                                                                                   : std::filesystem::perms::none));
        const auto lockFile = site / site::SiteLockFileName;
        std::ofstream(lockFile).put('\n');
        ASSERT_EQ(::chmod(lockFile.c_str(), mode), 0);

        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(10);
            int result = 0;
            {
                const site::SiteFolderLock lock = site::SiteFolderLock::Take(site);
                if (!lock.Held())
                    result = 1;
                else if (site::SiteFolderLock::Take(site).Held())
                    result = 2;
            }
            if (result == 0 && std::filesystem::exists(lockFile))
                result = 3;
            ::_exit(result);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFEXITED(status));
        // 1: refused; 2: a second export let in; 3: the lock file stayed after the export.
        // In the sticky folder nobody may not remove root's file: it stays.
        EXPECT_EQ(WEXITSTATUS(status), c.sticky ? 3 : 0);
    }
}

// While an export of another user (root's) writes the site, its lock file is not this user's to
// write, yet it keeps this user's export out: that one is refused, and the lock file stays.
TEST(SiteFolderLock, AnotherUsersExportKeepsThisUsersOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    testsupport::TempHome home;
    const auto site = home.path() / "site";
    std::filesystem::create_directories(site);
    std::filesystem::permissions(home.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    std::filesystem::permissions(site, std::filesystem::perms::all);
    const site::SiteFolderLock roots = site::SiteFolderLock::Take(site);
    ASSERT_TRUE(roots.Held()) << roots.Refusal();

    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const site::SiteFolderLock lock = site::SiteFolderLock::Take(site);
        ::_exit(lock.Held() ? 1 : lock.Refusal() == site::SiteInUseMessage(site.string()) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: let in beside root's export; 2: refused for another reason.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(site / site::SiteLockFileName));
}

} // namespace
