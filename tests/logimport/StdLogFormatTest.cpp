/*
 * Tests the text layer of log import: how console names are cleaned, how a line splits into a
 * LogFieldArray, how a standard log header is recognised, how a byte stream is cut into lines, and
 * how a game name comes from a log path. A LogFieldArray carries state between calls, because
 * fields past seven survive the next line. A LogLineSplitter holds the unfinished last line
 * between Feed calls until more bytes arrive or Finish is called. The splitter tests feed each
 * input in chunks of several sizes, down to one byte, so a CR LF pair or a long line falls across
 * calls, and expect the same lines every time.
 */
#include "logimport/ConvertName.h"
#include "logimport/ImportDriver.h"
#include "logimport/StdLogFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using logimport::ConvertName;
using logimport::LogFieldArray;
using logimport::LogReadEntries;

// Highlighted letters and digits fold to plain ASCII, bracket and arrow bytes to [ ] < = >, and
// dot bytes to a UTF-8 middle dot. Other unprintable bytes and tabs become spaces, and the ends
// are trimmed. 0x0C is kept, since it separates team members.
TEST(ConvertName, MapsTheConsoleCharacterSetToPlainText)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"Plain-Name_1", "Plain-Name_1"},
        {"\xC1\xC2\xDA", "ABZ"},                   // highlighted letters
        {"\x92\x93\x9B", "019"},                   // highlighted digits
        {"\x12\x1B", "09"},                        // console digits
        {std::string("\x10\xC8\xC9\x11"), "[HI]"}, // brackets around highlighted letters
        {"\x90x\x91", "[x]"},
        {"\x1D\x1E\x1F", "<=>"},
        {"\x80\x81\x82\x8D\x9D\x9E\x9F", "<=>><=>"},
        {"a\x05"
         "b\x85"
         "c",
         "a\xC2\xB7"
         "b\xC2\xB7"
         "c"},                             // dots become U+00B7 in UTF-8
        {"  \x01\xA0pad\x7F\xFF ", "pad"}, // unprintable bytes are spaces, trimmed
        {"two\x09words", "two words"},
        {"m1\x0Cm2\x0C", "m1\x0Cm2\x0C"}, // the member separator survives
        {"\x01\x02\x20\xA0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertName(c.in), c.out) << "input bytes: " << c.in;
}

// A trailing empty field is not counted, and an empty line has no fields. A line of exactly ten
// counted fields is flagged, with its tenth field as the error text. From eleven fields on, field
// 10 takes the rest of the line, tabs included.
TEST(LogReadEntries, SplitsAtTabsWithTheTenFieldRule)
{
    struct Case
    {
        std::string line;
        int count;
        bool error;
        std::string errorText;
        std::vector<std::string> firstFields;
    };
    const std::string nineTabs(9, '\t');
    const std::string tenTabs(10, '\t');
    const std::vector<Case> cases = {
        {"a\tb\t", 2, false, "", {"a", "b", ""}},
        {"a\tb", 2, false, "", {"a", "b", ""}},
        {"", 0, false, "", {"", ""}},
        {"\t\tStdLog\t1.22", 4, false, "", {"", "", "StdLog", "1.22"}},
        {nineTabs + "tail", 10, true, "tail", {"", ""}},
        {tenTabs, 10, true, "", {""}},
        {tenTabs + "x\ty", 11, false, "", {""}},
    };
    for (const Case& c : cases) {
        LogFieldArray fields;
        const auto split = LogReadEntries(c.line, fields);
        EXPECT_EQ(split.fieldCount, c.count) << c.line;
        EXPECT_EQ(split.errorLine, c.error) << c.line;
        EXPECT_EQ(std::string(split.errorText), c.errorText) << c.line;
        // Only the leading fields each case lists are compared.
        for (std::size_t i = 0; i < c.firstFields.size(); ++i)
            EXPECT_EQ(fields[i], c.firstFields[i]) << c.line << " field " << i;
    }
    LogFieldArray fields;
    LogReadEntries(tenTabs + "x\ty", fields);
    EXPECT_EQ(fields[10], "x\ty");
}

// A shorter line empties fields up to 7 but leaves 8 and on as the previous line set them, so
// those fields can hold values from an earlier line.
TEST(LogReadEntries, ClearsFieldsUpToSevenAndKeepsEightToTenOfTheLineBefore)
{
    LogFieldArray fields;
    LogReadEntries("0\t1\t2\t3\t4\t5\t6\t7\t8\t9", fields);
    LogReadEntries("a\tb\tc", fields);
    EXPECT_EQ(fields[2], "c");
    for (int i = 3; i <= 7; ++i)
        EXPECT_EQ(fields[i], "") << i;
    EXPECT_EQ(fields[8], "8");
    EXPECT_EQ(fields[9], "9");
}

// Field 2 must be exactly StdLog, case included, and field 3 a version above 1.1 compared as a
// number: 1.10 fails while 1.2 and 2 pass. The first two fields and any extra fields do not
// matter.
TEST(IsStdLogHeader, NeedsExactKeywordAndAVersionAboveOnePointOne)
{
    struct Case
    {
        std::string line;
        bool header;
    };
    const std::vector<Case> cases = {
        {"\t\tStdLog\t1.22", true},       {"\t\tStdLog\t1.2", true},   {"\t\tStdLog\t1.1", false},
        {"\t\tStdLog\t1.10", false},      {"\t\tstdlog\t1.22", false}, {"\t\tStdLog\t", false},
        {"x\ty\tStdLog\t2\textra", true},
    };
    for (const Case& c : cases) {
        LogFieldArray fields;
        LogReadEntries(c.line, fields);
        EXPECT_EQ(logimport::IsStdLogHeader(fields), c.header) << c.line;
    }
}

// Kind 0 stands for a splitter of any line end.
std::vector<std::string> SplitLines(int logType, const std::string& bytes, std::size_t chunk, bool finish)
{
    // Kind 0 takes the any-line-end splitter, other kinds the splitter for that kind. Bytes are
    // fed in pieces of chunk bytes, the last possibly shorter. The final unended line comes out
    // only when finish is set.
    logimport::LogLineSplitter splitter =
        logType == 0 ? logimport::LogLineSplitter::AnyLineEnd() : logimport::LogLineSplitter(logType);
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        splitter.Feed(std::string_view(bytes).substr(at, chunk), collect);
    if (finish)
        splitter.Finish(collect);
    return lines;
}

// Kind 1 ends a line at CR, swallows an LF right after it and keeps a lone LF inside the line.
// Kind 2 ends a line at LF and drops one CR just before it, also at the end of input. Kind 0 ends
// at CR, LF or CR LF. Chunks of 1 to 3 bytes split the CR LF pairs across Feed calls.
TEST(LogLineSplitter, CutsLinesByTheLogKindWhateverTheChunkSize)
{
    struct Case
    {
        int logType;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // In a\r\r\nb the first CR ends a, the second ends an empty line, and the LF after it is
    // swallowed.
    const std::vector<Case> cases = {
        {1, "a\r\nb\rc\r\n", {"a", "b", "c"}},
        {1, "a\nb\r\n", {"a\nb"}},         // a lone LF stays inside the line
        {1, "a\r\n\r\nb", {"a", "", "b"}}, // empty line kept, last line without end read
        {1, "a\r\r\nb", {"a", "", "b"}},
        {2, "a\r\nb\nc\r", {"a", "b", "c"}}, // one CR before LF dropped; last line read
        {2, "a\rb\n", {"a\rb"}},             // a CR elsewhere stays
        {2, "a\r\r\n", {"a\r"}},
        {2, "x\r\ny\r\n", {"x", "y"}},
        {0, "a\r\nb\nc\rd", {"a", "b", "c", "d"}}, // every line end, the last line without one
        {0, "a\n\nb\r\n\r\nc\n", {"a", "", "b", "", "c"}},
        {0, "a\r\r\nb\n\r\nc", {"a", "", "b", "", "c"}},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1000)})
            EXPECT_EQ(SplitLines(c.logType, c.bytes, chunk, true), c.lines)
                << "kind " << c.logType << " chunk " << chunk;
    }
}

// A log file read whole is cut by its reader's rule (any line end for both kinds of standard log,
// LF for a Quake III log), and every line says where its end ends, the LF of a CR LF included
// however the reads cut it, a line dropped for its length too ("#"). The text of each line is what
// the reader of a growing log hands out.
TEST(LogLineSplitter, AWholeFileSaysWhereEachLineEndsWhateverTheChunkSize)
{
    // One byte over the cap, so the reader drops it; overEnd lets the cases state end offsets that
    // fall after it.
    const std::string over(logimport::MaxLogLineBytes + 1, 'y');
    const auto overEnd = static_cast<std::int64_t>(over.size());
    struct Case
    {
        int logType;
        std::string bytes;
        std::vector<std::pair<std::string, std::int64_t>> lines;
    };
    // Ends are byte offsets just past a line's end, or the file's end for a last line without one:
    // in a\r\nb\rc\nd, a ends at 3 after its CR LF and d ends at 8. Kind 5 ends only at LF and
    // drops a CR before it, so b\rc stays one line.
    const std::vector<Case> cases = {
        {1, "a\r\nb\rc\nd", {{"a", 3}, {"b", 5}, {"c", 7}, {"d", 8}}},
        {1, "a\r\r\nb\n\r\nc\r", {{"a", 2}, {"", 4}, {"b", 6}, {"", 8}, {"c", 10}}},
        {2, "x\ry\r\n\nz\r", {{"x", 2}, {"y", 5}, {"", 6}, {"z", 8}}},
        {5, "a\r\nb\rc\n\r\nd", {{"a", 3}, {"b\rc", 7}, {"", 9}, {"d", 10}}},
        {5, "a\r\r\n", {{"a\r", 4}}},
        {1, "a\n" + over + "\r\nb\r\n", {{"a", 2}, {"#", overEnd + 4}, {"b", overEnd + 7}}},
        {5, over + "\r\nb", {{"#", overEnd + 2}, {"b", overEnd + 3}}},
        {1, "a\r\n" + over, {{"a", 3}, {"#", overEnd + 3}}},
    };
    for (const Case& c : cases) {
        // A chunk of 1 << 20 bytes feeds each file in a single call.
        for (const std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1) << 20}) {
            SCOPED_TRACE("kind " + std::to_string(c.logType) + " chunk " + std::to_string(chunk));
            logimport::LogLineSplitter splitter = logimport::LogLineSplitter::OfLogFile(c.logType);
            std::vector<std::pair<std::string, std::int64_t>> lines;
            const auto onLine = [&](std::string_view line, std::int64_t end) { lines.emplace_back(line, end); };
            const auto onOverlong = [&](std::int64_t end) { lines.emplace_back("#", end); };
            for (std::size_t at = 0; at < c.bytes.size(); at += chunk)
                splitter.Feed(std::string_view(c.bytes).substr(at, chunk), onLine, onOverlong);
            splitter.Finish(onLine, onOverlong);
            EXPECT_EQ(lines, c.lines);
            // Kind 5 is not compared with the any-line-end split, which would also cut at its lone
            // CR.
            if (c.logType == 5)
                continue;
            std::vector<std::string> texts;
            for (const auto& [text, end] : c.lines)
                if (text != "#")
                    texts.push_back(text);
            // For kinds 1 and 2 a whole file yields the same texts as the any-line-end splitter,
            // minus the dropped lines.
            EXPECT_EQ(SplitLines(0, c.bytes, chunk, true), texts);
        }
    }
}

TEST(LogLineSplitter, AGrowingLogKeepsItsUnfinishedLastLineForTheNextRead)
{
    logimport::LogLineSplitter splitter(2);
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    // Without Finish, a line that has no end yet stays pending (here tw, 2 bytes) and joins the
    // bytes of the next Feed.
    splitter.Feed("one\ntw", collect);
    EXPECT_EQ(lines, std::vector<std::string>{"one"});
    EXPECT_EQ(splitter.PendingBytes(), 2u);
    splitter.Feed("o\n", collect);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));

    logimport::LogLineSplitter crSplitter(1);
    lines.clear();
    crSplitter.Feed("a\r", collect);
    // The splitter remembers that the previous read ended in CR, so the LF opening this read is
    // swallowed. b is handed out at its CR without waiting for Finish.
    crSplitter.Feed("\nb\r", collect); // the LF of a CR LF split across two reads is not a line
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(LogLineSplitter, DropsALineOverTheCapUpToItsLineEndAndGoesOn)
{
    // A line of exactly cap bytes passes; one byte more is dropped together with everything up to
    // its line end.
    const std::size_t cap = logimport::MaxLogLineBytes;
    const std::string atCap(cap, 'x');
    const std::string overCap(cap + 1, 'y');
    const std::string huge(3 * cap + 17, 'z');
    struct Case
    {
        int logType;
        std::string bytes;
        // "#" marks where the overlong line was reported among the lines.
        std::vector<std::string> events;
    };
    // For kind 2, a CR dropped before LF does not count toward the cap. With atCap plus CR CR LF,
    // though, the first CR stays in the line and pushes it over. An unended over-long line at the
    // end is reported once, during Feed, and Finish hands out nothing.
    const std::vector<Case> cases = {
        {2, "a\n" + overCap + "\nb\n", {"a", "#", "b"}},
        {2, atCap + "\r\n" + atCap + "\n", {atCap, atCap}}, // the dropped CR is no part of the line
        {2, atCap + "\r\r\n", {"#"}},                       // a CR inside the line is
        {2, "a\n" + huge + "\r\n\nb\n", {"a", "#", "", "b"}},
        {2, overCap, {"#"}}, // unfinished at the end: reported once, nothing handed out
        {1, atCap + "\r\nb\r", {atCap, "b"}},
        {1, overCap + "\r\nb\r\n", {"#", "b"}}, // the LF of its CR LF does not start a line
        {1, huge + "\n" + huge + "\rc\r", {"#", "c"}},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(4096), std::size_t(1) << 20}) {
            logimport::LogLineSplitter splitter(c.logType);
            std::vector<std::string> events;
            std::size_t mostPending = 0;
            const auto onLine = [&](std::string_view line) { events.emplace_back(line); };
            const auto onOverlong = [&] { events.emplace_back("#"); };
            for (std::size_t at = 0; at < c.bytes.size(); at += chunk) {
                splitter.Feed(std::string_view(c.bytes).substr(at, chunk), onLine, onOverlong);
                // Tracks the most bytes held between feeds; staying at cap + 1 or below shows that
                // a dropped line is never buffered whole.
                mostPending = std::max(mostPending, splitter.PendingBytes());
            }
            splitter.Finish(onLine);
            EXPECT_EQ(events, c.events) << "kind " << c.logType << " chunk " << chunk;
            // Every over-long report also bumps the splitter's own count of over-long lines.
            EXPECT_EQ(splitter.OverlongLines(),
                      static_cast<std::size_t>(std::count(events.begin(), events.end(), "#")));
            EXPECT_LE(mostPending, cap + 1) << "kind " << c.logType << " chunk " << chunk;
        }
    }
}

// The name is whatever follows the last slash or backslash, either kind on any platform, with the
// last .log removed, so q2.ctf.log gives q2.ctf. A name without an extension is kept whole, and
// any other extension gives an empty name.
TEST(GameNameFromLogPath, TakesTheFileNameLessItsExtension)
{
    struct Case
    {
        std::string path;
        std::string game;
    };
    const std::vector<Case> cases = {
        {"c:\\logs\\maps\\ctf1.log", "ctf1"},
        {"/home/q/logs/q2.ctf.log", "q2.ctf"},
        {"/home/q/logs/q2.dm.log", "q2.dm"},
        {"mixed/dir\\name.log", "name"},
        {"plain.log", "plain"},
        {"/x/a.lg", ""},
        {"/x/abc", "abc"},
        {"/x/spi\xC3\xA9l.log", "spi\xC3\xA9l"},
        {"/x/\xC3\xA9.lo", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logimport::GameNameFromLogPath(c.path), c.game) << c.path;
}

} // namespace
