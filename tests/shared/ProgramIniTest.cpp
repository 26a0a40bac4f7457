#include "shared/Descriptor.h"
#include "shared/ProgramIni.h"
#include "support/ExchangingChild.h"
#include "support/InChild.h"
#include "support/ReturnsWithin.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using shared::IniLoadOutcome;
using shared::ProgramIni;
using shared::WindowRect;

namespace {

class FakeWindow : public shared::IniWindow
{
public:
    WindowRect rect{0, 0, 100, 100};
    bool maximised = false;
    bool treeChecked = false;
    bool IsMaximised() const override { return maximised; }
    WindowRect Rect() const override { return rect; }
    void SetRect(const WindowRect& r) override { rect = r; }
    void SetTreeViewChecked(bool checked) override { treeChecked = checked; }
};

fs::path IniFile(const testsupport::TempHome& home) { return home.path() / "Korvalo.ini"; }

} // namespace

TEST(ProgramIni, RoundTripsEveryValueWithTheWindowsRectangle)
{
    testsupport::TempHome home;
    const std::string db = home.Write("stats/clan w\xC3\xA4r.kvd", "x").string();
    ProgramIni ini;
    ini.DataBaseFileName = db;
    ini.SplitterY = 3500.5;
    ini.TreeMode = false;
    ini.TreeWidth = 2500;
    for (const char* name : {"/a/one.kvd", "/a/two.kvd", "/a/Two.kvd"})
        shared::UpdateLastDataBases(ini.RecentDatabases, name);
    ini.Window = {1, 2, 3, 4}; // what was read at start; the window has moved since

    FakeWindow window;
    window.rect = {-300, 2500000, 7000, 9000}; // on a second monitor, beyond 16 bits
    ASSERT_TRUE(shared::KorvaloIniSave(home.path(), ini, window.Rect()));

    EXPECT_EQ(testsupport::ReadFileBytes(IniFile(home)),
              "\"" + home.path().string() +
                  "/stats/clan w\xE4r.kvd\"\r\n"
                  "3500.5\r\n#FALSE#\r\n2500\r\n-300\r\n2500000\r\n7000\r\n9000\r\n3\r\n"
                  "\"/a/one.kvd\"\r\n\"/a/two.kvd\"\r\n\"/a/Two.kvd\"\r\n");

    ProgramIni read;
    ASSERT_EQ(shared::KorvaloIniLoad(home.path(), read), IniLoadOutcome::Read);
    ProgramIni expected = ini;
    expected.Window = window.rect;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.RecentDatabases, (std::vector<std::string>{"/a/Two.kvd", "/a/two.kvd", "/a/one.kvd"}));

    FakeWindow next;
    shared::SetOptionsToVariables(read, next);
    EXPECT_EQ(next.rect, window.rect);
    EXPECT_FALSE(next.treeChecked);
    FakeWindow maximised;
    maximised.maximised = true;
    shared::SetOptionsToVariables(read, maximised);
    EXPECT_EQ(maximised.rect, (WindowRect{0, 0, 100, 100}));
}

TEST(ProgramIni, RecentListKeepsTenAndKnownPathsKeepTheirPlace)
{
    std::vector<std::string> recent;
    for (int i = 1; i <= 10; ++i)
        shared::UpdateLastDataBases(recent, "/db/" + std::to_string(i) + ".kvd");
    shared::UpdateLastDataBases(recent, "/db/5.kvd");
    EXPECT_EQ(recent.front(), "/db/10.kvd");
    EXPECT_EQ(recent[5], "/db/5.kvd");
    shared::UpdateLastDataBases(recent, "/db/11.kvd");
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), "/db/11.kvd");
    EXPECT_EQ(recent.back(), "/db/2.kvd");

    // Written and read back, the list keeps its order.
    testsupport::TempHome home;
    ProgramIni ini;
    ini.RecentDatabases = recent;
    ASSERT_TRUE(shared::KorvaloIniSave(home.path(), ini, {}));
    ProgramIni read;
    ASSERT_EQ(shared::KorvaloIniLoad(home.path(), read), IniLoadOutcome::Read);
    EXPECT_EQ(read.RecentDatabases, recent);
}

TEST(ProgramIni, EmptyRecentListIsWrittenAsADash)
{
    testsupport::TempHome home;
    ASSERT_TRUE(shared::KorvaloIniSave(home.path(), ProgramIni{}, {}));
    const std::string bytes = testsupport::ReadFileBytes(IniFile(home));
    EXPECT_TRUE(bytes.ends_with("\r\n1\r\n\"-\"\r\n")) << bytes;
    ProgramIni read;
    read.RecentDatabases = {"/stale.kvd"};
    ASSERT_EQ(shared::KorvaloIniLoad(home.path(), read), IniLoadOutcome::Read);
    EXPECT_TRUE(read.RecentDatabases.empty());
}

TEST(ProgramIni, TheGameServerAddressFollowsTheRecentEntriesOnlyWhenSet)
{
    testsupport::TempHome home;
    for (const std::vector<std::string>& recent :
         {std::vector<std::string>{}, std::vector<std::string>{"/b.kvd", "/a.kvd"}}) {
        ProgramIni ini;
        ini.RecentDatabases = recent;
        ini.GameServerAddress = "192.168.1.20";
        ASSERT_TRUE(shared::KorvaloIniSave(home.path(), ini, {}));
        const std::string bytes = testsupport::ReadFileBytes(IniFile(home));
        EXPECT_TRUE(bytes.ends_with((recent.empty() ? "\r\n1\r\n\"-\"" : "\r\n2\r\n\"/a.kvd\"\r\n\"/b.kvd\"") +
                                    std::string("\r\n\"192.168.1.20\"\r\n")))
            << bytes;
        ProgramIni read;
        ASSERT_EQ(shared::KorvaloIniLoad(home.path(), read), IniLoadOutcome::Read);
        EXPECT_EQ(read.GameServerAddress, "192.168.1.20");
        EXPECT_EQ(read.RecentDatabases, recent);

        // Unset, the file is what it was before the address was kept, and reads back unset.
        ini.GameServerAddress.clear();
        ASSERT_TRUE(shared::KorvaloIniSave(home.path(), ini, {}));
        EXPECT_FALSE(testsupport::ReadFileBytes(IniFile(home)).ends_with("\"192.168.1.20\"\r\n"));
        read.GameServerAddress = "stale";
        ASSERT_EQ(shared::KorvaloIniLoad(home.path(), read), IniLoadOutcome::Read);
        EXPECT_EQ(read.GameServerAddress, "");
    }
}

TEST(ProgramIni, ReadingChecksTheDatabaseAndTheTreeMode)
{
    testsupport::TempHome home;
    home.Write("Korvalo.ini", "\"/no/such/file.kvd\"\r\n4000\r\n5\r\n2000\r\n1\r\n2\r\n3\r\n4\r\n1\r\n\"-\"\r\n");
    ProgramIni read;
    read.TreeMode = false;
    ASSERT_EQ(shared::KorvaloIniLoad(home.path(), read), IniLoadOutcome::Read);
    EXPECT_EQ(read.DataBaseFileName, "");
    EXPECT_TRUE(read.TreeMode);
    EXPECT_EQ(read.Window, (WindowRect{1, 2, 3, 4}));

    // No file: the defaults and no error.
    fs::remove(IniFile(home));
    ProgramIni none;
    none.SplitterY = 1;
    EXPECT_EQ(shared::KorvaloIniLoad(home.path(), none), IniLoadOutcome::Missing);
    EXPECT_EQ(none.SplitterY, 4000);
}

TEST(ProgramIni, DamagedFileIsDeletedAndTheDefaultsTaken)
{
    const std::string good =
        "\"\"\r\n3000\r\n#TRUE#\r\n2100\r\n10\r\n20\r\n30\r\n40\r\n2\r\n\"/a.kvd\"\r\n\"/b.kvd\"\r\n";
    struct Case
    {
        std::string what;
        std::string from;
        std::string to;
    };
    const std::vector<Case> cases = {
        {"a line is missing", "40\r\n2\r\n\"/a.kvd\"\r\n\"/b.kvd\"\r\n", ""},
        {"a text where a number belongs", "3000\r\n", "wide\r\n"},
        {"a window value beyond 32 bits", "\r\n10\r\n", "\r\n99999999999\r\n"},
        {"fewer recent entries than counted", "\r\n2\r\n", "\r\n3\r\n"},
        {"an empty number line", "2100\r\n", "\r\n"},
        {"a line past the cap", "\"/a.kvd\"", "\"/" + std::string(70000, 'a') + ".kvd\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        std::string bytes = good;
        const auto pos = bytes.find(c.from);
        ASSERT_NE(pos, std::string::npos);
        bytes.replace(pos, c.from.size(), c.to);
        home.Write("Korvalo.ini", bytes);
        ProgramIni read;
        read.SplitterY = 1;
        read.RecentDatabases = {"/x.kvd"};
        EXPECT_EQ(shared::KorvaloIniLoad(home.path(), read), IniLoadOutcome::ReadError);
        EXPECT_EQ(read, ProgramIni{});
        EXPECT_FALSE(fs::exists(IniFile(home)));
    }
}

// Something other than a file in the INI file's place is not read (a named pipe nobody writes
// held the start for good): it is named, and set aside as a damaged file is; a folder, which may
// hold someone's files, stays where it is.
TEST(ProgramIni, WhatIsNoFileInItsPlaceIsNamedAndNotRead)
{
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* said; // after "The program INI file <file> "
        bool stays;
        bool needsRoot = false; // only root may give a link to another user
    };
    // Another user's link to settings only the one who runs may read (root's, in an account's
    // folder): read, they would be written back there readable by all at the next save.
    const auto anotherUsersLink = [](const fs::path& file) {
        const fs::path privateFolder = file.parent_path() / "private";
        fs::create_directories(privateFolder);
        ProgramIni secret;
        secret.RecentDatabases = {"/private/plans.kvd"};
        ASSERT_TRUE(shared::KorvaloIniSave(privateFolder, secret, {}));
        fs::permissions(privateFolder / "Korvalo.ini", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink(privateFolder / "Korvalo.ini", file);
        ASSERT_EQ(::lchown(file.c_str(), testsupport::NobodyId, testsupport::NobodyId), 0) << std::strerror(errno);
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
         "was a named pipe, no file: Korvalo read no settings from it, removed it and starts with its defaults.",
         false},
        {"a socket",
         [](const fs::path& file) {
             const int bound = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(file.native().size(), sizeof address.sun_path);
             file.native().copy(address.sun_path, file.native().size());
             ASSERT_EQ(::bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(bound);
         },
         "was a socket, no file: Korvalo read no settings from it, removed it and starts with its defaults.", false},
        {"a folder",
         [](const fs::path& file) {
             fs::create_directories(file);
             std::ofstream(file / "notes.txt") << "someone's";
         },
         "was a folder, no file: Korvalo read no settings from it and cannot keep them there until it is moved away.",
         true},
        {"another user's link", anotherUsersLink,
         "is a symbolic link of nobody, which Korvalo run by root does not follow: Korvalo read no settings from it "
         "and starts with its defaults.",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        testsupport::TempHome home;
        ASSERT_NO_FATAL_FAILURE(c.make(IniFile(home)));
        const std::optional<std::string> loaded = testsupport::ReturnsWithin(10, [&] {
            ProgramIni read;
            read.SplitterY = 1;
            read.RecentDatabases = {"/x.kvd"};
            std::string setAside;
            const IniLoadOutcome outcome = shared::KorvaloIniLoad(home.path(), read, &setAside);
            return std::string(outcome == IniLoadOutcome::ReadError ? "damaged" : "not damaged") +
                   (read == ProgramIni{} ? ", defaults\n" : ", not the defaults\n") + setAside;
        });
        ASSERT_TRUE(loaded) << "the read did not end";
        EXPECT_EQ(*loaded, "damaged, defaults\nThe program INI file " + IniFile(home).string() + " " + c.said);
        EXPECT_EQ(fs::exists(fs::symlink_status(IniFile(home))), c.stays);
    }
}

// Settings an operator edited as root under umask 077 in an account's program folder: the account
// may not read them. Its start takes the defaults, never deletes the file as a damaged one, and keeps
// it under a name of its own that no save writes over, saying so once. A file put there after the
// start is left as it is by the save, which says why. As another user a file of mode 0 stands for
// root's.
TEST(ProgramIni, AFileThisUserMayNotReadIsKeptAndNoSaveWritesOverIt)
{
    const bool root = ::geteuid() == 0;
    const testsupport::TempHome edits;
    testsupport::TempHome home;
    fs::permissions(home.path(), fs::perms(0755), fs::perm_options::replace);
    if (root) {
        ASSERT_EQ(::chown(home.path().c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    }
    ProgramIni operators;
    operators.RecentDatabases = {"/srv/stats/clan.kvd"};
    ASSERT_TRUE(shared::KorvaloIniSave(edits.path(), operators, {}));
    const std::string bytes = testsupport::ReadFileBytes(edits.path() / "Korvalo.ini");
    const auto putClosed = [&] {
        fs::copy_file(edits.path() / "Korvalo.ini", home.path() / "edited.ini");
        fs::permissions(home.path() / "edited.ini", fs::perms(root ? 0600 : 0), fs::perm_options::replace);
        fs::rename(home.path() / "edited.ini", IniFile(home));
    };
    ASSERT_NO_FATAL_FAILURE(putClosed());
    const std::string me = root ? "nobody" : shared::OwnerName(::geteuid());
    const std::string whose = (root ? "root's, mode 0600" : me + "'s, mode 0000");
    const fs::path aside = home.path() / "Korvalo.ini.unreadable";
    const std::string remedy = root ? "give it to nobody (chown nobody " + aside.string() + ")"
                                    : "let " + me + " read it (chmod u+r " + aside.string() + ")";
    // Loads and saves as the account, each in a child of its own.
    const auto load = [&] {
        return testsupport::TextAsNobody([&] {
            ProgramIni read;
            read.SplitterY = 1;
            std::string told;
            const IniLoadOutcome outcome = shared::KorvaloIniLoad(home.path(), read, &told);
            return std::string(outcome == IniLoadOutcome::ReadError ? "damaged"
                               : outcome == IniLoadOutcome::Missing ? "missing"
                                                                    : "read") +
                   (read == ProgramIni{} ? ", defaults\n" : ", not the defaults\n") + told;
        });
    };
    EXPECT_EQ(load(), "damaged, defaults\nThe program INI file " + IniFile(home).string() +
                          " is one Korvalo may not read (" + whose +
                          "): it read no settings from it and starts with its defaults. It kept the file, unchanged, "
                          "as " +
                          aside.string() + ", so that no save writes over it; to use its settings again, " + remedy +
                          " and move it back to " + IniFile(home).string() + " while Korvalo is not running.");
    EXPECT_FALSE(fs::exists(IniFile(home)));
    ::chmod(aside.c_str(), 0644);
    EXPECT_EQ(testsupport::ReadFileBytes(aside), bytes);
    ::chmod(aside.c_str(), root ? 0600 : 0);
    // Said once: the next start finds no file, and its save leaves the kept one alone.
    EXPECT_EQ(load(), "missing, defaults\n");
    EXPECT_EQ(testsupport::TextAsNobody([&] { return shared::KorvaloIniSave(home.path(), ProgramIni{}, {}).Reason; }),
              "");
    EXPECT_TRUE(fs::exists(IniFile(home)));
    ::chmod(aside.c_str(), 0644);
    EXPECT_EQ(testsupport::ReadFileBytes(aside), bytes);

    // Put there after the start read the file: the save leaves it and says why.
    fs::remove(IniFile(home));
    ASSERT_NO_FATAL_FAILURE(putClosed());
    EXPECT_EQ(testsupport::TextAsNobody([&] { return shared::KorvaloIniSave(home.path(), ProgramIni{}, {}).Reason; }),
              IniFile(home).string() + " is one Korvalo may not read (" + whose +
                  "), and is left as it is rather than replaced");
    ::chmod(IniFile(home).c_str(), 0644);
    EXPECT_EQ(testsupport::ReadFileBytes(IniFile(home)), bytes);

    // Another one the user may not read, at a later start: kept under a name of its own, never over
    // the one kept before.
    fs::remove(IniFile(home));
    operators.RecentDatabases = {"/srv/stats/league.kvd"};
    ASSERT_TRUE(shared::KorvaloIniSave(edits.path(), operators, {}));
    const std::string second = testsupport::ReadFileBytes(edits.path() / "Korvalo.ini");
    ASSERT_NE(second, bytes);
    ASSERT_NO_FATAL_FAILURE(putClosed());
    const fs::path secondAside = home.path() / "Korvalo.ini.unreadable-2";
    const std::string told = load();
    EXPECT_NE(told.find("It kept the file, unchanged, as " + secondAside.string() + ", "), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(IniFile(home)));
    ::chmod(secondAside.c_str(), 0644);
    EXPECT_EQ(testsupport::ReadFileBytes(aside), bytes);
    EXPECT_EQ(testsupport::ReadFileBytes(secondAside), second);
}

// An account keeps exchanging its program folder with its link to another account's folder while
// a start there removes its damaged INI file, or sets aside one it may not read, and saves its
// own: the other folder's file is never removed, moved or written over. The start runs as nobody,
// the link is a third user's.
TEST(ProgramIni, AFolderSwappedForAnotherUsersLinkNeverLosesTheOtherFoldersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a link to another user";
    constexpr unsigned ThirdUser = testsupport::NobodyId - 1;
    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned owner;
        mode_t mode;
    };
    const Case cases[] = {
        {"damaged", "damaged\r\n", testsupport::NobodyId, 0644},
        {"unreadable", "\"\"\r\n", 0, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        fs::permissions(home.path(), fs::perms(0755), fs::perm_options::replace);
        const fs::path account = home.path() / "account";
        const fs::path folder = account / "korvalo";
        const fs::path other = home.path() / "other";
        for (const fs::path& made : {folder, other}) {
            fs::create_directories(made);
            ASSERT_EQ(::chown(made.c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
        }
        home.Write("other/Korvalo.ini", "other's settings");
        ASSERT_EQ(::chown((other / "Korvalo.ini").c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
        fs::create_symlink(other, account / "lnk");
        ASSERT_EQ(::lchown((account / "lnk").c_str(), ThirdUser, ThirdUser), 0);
        // The folder itself, wherever its name goes: the file is put there anew for each try.
        const shared::Descriptor inFolder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(inFolder.get(), 0);
        const testsupport::ExchangingChild swapping(folder, account / "lnk");
        ASSERT_TRUE(swapping.Running());
        int refused = 0;
        int reached = 0;
        for (int i = 0; i < 200; ++i) {
            ::unlinkat(inFolder.get(), "Korvalo.ini", 0);
            ::unlinkat(inFolder.get(), "Korvalo.ini.unreadable", 0);
            const shared::Descriptor put(
                ::openat(inFolder.get(), "Korvalo.ini", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, c.mode));
            ASSERT_GE(put.get(), 0) << std::strerror(errno);
            ASSERT_TRUE(shared::WriteAll(put.get(), c.bytes));
            ASSERT_EQ(::fchown(put.get(), c.owner, c.owner), 0);
            ASSERT_EQ(::fchmod(put.get(), c.mode), 0);
            const std::string told = testsupport::TextAsNobody([&] {
                ProgramIni read;
                std::string said;
                shared::KorvaloIniLoad(folder, read, &said);
                shared::KorvaloIniSave(folder, read, {});
                return said;
            });
            ASSERT_EQ(testsupport::ReadFileBytes(other / "Korvalo.ini"), "other's settings")
                << "at try " << i << ": " << told;
            ASSERT_FALSE(fs::exists(other / "Korvalo.ini.unreadable")) << "at try " << i << ": " << told;
            (told.find("symbolic link") != std::string::npos ? refused : reached) += 1;
        }
        // The swaps were seen both ways.
        EXPECT_GT(refused, 0);
        EXPECT_GT(reached, 0);
    }
}

TEST(ProgramIni, AFailedSaveSaysWhy)
{
    testsupport::TempHome home;
    const shared::FileResult saved = shared::KorvaloIniSave(home.path() / "gone", ProgramIni{}, {});
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason, "No such file or directory");
}

// A write killed before its rename leaves its side file "Korvalo.ini.<pid>.tmp": the next reading
// (every start reads the file) removes those of processes that have ended, and nothing else.
TEST(ProgramIni, AReadingRemovesTheSideFilesOfKilledWrites)
{
    testsupport::TempHome home;
    ASSERT_TRUE(shared::KorvaloIniSave(home.path(), ProgramIni{}, {}));
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(running, 0);
    struct Case
    {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"Korvalo.ini." + std::to_string(ended) + ".tmp", true},
        {"Korvalo.ini." + std::to_string(running) + ".tmp", false}, // its write may be under way
        {"Korvalo.ini.tmp", false},
        {"Korvalo.ini.12ab.tmp", false},
        {"Quake1Data.kvl." + std::to_string(ended) + ".tmp", false},
        {"Korvalo.ini." + std::to_string(ended) + ".tmp.kept", false},
    };
    for (const Case& c : cases)
        home.Write(c.name, "\"half");

    ProgramIni ini;
    EXPECT_EQ(shared::KorvaloIniLoad(home.path(), ini), IniLoadOutcome::Read);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(home.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(IniFile(home)));
}
