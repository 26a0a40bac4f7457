#pragma once
// The program INI file "Korvalo.ini" in the program folder: the last database, the main window's
// layout and rectangle, and the recently used databases. One value per line in the form of a
// sequential file (texts in double quotes, numbers with "." as decimal sign, #TRUE# / #FALSE#),
// code page 1252 with CR LF line ends:
//   1 database path, 2 splitter, 3 tree mode, 4 tree width, 5-8 window top, left, height, width,
//   9 the number n of recent entries, 10 .. 9 + n the recent entries, the oldest first,
//   10 + n the game server's address (written only when it is set).
// An empty recent list is written as the count 1 and the entry "-".

#include "shared/FileReplacing.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shared {

inline constexpr std::string_view ProgramIniFileName = "Korvalo.ini";
inline constexpr std::size_t MaxRecentDatabases = 10;

// A window rectangle in twips. 32-bit: a window on a second monitor lies outside 16 bits.
struct WindowRect
{
    std::int32_t Top = 1320;
    std::int32_t Left = 1800;
    std::int32_t Height = 6000;
    std::int32_t Width = 8000;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct ProgramIni
{
    std::string DataBaseFileName;             // "" = none
    double SplitterY = 4000;                  // twips
    bool TreeMode = true;                     // games and maps chosen in the tree (else with the choosers)
    double TreeWidth = 2000;                  // twips
    WindowRect Window;                        // WinTop, WinLeft, WinHeight, WinWidth
    std::vector<std::string> RecentDatabases; // the newest first, at most MaxRecentDatabases
    // The one address the real-time feed accepts a game server from; "" = the feed listens on
    // the loopback address only.
    std::string GameServerAddress;
    friend bool operator==(const ProgramIni&, const ProgramIni&) = default;
};

// The main window as the INI file sees it.
class IniWindow
{
public:
    virtual ~IniWindow() = default;
    virtual bool IsMaximised() const = 0;
    virtual WindowRect Rect() const = 0;
    virtual void SetRect(const WindowRect& rect) = 0;
    virtual void SetTreeViewChecked(bool checked) = 0;
};

void SetIniDefaults(ProgramIni& ini);

enum class IniLoadOutcome {
    Missing,   // no file: the defaults
    Read,      // read and checked
    ReadError, // damaged or not read: the defaults taken; the caller starts a new untitled database
};

// Reads the INI file of the program folder into ini. A database path that names no existing file
// becomes "". Any damaged or missing line deletes the file and leaves ini at its defaults. Side
// files of writes that were killed before they ended ("Korvalo.ini.<pid>.tmp", the process gone)
// are removed first. Something other than a file in its place (a named pipe) is not read but set
// aside as a damaged file is (a folder is left where it is). A file this user may not read is
// never deleted: it is kept, unchanged, as "Korvalo.ini.unreadable" (or "...unreadable-2", ...)
// beside it, or where it cannot be moved, left in place. The program folder is walked once, as
// OpenFolderOnOwnWay walks it, and the file read, removed and set aside relative to it alone.
// setAside, when given, gets the sentence that names what was found and what to do.
IniLoadOutcome KorvaloIniLoad(const std::filesystem::path& programFolder, ProgramIni& ini,
                              std::string* setAside = nullptr);

// Applies the window rectangle (unless the window is maximised) and the tree-view menu check.
void SetOptionsToVariables(const ProgramIni& ini, IniWindow& window);

// Writes the INI file with the window rectangle as the window reports it now. A path that code
// page 1252 cannot hold is left out rather than written wrong. When the file could not be written
// the result says why, and an older file is left as it was; so is a file in its place that this
// user may not read (someone's settings, which the file written would replace unseen). Both the
// look and the replacement act in the program folder as walked once (see KorvaloIniLoad).
FileResult KorvaloIniSave(const std::filesystem::path& programFolder, const ProgramIni& ini,
                          const WindowRect& windowNow);

// Puts a database at the top of the recent list unless the list holds it already (exact, case-
// sensitive comparison; a known path keeps its place). An eleventh entry drops the oldest.
void UpdateLastDataBases(std::vector<std::string>& recent, const std::string& path);

// What to tell of a database path the INI file cannot hold (a character code page 1252 lacks),
// which KorvaloIniSave leaves out of the file: that the recent list and the next start will not
// name it. Empty for a path the file holds.
std::string IniCannotHoldNote(const std::string& path);

} // namespace shared
