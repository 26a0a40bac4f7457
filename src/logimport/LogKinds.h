#pragma once
// The kinds of log the program imports, one row each: the code a kind is stored under, how the
// dialogs name it, which reader reads it and what the dialogs and the unattended run offer for
// it. Everything that differs by kind reads its row; a new kind is its reader and one row here.

#include "shared/Types.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace logimport {

// The readers of LogReaders (see ImportDriver.h) a kind can be read by.
enum class LogKindReader {
    ClientLog, // a client console log, converted to a standard log
    StandardLog,
    ServerLog,  // a dedicated server's frag log, converted to a standard log
    Demo,       // a demo's console text, then read as a client console log
    Q3ArenaLog, // a Quake III Arena server log
};

// The game families of the "Select Log" dialog (GameFamilyOf, KVOptions.Quake1Or2Log), and sets
// of them, one bit each.
inline constexpr int Quake1Family = 0;
inline constexpr int Quake2Family = 1;
inline constexpr int OtherGameFamily = 2;
constexpr unsigned FamilySet(int family) { return 1u << family; }
inline constexpr unsigned AnyGameFamily =
    FamilySet(Quake1Family) | FamilySet(Quake2Family) | FamilySet(OtherGameFamily);

struct LogKind
{
    shared::LogType Type;
    // The kind's button in the "Select Log" dialog.
    std::string_view SelectCaption;
    // The kind's entry in the log-type list of the export and autoexec dialogs; empty: not listed.
    std::string_view ListCaption;
    LogKindReader Reader;
    // An autoexec file may name it: the unattended run imports it.
    bool Unattended;
    // The game families whose games enable its button in the "Select Log" dialog.
    unsigned EnabledFor;
    // Its reader takes a patch name: the dialog shows the patch box.
    bool TakesPatchName;
    // The death-message data file is chosen for it: the dialogs' data-file lists serve it and
    // refuse to go on without one.
    bool ChoosesDataFile;
    // Its writers end its lines at LF, not at CR or CR LF. The readers of standard logs take CR LF,
    // CR and LF alike whatever this says (ReadsAnyLineEnd); the real-time window's peer, which
    // sends the Linux standard log, is cut by it (LogLineSplitter).
    bool LinesEndAtLf;

    // The number the kind is stored under (KVOptions.LogType, an autoexec file's "LogType=").
    constexpr int Code() const { return static_cast<int>(Type); }
};

// The kinds in the order of their codes, which is the order every list of them shows.
inline constexpr auto LogKinds = std::to_array<LogKind>({
    {.Type = shared::LogType::ClientConsole,
     .SelectCaption = "Client Log",
     .ListCaption = "Client Log",
     .Reader = LogKindReader::ClientLog,
     .Unattended = true,
     .EnabledFor = AnyGameFamily,
     .TakesPatchName = true,
     .ChoosesDataFile = true,
     .LinesEndAtLf = false},
    {.Type = shared::LogType::Standard,
     .SelectCaption = "Standard Log",
     .ListCaption = "Standard Log",
     .Reader = LogKindReader::StandardLog,
     .Unattended = true,
     .EnabledFor = FamilySet(Quake2Family),
     .TakesPatchName = false,
     .ChoosesDataFile = false,
     .LinesEndAtLf = false},
    {.Type = shared::LogType::StandardLf,
     .SelectCaption = "Standard Log (Linux = no LF/CR)",
     .ListCaption = "Standard Log (Linux)",
     .Reader = LogKindReader::StandardLog,
     .Unattended = true,
     .EnabledFor = FamilySet(Quake2Family),
     .TakesPatchName = false,
     .ChoosesDataFile = false,
     .LinesEndAtLf = true},
    {.Type = shared::LogType::ServerFrag,
     .SelectCaption = "Dedicated Server Log (only Quake I)",
     .ListCaption = "",
     .Reader = LogKindReader::ServerLog,
     .Unattended = false,
     .EnabledFor = FamilySet(Quake1Family),
     .TakesPatchName = false,
     .ChoosesDataFile = false,
     .LinesEndAtLf = false},
    {.Type = shared::LogType::Quake2Demo,
     .SelectCaption = "Demo file (only Quake2)",
     .ListCaption = "Demo",
     .Reader = LogKindReader::Demo,
     .Unattended = false,
     .EnabledFor = FamilySet(Quake2Family),
     .TakesPatchName = true,
     .ChoosesDataFile = false,
     .LinesEndAtLf = false},
    {.Type = shared::LogType::Quake3Arena,
     .SelectCaption = "Quake III Arena server log",
     .ListCaption = "Q3A Server Log",
     .Reader = LogKindReader::Q3ArenaLog,
     .Unattended = true,
     .EnabledFor = AnyGameFamily,
     .TakesPatchName = false,
     .ChoosesDataFile = false,
     .LinesEndAtLf = false},
});

inline constexpr int LogKindCount = static_cast<int>(LogKinds.size());

// A kind's code is its place in the table: the dialog's buttons and the stored number agree.
constexpr bool CodesAreRowNumbers()
{
    for (std::size_t i = 0; i < LogKinds.size(); ++i)
        if (LogKinds[i].Code() != static_cast<int>(i))
            return false;
    return true;
}
static_assert(CodesAreRowNumbers(), "the log kinds must stand in the order of their codes, from 0");

constexpr int LogKindCode(shared::LogType type) { return static_cast<int>(type); }

// The kind stored under code; nullptr for a number that is no kind.
constexpr const LogKind* FindLogKind(int code)
{
    return code >= 0 && code < LogKindCount ? &LogKinds[static_cast<std::size_t>(code)] : nullptr;
}

constexpr const LogKind& KindOf(shared::LogType type) { return *FindLogKind(LogKindCode(type)); }

// Whether the reader of the kind stored under code ends a line at CR LF, at a lone CR or at a lone
// LF (the standard logs, whichever line ends their kind names); the lines of the other kinds that
// the run counts (a Quake III Arena server log's) end at LF.
constexpr bool ReadsAnyLineEnd(int code)
{
    const LogKind* kind = FindLogKind(code);
    return kind != nullptr && kind->Reader == LogKindReader::StandardLog;
}

// The kind of an entry of the export and autoexec dialogs' log-type list (exact text); nullptr for
// any other text.
constexpr const LogKind* FindLogKindOfListEntry(std::string_view text)
{
    for (const LogKind& kind : LogKinds)
        if (!kind.ListCaption.empty() && kind.ListCaption == text)
            return &kind;
    return nullptr;
}

// Whether an autoexec file's "LogType=" number is a kind the unattended run imports.
constexpr bool UnattendedLogKindCode(double number)
{
    for (const LogKind& kind : LogKinds)
        if (kind.Unattended && number == kind.Code())
            return true;
    return false;
}

} // namespace logimport
