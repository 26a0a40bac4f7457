#pragma once
// The program folder: where the INI file, the death-message files, templates, help pages
// and the working copy of the database live.

#include <filesystem>
#include <string>
#include <string_view>

namespace shared {

// $KORVALO_HOME when set, else $XDG_DATA_HOME/korvalo, else ~/.local/share/korvalo.
std::filesystem::path ProgramFolderPath();

// The program folder, created on first use. The first call of a run for a folder adds the data
// files that ship with the program and are missing there (files already there are kept). Throws
// std::runtime_error when the folder cannot be created.
std::filesystem::path ProgramFolder();

// Where the shipped data files are found: $KORVALO_DATA_DIR when set, else the data folder
// installed beside the executable, else the source tree's data folder.
std::filesystem::path ShippedDataFolder();

// Copies every file of the shipped data folder into the program folder that is not there yet.
void SeedProgramFolder(const std::filesystem::path& folder);

// True for a name that can only mean a file directly inside a folder such as the program folder
// or "images": not empty, not "." or "..", no slash, backslash or NUL in it.
bool IsBareFileName(std::string_view name);

} // namespace shared
