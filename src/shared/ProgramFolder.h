#pragma once
// The program folder: where the INI file, the death-message files, templates, help pages
// and the working copy of the database live.

#include "shared/ShippedFileHistory.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shared {

class UserInterface;

// $KORVALO_HOME when set, else $XDG_DATA_HOME/korvalo, else ~/.local/share/korvalo.
std::filesystem::path ProgramFolderPath();

// The program folder, created on first use. The first call of a run for a folder brings the data
// files that ship with the program there (see SeedProgramFolder). Throws std::runtime_error when
// the folder cannot be created.
std::filesystem::path ProgramFolder();
// The same; when this call seeds the folder, what needs the person (no shipped files found, the
// files that could not be copied) is told to ui in one message, and the files of theirs that were
// kept in place of new shipped versions in one remark.
std::filesystem::path ProgramFolder(UserInterface& ui);
// The same as text, for a caller that only joins file names to it (see FileInFolder).
std::string ProgramFolderText();

// A place where the shipped data files may be, and why it is looked at.
struct ShippedDataPlace
{
    std::filesystem::path Folder;
    std::string Why;
};

// Where the shipped data files are looked for, in order: $KORVALO_DATA_DIR alone when set, else
// the "data" folder beside the executable, the installed share/korvalo folder, the source tree's
// data folder.
std::vector<ShippedDataPlace> ShippedDataPlaces();

// Why this user cannot list the place, which is there or may be ("Permission denied"); "" when
// it can, or when the place is not there at all.
std::string WhyShippedDataPlaceUnreadable(const std::filesystem::path& place);

// The first of those places that is a folder this user can list and that is not empty; empty when
// none is.
std::filesystem::path ShippedDataFolder();

// What a start that found no shipped data folder says: the places looked in and what to do.
std::string NoShippedDataMessage(const std::filesystem::path& folder, const std::vector<ShippedDataPlace>& places);

// The file in the program folder that records, per shipped file, the SHA-256 of the version the
// program put there, so that a later version replaces only the files the user has not changed.
inline constexpr std::string_view ShippedRecordName = "korvalo.shipped";

struct SeedResult
{
    // No shipped data folder was found: the message that names the places looked in and what to
    // do; "" when one was found.
    std::string NoShippedFiles;
    // The shipped data folder the files came from.
    std::filesystem::path ShippedFolder;
    // The files (paths in the folder) the user changed, kept in place of a new shipped version
    // that they have not been told of yet.
    std::vector<std::string> Kept;
    // The files the user changed in a folder filled before the program recorded what it put there:
    // kept as well, but whether the shipped version is newer than the one they began from is not
    // known.
    std::vector<std::string> KeptUnrecorded;
    // The places looked in before ShippedFolder that this user may not read, each with its reason.
    std::vector<std::string> PlacesOutOfReach;
    // One text per file that could not be copied: its path in the folder and the reason.
    std::vector<std::string> Failures;
    // The places of the folder that another user's files or folders keep this user out of (a run
    // tried as root left them), whose they are and what to do, in one sentence; "" when none.
    std::string Blocked;
    bool empty() const
    {
        return NoShippedFiles.empty() && Kept.empty() && KeptUnrecorded.empty() && Failures.empty() &&
               Blocked.empty() && PlacesOutOfReach.empty();
    }
};

// Copies every file of the shipped data folder into the program folder that is not there yet, or
// that is there but empty while the shipped one is not (a copy cut short by a full disk), or that
// this user cannot read, or that is a version the program put there and the shipped one differs
// (an upgrade): what the folder's record (ShippedRecordName) says the program put there, or for a
// folder filled before the record was kept, a version an earlier release shipped (earlier). A file the user
// changed is kept, and named in Kept once per shipped version. Each copy is written beside its
// place and renamed into place only when whole, so a failed copy leaves no file. The files and
// folders it makes are readable by all, whatever the umask.
SeedResult SeedProgramFolder(const std::filesystem::path& folder,
                             std::span<const ShippedVersion> earlier = EarlierShippedVersions());

// The message that tells what of the seeding needs the person: no shipped files, the failures;
// "" when nothing does.
std::string SeedFailureMessage(const std::filesystem::path& folder, const SeedResult& seeded);

// The remark that names the user's files kept in place of new shipped versions; "" when none.
std::string SeedKeptMessage(const std::filesystem::path& folder, const SeedResult& seeded);

// True for a name that can only mean a file directly inside a folder such as the program folder
// or "images": not empty, not "." or "..", no slash, backslash or NUL in it.
bool IsBareFileName(std::string_view name);

// The file `name` in `folder` as text, joined as paths join: a separator between the two unless
// the folder is empty or ends with one; a name from the root stands alone. Cheaper than joining
// paths, which costs an allocation a part: this costs one.
std::string FileInFolder(std::string_view folder, std::string_view name);

} // namespace shared
