#pragma once
// Whole-file writes that never leave a half-written file in the target's place: the new bytes go
// to a file beside the target ("<target>.<pid>.tmp"), are flushed to the disk and then renamed over
// the target in one step. A failure leaves an older target as it was and removes the side file.
// One process writes one target at a time.

#include <filesystem>
#include <string>
#include <string_view>

namespace shared {

struct FileResult
{
    bool Ok = true;
    std::string Reason; // why it failed, as the system words it; "" when Ok

    explicit operator bool() const { return Ok; }
};

// Flushes a folder's entries (a rename or a new file in it) to the disk.
void SyncFolder(const std::filesystem::path& folder);

FileResult WriteFileReplacing(const std::filesystem::path& target, std::string_view bytes);

// Copies the whole of source over target the same way.
FileResult CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

// The side file a write of target by this process works in: "<target>.<pid>.tmp".
std::string SideFileName(std::string_view target);

// Whether the number of a side file's name ("<target>.<pid>.tmp") tells a leftover nobody will
// finish: that of a process that has ended, or this process's own (its own side files are whole or
// gone by the time it looks, so one of its number is an earlier process's); never that of one still
// running (or one this user may not signal), nor what is no number.
bool LeftoverSideFile(std::string_view pidDigits);

} // namespace shared
