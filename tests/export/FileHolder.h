#pragma once
// A child process that holds a file open with the given flags (as another user when uid is not -1)
// until it is let go: a server writing its log, or a reader following it.

#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The user "nobody", whom a test running as root can become to hold a file as someone else.
inline constexpr uid_t NobodyUid = 65534;

class FileHolder
{
public:
    FileHolder(const std::filesystem::path& file, int flags, uid_t uid = static_cast<uid_t>(-1))
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);
            char c = 'n';
            const bool dropped = uid == static_cast<uid_t>(-1) ||
                                 (::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0);
            if (dropped && ::open(file.c_str(), flags) >= 0)
                c = 'y';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char c = 'n';
        holding_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~FileHolder() { Release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool Holding() const { return holding_; }
    void Release()
    {
        if (pid_ <= 0)
            return;
        ::close(release_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

} // namespace testsupport
