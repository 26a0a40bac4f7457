#pragma once
// What a collection file was when this program last took it in: when the working copy was taken
// from it, or when a save put a new file in its place. A save compares the file with it before it
// replaces the file, so that work another program did on the file in between (a database tool
// that wrote and closed it while no lock of ours could see it) is never saved over.
//
// The file is the same when it is the same file (device and inode: not another one moved into
// its place), of the same size, last written at the same time, and SQLite's change counter in
// its header (which a write in the default journal mode raises) is as it was. A write in WAL
// mode, which leaves that counter alone, still changes the file's time when it reaches the file.
// None of these changes when the file is only read or locked.

#include "store/dao/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace store {

struct CollectionFileState
{
    std::string Name; // the name the collection had (DataBaseFileName) when the state was taken
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;     // the time of its last write, in nanoseconds
    std::uint32_t ChangeCounter = 0; // bytes 24 to 27 of its header
    friend bool operator==(const CollectionFileState&, const CollectionFileState&) = default;
};

// The state of file (a link is followed) under name; nothing when there is no file there. Fails
// with the system's reason when it is there but cannot be read.
dao::Result<std::optional<CollectionFileState>> TakeFileState(const std::filesystem::path& file,
                                                              const std::string& name);

// Fails with dao::ErrorNumber::ChangedElsewhere and ChangedElsewhereMessage when file is there and
// is not as taken (a file that is gone has nothing in it to lose); with the system's reason when it
// cannot be told.
dao::Status CheckUnchanged(const CollectionFileState& taken, const std::filesystem::path& file);

// "The database <file> was changed by another program ..."
std::string ChangedElsewhereMessage(const std::filesystem::path& file);

} // namespace store
