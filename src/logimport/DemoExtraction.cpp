/*
 * Reads a Quake II demo file whole and turns it into a console-log text file in the program
 * folder, ready for the client-log reader. ExtractDemoConsoleText first asks DemoLevelName for the
 * level name in the demo's opening server-data block and refuses the demo when that comes back
 * empty. It then asks DemoPrintMessages for the texts of print messages, which it finds by walking
 * the demo block by block using each block's length prefix. Progress is reported against the demo
 * size plus 100, the same total in every call.
 */
#include "logimport/DemoExtraction.h"

#include "shared/ProgramFolder.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace logimport {

namespace {

constexpr unsigned char kServerData = 12; // the block that opens a demo
constexpr unsigned char kPrint = 10;

// Gives the byte as 0..255, so a byte above 127 cannot make a length or command negative; it does
// no bounds check, and each caller keeps index below the size first.
unsigned Byte(const std::string& demo, std::size_t index) { return static_cast<unsigned char>(demo[index]); }

// A zero-terminated string at pos inside [pos, end); nullopt when it is not terminated there.
std::optional<std::string> CString(const std::string& demo, std::size_t& pos, std::size_t end)
{
    // A terminator found at or past end lies outside the block, so the result is nullopt and pos
    // is left unchanged; on success pos moves past the terminator.
    const std::size_t zero = demo.find('\0', pos);
    if (zero == std::string::npos || zero >= end)
        return std::nullopt;
    std::string text = demo.substr(pos, zero - pos);
    pos = zero + 1;
    return text;
}

} // namespace

std::string DemoLevelName(const std::string& demo)
{
    // The first block: a 4-byte length, then the server data: command, protocol (4 bytes),
    // server count (4), attract loop (1), game folder (string), player number (2), level name.
    if (demo.size() < 5 || Byte(demo, 4) != kServerData)
        return {};
    // Only the low two bytes of the length prefix count, low byte first: bytes 0x2C 0x01 give 4 +
    // 44 + 256 = 304, clamped to the demo size for a cut-off file.
    const std::size_t blockEnd = std::min<std::size_t>(demo.size(), 4 + Byte(demo, 0) + 256 * Byte(demo, 1));
    // 14 is where the game-folder string starts.
    std::size_t pos = 4 + 1 + 4 + 4 + 1;
    // The game folder itself is discarded; the call only moves pos past its terminator, and an
    // unterminated folder means no level name.
    if (pos >= blockEnd || !CString(demo, pos, blockEnd))
        return {};
    pos += 2;
    if (pos >= blockEnd)
        return {};
    // An unterminated level name also gives an empty string, which the caller reads as "not a
    // demo".
    return CString(demo, pos, blockEnd).value_or(std::string());
}

std::vector<std::string> DemoPrintMessages(const std::string& demo, shared::UserInterface* ui)
{
    std::vector<std::string> messages;
    const std::size_t length = demo.size();
    std::size_t start = 0;
    // At least five bytes must remain from start so that the command byte at start + 4 exists; a
    // block length of 0 still moves on by the 4 prefix bytes, so the loop always advances.
    while (start + 4 < length) {
        const std::size_t blockLength = Byte(demo, start) + 256 * Byte(demo, start + 1);
        const std::size_t next = start + 4 + blockLength;
        // The last block may run past the file; messages are cut at the file's end.
        const std::size_t blockEnd = std::min(next, length);
        const std::size_t command = start + 4;
        if (ui != nullptr)
            ui->Progress(static_cast<long long>(command), static_cast<long long>(length) + 100);
        // Only a print that opens its block is taken; its text ends at the line feed, at the end of
        // its string or at the end of the block.
        if (Byte(demo, command) == kPrint && command + 1 < blockEnd) {
            // Print levels outside 1..3 are skipped, and so is any command other than a print.
            const unsigned level = Byte(demo, command + 1);
            if (level >= 1 && level <= 3) {
                const std::size_t text = command + 2;
                std::size_t end = text;
                while (end < blockEnd && demo[end] != '\n' && demo[end] != '\0')
                    ++end;
                messages.push_back(demo.substr(text, end - text));
                if (ui != nullptr)
                    ui->ProcessEvents();
            }
        }
        // A next beyond the file ends the loop at the following test.
        start = next;
    }
    return messages;
}

DemoExtraction ExtractDemoConsoleText(ImportContext& context, const fs::path& demoPath)
{
    DemoExtraction extraction;
    const fs::path textPath = shared::ProgramFolder() / "TempDemo.log";
    std::error_code ec;
    // An old temporary file is removed first, so a refused demo leaves none behind; a failed
    // removal is ignored.
    fs::remove(textPath, ec);

    std::ifstream in(demoPath, std::ios::binary);
    if (!in) {
        extraction.Error = "Korvalo could not open the demo " + demoPath.string();
        return extraction;
    }
    const std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        extraction.Error = "Korvalo could not read the demo " + demoPath.string();
        return extraction;
    }
    context.Ui.Progress(0, static_cast<long long>(demo.size()) + 100);

    const std::string level = DemoLevelName(demo);
    if (level.empty()) {
        extraction.Error =
            "The file " + demoPath.string() + " is not a Quake II demo with a level name: nothing was imported.";
        return extraction;
    }

    // Write errors are checked only once, after close; on failure the partial file is removed and
    // no TextPath is given.
    std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
    out << '\x1D' << std::string(35, '\x1E') << '\x1F' << "\r\n"
        << "\r\n"
        << '\x02' << level << "\r\n";
    for (const std::string& message : DemoPrintMessages(demo, &context.Ui))
        out << message << "\r\n";
    out.close();
    context.Ui.Progress(0, static_cast<long long>(demo.size()) + 100);
    if (!out) {
        fs::remove(textPath, ec);
        extraction.Error = "Korvalo could not write the file " + textPath.string();
        return extraction;
    }
    // TextPath is set only on success; the caller reads the file and removes it.
    extraction.TextPath = textPath;
    return extraction;
}

} // namespace logimport
