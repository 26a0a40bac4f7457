#include "shared/FileReplacing.h"

#include "shared/Descriptor.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shared {

namespace {

FileResult Failed(std::string reason) { return {false, std::move(reason)}; }

std::string SystemReason(int error) { return std::strerror(error); }

// Two processes writing one target each get their own side file.
fs::path SideFile(const fs::path& target) { return SideFileName(target.native()); }

// Creates the side file, lets fill write into it, flushes and renames it over target.
template <typename Fill>
FileResult Replace(const fs::path& target, Fill fill)
{
    const fs::path side = SideFile(target);
    // Made anew: whatever stands under its name (a side file left by an earlier process of the
    // same id, or a hard link, a link or a pipe someone put there) is removed, never written
    // through.
    Descriptor out(::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0 && errno == EEXIST && ::unlink(side.c_str()) == 0)
        out.Reset(::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return Failed(SystemReason(errno));
    auto giveUp = [&](std::string reason) {
        std::error_code ignored;
        fs::remove(side, ignored);
        return Failed(std::move(reason));
    };
    if (std::string reason = fill(out.get()); !reason.empty()) {
        out.Close();
        return giveUp(std::move(reason));
    }
    if (::fsync(out.get()) != 0) {
        const int error = errno;
        out.Close();
        return giveUp(SystemReason(error));
    }
    if (out.Close() != 0)
        return giveUp(SystemReason(errno));
    std::error_code ec;
    fs::rename(side, target, ec);
    if (ec)
        return giveUp(ec.message());
    SyncFolder(target.parent_path());
    return {};
}

} // namespace

void SyncFolder(const fs::path& folder)
{
    const Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

FileResult WriteFileReplacing(const fs::path& target, std::string_view bytes)
{
    return Replace(target, [&](int fd) -> std::string {
        if (!WriteAll(fd, bytes))
            return SystemReason(errno);
        return {};
    });
}

FileResult CopyFileReplacing(const fs::path& source, const fs::path& target)
{
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return Failed(source.string() + ": " + SystemReason(errno));
    return Replace(target, [&](int fd) -> std::string {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ReadSome(in.get(), buffer, sizeof buffer);
            if (got == 0)
                return {};
            if (got < 0)
                return source.string() + ": " + SystemReason(errno);
            if (!WriteAll(fd, std::string_view(buffer, static_cast<std::size_t>(got))))
                return SystemReason(errno);
        }
    });
}

std::string SideFileName(std::string_view target)
{
    return std::string(target) + "." + std::to_string(::getpid()) + ".tmp";
}

bool LeftoverSideFile(std::string_view pidDigits)
{
    pid_t pid = 0;
    const auto [last, error] = std::from_chars(pidDigits.data(), pidDigits.data() + pidDigits.size(), pid);
    if (error != std::errc() || last != pidDigits.data() + pidDigits.size() || pid <= 0)
        return false;
    return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

} // namespace shared
