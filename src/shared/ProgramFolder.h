#pragma once
// The program folder: where the INI file, the death-message files, templates, help pages
// and the working copy of the database live.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shared {

class UserInterface;

// $KORVALO_HOME when set, else $XDG_DATA_HOME/korvalo, else ~/.local/share/korvalo.
std::filesystem::path ProgramFolderPath();

// The program folder, created on first use. The first call of a run for a folder adds the data
// files that ship with the program and are missing there (files already there are kept). Throws
// std::runtime_error when the folder cannot be created.
std::filesystem::path ProgramFolder();
// The same; when this call seeds the folder, the files that could not be copied are told to ui in
// one message.
std::filesystem::path ProgramFolder(UserInterface& ui);
// The same as text, for a caller that only joins file names to it (see FileInFolder).
std::string ProgramFolderText();

// Where the shipped data files are found: $KORVALO_DATA_DIR when set, else the data folder
// installed beside the executable, else the source tree's data folder.
std::filesystem::path ShippedDataFolder();

struct SeedResult
{
    // One text per file that could not be copied: its path in the folder and the reason.
    std::vector<std::string> Failures;
    // The places of the folder that another user's files or folders keep this user out of (a run
    // tried as root left them), whose they are and what to do, in one sentence; "" when none.
    std::string Blocked;
    bool empty() const { return Failures.empty() && Blocked.empty(); }
};

// Copies every file of the shipped data folder into the program folder that is not there yet, or
// that is there but empty while the shipped one is not (a copy cut short by a full disk), or that
// this user cannot read. Each copy is written beside its place and renamed into place only when
// whole, so a failed copy leaves no file. The files and folders it makes are readable by all,
// whatever the umask.
SeedResult SeedProgramFolder(const std::filesystem::path& folder);

// The message that tells the seeding failures of a folder.
std::string SeedFailureMessage(const std::filesystem::path& folder, const SeedResult& seeded);

// True for a name that can only mean a file directly inside a folder such as the program folder
// or "images": not empty, not "." or "..", no slash, backslash or NUL in it.
bool IsBareFileName(std::string_view name);

// The file `name` in `folder` as text, joined as paths join: a separator between the two unless
// the folder is empty or ends with one; a name from the root stands alone. Cheaper than joining
// paths, which costs an allocation a part: this costs one.
std::string FileInFolder(std::string_view folder, std::string_view name);

} // namespace shared
