/*
 * Turns the file dialog's answer into a LogFileSelection and keeps the state of the "Select Log"
 * dialog in SelectLogForm. The form groups the data-file rows by game. For the chosen game,
 * dataFileRows_ holds indices into rows_, and dataFile_ is a position in that list, so ChooseGame
 * must run before ChooseDataFile. The patch name follows the chosen data file, but it is emptied
 * whenever the log kind has no patch box. Check, ApplyTo, GameOfSingleLog and PatchNameForImport
 * read the finished state when OK is pressed.
 */
#include "logimport/LogSelection.h"

#include "shared/Text.h"
#include "store/KVOptions.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace logimport {

namespace {

bool LessCaseBlind(const std::string& a, const std::string& b) { return shared::CompareCaseBlind(a, b) < 0; }

// The file's name up to its first "." (the whole name when it has none).
std::string FileTitleStem(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::string title = separator == std::string::npos ? path : path.substr(separator + 1);
    // find returns npos when there is no dot, and substr(0, npos) keeps the whole title. For
    // example, "C:/logs/qconsole.log.txt" gives the title "qconsole.log.txt" and the stem
    // "qconsole".
    return title.substr(0, title.find('.'));
}

std::string FolderOf(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

bool IsBlank(const std::string& text)
{
    // An empty text also counts as blank, because all_of is true on an empty range.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

std::optional<LogFileSelection> SelectLogFiles(const std::vector<std::string>& chosen)
{
    std::vector<std::string> logs;
    for (const std::string& path : chosen) {
        // The limit is checked before each push, so exactly MaxSelectedLogs paths are kept at
        // most. Empty paths are skipped and do not count toward it.
        if (logs.size() == MaxSelectedLogs)
            break;
        if (!path.empty())
            logs.push_back(path);
    }
    // An empty answer, or one made only of empty paths, gives no selection.
    if (logs.empty())
        return std::nullopt;

    LogFileSelection selection;
    selection.SelectedLogs = std::move(logs);
    const std::string& first = selection.SelectedLogs.front();
    if (selection.SelectedLogs.size() == 1) {
        selection.LogDir = FolderOf(first) + "/";
        selection.GameName = FileTitleStem(first);
        selection.GameNameEnabled = true;
        selection.LogLocation = first;
    } else {
        selection.LogDir = FolderOf(first);
        selection.GameName = std::string(MultipleLogsGameName);
        selection.GameNameEnabled = false;
        selection.LogLocation = std::string(MultipleLogsNote);
    }
    return selection;
}

int GameFamilyOf(std::string_view game)
{
    if (game == "Quake 1")
        return Quake1Family;
    if (game == "Quake 2")
        return Quake2Family;
    return OtherGameFamily;
}

std::array<bool, LogKindCount> EnabledLogKinds(int gameFamily)
{
    // A number that is no family counts as any other game.
    const unsigned family =
        FamilySet(gameFamily == Quake1Family || gameFamily == Quake2Family ? gameFamily : OtherGameFamily);
    std::array<bool, LogKindCount> enabled{};
    for (std::size_t k = 0; k < enabled.size(); ++k)
        enabled[k] = (LogKinds[k].EnabledFor & family) != 0;
    return enabled;
}

bool PatchBoxShown(int logKind)
{
    const LogKind* kind = FindLogKind(logKind);
    return kind != nullptr && kind->TakesPatchName;
}

bool DataFileListEnabled(int logKind)
{
    const LogKind* kind = FindLogKind(logKind);
    return kind != nullptr && kind->ChoosesDataFile;
}

SelectLogForm::SelectLogForm(std::vector<DeathDataFileRow> rows, const store::KVOptions& options,
                             const LogFileSelection& files)
    : rows_(std::move(rows)), logs_(files.SelectedLogs), gameName_(files.GameName), logLocation_(files.LogLocation),
      gameNameEnabled_(files.GameNameEnabled)
{
    // games_ is deduplicated by exact text, in first-seen order. The stable case-blind sort then
    // keeps names that differ only in letter case in that order.
    for (const DeathDataFileRow& row : rows_)
        if (std::find(games_.begin(), games_.end(), row.Game) == games_.end())
            games_.push_back(row.Game);
    std::stable_sort(games_.begin(), games_.end(), LessCaseBlind);

    // An unknown remembered kind leaves the default StandardLf in place.
    if (FindLogKind(options.LogType) != nullptr)
        logType_ = options.LogType;
    // With no rows this call chooses no game (game_ -1), and Check later reports it.
    ChooseGame(0);

    if (!options.DeathDataFileName.empty()) {
        const auto remembered = std::find_if(rows_.begin(), rows_.end(), [&](const DeathDataFileRow& row) {
            return shared::EqualsCaseBlind(row.FileName, options.DeathDataFileName);
        });
        if (remembered != rows_.end()) {
            // Both finds succeed: games_ was built from rows_, and ChooseGame has just listed
            // every row of that game.
            const auto game = std::find(games_.begin(), games_.end(), remembered->Game);
            ChooseGame(static_cast<int>(game - games_.begin()));
            const auto entry = std::find(dataFileRows_.begin(), dataFileRows_.end(),
                                         static_cast<std::size_t>(remembered - rows_.begin()));
            // logType_ is already set at this point, so a remembered kind without a patch box
            // empties the patch name right away.
            ChooseDataFile(static_cast<int>(entry - dataFileRows_.begin()));
        }
    }
    // The kind is chosen again once the lists are filled, so that the patch box follows it.
    ChooseLogType(logType_);
}

std::vector<std::string> SelectLogForm::DataFiles() const
{
    std::vector<std::string> patches;
    for (const std::size_t row : dataFileRows_)
        patches.push_back(rows_[row].Patch);
    return patches;
}

const DeathDataFileRow* SelectLogForm::ChosenDataFile() const
{
    if (dataFile_ < 0 || dataFile_ >= static_cast<int>(dataFileRows_.size()))
        return nullptr;
    return &rows_[dataFileRows_[static_cast<std::size_t>(dataFile_)]];
}

void SelectLogForm::ChooseGame(int index)
{
    // The data file is reset before the range check. An out-of-range index therefore leaves
    // neither a game nor a data file, while gameFamily_ keeps its previous value.
    dataFileRows_.clear();
    dataFile_ = -1;
    if (index < 0 || index >= static_cast<int>(games_.size())) {
        game_ = -1;
        return;
    }
    game_ = index;
    const std::string& game = games_[static_cast<std::size_t>(index)];
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].Game == game)
            dataFileRows_.push_back(row);
    // Only the row indices are sorted, by patch name. Equal patch names keep their row order.
    std::stable_sort(dataFileRows_.begin(), dataFileRows_.end(),
                     [this](std::size_t a, std::size_t b) { return LessCaseBlind(rows_[a].Patch, rows_[b].Patch); });
    // When the game has no rows this call does nothing: dataFile_ stays -1 and patchName_ keeps
    // its old text.
    ChooseDataFile(0);
    gameFamily_ = GameFamilyOf(game);
}

void SelectLogForm::ChooseDataFile(int index)
{
    if (index < 0 || index >= static_cast<int>(dataFileRows_.size()))
        return;
    dataFile_ = index;
    patchName_ = rows_[dataFileRows_[static_cast<std::size_t>(index)]].Patch;
    if (!PatchBoxShown(logType_))
        patchName_.clear();
}

void SelectLogForm::ChooseLogType(int kind)
{
    // An unknown kind is ignored, and the previous kind stays.
    if (FindLogKind(kind) == nullptr)
        return;
    logType_ = kind;
    // Switching to a kind with a patch box does not restore a name emptied earlier.
    if (!PatchBoxShown(kind))
        patchName_.clear();
}

std::optional<std::string> SelectLogForm::Check() const
{
    // A missing game is reported first. A missing data file counts only for kinds that choose one.
    if (game_ < 0)
        return std::string(ChooseAGame);
    if (DataFileListEnabled(logType_) && ChosenDataFile() == nullptr)
        return std::string(ChooseAClientLogType);
    return std::nullopt;
}

void SelectLogForm::ApplyTo(store::KVOptions& options) const
{
    options.LogType = static_cast<std::int16_t>(logType_);
    options.Quake1Or2Log = static_cast<std::int16_t>(gameFamily_);
    // Without a chosen data file, the remembered DeathDataFileName is left as it was.
    if (const DeathDataFileRow* row = ChosenDataFile())
        options.DeathDataFileName = row->FileName;
}

std::optional<std::string> SelectLogForm::GameOfSingleLog() const
{
    if (logs_.size() != 1 || !gameNameEnabled_ || IsBlank(gameName_))
        return std::nullopt;
    return gameName_;
}

std::string SelectLogForm::PatchNameForImport() const { return PatchBoxShown(logType_) ? patchName_ : std::string(); }

void ClearLogOut(const fs::path& folder)
{
    const fs::path file = folder / "logout.tmp";
    std::error_code ec;
    // symlink_status looks at the entry itself and not at a link's target, so a link that points
    // nowhere still counts as present.
    if (!fs::exists(fs::symlink_status(file, ec)))
        return;
    // Made anew rather than emptied where it lies: a link in its place is not written through.
    fs::remove(file, ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "\r\r\n";
}

} // namespace logimport
