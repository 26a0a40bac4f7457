#pragma once
// Death-message data files (".kvl"): the files that teach the client-log reader the console
// messages of one game and patch.
//
// Texts of the table (parts, kinds, weapons, MapNameIDText) stay in the file's code page 1252,
// because they are matched against and written next to the bytes of a console log. The
// listing's game and patch names are UTF-8, for the choosers.

#include "shared/UserInterface.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logimport {

// One usable data file of the program folder.
struct DeathDataFileRow
{
    std::string Game;     // item 4, UTF-8
    std::string Patch;    // item 6, UTF-8
    std::string FileName; // name with extension, no folder
};

inline constexpr std::size_t MaxDeathDataFiles = 100;

// The data files of the program folder whose version rounds (halves to even) above 1.22,
// at most 100, ordered by file name (case-blind). A file that cannot be read or has fewer
// than six header items is not listed.
std::vector<DeathDataFileRow> LoadDeathDataFiles();
std::vector<DeathDataFileRow> LoadDeathDataFiles(const std::filesystem::path& folder);

enum class DeathMessageOrder : int {
    TargetFirst = 1, // target, part 1, killer, part 2
    KillerFirst = 2, // killer, part 1, target, part 2
};

struct DeathMessage
{
    std::string Part1;
    std::string Part2;
    std::string Kind; // as written: a control kind ("gotflag", ...) or a category name ("Kill", ...)
    int Order = 0;    // a DeathMessageOrder when valid
    std::string Weapon;
    std::int32_t Score = 0;
};

// What one loaded data file gives the client-log reader.
struct DeathMessageData
{
    // Message id N is DeathMessageTable[N - 1]; ids follow the file's order.
    std::vector<DeathMessage> DeathMessageTable;
    // The console line that starts a new map; empty = the file names none.
    std::string MapNameIDText;
    // Set by a file whose first item is "VersDebug": the reader then writes "debug.log".
    bool WriteDebugLog = false;

    int DeathMessageCount() const { return static_cast<int>(DeathMessageTable.size()); }
    const DeathMessage& Message(int id) const { return DeathMessageTable[static_cast<std::size_t>(id - 1)]; }
};

struct DeathDataLoadResult
{
    bool Ok = true;
    std::string Message; // the text shown to the user when !Ok
    explicit operator bool() const { return Ok; }
};

// Loads the data file fileName (a bare name, found case-blind in the program folder) into
// data. Every failure (missing file, a name with a folder in it, wrong "Vers" item or version,
// a file that cannot be read, a faulty message line) is shown through ui and returned; the
// caller then abandons its import. On failure the table keeps what an earlier load put there,
// while WriteDebugLog follows the file's first item as far as it was read.
DeathDataLoadResult LoadDeathString(DeathMessageData& data, std::string_view fileName, shared::UserInterface& ui);
// The same with the program folder looked up by the caller.
DeathDataLoadResult LoadDeathString(DeathMessageData& data, const std::filesystem::path& programFolder,
                                    std::string_view fileName, shared::UserInterface& ui);

// Cuts the next field from mess after trimming its blanks. valType 1: a quoted text; mess then
// keeps the text after the opening quote (so it starts with the result). valType 2: the text
// before the first comma; mess stays trimmed. Any other valType: empty text. nullopt when the
// field is not there (a quote or the comma is missing).
std::optional<std::string> GetDeathMessagePart(std::string& mess, int valType);

// The data file's name in folder matching fileName case-blind (an exact match first); empty
// when there is none or fileName is not a bare file name.
std::filesystem::path FindFileCaseBlind(const std::filesystem::path& folder, std::string_view fileName);

} // namespace logimport
