#pragma once
// Runs a piece of work in a child process, so that a wait that never ends (the read of a named pipe
// nobody writes) fails its test instead of holding the whole suite.

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// What work returned, or nothing when it had not returned within the seconds given (the child is
// killed then) or its process did not end well.
inline std::optional<std::string> ReturnsWithin(int seconds, const std::function<std::string()>& work)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string text = work();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = ::write(ends[1], text.data() + done, text.size() - done);
            if (wrote <= 0)
                ::_exit(1);
            done += static_cast<std::size_t>(wrote);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string text;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd ready{ends[0], POLLIN, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(left));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        char buffer[4096];
        const ssize_t read = ::read(ends[0], buffer, sizeof buffer);
        if (read < 0)
            break;
        ended = read == 0;
        text.append(buffer, static_cast<std::size_t>(read));
    }
    ::close(ends[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

} // namespace testsupport
