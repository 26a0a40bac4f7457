/*
 * Reads and writes the autoexec file: CRLF-ended lines in code page 1252, mostly "key=value",
 * whose values are taken by position rather than by key. AutoExecLines splits the bytes into
 * values, and Reader walks them in a fixed order, checking each value and each path it names.
 * Reading stops at the first failure with a message, the line number and a description of that
 * line. ReadAutoExecFile first locates the file and reads it under size caps. The writer side
 * checks the dialog values against the limits the reader imposes, emits the lines in the reader's
 * order, encodes them to 1252 and replaces the file.
 */
#include "export/AutoExecFile.h"

#include "logimport/DeathMessages.h"
#include "logimport/LogKinds.h"
#include "shared/FileKind.h"
#include "shared/FileReplacing.h"
#include "shared/ProgramFolder.h"
#include "shared/Text.h"
#include "shared/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace exporting {

// Returns the next line's value, or nothing once the bytes are used up. A CRLF counts as one
// break, and a lone CR or LF also ends a line. "a=1\r\nb=2\n" gives "1", then "2", then nothing,
// with no empty line after the final break.
std::optional<std::string> AutoExecLines::ReadAutoExecValue()
{
    if (pos_ >= bytes_.size())
        return std::nullopt;
    std::size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n')
        ++end;
    const std::string_view line(bytes_.data() + pos_, end - pos_);
    const auto eq = line.find('=');
    // The key is the text before the first '='. A line without '=' has an empty key.
    lastKey_ = eq == std::string_view::npos ? std::string() : shared::Cp1252ToUtf8(line.substr(0, eq));
    if (end < bytes_.size() && bytes_[end] == '\r' && end + 1 < bytes_.size() && bytes_[end + 1] == '\n')
        pos_ = end + 2;
    else
        pos_ = end + 1;
    // Counts the lines returned so far. Messages use it as the number of the line read last.
    ++lineNumber_;
    return shared::Cp1252ToUtf8(AutoExecValueOfLine(line));
}

// Only the first '=' splits the line: "TopText=a=b" gives "a=b". A line without '=' is its whole
// value, as the category count line is.
std::string_view AutoExecValueOfLine(std::string_view line)
{
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

namespace {

// The writer's keys of the 44 fixed lines.
constexpr std::array<std::string_view, 44> FixedLineKeys = {
    "DatabaseFile",
    "LogFile",
    "LogType",
    "DeleteLogAfterReading",
    "GameName",
    "PatchName",
    "ExportToHTML",
    "HTMLDir",
    "ExportMapsGamesRange",
    "SortTableBy",
    "OnlyUpDate",
    "MinKillsOfPlayer",
    "MinKillofMap",
    "OnlyShowTopXPlayer",
    "RankingTable",
    "IndividualPlayerTable",
    "HighScoreTable",
    "NormalMapTable",
    "MapTablesAsRanking",
    "ExportCTF",
    "ExportGraphs",
    "ExportPlayerDebrief",
    "ExportPlayerDebriefLong",
    "GraphWidth",
    "GraphHeight",
    "GraphFormat",
    "SaveDataBase",
    "CloseKorvalo",
    "GeneralHTMLFont",
    "GeneralHTMLFontSize",
    "SpecialHTMLFont",
    "SpecialHTMLFontSize",
    "TextCol",
    "BackColour",
    "LinkCol",
    "VLinkCol",
    "TopText",
    "TopLogo",
    "BotLogo",
    "WallPaper",
    "MaxGraphPlayers",
    "Quake1Or2Log",
    "GraphWallPaper",
    "TeamDebriefs",
};

// A value as a message quotes it: control characters shown as "?", a long one cut short.
std::string QuotedValue(std::string_view value)
{
    // Counts characters by UTF-8 lead bytes, skipping 10xxxxxx continuation bytes. An 80-character
    // value is shown whole, and at the 81st character "..." replaces the rest.
    constexpr std::size_t shown = 80;
    std::string out = "\"";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if ((byte & 0xC0) != 0x80 && ++characters > shown) {
            out += "...";
            break;
        }
        out += byte < 0x20 || byte == 0x7F ? '?' : value[i];
    }
    return out + "\"";
}

// A leading dot marks a hidden name.
bool IsHiddenName(const fs::path& p)
{
    const std::string name = p.filename().string();
    return !name.empty() && name.front() == '.';
}

bool EndsWithSeparator(std::string_view text) { return !text.empty() && text.back() == '/'; }

// The files a listing of ordinary files finds at a path: a path ending in "/" lists the visible
// files inside that folder, any other path must be a visible file itself.
bool ListingFindsFile(const std::string& path)
{
    std::error_code ec;
    if (path.empty())
        return false;
    if (EndsWithSeparator(path)) {
        if (!fs::is_directory(path, ec))
            return false;
        // An error while listing ends the scan as if no file were there.
        for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && !IsHiddenName(it->path()))
                return true;
        }
        return false;
    }
    return fs::is_regular_file(path, ec) && !IsHiddenName(fs::path(path));
}

// Visible regular files of a folder in name order.
std::vector<fs::path> FilesOfFolder(const std::string& folder)
{
    // A listing error stops the loop and keeps the files found so far. Sorting the paths gives
    // name order.
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && !IsHiddenName(it->path()))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The comparison ignores case, so ".LOG" counts too.
bool HasLogExtension(const fs::path& p) { return shared::EqualsCaseBlind(p.extension().string(), ".log"); }

// Trims only spaces and tabs at the end.
std::string TrimRightBlanks(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return std::string(text.substr(0, end));
}

bool EndsWithCaseBlind(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() && shared::EqualsCaseBlind(text.substr(text.size() - ending.size()), ending);
}

// A number stored into a 16-bit field: rounded half to even, 0 when it does not fit.
std::int16_t To16(double number)
{
    // The comparisons are false for NaN, so NaN also gives 0.
    if (!(number >= -32768.5 && number <= 32767.5))
        return 0;
    // 2.5 rounds to 2. 32767.5 passes the first check but rounds to 32768, so the check below
    // makes it 0.
    const std::int64_t rounded = shared::RoundHalfEven(number);
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(rounded);
}

// "ctf.2004.log" gives "ctf". A name without a dot is kept whole.
std::string NameUpToFirstDot(const fs::path& p)
{
    const std::string name = p.filename().string();
    return name.substr(0, name.find('.'));
}

// Reads one autoexec file in a single pass. Read fills result_.Settings line by line and stops at
// the first failure, and Run then adds the line number and the text that places the failure.
class Reader
{
public:
    Reader(std::string bytes, const fs::path& programFolder) : lines_(std::move(bytes)), programFolder_(programFolder)
    {
    }

    // Line stays 0 on success. When the file ran out, the line reported is the one that was
    // expected next.
    AutoExecReadResult Run()
    {
        Read();
        result_.Line = result_.Message.empty() ? 0 : lines_.LineNumber();
        if (result_.Message == AutoExecReadErrorMessage) {
            result_.Line = lines_.LineNumber() + 1;
            const std::string expected =
                "line " + std::to_string(result_.Line) + " (" + AutoExecLineName(result_.Line, flagCount_) + ")";
            result_.Where = lines_.LineNumber() == 0
                                ? "The file is empty: " + expected + " was expected."
                                : "The file ends after line " + std::to_string(lines_.LineNumber()) + ": " + expected +
                                      " was expected.";
        } else if (!result_.Message.empty()) {
            result_.Where = "Line " + std::to_string(result_.Line) + ", " + LineAsRead() + ".";
        }
        return std::move(result_);
    }

private:
    AutoExecLines lines_;
    fs::path programFolder_;
    AutoExecReadResult result_;
    int flagCount_ = 0;
    std::string lastValue_;

    // The line read last by its key (and the file's own key where that differs) and its value.
    std::string LineAsRead() const
    {
        // Fixed lines and named extra lines (those without a space, such as DeathDataFile) are
        // called "key". Category flags and mission parameters are described in words.
        const int line = lines_.LineNumber();
        const std::string name = AutoExecLineName(line, flagCount_);
        const bool keyed = line <= static_cast<int>(FixedLineKeys.size()) || name.find(' ') == std::string::npos;
        std::string text = keyed ? "key " + name : name;
        // The file's own key is added only when it differs, ignoring case, from the expected key.
        // A key-less line adds nothing.
        if (!lines_.LastKey().empty() && !(keyed && shared::EqualsCaseBlind(lines_.LastKey(), name)))
            text += " (the file's key reads " + QuotedValue(lines_.LastKey()) + ")";
        return text + ", value " + QuotedValue(lastValue_);
    }

    // Returns false, so callers can chain checks with || and stop at the first failure.
    bool Fail(std::string message)
    {
        result_.Message = std::move(message);
        return false;
    }

    // A path the file names was not found: relative paths are read against the current folder,
    // which the person reading the message may not know.
    bool NotFound(std::string message, const fs::path& tried)
    {
        std::error_code ec;
        const fs::path absolute = fs::absolute(tried, ec);
        // If the path cannot be made absolute, it is reported as written.
        result_.TriedPath = (ec ? tried : absolute).string();
        // The file is read in code page 1252; an editor that writes UTF-8 gives a path with
        // letters beyond ASCII other bytes, which name another path. Said only when the bytes,
        // read as UTF-8, name something that is there.
        const std::string read = result_.TriedPath;
        // Converting the read text back to 1252 restores the file's bytes. The note is made only
        // when those bytes differ, are valid UTF-8 and name an existing path.
        const std::string bytes = shared::Utf8ToCp1252(read);
        if (bytes != read && shared::IsUtf8(bytes) && fs::exists(fs::path(bytes), ec))
            result_.CodePageNote =
                "The autoexec file is read in the Windows-1252 code page, so the path reads " + read +
                "; the same bytes read as UTF-8 name " + bytes +
                ", which is there. Write the file in Windows-1252 (for instance: iconv -f UTF-8 -t WINDOWS-1252 "
                "file.kvc > new.kvc), as the export dialog does.";
        return Fail(std::move(message));
    }

    // A missing line gives AutoExecReadErrorMessage, which Run reports as a file that ends too
    // early. lastValue_ keeps the raw value for LineAsRead.
    bool Next(std::string& value)
    {
        auto v = lines_.ReadAutoExecValue();
        if (!v)
            return Fail(std::string(AutoExecReadErrorMessage));
        value = std::move(*v);
        lastValue_ = value;
        return true;
    }

    bool Text(std::string& field) { return Next(field); }

    bool Number(double& number)
    {
        std::string value;
        if (!Next(value))
            return false;
        number = shared::LeadingNumber(value);
        return true;
    }

    // Only 0 or 1 are accepted. name labels the message and can differ from the key, as
    // "ExportHTML" does for ExportToHTML.
    bool Flag(std::int16_t& field, std::string_view name)
    {
        double number = 0;
        if (!Number(number))
            return false;
        if (number != 0 && number != 1)
            return Fail(std::string(name) + ": Invalid value. Check autoexec file!");
        field = To16(number);
        return true;
    }

    // A number where a value not above 0 means "none".
    bool Positive(std::int16_t& field)
    {
        double number = 0;
        if (!Number(number))
            return false;
        field = number > 0 ? To16(number) : 0;
        return true;
    }

    // From 30 to 30000, both ends included: the same range CheckAutoExecDialogValues demands.
    bool GraphSize(std::int16_t& field, std::string_view name)
    {
        double number = 0;
        if (!Number(number))
            return false;
        if (number < 30 || number > 30000)
            return Fail(std::string(name) + ": Invalid value. Check autoexec file!");
        field = To16(number);
        return true;
    }

    // The log line takes three forms. A value ending in "last" (case-blind, after trailing blanks)
    // picks the newest .log file of a folder, one ending in "all" takes a whole folder, and
    // anything else must name a file. LogFile keeps the raw value and LogPath gets the path used.
    bool LogLine()
    {
        AutoExecSettings& s = result_.Settings;
        if (!Next(s.LogFile))
            return false;
        const std::string trimmed = TrimRightBlanks(s.LogFile);
        if (EndsWithCaseBlind(trimmed, "last")) {
            // "/logs/last" gives the folder "/logs/". Without the trailing "/", ListingFindsFile
            // treats the rest as a file and fails.
            const std::string folder = trimmed.substr(0, trimmed.size() - 4);
            if (!ListingFindsFile(folder))
                return NotFound("Could not fine log dir!", folder);
            std::optional<fs::path> newest;
            fs::file_time_type newestTime{};
            for (const fs::path& file : FilesOfFolder(folder)) {
                if (!HasLogExtension(file))
                    continue;
                std::error_code ec;
                const auto time = fs::last_write_time(file, ec);
                if (ec)
                    continue;
                // The strict comparison keeps the first file in name order when write times tie.
                if (!newest || time > newestTime) {
                    newest = file;
                    newestTime = time;
                }
            }
            if (!newest)
                return NotFound("Could not fine the specified log file!", folder);
            // Plain concatenation: the folder's trailing "/" separates it from the name.
            s.LogPath = folder + newest->filename().string();
            if (!ListingFindsFile(s.LogPath))
                return NotFound("Could not find log! Check autoexec file!", s.LogPath);
            return true;
        }
        if (EndsWithCaseBlind(trimmed, "all")) {
            const std::string folder = trimmed.substr(0, trimmed.size() - 3);
            // Only a folder that is not there is the file's error: one without logs is the run's to
            // tell, in its own words.
            std::error_code ec;
            // The folder part must end in "/" and exist. It may hold no logs.
            if (!EndsWithSeparator(folder) || !fs::is_directory(folder, ec))
                return NotFound("Could not find directory!", folder);
            s.LogPath = folder;
            // -1 marks the whole-folder form for GameNameLine and the run.
            s.AllLogs = -1;
            return true;
        }
        s.LogPath = s.LogFile;
        if (const std::string kind = shared::NonFileKind(s.LogPath); !kind.empty())
            return Fail("Log is not a file (it is " + kind + ")! Check autoexec file!");
        std::error_code ec;
        // A plain log line must name a file: a folder cannot be read as a log.
        if (EndsWithSeparator(s.LogPath) || !ListingFindsFile(s.LogPath) || !fs::is_regular_file(s.LogPath, ec))
            return NotFound("Could not find log! Check autoexec file!", s.LogPath);
        return true;
    }

    // An empty game name is taken from the log. For a whole folder it comes from the first visible
    // file in name order, of any extension, and stays empty when the folder is empty. Otherwise it
    // comes from the log's file name up to its first dot: "/logs/ctf.2004.log" gives "ctf".
    bool GameNameLine()
    {
        AutoExecSettings& s = result_.Settings;
        if (!Next(s.GameName))
            return false;
        if (!s.GameName.empty())
            return true;
        if (s.LogPath.empty())
            return Fail("You have to specify a Game Name. Check autoexec file!");
        if (s.AllLogs == -1) {
            const auto files = FilesOfFolder(s.LogPath);
            if (!files.empty())
                s.GameName = NameUpToFirstDot(files.front());
        } else {
            s.GameName = NameUpToFirstDot(fs::path(s.LogPath));
        }
        return true;
    }

    bool HtmlDirLine()
    {
        AutoExecSettings& s = result_.Settings;
        std::string value;
        if (!Next(value))
            return false;
        const bool wasEmpty = value.empty();
        // An empty value becomes "/", which is why the emptiness is noted before this step.
        if (!EndsWithSeparator(value))
            value += '/';
        s.HTMLDir = value;
        std::error_code ec;
        // The folder must exist even when the run does not export.
        if (!fs::is_directory(value, ec))
            return NotFound("Could not find HTML directory! Check autoexec file!", value);
        // An export never writes into the file-system root or a folder the file did not name.
        if (s.ExportToHTML == 1 && (wasEmpty || fs::equivalent(value, "/", ec)))
            return Fail("Could not find HTML directory! Check autoexec file!");
        return true;
    }

    // Values are taken strictly in file order. ExportToHTML must be read before HtmlDirLine checks
    // it, and LogLine before GameNameLine derives a name from the log.
    bool Read()
    {
        AutoExecSettings& s = result_.Settings;
        std::string value;
        double number = 0;

        if (!Next(s.DatabaseFile))
            return false;
        // A non-empty kind means the path names something that is not an ordinary file.
        if (const std::string kind = shared::NonFileKind(s.DatabaseFile); !kind.empty())
            return Fail("Database is not a file (it is " + kind + ")! Check autoexec file!");
        // An empty database name is accepted here.
        if (!s.DatabaseFile.empty() && !ListingFindsFile(s.DatabaseFile))
            return NotFound("Database not found! Check autoexec file!", s.DatabaseFile);
        if (!LogLine())
            return false;
        if (!Number(number))
            return false;
        // Only log kinds allowed in unattended runs pass.
        if (!logimport::UnattendedLogKindCode(number))
            return Fail("LogType: Invalid value. Check autoexec file!");
        s.LogType = To16(number);
        if (!Flag(s.DeleteLogAfterReading, "DeleteLogAfterReading") || !GameNameLine() || !Text(s.PatchName) ||
            !Flag(s.ExportToHTML, "ExportHTML") || !HtmlDirLine())
            return false;
        if (!Number(number))
            return false;
        if (number != 0 && number != 1 && number != 2)
            return Fail("Value of ExportMapsGamesRange variable is invalid! Check autoexec file!");
        s.ExportMapsGamesRange = To16(number);
        if (!Text(s.SortTableBy))
            return false;
        // An empty sort category becomes "1".
        if (s.SortTableBy.empty())
            s.SortTableBy = "1";
        if (!Flag(s.OnlyUpDate, "OnlyUpdate") || !Positive(s.MinKillsOfPlayer) || !Positive(s.MinKillofMap) ||
            !Positive(s.OnlyShowTopXPlayer) || !Flag(s.RankingTable, "RankingTable") ||
            !Flag(s.IndividualPlayerTable, "IndividualPlayerTable") || !Flag(s.HighScoreTable, "HighScoreTable") ||
            !Flag(s.NormalMapTable, "NormalMapTable") || !Flag(s.MapTablesAsRanking, "MapTableAsRanking") ||
            !Flag(s.ExportCTF, "ExportCTF") || !Flag(s.ExportGraphs, "ExportGraph") ||
            !Flag(s.ExportPlayerDebrief, "ExportPlayerDebrief") ||
            !Flag(s.ExportPlayerDebriefLong, "ExportPlayerDebriefLong") || !GraphSize(s.GraphWidth, "GraphWidth") ||
            !GraphSize(s.GraphHeight, "GraphHeight"))
            return false;
        if (!Text(s.GraphFormat))
            return false;
        // Exact, case-sensitive match: "PNG" is refused.
        static constexpr std::array<std::string_view, 5> formats = {"bmp", "jpg", "png", "rle", "pic"};
        if (std::find(formats.begin(), formats.end(), s.GraphFormat) == formats.end())
            return Fail("Graphics file format is invalid. Check autoexec file!");
        if (!Flag(s.SaveDataBase, "SaveDataBase") || !Flag(s.CloseKorvalo, "CloseKorvalo") ||
            !Text(s.GeneralHTMLFont) || !Text(s.GeneralHTMLFontSize) || !Text(s.SpecialHTMLFont) ||
            !Text(s.SpecialHTMLFontSize) || !Text(s.TextCol) || !Text(s.BackColour) || !Text(s.LinkCol) ||
            !Text(s.VLinkCol) || !Text(s.TopText) || !Text(s.TopLogo) || !Text(s.BotLogo) || !Text(s.WallPaper))
            return false;
        if (!Number(number))
            return false;
        // Out of range is not an error here: 80 becomes 30.
        s.MaxGraphPlayers = (number < 0 || number > 50) ? 30 : To16(number);
        if (!Next(value))
            return false;
        // Exactly "Quake I" gives 0. Any other text gives 1.
        s.Quake1Or2Log = value == "Quake I" ? 0 : 1;
        if (!Flag(s.GraphWallPaper, "GraphWallPaper") || !Flag(s.TeamDebriefs, "Team Debrief"))
            return false;
        if (!Number(number))
            return false;
        // A count of 3 reads the next three lines as category flags. A fraction such as 2.6 passes
        // this check and rounds to 3.
        if (number < 0 || number > MaxAutoExecTypeOfScoreFlags)
            return Fail("Invalid value in autoexec file. Check autoexec file!");
        const int count = To16(number);
        // From here on, AutoExecLineName uses the count to name the lines.
        flagCount_ = count;
        for (int k = 0; k < count; ++k) {
            if (!Number(number))
                return false;
            s.TypeOfScoreExport[static_cast<std::size_t>(k)] = To16(number);
        }
        if (!Flag(s.GamesMapsLegend, "GamesMapsLegend"))
            return false;
        for (std::string& parameter : s.MissionParameters) {
            if (!Text(parameter))
                return false;
        }
        if (!Text(s.DeathDataFile))
            return false;
        // Found as the client-log reader finds it: a bare name in the program folder, any case.
        if (!s.DeathDataFile.empty() && logimport::FindFileCaseBlind(programFolder_, s.DeathDataFile).empty()) {
            const std::string message = "Could not find death data file:" + s.DeathDataFile;
            // Only a bare name is searched in the program folder, so only then can the message
            // show the path that was tried.
            return shared::IsBareFileName(s.DeathDataFile) ? NotFound(message, programFolder_ / s.DeathDataFile)
                                                           : Fail(message);
        }
        if (!Number(number))
            return false;
        // Both template values are stored without a range check.
        s.UseTemplate = To16(number);
        if (!Number(number))
            return false;
        s.DefaultTemplate = To16(number);
        return true;
    }
};

// An autoexec file is a few dozen short lines; the caps keep a damaged or hostile one from taking
// any amount of memory. Its values are read by position, so a line cannot be skipped: a file past
// the caps cannot be read at all.
constexpr std::size_t AutoExecMaxLineBytes = 64 * 1024;
constexpr std::uintmax_t AutoExecMaxFileBytes = 1024 * 1024;

} // namespace

// The placing text, when there is one, goes on a second line.
std::string AutoExecReadMessage(const AutoExecReadResult& result)
{
    return result.Where.empty() ? result.Message : result.Message + "\n" + result.Where;
}

std::string AutoExecLineName(int line, int flagCount)
{
    if (line >= 1 && line <= static_cast<int>(FixedLineKeys.size()))
        return std::string(FixedLineKeys[static_cast<std::size_t>(line - 1)]);
    const int fixed = static_cast<int>(FixedLineKeys.size());
    if (line == fixed + 1)
        return "the count of category flags";
    if (line <= fixed + 1 + flagCount)
        return "category flag " + std::to_string(line - fixed - 1);
    switch (line - fixed - 1 - flagCount) {
    case 1: return "GamesMapsLegend";
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: return "mission parameter " + std::to_string(line - fixed - 2 - flagCount);
    case 8: return "DeathDataFile";
    case 9: return "UseTemplate";
    case 10: return "DefaultTemplate";
    default: return "a line after the last";
    }
}

// The name is first tried as given (a relative one against the current folder), then, if relative,
// inside the program folder. An empty name or a missing file gives nothing.
std::optional<fs::path> LocateAutoExecFile(const std::string& commandLineFile, const fs::path& programFolder)
{
    std::error_code ec;
    if (commandLineFile.empty())
        return std::nullopt;
    if (fs::is_regular_file(commandLineFile, ec))
        return fs::path(commandLineFile);
    const fs::path inFolder = programFolder / commandLineFile;
    if (fs::path(commandLineFile).is_relative() && fs::is_regular_file(inFolder, ec))
        return inFolder;
    return std::nullopt;
}

AutoExecReadResult ParseAutoExecFile(std::string bytes, const fs::path& programFolder)
{
    return Reader(std::move(bytes), programFolder).Run();
}

AutoExecReadResult ReadAutoExecFile(const std::string& commandLineFile, const fs::path& programFolder)
{
    const auto file = LocateAutoExecFile(commandLineFile, programFolder);
    shared::CappedTextRead read;
    if (file)
        read = shared::ReadCappedTextFile(*file, AutoExecMaxLineBytes, AutoExecMaxFileBytes);
    if (!read.Ok()) {
        AutoExecReadResult failed;
        failed.Message = std::string(AutoExecReadErrorMessage);
        failed.Line = read.Result == shared::CappedTextRead::Outcome::LineTooLong ? static_cast<int>(read.Line) : 1;
        // When no file was located, the message names the text from the command line.
        const std::string name = file ? file->string() : commandLineFile;
        switch (read.Result) {
        case shared::CappedTextRead::Outcome::LineTooLong:
            // Past the fixed lines the name of a line depends on the count, which was not read.
            failed.Where = "Line " + std::to_string(failed.Line) +
                           (failed.Line <= static_cast<int>(FixedLineKeys.size()) + 1
                                ? " (" + AutoExecLineName(failed.Line, 0) + ")"
                                : std::string()) +
                           " is longer than " + std::to_string(AutoExecMaxLineBytes / 1024) + " KiB.";
            break;
        case shared::CappedTextRead::Outcome::FileTooLarge:
            failed.Where = "The file " + name + " is larger than " +
                           std::to_string(AutoExecMaxFileBytes / (1024 * 1024)) + " MiB.";
            break;
        default: failed.Where = "The file " + name + " could not be read."; break;
        }
        return failed;
    }
    return ParseAutoExecFile(std::move(read.Bytes), programFolder);
}

// ---- Writer ----

int AutoExecLogTypeCode(std::string_view logTypeText)
{
    // Maps the log-type text of the dialog's list to its code. An unknown text, or a kind not
    // allowed in unattended runs, gives -1.
    const logimport::LogKind* kind = logimport::FindLogKindOfListEntry(logTypeText);
    return kind != nullptr && kind->Unattended ? kind->Code() : -1;
}

// Returns the first problem in this fixed order, or an empty string when the values can be
// written.
std::string CheckAutoExecDialogValues(const AutoExecDialogValues& v)
{
    std::error_code ec;
    // An empty folder is refused only when the run exports HTML.
    if (v.HTMLDir.empty() && v.ExportHTML)
        return "You have to select a dir for HTML!";
    // An empty folder is accepted when the run does not export: the reader takes it the same way.
    if (!v.HTMLDir.empty() && !fs::is_directory(v.HTMLDir, ec))
        return "HTML directory is invalid (" + v.HTMLDir + ")";
    if (AutoExecLogTypeCode(v.LogTypeText) < 0)
        return "You have to specify the log type!";
    if (v.LogName.empty())
        return "You have to specify a log or log directory!";
    if (v.GenFont.empty() || v.SpecFont.empty())
        return "You have to specify the fonts!";
    if (v.DatabaseName.empty() && v.SaveDatabase)
        return "If you want to have the database saved you have to specify a name!";
    // The checks below keep a file from being written that the unattended run would refuse.
    for (const std::string* size : {&v.GraphWidth, &v.GraphHeight}) {
        const double pixels = shared::LeadingNumber(*size);
        if (pixels < 30 || pixels > 30000)
            return "The graph sizes must be numbers from 30 to 30000 (\"" + *size + "\" is not).";
    }
    if (v.GraphFormat.empty())
        return "You have to choose a graphics format!";
    if (v.SortCriterion.empty())
        return "You have to choose the category to sort the tables by!";
    // A kind that needs a data file cannot go without one.
    if (const logimport::LogKind* kind = logimport::FindLogKindOfListEntry(v.LogTypeText);
        v.DeathDataFile.empty() && kind != nullptr && kind->ChoosesDataFile)
        return "A client log needs a death data file (.kvl) in the program folder; there is none.";
    // Same cap as the reader's count check.
    if (v.TypeOfScoreToExport.size() > static_cast<std::size_t>(MaxAutoExecTypeOfScoreFlags))
        return "An autoexec file can carry at most " + std::to_string(MaxAutoExecTypeOfScoreFlags) +
               " categories; this database has " + std::to_string(v.TypeOfScoreToExport.size()) + ".";
    return {};
}

// Emits the lines in the exact order Reader takes them. The values are read by position, so the
// key text of a line only shows up in the reader's messages.
std::vector<std::string> AutoExecFileLines(const AutoExecDialogValues& v)
{
    auto box = [](bool ticked) { return std::string(ticked ? "1" : "0"); };
    auto positive = [](const std::string& text) { return shared::LeadingNumber(text) > 0; };
    std::vector<std::string> lines;
    lines.reserve(55 + v.TypeOfScoreToExport.size());
    lines.push_back("DatabaseFile=" + v.DatabaseName);
    lines.push_back("LogFile=" + v.LogName);
    lines.push_back("LogType=" + std::to_string(AutoExecLogTypeCode(v.LogTypeText)));
    lines.push_back("DeleteLogAfterReading=" + box(v.DeleteLog));
    lines.push_back("GameName=" + v.GameName);
    lines.push_back("PatchName=" + v.PatchName);
    lines.push_back("ExportToHTML=" + box(v.ExportHTML));
    lines.push_back("HTMLDir=" + v.HTMLDir);
    lines.push_back("ExportMapsGamesRange=" + std::to_string(v.ExportRange));
    lines.push_back("SortTableBy=" + v.SortCriterion);
    lines.push_back("OnlyUpDate=" + box(v.OnlyUpdate));
    // Only a number above 0 is written. Otherwise the value is left empty.
    lines.push_back(positive(v.MinKillsOfPlayer) ? "MinKillsOfPlayer=" + v.MinKillsOfPlayer : "MinskillsofPlayer=");
    lines.push_back("MinKillofMap=" + (positive(v.MinKillsPerMap) ? v.MinKillsPerMap : std::string()));
    lines.push_back(positive(v.OnlyTopXPlayer) ? "OnlyShowTopXPlayer=" + v.OnlyTopXPlayer : "OnlySchowTopXPlayer=");
    lines.push_back("RankingTable=" + box(v.Ranking));
    // This table is always switched off.
    lines.push_back("IndividualPlayerTable=0");
    lines.push_back("HighScoreTable=" + box(v.HighScores));
    lines.push_back("NormalMapTable=" + box(v.NormalMap));
    lines.push_back("MapTablesAsRanking=" + box(v.MapTablesAsRanking));
    lines.push_back("ExportCTF=" + box(v.CTF));
    lines.push_back("ExportGraphs=" + box(v.Graphs));
    lines.push_back("ExportPlayerDebrief=" + box(v.PlayerDebriefs));
    lines.push_back("ExportPlayerDebriefLong=" + box(v.LongDebriefs));
    lines.push_back("GraphWidth=" + v.GraphWidth);
    lines.push_back("GraphHeight=" + v.GraphHeight);
    lines.push_back("GraphFormat=" + v.GraphFormat);
    lines.push_back("SaveDataBase=" + box(v.SaveDatabase));
    lines.push_back("CloseKorvalo=" + box(v.CloseKorvalo));
    lines.push_back("GeneralHTMLFont=" + v.GenFont);
    lines.push_back("GeneralHTMLFontSize=" + v.GenFontSize);
    lines.push_back("SpecialHTMLFont=" + v.SpecFont);
    lines.push_back("SpecialHTMLFontSize=" + v.SpecFontSize);
    lines.push_back("TextCol=" + v.TextCol);
    lines.push_back("BackColour=" + v.BackCol);
    lines.push_back("LinkCol=" + v.LinkCol);
    lines.push_back("VLinkCol=" + v.VLinkCol);
    lines.push_back("TopText=" + v.TopText);
    lines.push_back("TopLogo=" + v.TopLogo);
    lines.push_back("BotLogo=" + v.BotLogo);
    lines.push_back("WallPaper=" + v.WallPaper);
    lines.push_back("MaxGraphPlayers=" + v.MaxGraphPlayer);
    lines.push_back("Quake1Or2Log=" + v.Quake1Or2);
    lines.push_back("GraphWallPaper=" + box(v.GraphWallpaper));
    lines.push_back("TeamDebriefs=" + box(v.TeamDebriefs));
    // The count line has no key: the reader's AutoExecValueOfLine takes the whole line as the
    // value.
    lines.push_back(std::to_string(v.TypeOfScoreToExport.size()));
    for (bool exported : v.TypeOfScoreToExport)
        lines.push_back(box(exported));
    lines.push_back("GamesMapsLegend=" + box(v.GamesMapsLegend));
    // Mission parameters are written raw, one per line, without keys.
    for (const std::string& parameter : v.MissionParameters)
        lines.push_back(parameter);
    lines.push_back("DeathDataFile=" + v.DeathDataFile);
    lines.push_back("UseTemplate=" + box(v.UseTemplate));
    lines.push_back("DefaultTemplate=" + box(v.DefaultTemplate));
    return lines;
}

AutoExecWriteResult WriteAutoExecFile(const std::string& fileName, const AutoExecDialogValues& values)
{
    // No file is written unless every check passes.
    if (std::string message = CheckAutoExecDialogValues(values); !message.empty())
        return {std::move(message)};
    // A name containing '*' or shorter than 3 characters is refused.
    if (fileName.find('*') != std::string::npos || fileName.size() < 3)
        return {"Invalid filename!"};

    std::string bytes;
    for (const std::string& line : AutoExecFileLines(values)) {
        // Each line is encoded to 1252 and ended with CRLF, the form that ReadAutoExecValue and
        // the reader's code page expect.
        bytes += shared::Utf8ToCp1252(line);
        bytes += "\r\n";
    }

    // A failed write leaves any older file whole.
    if (const shared::FileResult written = shared::WriteFileReplacing(fileName, bytes); !written)
        return {"Could not write the autoexec file " + fileName + ": " + written.Reason};
    // An empty result means the file was written.
    return {};
}

} // namespace exporting
