#pragma once
// The program's one command-line argument: an autoexec file (ending "kvc") or a database
// (ending "kvd").

#include "shared/UserInterface.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace shared {

inline constexpr std::string_view UsageLine = "Usage: korvalo [collection.kvd]  or  korvalo run.kvc";
inline constexpr std::string_view WrongEndingMessage = "File has to have kvc (autoexec) or kvd (database) ending!";

// What a start without a display says of a collection on its command line.
std::string CollectionWithoutDisplayMessage(const std::string& argument);

// Exit statuses of the program: a command line it cannot use ends with UsageExitStatus.
inline constexpr int FailureExitStatus = 1;
inline constexpr int UsageExitStatus = 2;
// An unattended run did every step its file asked for, but lines of a log could not be used: they
// are kept in the file its summary names.
inline constexpr int SkippedLinesExitStatus = 3;

struct CommandLine
{
    bool IsAutoExec = false; // CommandLineIsAutoExec
    bool IsDataBase = false; // CommandLineIsDataBase
    // The argument without its quotes; the full path when the file was found only in the
    // program folder.
    std::string File;
    // The argument had another ending, or named a file found nowhere (or a folder): its message
    // has been shown.
    bool WrongEnding = false;
    bool NotFound = false;
};

// How the messages of a command line it cannot use reach a person. Boxes: one message per box, as
// a start with a display shows them. Lines: without a display every message becomes a line on
// stderr, so a message is one whole line that names the argument, and the paths tried follow it.
enum class CommandLineMessages { Boxes, Lines };

// True when one of the arguments asks for the usage line ("-h" or "--help").
bool AsksForHelp(int argc, const char* const* argv);

// The arguments after the program name joined by blanks: the shell has already split the line
// (and removed its quotes) where the program would have seen one text.
std::string JoinArguments(int argc, const char* const* argv);

// Reads the argument: one trailing and then one leading double quote are dropped; the last three
// characters, lower-cased, decide what it names. Another ending shows three messages as boxes
// (those characters, the whole argument, the rule), or the rule with the argument as one line, and
// names nothing. A named file is looked for as given, then in the program folder; when neither
// exists a message says so (that it is a folder, when one of that name was found) and nothing is
// named. Without a display (Lines) a collection is named as given and not looked for: only the
// windows open one, and the caller says so.
CommandLine ReadCommandLine(std::string text, const std::filesystem::path& programFolder, UserInterface& ui,
                            CommandLineMessages style = CommandLineMessages::Boxes);

} // namespace shared
