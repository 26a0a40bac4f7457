/*
 * Reads the program's one command-line argument into a CommandLine. JoinArguments rebuilds one
 * text from the arguments the shell split, and AsksForHelp looks for a help flag. ReadCommandLine
 * strips the quotes, decides autoexec or database by the last three characters, and looks for the
 * file as given, then in the program folder. Whatever cannot be used is reported through the
 * UserInterface, as several boxes or as single lines.
 */
#include "shared/CommandLine.h"

#include "shared/FileKind.h"
#include "shared/Text.h"

#include <system_error>

namespace fs = std::filesystem;

namespace shared {

namespace {

// The last n characters of UTF-8 text (a character never split).
std::string LastCharacters(const std::string& text, int n)
{
    // Walks back and counts a character at each byte that is no UTF-8 continuation byte
    // (10xxxxxx): for "x.kvé" and n = 3 the two bytes of é count once, so "kvé" is returned; a
    // shorter text comes back whole.
    std::size_t pos = text.size();
    while (pos > 0 && n > 0) {
        --pos;
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
            --n;
    }
    return text.substr(pos);
}

} // namespace

std::string JoinArguments(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

bool AsksForHelp(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help")
            return true;
    }
    return false;
}

CommandLine ReadCommandLine(std::string text, const fs::path& programFolder, UserInterface& ui,
                            CommandLineMessages style)
{
    CommandLine result;
    // A text of a lone quote ends up empty and gives an empty result with no message.
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (text.empty())
        return result;

    // The messages show the ending as typed, while the choice uses its lower-cased form, so "KVD"
    // also counts.
    const std::string ending = LastCharacters(text, 3);
    const std::string lowered = shared::AsciiLower(ending);
    if (lowered == "kvc") {
        result.IsAutoExec = true;
    } else if (lowered == "kvd") {
        result.IsDataBase = true;
    } else {
        result.WrongEnding = true;
        if (style == CommandLineMessages::Boxes) {
            ui.Message(ending);
            ui.Message(text);
            ui.Message(std::string(WrongEndingMessage));
        } else {
            ui.Message(std::string(WrongEndingMessage) + " (" + text + ")");
        }
        return result;
    }

    result.File = text;
    // In this case the caller gives the collection message, so nothing is looked for.
    if (result.IsDataBase && style == CommandLineMessages::Lines)
        return result;
    std::error_code ec;
    // With an error code, a failing look counts as not found instead of throwing.
    if (fs::is_regular_file(text, ec))
        return result;
    const fs::path inFolder = programFolder / text;
    const bool relative = fs::path(text).is_relative();
    // Only a relative path is tried in the program folder; joining an absolute one would give the
    // same path back.
    if (relative && fs::is_regular_file(inFolder, ec)) {
        result.File = inFolder.string();
        return result;
    }
    // The ending is kept before the flags are cleared, because the message for a folder or pipe
    // still names the kind of file wanted.
    const bool autoExec = result.IsAutoExec;
    result.NotFound = true;
    result.IsAutoExec = false;
    result.IsDataBase = false;
    // A folder or a named pipe of that name is no file to look for: saying it was not found would
    // send the person looking for a file that is there.
    for (const fs::path& other : {fs::path(text), relative ? inFolder : fs::path()}) {
        if (const std::string kind = NonFileKind(other); !kind.empty()) {
            ui.Message(other.string() + " is " + kind + ", not " +
                       (autoExec ? "an autoexec file (kvc)!" : "a database file (kvd)!"));
            return result;
        }
    }
    ui.Message("Could not find the file (" + result.File + ") with autoexec information!");
    if (style == CommandLineMessages::Lines) {
        // This names the full paths that were looked at, so a single stderr line shows where the
        // file was expected.
        std::string tried = fs::absolute(text, ec).string();
        if (fs::path(text).is_relative())
            tried += " and " + inFolder.string();
        ui.Message("Looked for: " + tried);
    }
    return result;
}

std::string CollectionWithoutDisplayMessage(const std::string& argument)
{
    return argument + " is a collection (kvd): only the windows open a collection, and there is no display for them. "
                      "Without one Korvalo runs an autoexec file (kvc) only.";
}

} // namespace shared
