#pragma once
// A child process that exchanges two files without pause, as an editor saving by rename, or another
// account swapping in a link of its own, would at the worst moment. It ends with the object, or by
// itself after a minute should the test's process end without ending it.

#include <filesystem>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class ExchangingChild
{
public:
    ExchangingChild(const std::filesystem::path& one, const std::filesystem::path& other)
    {
        // Made before the fork: the child only makes system calls.
        const std::string first = one.string();
        const std::string second = other.string();
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        ::alarm(60);
        for (;;)
            ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
    }
    ~ExchangingChild()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ExchangingChild(const ExchangingChild&) = delete;
    ExchangingChild& operator=(const ExchangingChild&) = delete;
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

} // namespace testsupport
