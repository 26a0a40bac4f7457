#pragma once
// Runs a part of a test in a child process, as another user or under a mount of its own, and
// hands back the text it gives: what the process's own state (its user, its mounts) would change
// in the test's process stays in the child.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The second user tests act as.
inline constexpr unsigned NobodyId = 65534;

// Runs work in a forked child after prepare (which returns "" when it did its part, else why it
// could not) and returns what work gave; nullopt, with why set, when prepare failed or the child
// ended without an answer.
inline std::optional<std::string> TextFromChild(const std::function<std::string()>& prepare,
                                                const std::function<std::string()>& work, std::string& why)
{
    int said[2];
    if (::pipe(said) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        why = std::strerror(errno);
        ::close(said[0]);
        ::close(said[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(said[0]);
        const std::string failed = prepare();
        // The first byte says which of the two follows.
        const std::string answer = failed.empty() ? "+" + work() : "-" + failed;
        std::size_t written = 0;
        while (written < answer.size()) {
            const ssize_t put = ::write(said[1], answer.data() + written, answer.size() - written);
            if (put <= 0)
                break;
            written += static_cast<std::size_t>(put);
        }
        ::_exit(0);
    }
    ::close(said[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(said[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(said[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (answer.empty()) {
        why = "the child process gave no answer";
        return std::nullopt;
    }
    if (answer.front() == '-') {
        why = answer.substr(1);
        return std::nullopt;
    }
    return answer.substr(1);
}

// Drops the child to nobody when the test runs as root; another user keeps its own id (files of
// its own that it may not read stand for another user's). "" when done.
inline std::string BecomeNobodyIfRoot()
{
    if (::geteuid() != 0)
        return {};
    if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)
        return std::string("cannot become nobody: ") + std::strerror(errno);
    return {};
}

// What work gives in a child that is nobody when the tests run as root (see BecomeNobodyIfRoot);
// "(no answer: <why>)" when the child gave none.
inline std::string TextAsNobody(const std::function<std::string()>& work)
{
    std::string why;
    const std::optional<std::string> text = TextFromChild(BecomeNobodyIfRoot, work, why);
    return text ? *text : "(no answer: " + why + ")";
}

// Makes folder read-only in a mount namespace of the child's own (a read-only bind mount of it onto
// itself): root needs nothing more, another user an unprivileged user namespace in which it keeps
// its own id. "" when done, else why not.
inline std::string MountReadOnly(const std::filesystem::path& folder)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user namespace for a read-only mount: ") + std::strerror(errno);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1\n";
        std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1\n";
        if (::geteuid() != uid)
            return "the user namespace did not keep this user's id";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace for a read-only mount: ") + std::strerror(errno);
    }
    // A user namespace may not drop the flags the mount below has: they are kept.
    struct statvfs below
    {
    };
    if (::statvfs(folder.c_str(), &below) != 0)
        return std::string("cannot look at the folder's mount: ") + std::strerror(errno);
    unsigned long kept = 0;
    for (const auto& [has, flag] : {std::pair{ST_NOSUID, MS_NOSUID}, std::pair{ST_NODEV, MS_NODEV},
                                    std::pair{ST_NOEXEC, MS_NOEXEC}, std::pair{ST_NOATIME, MS_NOATIME},
                                    std::pair{ST_NODIRATIME, MS_NODIRATIME}, std::pair{ST_RELATIME, MS_RELATIME}})
        if ((below.f_flag & static_cast<unsigned long>(has)) != 0)
            kept |= static_cast<unsigned long>(flag);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | kept, nullptr) != 0)
        return std::string("cannot mount the folder read-only: ") + std::strerror(errno);
    return {};
}

} // namespace testsupport
