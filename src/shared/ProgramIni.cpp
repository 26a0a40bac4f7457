#include "shared/ProgramIni.h"

#include "shared/FileKind.h"
#include "shared/FolderWay.h"
#include "shared/FileReplacing.h"
#include "shared/ProgramFolder.h"
#include "shared/Text.h"
#include "shared/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace shared {

namespace {

constexpr std::size_t IniMaxLineBytes = 64 * 1024;
constexpr std::uintmax_t IniMaxFileBytes = 1024 * 1024;

constexpr std::string_view EmptyRecentEntry = "-";

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// A text written in double quotes: everything between the first and the last quote, so a quote
// inside a path survives. An unquoted line is taken as it stands.
std::string TextValue(std::string_view line)
{
    line = Trim(line);
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
        line = line.substr(1, line.size() - 2);
    return Cp1252ToUtf8(line);
}

std::optional<double> NumberValue(std::string_view line)
{
    line = Trim(line);
    if (line.empty())
        return std::nullopt;
    if (line.front() == '+')
        line.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (ec != std::errc() || end != line.data() + line.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> Int32Value(std::string_view line)
{
    const auto number = NumberValue(line);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() - 0.5 ||
        *number > std::numeric_limits<std::int32_t>::max() + 0.5)
        return std::nullopt;
    const std::int64_t rounded = RoundHalfEven(*number);
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

// The tree mode line: #FALSE# and 0 are off; anything else that is there is on.
bool BooleanValue(std::string_view line)
{
    line = Trim(line);
    if (line == "#FALSE#")
        return false;
    if (const auto number = NumberValue(line))
        return *number != 0;
    return true;
}

std::string NumberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool FitsCp1252(const std::string& text) { return Cp1252ToUtf8(Utf8ToCp1252(text)) == text; }

std::string QuotedLine(const std::string& text) { return "\"" + Utf8ToCp1252(text) + "\"\r\n"; }

bool ParseIni(const std::vector<std::string>& lines, ProgramIni& ini)
{
    if (lines.size() < 9)
        return false;
    ini.DataBaseFileName = TextValue(lines[0]);
    const auto splitter = NumberValue(lines[1]);
    const auto treeWidth = NumberValue(lines[3]);
    const auto top = Int32Value(lines[4]);
    const auto left = Int32Value(lines[5]);
    const auto height = Int32Value(lines[6]);
    const auto width = Int32Value(lines[7]);
    const auto count = Int32Value(lines[8]);
    if (!splitter || !treeWidth || !top || !left || !height || !width || !count)
        return false;
    ini.SplitterY = *splitter;
    ini.TreeMode = BooleanValue(lines[2]);
    ini.TreeWidth = *treeWidth;
    ini.Window = {*top, *left, *height, *width};
    ini.RecentDatabases.clear();
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::size_t line = 9 + static_cast<std::size_t>(i);
        if (line >= lines.size())
            return false;
        UpdateLastDataBases(ini.RecentDatabases, TextValue(lines[line]));
    }
    // Files written before the address was kept end with the recent entries.
    const std::size_t addressLine = 9 + static_cast<std::size_t>(std::max<std::int64_t>(*count, 0));
    ini.GameServerAddress = addressLine < lines.size() ? TextValue(lines[addressLine]) : std::string();
    return true;
}

// The folder a descriptor holds as it is named now: the name it was opened by while that still
// leads to it, else where it lies now (another account renamed it, and swapped something else in
// under its name), so that a message names the folder a file was really kept in.
fs::path FolderNow(int folder, const fs::path& named)
{
    struct stat held
    {
    };
    struct stat there
    {
    };
    if (::fstat(folder, &held) != 0 ||
        (::stat(named.c_str(), &there) == 0 && there.st_dev == held.st_dev && there.st_ino == held.st_ino))
        return named;
    std::error_code ec;
    const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(folder), ec);
    return ec || !now.is_absolute() ? named : now;
}

// The name an INI file that could not be read is kept under beside its place
// ("Korvalo.ini.unreadable", then "Korvalo.ini.unreadable-2", ...).
std::string UnreadableName(int n)
{
    return std::string(ProgramIniFileName) + ".unreadable" + (n == 1 ? "" : "-" + std::to_string(n));
}

constexpr int UnreadableNames = 100;

// Why a file in the INI file's place could not be opened or read, whose it is and its mode.
UnreadableFile UnreadableIni(int programFolder, int error)
{
    struct stat status
    {
    };
    if (::fstatat(programFolder, std::string(ProgramIniFileName).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {0, 0, error};
    return {status.st_uid, status.st_mode, error};
}

// A file in the INI file's place that this user may not read (one edited as root under a strict
// umask) holds someone's settings: it is neither deleted as a damaged one is nor written over by
// the next save, but kept under a name of its own beside it, which every later start leaves alone.
// Where it cannot be moved it stays, and the saves leave it as it is (see KorvaloIniSave). It is
// moved within the program folder as opened, named as that folder is now.
void SetAsideUnreadable(int programFolder, const fs::path& programFolderPath, int error, std::string* told)
{
    const UnreadableFile why = UnreadableIni(programFolder, error);
    const std::string iniName(ProgramIniFileName);
    std::string asideName;
    // No folder opened (its way cannot be walked): nothing to move it in.
    int moveError = programFolder < 0 ? error : 0;
    for (int n = 1; n <= UnreadableNames && asideName.empty() && moveError == 0; ++n) {
        const std::string name = UnreadableName(n);
        if (::renameat2(programFolder, iniName.c_str(), programFolder, name.c_str(), RENAME_NOREPLACE) == 0)
            asideName = name;
        else if (errno != EEXIST) {
            moveError = errno;
            break;
        }
    }
    if (told == nullptr)
        return;
    const fs::path folder = FolderNow(programFolder, programFolderPath);
    const fs::path file = folder / ProgramIniFileName;
    const fs::path aside = asideName.empty() ? fs::path() : folder / asideName;
    const fs::path now = aside.empty() ? file : aside;
    const std::string remedy =
        error == EACCES || error == EPERM ? ReadRemedy({now.string()}, why.Owner == ::geteuid(), "it") : std::string();
    const std::string first = "The program INI file " + file.string() + " is one Korvalo may not read (" +
                              UnreadableWhy(why) + "): it read no settings from it and starts with its defaults";
    if (!aside.empty())
        *told = first + ". It kept the file, unchanged, as " + aside.string() +
                ", so that no save writes over it; to use its settings again, " +
                (remedy.empty() ? "" : remedy + " and ") + "move it back to " + file.string() +
                " while Korvalo is not running.";
    else
        *told = first + ", and leaves the file as it is (" +
                (moveError != 0 ? std::string("it could not be set aside: ") + std::strerror(moveError)
                                : std::string("every name to set it aside under is taken")) +
                "): no save writes over it, so this session's settings are not kept" +
                (remedy.empty() ? "." : "; to let Korvalo use it, " + remedy + ".");
}

} // namespace

void SetIniDefaults(ProgramIni& ini)
{
    ini.DataBaseFileName.clear();
    ini.Window = WindowRect{};
    ini.TreeMode = true;
    ini.TreeWidth = 2000;
    ini.SplitterY = 4000;
    ini.GameServerAddress.clear();
}

IniLoadOutcome KorvaloIniLoad(const fs::path& programFolder, ProgramIni& ini, std::string* setAside)
{
    const fs::path file = programFolder / ProgramIniFileName;
    const std::string iniName(ProgramIniFileName);
    const auto damaged = [&] {
        SetIniDefaults(ini);
        ini.RecentDatabases.clear();
        return IniLoadOutcome::ReadError;
    };
    const auto notFollowed = [&](const LinkOnTheWay& link) {
        if (setAside != nullptr)
            *setAside = "The program INI file " + LinkNotFollowedText(file, link) +
                        ": Korvalo read no settings from it and starts with its defaults.";
        return damaged();
    };
    // The folder is taken once, and the file is read, removed and set aside only relative to it:
    // an account that swaps its folder for its link to another folder meanwhile would otherwise
    // have root's start remove or rename that folder's file.
    OpenedOnOwnWay folder = OpenFolderOnOwnWay(programFolder);
    if (folder.Refused) {
        folder.Refused->IsTheFolder = false;
        return notFollowed(*folder.Refused);
    }
    if (folder.Fd.get() < 0 && folder.Error == ENOENT) {
        SetIniDefaults(ini);
        return IniLoadOutcome::Missing;
    }
    if (folder.Fd.get() < 0) {
        SetAsideUnreadable(-1, programFolder, folder.Error, setAside);
        return damaged();
    }
    const int at = folder.Fd.get();
    // The side file a write of the INI file works in stays behind when its process is killed
    // before the rename. This process writes its INI file only after the start has read it.
    RemoveSideFilesLeft(at, {iniName});
    // Opened without waiting, and read only when it is a file: a named pipe in its place would hold
    // the start, and the program folder's lock, for good. Read through the links of this user and
    // root only: root's run in an account's folder would read, and write there readable by all, the
    // settings of whatever file of root's that account's link names.
    const OpenedOnOwnWay in = OpenOnOwnWayAt(at, programFolder, iniName);
    if (in.Refused)
        return notFollowed(*in.Refused);
    if (!in.Kind.empty()) {
        // Set aside as a damaged file is; a folder may hold someone's files, and is only named.
        const bool isFolder = in.Kind == "a folder";
        const bool removed = !isFolder && ::unlinkat(at, iniName.c_str(), 0) == 0;
        if (setAside != nullptr)
            *setAside = "The program INI file " + (FolderNow(at, programFolder) / ProgramIniFileName).string() +
                        " was " + in.Kind + ", no file: Korvalo read no settings from it" +
                        (removed    ? ", removed it and starts with its defaults."
                         : isFolder ? " and cannot keep them there until it is moved away."
                                    : " and starts with its defaults.");
        return damaged();
    }
    if (in.Fd.get() < 0) {
        if (in.Error == ENOENT) {
            SetIniDefaults(ini);
            return IniLoadOutcome::Missing;
        }
        SetAsideUnreadable(at, programFolder, in.Error, setAside);
        return damaged();
    }
    // The INI file is read by position: a line past the cap (or a file past its size) makes it
    // unreadable, as a damaged one.
    errno = 0;
    const CappedTextRead read = ReadCappedText(in.Fd.get(), IniMaxLineBytes, IniMaxFileBytes);
    const int readError = errno != 0 ? errno : EIO;
    std::error_code ec;
    if (read.Result == CappedTextRead::Outcome::ReadError) {
        SetAsideUnreadable(at, programFolder, readError, setAside);
        return damaged();
    }
    if (!read.Ok() || !ParseIni(SplitLines(read.Bytes), ini)) {
        ::unlinkat(at, iniName.c_str(), 0);
        return damaged();
    }
    if (!ini.DataBaseFileName.empty() && !fs::is_regular_file(ini.DataBaseFileName, ec))
        ini.DataBaseFileName.clear();
    return IniLoadOutcome::Read;
}

void SetOptionsToVariables(const ProgramIni& ini, IniWindow& window)
{
    if (!window.IsMaximised())
        window.SetRect(ini.Window);
    window.SetTreeViewChecked(ini.TreeMode);
}

FileResult KorvaloIniSave(const fs::path& programFolder, const ProgramIni& ini, const WindowRect& windowNow)
{
    std::string bytes = QuotedLine(FitsCp1252(ini.DataBaseFileName) ? ini.DataBaseFileName : std::string());
    bytes += NumberText(ini.SplitterY) + "\r\n";
    bytes += ini.TreeMode ? "#TRUE#\r\n" : "#FALSE#\r\n";
    bytes += NumberText(ini.TreeWidth) + "\r\n";
    for (std::int32_t value : {windowNow.Top, windowNow.Left, windowNow.Height, windowNow.Width})
        bytes += std::to_string(value) + "\r\n";
    std::vector<std::string> recent;
    for (const std::string& path : ini.RecentDatabases) {
        if (FitsCp1252(path))
            recent.push_back(path);
    }
    if (recent.empty()) {
        bytes += "1\r\n" + QuotedLine(std::string(EmptyRecentEntry));
    } else {
        bytes += std::to_string(recent.size()) + "\r\n";
        for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            bytes += QuotedLine(*it);
    }
    if (!ini.GameServerAddress.empty() && FitsCp1252(ini.GameServerAddress))
        bytes += QuotedLine(ini.GameServerAddress);

    const fs::path file = programFolder / ProgramIniFileName;
    const std::string iniName(ProgramIniFileName);
    // Looked at and replaced in the folder as walked once, as the start reads it (see
    // KorvaloIniLoad).
    const OpenedOnOwnWay folder = OpenFolderOnOwnWay(programFolder);
    if (folder.Refused)
        return {false, LinkNotFollowedText(programFolder, *folder.Refused), ELOOP};
    if (folder.Fd.get() < 0)
        return {false, std::strerror(folder.Error), folder.Error};
    const int at = folder.Fd.get();
    // A file this user may not read stands there (the start could not set it aside, or it was put
    // there since): someone's settings, which a file of this session's would replace unseen.
    if (const OpenedToRead there = OpenFileToRead(at, iniName.c_str(), O_NOFOLLOW);
        there.Fd.get() < 0 && there.Kind.empty() && there.Error != ENOENT && there.Error != ELOOP)
        return {false,
                file.string() + " is one Korvalo may not read (" + UnreadableWhy(UnreadableIni(at, there.Error)) +
                    "), and is left as it is rather than replaced",
                there.Error};
    // Read for all whatever the umask, as every file Korvalo puts into a program folder: another
    // user's Korvalo there (the account's own after root tried a run) reads it.
    return WriteFileReplacingAt(at, iniName, bytes, FileReaders::All);
}

void UpdateLastDataBases(std::vector<std::string>& recent, const std::string& path)
{
    if (path == EmptyRecentEntry)
        return;
    for (const std::string& known : recent) {
        if (known == path)
            return;
    }
    if (recent.size() >= MaxRecentDatabases)
        recent.resize(MaxRecentDatabases - 1);
    recent.insert(recent.begin(), path);
}

std::string IniCannotHoldNote(const std::string& path)
{
    if (path.empty() || FitsCp1252(path))
        return {};
    return "The program INI file (written in the Windows-1252 code page) cannot hold the path " + path +
           ": the list of recent databases leaves it out, and the next start does not open it by itself.";
}

} // namespace shared
