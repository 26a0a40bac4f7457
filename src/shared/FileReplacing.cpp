#include "shared/FileReplacing.h"

#include "shared/Descriptor.h"
#include "shared/FileKind.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace shared {

namespace {

FileResult Failed(std::string reason, int error = 0) { return {false, std::move(reason), error}; }

std::string SystemReason(int error) { return std::strerror(error); }

FileResult FailedWith(int error) { return Failed(SystemReason(error), error); }

// The folder a path names its file in, opened to work in relative to it. A folder this user may
// write in but not list (a drop folder, mode -wx) is still written in, through a handle that only
// names it: the entries are flushed where the folder can be read, as before.
Descriptor OpenFolderOf(const fs::path& target)
{
    const fs::path folder = target.parent_path();
    const char* name = folder.empty() ? "." : folder.c_str();
    Descriptor dir(::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 && errno == EACCES)
        dir.Reset(::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return dir;
}

// Copies all of source into the side file; "" or why not.
std::string CopyAll(int source, int into, const fs::path& sourceName)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ReadSome(source, buffer, sizeof buffer);
        if (got == 0)
            return {};
        if (got < 0)
            return sourceName.string() + ": " + SystemReason(errno);
        if (!WriteAll(into, std::string_view(buffer, static_cast<std::size_t>(got))))
            return SystemReason(errno);
    }
}

} // namespace

void SyncFolder(const fs::path& folder)
{
    const Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

FileResult ReplaceFileAt(int folder, std::string_view name, const FileFill& fill, FileReaders readers)
{
    // Two processes writing one target each get their own side file.
    const std::string side = SideFileName(name);
    const std::string target(name);
    // Made anew: whatever stands under its name (a side file left by an earlier process of the
    // same id, or a hard link, a link or a pipe someone put there) is removed, never written
    // through.
    constexpr int create = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Descriptor out(::openat(folder, side.c_str(), create, 0666));
    if (out.get() < 0 && errno == EEXIST && ::unlinkat(folder, side.c_str(), 0) == 0)
        out.Reset(::openat(folder, side.c_str(), create, 0666));
    if (out.get() < 0)
        return FailedWith(errno);
    auto giveUp = [&](std::string reason, int error) {
        out.Reset();
        ::unlinkat(folder, side.c_str(), 0);
        return Failed(std::move(reason), error);
    };
    if (std::string reason = fill(out.get()); !reason.empty())
        return giveUp(std::move(reason), errno);
    // The mode goes with the file itself, before it has the target's name: given by that name
    // afterwards, it would go to whatever another account renamed there in the meantime.
    struct stat status;
    if (readers == FileReaders::All && ::fstat(out.get(), &status) == 0 &&
        ::fchmod(out.get(), (status.st_mode & 07777) | 0444) != 0) {
        const int error = errno;
        return giveUp(SystemReason(error), error);
    }
    if (::fsync(out.get()) != 0) {
        const int error = errno;
        return giveUp(SystemReason(error), error);
    }
    if (out.Close() != 0) {
        const int error = errno;
        return giveUp(SystemReason(error), error);
    }
    if (::renameat(folder, side.c_str(), folder, target.c_str()) != 0) {
        const int error = errno;
        return giveUp(SystemReason(error), error);
    }
    ::fsync(folder);
    return {};
}

FileResult WriteFileReplacingAt(int folder, std::string_view name, std::string_view bytes, FileReaders readers)
{
    return ReplaceFileAt(
        folder, name, [&](int fd) -> std::string { return WriteAll(fd, bytes) ? std::string() : SystemReason(errno); },
        readers);
}

FileResult WriteFileReplacing(const fs::path& target, std::string_view bytes, FileReaders readers)
{
    const Descriptor folder = OpenFolderOf(target);
    if (folder.get() < 0)
        return FailedWith(errno);
    return WriteFileReplacingAt(folder.get(), target.filename().native(), bytes, readers);
}

FileResult CopyFileReplacingAt(int folder, std::string_view name, const fs::path& source, FileReaders readers)
{
    const OpenedToRead in = OpenFileToRead(AT_FDCWD, source.c_str(), O_NOFOLLOW);
    if (in.Fd.get() < 0) {
        if (!in.Kind.empty())
            return Failed(source.string() + ": " + in.Kind + ", no file", EINVAL);
        return Failed(source.string() + ": " + SystemReason(in.Error), in.Error);
    }
    return CopyFileReplacingAt(folder, name, in.Fd.get(), source, readers);
}

FileResult CopyFileReplacingAt(int folder, std::string_view name, int source, const fs::path& sourceName,
                               FileReaders readers)
{
    return ReplaceFileAt(
        folder, name, [&](int fd) { return CopyAll(source, fd, sourceName); }, readers);
}

FileResult CopyFileReplacing(const fs::path& source, const fs::path& target, FileReaders readers)
{
    const Descriptor folder = OpenFolderOf(target);
    if (folder.get() < 0)
        return FailedWith(errno);
    return CopyFileReplacingAt(folder.get(), target.filename().native(), source, readers);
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

void RemoveSideFilesLeft(int dir, const std::set<std::string>& names)
{
    const int listing = ::dup(dir);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    ::rewinddir(entries);
    std::vector<std::string> leftovers;
    constexpr std::string_view suffix = ".tmp";
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view file(entry->d_name);
        if (!file.ends_with(suffix))
            continue;
        const std::string_view stem = file.substr(0, file.size() - suffix.size());
        const auto dot = stem.rfind('.');
        if (dot == std::string_view::npos || names.count(std::string(stem.substr(0, dot))) == 0)
            continue;
        if (!LeftoverSideFile(stem.substr(dot + 1)))
            continue;
        leftovers.emplace_back(file);
    }
    ::closedir(entries);
    for (const std::string& file : leftovers) {
        struct stat status;
        if (::fstatat(dir, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)))
            ::unlinkat(dir, file.c_str(), 0);
    }
}

} // namespace shared
