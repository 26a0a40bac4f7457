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

// The program folder's path (see ProgramFolderPath). Asking for it writes nothing: the start makes
// the folder (MakeProgramFolder) and brings the shipped files there (SeedProgramFolder) once it
// holds the folder's lock.
std::filesystem::path ProgramFolder();
// The same as text, for a caller that only joins file names to it (see FileInFolder).
std::string ProgramFolderText();

// Makes the program folder where it is missing and returns its path. Throws std::runtime_error
// when it cannot be made, or when the way to it goes through a symbolic link of a user other than
// this one and root (see LinkOfAnotherUserOnTheWay): nothing is made then.
std::filesystem::path MakeProgramFolder();

// The files this version ships (paths under the shipped data folder with '/' between the parts,
// sorted), as the build found them in data/.
std::span<const std::string_view> ShippedFileList();

// What the seeding works from: the files this version ships and the versions earlier releases
// shipped of them.
struct ShippedData
{
    std::vector<std::string> Files;
    std::span<const ShippedVersion> Earlier;
};
ShippedData ThisVersionShips();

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

// Why the place is no folder of the shipped files: "" when it holds every one of them as a file
// this user can read; else what is wrong ("not there", "it lacks help/index.html and 3 other files
// Korvalo ships", files there this user may not read). A folder that holds other things as well
// still counts: only the files named are ever taken from it. The program folder (when given) and a
// folder in it never count, nor does a place with a symbolic link in place of one of the files or
// of a folder of them, or one reached through another user's link (see LinkOfAnotherUserOnTheWay).
std::string WhyNoShippedDataFolder(const std::filesystem::path& place, const std::vector<std::string>& files,
                                   const std::filesystem::path& programFolder = {});

// The first of those places that holds the shipped files; empty when none does.
std::filesystem::path ShippedDataFolder(const std::vector<std::string>& files = ThisVersionShips().Files,
                                        const std::filesystem::path& programFolder = {});

// What a start that found no shipped data folder says: the places looked in, why each is none,
// and what to do. `complete`: the program folder has every file already (from an earlier start),
// so the run goes on with them and this is a note, not a failure.
std::string NoShippedDataMessage(const std::filesystem::path& folder, const std::vector<ShippedDataPlace>& places,
                                 const std::vector<std::string>& files = ThisVersionShips().Files,
                                 bool complete = false);

// The file in the program folder that records, per shipped file, the SHA-256 of the version the
// program put there, so that a later version replaces only the files the user has not changed.
inline constexpr std::string_view ShippedRecordName = "korvalo.shipped";

struct SeedResult
{
    // No shipped data folder was found and the program folder lacks some of the files: the
    // message that names the places looked in and what to do; "" otherwise.
    std::string NoShippedFiles;
    // No shipped data folder was found, but the program folder has every file from an earlier
    // start: the note that says the run uses those; "" otherwise.
    std::string NoShippedFilesNote;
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
    // The symbolic links found where a shipped file or folder belongs (paths in the folder): never
    // followed, nothing written through them. Only those not told of yet: the record keeps where
    // each told link points, so one that stays is named once, and again when it points elsewhere
    // or is back after a start found it gone.
    std::vector<std::string> Links;
    // The files where a shipped one belongs that this user may not read (paths in the folder): kept
    // as they are, never replaced, as what someone made of them. Only those not told of yet, as
    // with Links: named again when their owner or mode changes, or when they are back after a
    // start could read them.
    std::vector<std::string> Unreadable;
    // Those files, whose each is, and what lets Korvalo use them, in one note; "" when none.
    std::string UnreadableKept;
    // Files this user can read but could not bring up to date (the folder they lie in is another
    // user's, or read-only), with what to do, in one sentence; "" when none. The run uses them.
    std::string NotRefreshed;
    // The death-message files (".kvl") found empty where the record says the program put a version
    // there whole, and copied again: unlike a template, an emptied one is nothing a user wants (it
    // reads no log). Named once, as the copy is not empty.
    std::vector<std::string> EmptiedCopiedAgain;
    // The record (ShippedRecordName) was something other than a file (a named pipe): what stood
    // there, not read and replaced by a new record, in one sentence; "" otherwise.
    std::string RecordSetAside;
    // The record is a file this user may not open or read (whose it is, its mode), or a symbolic link
    // or a folder (not followed, not replaced): what the start did without it (copied only the
    // missing files, changed no other, wrote no record) and the remedy, in one message, said at every
    // start until it is mended; "" otherwise.
    std::string RecordUnreadable;
    bool empty() const
    {
        return NoShippedFiles.empty() && NoShippedFilesNote.empty() && Kept.empty() && KeptUnrecorded.empty() &&
               Failures.empty() && Blocked.empty() && PlacesOutOfReach.empty() && Links.empty() && Unreadable.empty() &&
               NotRefreshed.empty() && RecordSetAside.empty() && RecordUnreadable.empty() && EmptiedCopiedAgain.empty();
    }
};

// Copies every shipped file (shipped.Files, from the shipped data folder) into the program folder
// that is not there yet, or that is there but empty while the shipped one is not and the record
// does not say the program put it there (a copy cut short by a full disk: an empty file the program
// put there whole was emptied by the user, and is kept as any change of theirs, but for a
// death-message file, which is copied again: SeedResult::EmptiedCopiedAgain), or that is a
// version the program put there and the shipped one differs
// (an upgrade): what the folder's record (ShippedRecordName) says the program put there, or for a
// folder filled before the record was kept, a version an earlier release shipped. A file the user
// changed is kept, and named in Kept once per shipped version. Each copy is written beside its
// place and renamed into place only when whole, so a failed copy leaves no file, and the side
// files ("<file>.<pid>.tmp") a killed start left are removed. No symbolic link inside the folder is
// followed: a link in the place of a shipped file or folder is left as it is and named once (see
// SeedResult::Links), and so is a file this user may not read (SeedResult::Unreadable). A record
// that is there but cannot be read, or is a symbolic link or a folder, is never taken for none: only
// the missing files are copied then, and the record is left as it is (SeedResult::RecordUnreadable).
// The files and folders it makes are readable by all, whatever the umask.
SeedResult SeedProgramFolder(const std::filesystem::path& folder, const ShippedData& shipped = ThisVersionShips());

// The start's step: seeds the folder and tells ui what needs the person in one message
// (SeedFailureMessage) and the rest in one remark (SeedRemark).
SeedResult SeedProgramFolder(const std::filesystem::path& folder, UserInterface& ui,
                             const ShippedData& shipped = ThisVersionShips());

// The message that tells what of the seeding needs the person: no shipped files, the failures, a
// record it may not read; "" when nothing does.
std::string SeedFailureMessage(const std::filesystem::path& folder, const SeedResult& seeded);

// The remark that names the user's files kept in place of new shipped versions; "" when none.
std::string SeedKeptMessage(const std::filesystem::path& folder, const SeedResult& seeded);

// The remark of everything the seeding tells that needs nobody: the files kept, the links left,
// the files not brought up to date or not readable, a record that was no file, the emptied
// death-message files copied again, no shipped files found while the folder has them all; "" when
// none.
std::string SeedRemark(const std::filesystem::path& folder, const SeedResult& seeded);

// A file of the program folder this user may not read: whose it is, its mode and why the open
// failed (errno).
struct UnreadableFile
{
    unsigned Owner = 0;
    unsigned Mode = 0;
    int Error = 0;
};

// "root's, mode 0600" when the system refused access, else the system's reason.
std::string UnreadableWhy(const UnreadableFile& file);

// What lets this user read the files at paths ("it" or "them"): "give it to nobody (chown nobody
// <paths>)", or for files of its own "let nobody read it (chmod u+r <paths>)".
std::string ReadRemedy(const std::vector<std::string>& paths, bool own, const std::string& it);

// True for a name that can only mean a file directly inside a folder such as the program folder
// or "images": not empty, not "." or "..", no slash, backslash or NUL in it.
bool IsBareFileName(std::string_view name);

// The file `name` in `folder` as text, joined as paths join: a separator between the two unless
// the folder is empty or ends with one; a name from the root stands alone. Cheaper than joining
// paths, which costs an allocation a part: this costs one.
std::string FileInFolder(std::string_view folder, std::string_view name);

} // namespace shared
