#pragma once
// Gives a file or folder an attribute flag (chattr +i, +a) for one test and takes it off again,
// so that the temporary folder can be removed. Setting one needs CAP_LINUX_IMMUTABLE and a file
// system that keeps such flags; where either is missing the test says so and skips.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

class ScopedAttribute
{
public:
    ScopedAttribute(const std::filesystem::path& path, int flag) : path_(path), flag_(flag)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        int flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            error_ = std::strerror(errno);
        } else {
            flags |= flag;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                error_ = std::strerror(errno);
            else
                set_ = true;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~ScopedAttribute()
    {
        if (!set_)
            return;
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~flag_;
            (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    ScopedAttribute(const ScopedAttribute&) = delete;
    ScopedAttribute& operator=(const ScopedAttribute&) = delete;

    // Why the flag could not be set (no privilege, a file system without such flags); empty when
    // it is set.
    std::string Error() const { return set_ ? std::string() : "chattr is refused here: " + error_; }

private:
    std::filesystem::path path_;
    int flag_;
    bool set_ = false;
    std::string error_;
};

} // namespace testsupport
