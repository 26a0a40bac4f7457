#pragma once
// The autoexec file (".kvc"): 55 + N lines read by position. Lines 1 to 44 are fixed, line 45
// is the count N of category flags, N flag lines follow, then ten closing lines. A keyed line is
// "Key=value"; the reader takes the text after the first "=" (the whole line when there is none)
// and never looks at the key. The file is code page 1252 on disk.

#include "export/AutoExecSettings.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exporting {

// The lines of an autoexec file, one at a time. A line ends at CR LF, CR or LF.
class AutoExecLines
{
public:
    explicit AutoExecLines(std::string bytes) : bytes_(std::move(bytes)) {}
    // The value of the next line (UTF-8), or nullopt past the end of the file.
    std::optional<std::string> ReadAutoExecValue();
    // Number of the line read last (1-based).
    int LineNumber() const { return lineNumber_; }
    // The key text in front of the value of the line read last (UTF-8); empty for a bare line.
    const std::string& LastKey() const { return lastKey_; }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
    std::string lastKey_;
};

// The value part of one line: the text after the first "=", or the whole line.
std::string_view AutoExecValueOfLine(std::string_view line);

inline constexpr std::string_view AutoExecReadErrorMessage =
    "Something went wrong while reading the autoexec information!\nCheck the contents of the file!";

struct AutoExecReadResult
{
    // Every line read so far; complete only when Message is empty.
    AutoExecSettings Settings;
    // The message of the first value that failed its check, or of a file that could not be
    // read to its end; empty when the whole file passed.
    std::string Message;
    int Line = 0; // the line that failed; 0 when none did
    // Where in the file the failure is, in words: the line, its key and the value read, or the
    // line the file ended before; empty when none failed.
    std::string Where;
    // The file or folder a not-found message looked for, as an absolute path; empty otherwise.
    std::string TriedPath;
    // Why that path is not there when the file's code page is the cause: its bytes, read as
    // UTF-8, name something that is there. Empty otherwise.
    std::string CodePageNote;
    bool Ok() const { return Message.empty(); }
};

// The message a failed read shows: its Message, then on a line of its own where the fault is.
std::string AutoExecReadMessage(const AutoExecReadResult& result);

// What line (1-based) of a file with flagCount category flags holds: the writer's key of a keyed
// line, a few words for a bare one.
std::string AutoExecLineName(int line, int flagCount);

// Where the command line's autoexec file is: the path as given when such a file exists, else the
// same name in the program folder; nullopt when neither exists.
std::optional<std::filesystem::path> LocateAutoExecFile(const std::string& commandLineFile,
                                                        const std::filesystem::path& programFolder);

// Reads and checks the autoexec file named on the command line (looked for as given, then in
// the program folder). Death-message data files are looked for in the program folder.
AutoExecReadResult ReadAutoExecFile(const std::string& commandLineFile, const std::filesystem::path& programFolder);

// The same on the file's bytes.
AutoExecReadResult ParseAutoExecFile(std::string bytes, const std::filesystem::path& programFolder);

// What the export and autoexec dialog holds when it writes an autoexec file. Texts are as typed
// (UTF-8); check boxes are true when ticked.
struct AutoExecDialogValues
{
    std::string DatabaseName;
    std::string LogName;     // a log file, or a folder followed by "/Last"
    std::string LogTypeText; // the log-type list's entry
    bool DeleteLog = false;
    std::string GameName;
    std::string PatchName;
    bool ExportHTML = false;
    std::string HTMLDir;
    int ExportRange = 0; // 0 "All", 1 "LastGame", 2 "LastMap"
    std::string SortCriterion;
    bool OnlyUpdate = false;
    std::string MinKillsOfPlayer;
    std::string MinKillsPerMap;
    std::string OnlyTopXPlayer;
    bool Ranking = false;
    bool HighScores = false;
    bool NormalMap = false;
    bool MapTablesAsRanking = false;
    bool CTF = false;
    bool Graphs = false;
    bool PlayerDebriefs = false;
    bool LongDebriefs = false;
    std::string GraphWidth;
    std::string GraphHeight;
    std::string GraphFormat;
    bool SaveDatabase = false;
    bool CloseKorvalo = false;
    std::string GenFont;
    std::string GenFontSize;
    std::string SpecFont;
    std::string SpecFontSize;
    std::string TextCol;
    std::string BackCol;
    std::string LinkCol;
    std::string VLinkCol;
    std::string TopText;
    std::string TopLogo;
    std::string BotLogo;
    std::string WallPaper;
    std::string MaxGraphPlayer;
    std::string Quake1Or2; // the game list's entry; the dialog's list is empty
    bool GraphWallpaper = false;
    bool TeamDebriefs = false;
    // One box per category id 1 .. LastTypeOfScoreID, at index id - 1.
    std::vector<bool> TypeOfScoreToExport;
    bool GamesMapsLegend = false;
    std::array<std::string, 6> MissionParameters;
    std::string DeathDataFile; // the chosen data file's name; empty when the list is empty
    bool UseTemplate = false;
    bool DefaultTemplate = false;
};

// The entries of the dialog's log-type list that an unattended run can import, with their codes.
// Returns -1 for any other entry.
int AutoExecLogTypeCode(std::string_view logTypeText);

// The dialog's checks before a file is written; the message of the first that fails, or empty.
std::string CheckAutoExecDialogValues(const AutoExecDialogValues& values);

// The file's lines (UTF-8, without line ends).
std::vector<std::string> AutoExecFileLines(const AutoExecDialogValues& values);

struct AutoExecWriteResult
{
    std::string Message; // empty on success
    bool Ok() const { return Message.empty(); }
};

// Checks the values and the chosen file name, then writes the file in code page 1252 with CR LF
// line ends, replacing a file of that name. A file that cannot be written is reported and any
// older file of that name is left as it was.
AutoExecWriteResult WriteAutoExecFile(const std::string& fileName, const AutoExecDialogValues& values);

} // namespace exporting
