/*
 * Takes a snapshot of a collection file's identity and write markers, and later compares a fresh
 * snapshot with it. TakeFileState opens the file read-only and reads device, inode, size and
 * modification time from fstat. It also reads the four header bytes at offset 24 with pread.
 * CheckUnchanged takes a new snapshot under the same name and compares every field, so a missing
 * file or an equal snapshot passes.
 */
#include "store/FileState.h"

#include "shared/Descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

constexpr off_t ChangeCounterOffset = 24;

dao::Error CannotRead(const std::filesystem::path& file, int error)
{
    return dao::Error{dao::ErrorNumber::CannotOpenFile,
                      "Could not tell whether another program changed " + file.string() + ": " + std::strerror(error)};
}

} // namespace

dao::Result<std::optional<CollectionFileState>> TakeFileState(const std::filesystem::path& file,
                                                              const std::string& name)
{
    const shared::Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file is not an error: the caller gets an empty optional, which CheckUnchanged
        // treats as nothing to lose.
        if (errno == ENOENT)
            return std::optional<CollectionFileState>();
        return tl::unexpected(CannotRead(file, errno));
    }
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        return tl::unexpected(CannotRead(file, errno));
    CollectionFileState state;
    state.Name = name;
    state.Device = static_cast<std::uint64_t>(st.st_dev);
    state.Inode = static_cast<std::uint64_t>(st.st_ino);
    state.Size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds are folded into one count, e.g. 3 s and 5 ns give 3000000005.
    state.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    unsigned char counter[4] = {};
    // A file too short for a header has none: its size and time tell alone.
    const ssize_t got = ::pread(fd.get(), counter, sizeof counter, ChangeCounterOffset);
    if (got < 0)
        return tl::unexpected(CannotRead(file, errno));
    // The counter is assembled most-significant byte first: bytes 00 00 01 02 give 258. A short
    // read leaves ChangeCounter at 0.
    if (got == static_cast<ssize_t>(sizeof counter))
        state.ChangeCounter = (std::uint32_t{counter[0]} << 24) | (std::uint32_t{counter[1]} << 16) |
                              (std::uint32_t{counter[2]} << 8) | std::uint32_t{counter[3]};
    return std::optional<CollectionFileState>(std::move(state));
}

dao::Status CheckUnchanged(const CollectionFileState& taken, const std::filesystem::path& file)
{
    // The new state is taken under the old name, so Name alone can never make the comparison fail.
    auto now = TakeFileState(file, taken.Name);
    if (!now)
        return tl::unexpected(now.error());
    if (!*now || **now == taken)
        return {};
    return dao::Fail(dao::ErrorNumber::ChangedElsewhere, ChangedElsewhereMessage(taken.Name));
}

std::string ChangedElsewhereMessage(const std::filesystem::path& file)
{
    return "The database " + file.string() +
           " was changed by another program (or replaced by another file) since Korvalo opened or last saved "
           "it. Korvalo puts nothing in its place, since that would erase the other program's work: the file "
           "is left as it is.";
}

} // namespace store
