#include "export/WriterCheck.h"

#include "export/FileHolder.h"
#include "export/RunLogFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using exporting::OpenForWriting;
using testsupport::TempHome;

// In a container the process list holds only the container's processes: a server of the host or
// of another container writes the log unseen. So the list answers "no writer" only in the
// machine's own PID namespace; a writer it does see is a writer wherever it looks from.
TEST(WriterCheck, TheProcessListAnswersNoWriterOnlyFromTheMachinesOwnPidNamespace)
{
    TempHome home;
    const fs::path log = home.Write("server.log", "a\r\n");
    const exporting::RunLogFile file(log.string());
    ASSERT_EQ(file.Error(), "");
    struct Case
    {
        std::string what;
        std::string pidNamespace; // what self/ns/pid names; empty: no such link
        std::string holderFlags;  // fdinfo flags of process 4242 holding the log; empty: none holds it
        OpenForWriting answer;
        std::string why; // part of the reason when the answer is CannotTell
    };
    const std::vector<Case> cases = {
        {"the machine's own namespace, nobody holds it", "pid:[4026531836]", "", OpenForWriting::No, ""},
        {"the machine's own namespace, a reader", "pid:[4026531836]", "0100000", OpenForWriting::No, ""},
        {"a container, nobody seen holding it", "pid:[4026532301]", "", OpenForWriting::CannotTell,
         "only the processes of its own PID namespace, pid:[4026532301]"},
        {"a container, a reader seen", "pid:[4026532301]", "0100000", OpenForWriting::CannotTell, "own PID namespace"},
        {"a container, a writer seen", "pid:[4026532301]", "02102001", OpenForWriting::Yes, ""},
        {"a namespace that cannot be read", "", "", OpenForWriting::CannotTell, "self/ns/pid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path proc = home.path() / ("ns-proc-" + std::to_string(&c - cases.data()));
        fs::create_directories(proc / "self" / "ns");
        if (!c.pidNamespace.empty())
            fs::create_symlink(c.pidNamespace, proc / "self" / "ns" / "pid");
        fs::create_directories(proc / "4242" / "fd");
        if (!c.holderFlags.empty()) {
            fs::create_symlink(log, proc / "4242" / "fd" / "7");
            home.Write(fs::relative(proc / "4242" / "fdinfo" / "7", home.path()).string(),
                       "pos:\t0\nflags:\t" + c.holderFlags + "\nmnt_id:\t29\n");
        }
        const exporting::WritersAnswer answer = exporting::FileOpenForWriting(file.Fd(), {false, proc});
        EXPECT_EQ(answer.Answer, c.answer) << answer.Why;
        EXPECT_NE(answer.Why.find(c.why), std::string::npos) << answer.Why;
    }
}

// The same in a real PID namespace of its own, with a /proc of its own as a container has: a
// server outside it holds the log for writing, and a run inside it, which may take no lease,
// cannot tell.
TEST(WriterCheck, ARunInAnotherPidNamespaceCannotTellThatNoServerWritesTheLog)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a PID namespace of its own needs root";
    TempHome home;
    const fs::path log = home.Write("server.log", "a\r\n");
    const fs::path proc = home.path() / "container-proc";
    fs::create_directories(proc);
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "a server writes the log" : "nobody holds the log");
        testsupport::FileHolder server(log, written ? O_WRONLY | O_APPEND : O_RDONLY);
        ASSERT_TRUE(server.Holding());
        const pid_t outer = ::fork();
        ASSERT_GE(outer, 0);
        if (outer == 0) {
            // 50: no namespace could be made here; otherwise the answer the run would get inside.
            if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(50);
            const pid_t inner = ::fork();
            if (inner < 0)
                ::_exit(50);
            if (inner == 0) {
                if (::mount("proc", proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                    ::_exit(50);
                const exporting::RunLogFile file(log.string());
                ::_exit(static_cast<int>(exporting::FileOpenForWriting(file.Fd(), {false, proc}).Answer));
            }
            int status = 0;
            ::waitpid(inner, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 50);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(outer, &status, 0), outer);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 50)
            GTEST_SKIP() << "this system makes no PID namespace here";
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(OpenForWriting::CannotTell));
        // Seen from the machine's own namespace, the same /proc question has its answer.
        const exporting::RunLogFile file(log.string());
        EXPECT_EQ(exporting::FileOpenForWriting(file.Fd(), {false, "/proc"}).Answer,
                  written ? OpenForWriting::Yes : OpenForWriting::No);
    }
}
