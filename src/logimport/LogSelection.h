#pragma once
// Choosing logs to import: the files taken from the file dialog, and the state of the "Select
// Log" dialog (game, death-message data file, log kind, game and patch names) with the rules
// that tie its controls together and the checks of its OK. The dialog mirrors this state; the
// import takes it from here.

#include "logimport/DeathMessages.h"
#include "logimport/LogKinds.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {
struct KVOptions;
}

namespace logimport {

// The most logs one selection takes; the rest of a larger one are left out.
inline constexpr std::size_t MaxSelectedLogs = 200;

inline constexpr std::string_view SelectLogTitle = "Select a log ...";
inline constexpr std::string_view NoFileSelected = "No File has been selected!";
inline constexpr std::string_view MultipleLogsGameName = "Will be replaced by log file name.";
inline constexpr std::string_view MultipleLogsNote =
    "You selected multiple log files.\rAll log files have to be of the same type!";
inline constexpr std::string_view ChooseAGame = "You have to choose a game!";
inline constexpr std::string_view ChooseAClientLogType = "You have to choose a client log type!";

// The logs of one selection.
struct LogFileSelection
{
    std::vector<std::string> SelectedLogs; // full paths, at most MaxSelectedLogs
    // The folder of the logs, for KVOptions.LogDir: with a trailing "/" for one log, without one
    // for several.
    std::string LogDir;
    // The proposed game name and whether it may be edited (one log only).
    std::string GameName;
    bool GameNameEnabled = false;
    // What the dialog shows above its controls: the path of the one log, or a note about several.
    std::string LogLocation;
};

// The selection the file dialog's answer makes (full paths of files in one folder, in the order
// chosen); nullopt when nothing was chosen.
std::optional<LogFileSelection> SelectLogFiles(const std::vector<std::string>& chosen);

// The game family of a game name (exact text): Quake1Family "Quake 1", Quake2Family "Quake 2",
// OtherGameFamily any other game.
int GameFamilyOf(std::string_view game);
// Which log kinds (by code) may be chosen for a game family.
std::array<bool, LogKindCount> EnabledLogKinds(int gameFamily);
// The patch box is offered for the kinds whose readers take a patch name.
bool PatchBoxShown(int logKind);
// The data-file list counts for the kinds the data file is chosen for.
bool DataFileListEnabled(int logKind);

// The state of the "Select Log" dialog.
class SelectLogForm
{
public:
    // Lists the data files (rows as LoadDeathDataFiles gives them) and takes the remembered
    // choices of the options: the log kind, and the data file (matched by file name, case-blind),
    // whose game and entry are chosen. Without a remembered file the first game is chosen.
    SelectLogForm(std::vector<DeathDataFileRow> rows, const store::KVOptions& options, const LogFileSelection& files);

    // The game list: the distinct game names, sorted case-blind.
    const std::vector<std::string>& Games() const { return games_; }
    int Game() const { return game_; }
    // The data-file list of the chosen game: its patch names, sorted case-blind.
    std::vector<std::string> DataFiles() const;
    int DataFile() const { return dataFile_; }
    const DeathDataFileRow* ChosenDataFile() const;
    int LogType() const { return logType_; }
    int GameFamily() const { return gameFamily_; }
    std::array<bool, LogKindCount> EnabledKinds() const { return EnabledLogKinds(gameFamily_); }
    bool PatchBoxVisible() const { return PatchBoxShown(logType_); }

    const std::string& GameName() const { return gameName_; }
    bool GameNameEnabled() const { return gameNameEnabled_; }
    const std::string& PatchName() const { return patchName_; }
    const std::string& LogLocation() const { return logLocation_; }
    const std::vector<std::string>& SelectedLogs() const { return logs_; }

    // A game entry chosen: its data files listed, the first chosen (which sets the patch name),
    // the game family and so the enabled kinds. Out of range: no game.
    void ChooseGame(int index);
    // A data-file entry chosen: the patch name becomes its patch.
    void ChooseDataFile(int index);
    // A log kind chosen (also a disabled one: it is imported as chosen). A kind without a patch
    // box empties the patch name.
    void ChooseLogType(int kind);
    void SetGameName(std::string name) { gameName_ = std::move(name); }
    void SetPatchName(std::string name) { patchName_ = std::move(name); }

    // What stops the OK, nullopt when the import may start.
    std::optional<std::string> Check() const;

    // The options the OK keeps with the collection: the log kind, the game family and the chosen
    // data file.
    void ApplyTo(store::KVOptions& options) const;
    // The game the maps of a single log are stored under: the edited name (blank: the log's own
    // name); nullopt for several logs, each of which takes its own.
    std::optional<std::string> GameOfSingleLog() const;
    // The patch name handed to the readers: none for the kinds that take none.
    std::string PatchNameForImport() const;

private:
    std::vector<DeathDataFileRow> rows_;
    std::vector<std::string> games_;
    std::vector<std::size_t> dataFileRows_; // rows of the chosen game, in list order
    std::vector<std::string> logs_;
    std::string gameName_;
    std::string patchName_;
    std::string logLocation_;
    int game_ = -1;
    int dataFile_ = -1;
    int logType_ = LogKindCode(shared::LogType::StandardLf);
    int gameFamily_ = OtherGameFamily;
    bool gameNameEnabled_ = false;
};

// Replaces "logout.tmp" of the folder, when there is one, by a file of one empty line, so that a
// new import's error lines do not follow an old one's.
void ClearLogOut(const std::filesystem::path& folder);

} // namespace logimport
