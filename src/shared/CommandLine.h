#pragma once
// The program's one command-line argument: an autoexec file (ending "kvc") or a database
// (ending "kvd").

#include "shared/UserInterface.h"

#include <filesystem>
#include <string>

namespace shared {

struct CommandLine
{
    bool IsAutoExec = false; // CommandLineIsAutoExec
    bool IsDataBase = false; // CommandLineIsDataBase
    // The argument without its quotes; the full path when the file was found only in the
    // program folder.
    std::string File;
};

// The arguments after the program name joined by blanks: the shell has already split the line
// (and removed its quotes) where the program would have seen one text.
std::string JoinArguments(int argc, const char* const* argv);

// Reads the argument: one trailing and then one leading double quote are dropped; the last three
// characters, lower-cased, decide what it names. Another ending shows three messages (those
// characters, the whole argument, the rule) and names nothing. A named file is looked for as given,
// then in the program folder; when neither exists a message says so and nothing is named.
CommandLine ReadCommandLine(std::string text, const std::filesystem::path& programFolder, UserInterface& ui);

} // namespace shared
