/*
 * Checks ReadCappedTextFile, which reads a file under a per-line cap and a whole-file cap. It
 * returns the bytes unchanged, reports the number of a line over the line cap, or reports a file
 * over the file cap. With dropping on, it instead leaves out long lines together with their line
 * ends and lists their numbers. Further tests slide the same text across the 64 KiB chunk boundary
 * and watch peak memory while a 24 MiB line without line ends is read.
 */
#include "shared/TextFile.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Outcome = shared::CappedTextRead::Outcome;

TEST(CappedTextFile, LinesAndFilesPastTheirCaps)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool drop;
        Outcome outcome;
        // These are the bytes returned, which are empty whenever the read fails.
        std::string read;
        // This is the 1-based number of the line over the cap, and 0 when no line failed.
        std::int64_t line;
        // These are the 1-based numbers of the lines left out.
        std::vector<std::int64_t> dropped;
    };
    // Line cap 4 bytes, file cap 40 bytes.
    const std::vector<Case> cases = {
        {"lines at the cap", "abcd\r\nefgh\rijkl\nmnop", false, Outcome::Read, "abcd\r\nefgh\rijkl\nmnop", 0, {}},
        {"a line past the cap", "ab\r\ncd\r\nabcde\r\nx", false, Outcome::LineTooLong, "", 3, {}},
        {"CR alone ends a line", "ab\rcd\rabcde", false, Outcome::LineTooLong, "", 3, {}},
        {"dropped with its CR LF", "ab\r\nabcde\r\ncd", true, Outcome::Read, "ab\r\ncd", 0, {2}},
        {"dropped with its LF", "abcdef\nabcdef\ncd\n", true, Outcome::Read, "cd\n", 0, {1, 2}},
        {"a last line dropped", "ab\nabcdefgh", true, Outcome::Read, "ab\n", 0, {2}},
        {"a file past its cap", std::string(41, '\n'), false, Outcome::FileTooLarge, "", 0, {}},
    };
    // Lines of up to four bytes pass. CR LF, a lone CR and a lone LF each end a line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const auto read = shared::ReadCappedTextFile(home.Write("f.txt", c.bytes), 4, 40, c.drop);
        EXPECT_EQ(read.Result, c.outcome);
        EXPECT_EQ(read.Bytes, c.read);
        EXPECT_EQ(read.Line, c.line);
        EXPECT_EQ(read.Dropped, c.dropped);
    }
    testsupport::TempHome home;
    // A missing file gives CannotOpen, with the drop flag left at its default.
    EXPECT_EQ(shared::ReadCappedTextFile(home.path() / "missing.txt", 4, 40).Result, Outcome::CannotOpen);
}

// A file is read a chunk (64 KiB) at a time: lines, CR LF pairs and dropped lines that straddle
// the end of a chunk read as they do anywhere else.
TEST(CappedTextFile, ChunkEndsChangeNothing)
{
    constexpr std::size_t chunk = 1 << 16;
    const std::string longLines = "ab\r\nabcdefg\r\n\r\ncd\rabcdefgh\n\rxy\r\nabcdefghi\rz";
    const std::string shortLines = "ab\r\nabcd\r\n\r\ncd\rabc\n\rxy\r\nabcd\rz\r\n";
    const std::pair<std::string, bool> cases[] = {{longLines, true}, {longLines, false}, {shortLines, false}};
    testsupport::TempHome home;
    for (const auto& [text, drop] : cases) {
        SCOPED_TRACE(text + (drop ? " dropped" : ""));
        // The 1 MiB file cap admits files just over 64 KiB, so only the line cap can fail.
        const auto want = shared::ReadCappedTextFile(home.Write("short.txt", text), 4, 1 << 20, drop);
        // The offset before runs from chunk - size - 1, where the text ends just short of the
        // chunk's end, to chunk + 1, where it starts just past it. Along the way every byte of the
        // text, CR LF pairs included, meets the boundary.
        for (std::size_t before = chunk - text.size() - 1; before <= chunk + 1; ++before) {
            SCOPED_TRACE(before);
            // Lines of at most four bytes push the text towards the chunk's end.
            std::string filler;
            std::int64_t fillerLines = 0;
            // Five-byte "abcd\n" lines fill until fewer than five bytes remain. The rest becomes
            // one shorter line of x's ending in LF, so the filler is exactly before bytes and
            // stays under the cap. With one byte left over, that last filler line is empty.
            for (; filler.size() + 5 <= before; ++fillerLines)
                filler += "abcd\n";
            if (filler.size() < before) {
                filler += std::string(before - filler.size() - 1, 'x') + "\n";
                ++fillerLines;
            }
            const auto read = shared::ReadCappedTextFile(home.Write("long.txt", filler + text), 4, 1 << 20, drop);
            ASSERT_EQ(read.Result, want.Result);
            // The filler reads back unchanged ahead of the text, and both the failing line number
            // and the dropped line numbers shift by the filler's line count.
            ASSERT_EQ(read.Bytes, want.Ok() ? filler + want.Bytes : "");
            ASSERT_EQ(read.Line, want.Ok() ? 0 : want.Line + fillerLines);
            std::vector<std::int64_t> dropped = want.Dropped;
            for (auto& line : dropped)
                line += fillerLines;
            ASSERT_EQ(read.Dropped, dropped);
        }
    }
}

TEST(CappedTextFile, AFileWithoutLineEndsIsReadInBoundedMemory)
{
    testsupport::TempHome home;
    const auto file = home.path() / "one-line.txt";
    {
        std::ofstream out(file, std::ios::binary);
        const std::string piece(4096, 'x');
        // 6 × 1024 pieces of 4096 bytes make 24 MiB with no line end.
        for (int i = 0; i < 6 * 1024; ++i)
            out << piece;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's peak resident size, counted in KiB on Linux. The file is already
    // written when it is taken.
    const long before = usage.ru_maxrss;
    for (const bool drop : {false, true}) {
        const auto read = shared::ReadCappedTextFile(file, 64 * 1024, std::uintmax_t{1} << 30, drop);
        EXPECT_EQ(read.Result, drop ? Outcome::Read : Outcome::LineTooLong);
        EXPECT_TRUE(read.Bytes.empty());
    }
    getrusage(RUSAGE_SELF, &usage);
    // Keeping the peak's growth under 8 MiB, a third of the file, means the whole line was never
    // held in memory.
    EXPECT_LT(usage.ru_maxrss - before, 8 * 1024) << "KiB more at the peak";
}

} // namespace
