#include "shared/FolderWay.h"
#include "support/InChild.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadOnOwnWay(const fs::path& file, std::string& refusedBy)
{
    const shared::OpenedOnOwnWay in = shared::OpenOnOwnWay(file);
    if (in.Refused)
        refusedBy = in.Refused->Link.string();
    std::string bytes;
    if (in.Fd.get() >= 0)
        shared::ReadAll(in.Fd.get(), bytes);
    return bytes;
}

} // namespace

// A file is read through the links of this user and root, never through another user's, wherever
// on the way it stands; what the way leads to that is no file is named and not opened.
TEST(FolderWay, AFileIsReadThroughOwnLinksOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a link to another user";
    testsupport::TempHome home;
    const fs::path real = home.path() / "real";
    fs::create_directories(real);
    std::ofstream(real / "top.tpl") << "top";
    ASSERT_EQ(::mkfifo((real / "pipe").c_str(), 0644), 0);
    const auto link = [&](const fs::path& to, const std::string& name, bool nobodys) {
        fs::create_symlink(to, home.path() / name);
        if (nobodys) {
            ASSERT_EQ(::lchown((home.path() / name).c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
        }
    };
    link(real, "mine", false);
    link(real, "nobodys", true);
    link(real / "top.tpl", "nobodys-file", true);
    link("nobodys/top.tpl", "mine-to-nobodys", false);
    link("./real/../real/top.tpl", "relative", false);

    struct Case
    {
        std::string path; // under home
        std::string read;
        std::string refusedBy; // the link named, under home
        std::string kind;
    };
    const Case cases[] = {
        {"real/top.tpl", "top", "", ""},
        {"mine/top.tpl", "top", "", ""},
        {"mine/../real/./top.tpl", "top", "", ""},
        {"real/../relative", "top", "", ""},
        {"nobodys/top.tpl", "", "nobodys", ""},
        {"nobodys-file", "", "nobodys-file", ""},
        {"mine-to-nobodys", "", "nobodys", ""},
        {"real/pipe", "", "", "a named pipe"},
        {"real", "", "", "a folder"},
        {"real/none", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const shared::OpenedOnOwnWay in = shared::OpenOnOwnWay(home.path() / c.path);
        std::string refusedBy;
        EXPECT_EQ(ReadOnOwnWay(home.path() / c.path, refusedBy), c.read);
        EXPECT_EQ(refusedBy, c.refusedBy.empty() ? "" : (home.path() / c.refusedBy).string());
        EXPECT_EQ(in.Kind, c.kind);
        EXPECT_EQ(shared::LinkOfAnotherUserOnTheWay(home.path() / c.path).has_value(), !c.refusedBy.empty());
    }
}

// Another user who may write the folder keeps swapping a file there with a link of theirs to a
// file only root may read: root's reads get the file or are refused, never the link's target.
TEST(FolderWay, AFileSwappedWithAnotherUsersLinkIsNeverReadThroughIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a link to another user";
    testsupport::TempHome home;
    const fs::path secret = home.path() / "secret";
    std::ofstream(secret) << "root's secret";
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path folder = home.path() / "account";
    fs::create_directories(folder);
    std::ofstream(folder / "ranktop.tpl") << "top";
    fs::create_symlink(secret, folder / ".x");
    ASSERT_EQ(::lchown((folder / ".x").c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        for (;;)
            ::renameat2(AT_FDCWD, (folder / "ranktop.tpl").c_str(), AT_FDCWD, (folder / ".x").c_str(), RENAME_EXCHANGE);
    }
    // Ended however the test ends.
    const struct Ender
    {
        pid_t child;
        ~Ender()
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    } ender{swapper};
    int read = 0;
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string refusedBy;
        const std::string bytes = ReadOnOwnWay(folder / "ranktop.tpl", refusedBy);
        ASSERT_NE(bytes, "root's secret") << "at try " << i;
        read += bytes == "top" ? 1 : 0;
        refused += refusedBy.empty() ? 0 : 1;
    }
    // The swaps were seen both ways.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}
