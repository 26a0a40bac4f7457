#include "shared/FolderWay.h"
#include "shared/FileKind.h"
#include "support/ExchangingChild.h"
#include "support/InChild.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

    const testsupport::ExchangingChild account(folder / "ranktop.tpl", folder / ".x");
    ASSERT_TRUE(account.Running());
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

// An editor saving by rename replaces the file in the instant it is opened; here a child exchanges
// it with an edited copy without pause. Every read gets the one or the other whole, never nothing.
TEST(FolderWay, AFileExchangedWithAnEditedCopyIsReadAsTheOneOrTheOther)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "templates";
    fs::create_directories(folder);
    std::ofstream(folder / "ranktop.tpl") << "top";
    std::ofstream(folder / "ranktop.edited") << "edited top";
    const testsupport::ExchangingChild editor(folder / "ranktop.tpl", folder / "ranktop.edited");
    ASSERT_TRUE(editor.Running());
    int top = 0;
    int edited = 0;
    for (int i = 0; i < 3000; ++i) {
        const shared::OpenedOnOwnWay in = shared::OpenOnOwnWay(folder / "ranktop.tpl");
        ASSERT_GE(in.Fd.get(), 0) << "at try " << i << ": " << shared::CannotReadText(folder / "ranktop.tpl", in.Error);
        std::string bytes;
        ASSERT_TRUE(shared::ReadAll(in.Fd.get(), bytes));
        ASSERT_TRUE(bytes == "top" || bytes == "edited top") << "at try " << i << ": " << bytes;
        (bytes == "top" ? top : edited) += 1;
    }
    EXPECT_GT(top, 0);
    EXPECT_GT(edited, 0);
}

// A file that is there but cannot be read is told with why and what to do, acting on the file
// itself or on the folder that is closed on its way, never on a link to them.
TEST(FolderWay, AFileThatCannotBeReadIsToldWithWhyAndWhatToDo)
{
    testsupport::TempHome home;
    const fs::path folder = home.path() / "program";
    fs::create_directories(folder / "closed");
    std::ofstream(folder / "own.tpl") << "own";
    std::ofstream(folder / "closed" / "inside.tpl") << "inside";
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    // Root's files and folder, of mode 0600 and 0700: nobody may not read or enter them. A normal
    // user's own, of mode 0, stand for them.
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod((folder / "own.tpl").c_str(), root ? 0600 : 0), 0);
    ASSERT_EQ(::chmod((folder / "closed").c_str(), root ? 0700 : 0), 0);
    fs::create_symlink(folder / "own.tpl", folder / "linked.tpl");
    std::ofstream(folder / "leased.tpl") << "leased";
    fs::permissions(folder / "leased.tpl", fs::perms(0644), fs::perm_options::replace);
    fs::permissions(home.path(), fs::perms::all, fs::perm_options::add);
    // Another program's lease on a file refuses every open without waiting at once; the break it
    // asks of this process is let pass.
    const auto noBreak = std::signal(SIGIO, SIG_IGN);
    const shared::Descriptor lease(::open((folder / "leased.tpl").c_str(), O_RDONLY | O_CLOEXEC));
    const bool leased = ::fcntl(lease.get(), F_SETLEASE, F_WRLCK) == 0;
    const int leaseError = leased ? 0 : errno;
    const std::string owner = root ? "root" : shared::OwnerName(::geteuid());
    const std::string user = root ? "nobody" : owner;

    struct Case
    {
        std::string file; // in the program folder
        int error;
        std::string told;
    };
    const std::string own = (folder / "own.tpl").string();
    const std::string closed = (folder / "closed").string();
    const std::string fileRemedy =
        root ? "give it to nobody (chown nobody " + own + "), or let every user read it (chmod a+r " + own + ")"
             : "let its owner read it (chmod u+r " + own + ")";
    const std::string fileMode = root ? "0600" : "0000";
    const Case cases[] = {
        {"own.tpl", EACCES, "permission denied (it belongs to " + owner + ", mode " + fileMode + "); " + fileRemedy},
        {"linked.tpl", EACCES,
         "permission denied (it leads to " + own + ", which belongs to " + owner + ", mode " + fileMode + "); " +
             fileRemedy},
        {"closed/inside.tpl", EACCES,
         "permission denied (the folder " + closed + " on its way belongs to " + owner + ", mode " +
             (root ? "0700" : "0000") + ", and is closed to this user); let every user enter it (chmod a+x " + closed +
             ")"},
        {"loop-a", ELOOP, "it leads into a loop of symbolic links; point the link at the file itself"},
        {"leased.tpl", EAGAIN,
         "another program holds it (a lease) and refused the open; try again once that program lets it go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.error == EAGAIN && !leased) {
            std::printf("no lease can be taken here (%s): the leased file is not tried\n", std::strerror(leaseError));
            continue;
        }
        const fs::path file = folder / c.file;
        std::string why;
        const std::optional<std::string> told = testsupport::TextFromChild(
            testsupport::BecomeNobodyIfRoot,
            [&] {
                const shared::OpenedOnOwnWay in = shared::OpenOnOwnWay(file);
                return std::to_string(in.Fd.get() < 0 ? in.Error : 0) + " " + shared::CannotReadText(file, in.Error);
            },
            why);
        if (!told) {
            ADD_FAILURE() << why;
            continue;
        }
        EXPECT_EQ(*told, std::to_string(c.error) + " " + file.string() + " cannot be read by the user " + user + ": " +
                             c.told);
    }
    ::fcntl(lease.get(), F_SETLEASE, F_UNLCK);
    std::signal(SIGIO, noBreak);
    fs::permissions(folder / "closed", fs::perms::owner_all, fs::perm_options::add);
}
