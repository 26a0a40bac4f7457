/*
 * Builds demo files byte by byte and checks several readers against them. DemoLevelName and
 * DemoPrintMessages must read them, ExtractDemoConsoleText must write their console text to
 * TempDemo.log in the home directory, and AnalyseSelectedLogs must import a demo using the shipped
 * death-data files. Block, ServerData and Print assemble length-prefixed blocks of messages. Demo
 * strings them together with several print levels and with prints placed after other messages, so
 * the tests can tell which prints are kept.
 */
#include "logimport/DemoExtraction.h"
#include "logimport/ImportDriver.h"
#include "logimport/ImportFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::NamedRow;
using testsupport::ReadFileBytes;

namespace {

// Prefixes data with its length as four little-endian bytes. Only the two low bytes are filled, so
// data must stay under 65536 bytes.
std::string Block(const std::string& data)
{
    const auto n = data.size();
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), '\0', '\0'} + data;
}

// A block opening with message byte 0x0C, followed by fixed bytes, the game folder, the level
// name, and a 0x0D message that repeats the level. The tests expect the level name to be read from
// this block.
std::string ServerData(const std::string& folder, const std::string& level)
{
    std::string data = "\x0C";
    data += std::string("\x22\0\0\0", 4) + std::string("\x10\x20\x30\x40", 4) + '\x01';
    data += folder + '\0' + std::string("\x02\0", 2) + level + '\0';
    data += "\x0D" + std::string("\0\0", 2) + level + '\0'; // a config string follows
    return Block(data);
}

// A print message: byte 0x0A, the print level, then the text. Callers append the terminating zero.
std::string Print(int level, const std::string& text) { return std::string{'\x0A', static_cast<char>(level)} + text; }

// A demo as a game writes it: the server data, then blocks of messages, then the end marker.
std::string Demo(const std::string& folder, const std::string& level)
{
    // The expected prints show the rules being tested. A level-0 print is skipped, and so is a
    // print that follows another message or another print in the same block. Only the print that
    // opens a block is kept, with its newline dropped. The last print has neither newline nor zero
    // and ends where its block ends.
    return ServerData(folder, level) + Block(Print(1, "Al was railed by Bob\n") + '\0') +
           Block(Print(0, "level 0 is not a console line\n") + '\0') +
           Block("\x05\x01\x02" + Print(2, "a print after another message\n") + '\0') +
           Block(Print(2, "Bob ate Al's rocket\n") + '\0' + Print(2, "second print of the block\n") + '\0') +
           Block(Print(3, "Bob: gg\n") + '\0') + Block(Print(2, "\xC2\xEF\xE2 disconnected")) + // ends with its block
           std::string("\xFF\xFF\xFF\xFF", 4);
}

// The 37-byte line that the expected TempDemo.log starts with.
const std::string kBanner = std::string(1, '\x1D') + std::string(35, '\x1E') + std::string(1, '\x1F');

} // namespace

TEST(DemoExtraction, ReadsTheLevelNameAndThePrintsThatOpenABlock)
{
    // The folder runs from empty to seven bytes, so the level name must be found after a string of
    // varying length.
    for (const std::string folder : {"", "ab", "opentdm"}) {
        SCOPED_TRACE(folder);
        const std::string demo = Demo(folder, "The Edge");
        EXPECT_EQ(logimport::DemoLevelName(demo), "The Edge");
        EXPECT_EQ(logimport::DemoPrintMessages(demo, nullptr),
                  (std::vector<std::string>{"Al was railed by Bob", "Bob ate Al's rocket", "Bob: gg",
                                            "\xC2\xEF\xE2 disconnected"}));
    }
    // Four broken inputs must each give an empty name: an empty input, a block whose length says 5
    // but holds one byte, a demo with no server data, and server data cut to 20 bytes.
    for (const std::string& broken : {std::string(), std::string("\x05\0\0\0\x0C", 5),
                                      Block(Print(1, "no server data\n")), ServerData("baseq2", "x").substr(0, 20)})
        EXPECT_EQ(logimport::DemoLevelName(broken), "");
}

TEST(DemoExtraction, WritesTheConsoleTextOfTheDemo)
{
    testsupport::TempHome home;
    testsupport::ImportFixture f;
    const auto extraction =
        logimport::ExtractDemoConsoleText(f.context, home.Write("d.dm2", Demo("baseq2", "The Edge")));
    EXPECT_EQ(extraction.Error, "");
    EXPECT_EQ(extraction.TextPath, home.path() / "TempDemo.log");
    // Every line ends in CRLF. After the banner and an empty line comes the level name behind byte
    // 0x02, then one line per kept print.
    EXPECT_EQ(ReadFileBytes(extraction.TextPath),
              kBanner + "\r\n\r\n\x02The Edge\r\nAl was railed by Bob\r\n"
                        "Bob ate Al's rocket\r\nBob: gg\r\n\xC2\xEF\xE2 disconnected\r\n");

    // Not a demo, or no demo at all: a message and no console text.
    for (const fs::path& path : {home.Write("e.dm2", "plain text, not a demo"), home.path() / "missing.dm2"}) {
        const auto failed = logimport::ExtractDemoConsoleText(f.context, path);
        // The error text names the file it was about.
        EXPECT_NE(failed.Error.find(path.filename().string()), std::string::npos);
        EXPECT_TRUE(failed.TextPath.empty());
        // A failure leaves no TempDemo.log behind.
        EXPECT_FALSE(fs::exists(home.path() / "TempDemo.log"));
    }
}

TEST(DemoExtraction, ImportsAsAQuakeTwoClientLogWithTheShippedDataFile)
{
    testsupport::TempHome home;
    testsupport::ImportFixture f{{}, 1};
    // The shipped Quake2Data.kvl is taken from the data directory two levels above the test data.
    fs::copy_file(fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data" / "Quake2Data.kvl",
                  home.path() / "Quake2Data.kvl");
    f.context.Settings.DeathDataFileName = "Quake2Data.kvl";
    const fs::path demo = home.Write("duel.dm2", Demo("opentdm", "The Edge"));

    // The "Standard" passed here is expected as the stored map's patch name.
    const auto results = logimport::AnalyseSelectedLogs(f.context, {demo.string()}, 4, "Standard");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Ok());
    // The game is named after the demo's file stem.
    EXPECT_EQ(f.fakeStore.games, std::vector<std::string>{"duel"});
    ASSERT_EQ(f.fakeStore.maps.size(), 1u);
    EXPECT_EQ(f.fakeStore.maps[0].Name, "The Edge");
    EXPECT_EQ(f.fakeStore.maps[0].Patch, "Standard");
    std::vector<NamedRow> frags;
    // Only Kill rows are compared, since the other rows depend on the data file's other messages.
    for (const NamedRow& row : f.fakeStore.maps[0].Named)
        if (row.Art == "Kill")
            frags.push_back(row);
    EXPECT_EQ(frags, (std::vector<NamedRow>{{"Bob", "Al", "Railgun", "Kill", 1, 0},
                                            {"Al", "Bob", "Rocket Launcher", "Kill", 1, 0}}));
    // The temporary console text is removed once the import is done.
    EXPECT_FALSE(fs::exists(home.path() / "TempDemo.log"));
}

// The first minutes of a duel: a player whose name ends in "^" talks (his colon goes with the
// caret) and the server prints notices. Read with the Quake II file, its four kills are stored;
// with another game's file nothing is, and the message names the demo, not the console text
// taken from it.
TEST(DemoExtraction, ADuelWithTalkAndNoticesIsReadWithItsOwnFileAlone)
{
    testsupport::TempHome home;
    const fs::path shipped = fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data";
    std::string demo = ServerData("opentdm", "q2rdm2");
    // Each print gets a block of its own, so every one opens a block and is read. Levels 1 and 3
    // carry the kills, the entry line and the chat, and level 2 carries the notices.
    for (const auto& [level, text] : std::vector<std::pair<int, std::string>>{{2, "Fight!"},
                                                                              {2, "Join code 4711 for team A"},
                                                                              {1, "claire entered the game"},
                                                                              {3, "papuga^: gl"},
                                                                              {1, "papuga^ was railed by claire"},
                                                                              {3, "papuga^: lag"},
                                                                              {1, "claire was railed by papuga^"},
                                                                              {1, "papuga^ ate claire's rocket"},
                                                                              {3, "papuga^: nice one"},
                                                                              {1, "claire was blasted by papuga^"},
                                                                              {2, "Match ends in 1 minute"}})
        demo += Block(Print(level, text + "\n") + '\0');
    // The four 0xFF bytes end the demo, as in Demo.
    const fs::path path = home.Write("duel.dm2", demo + std::string("\xFF\xFF\xFF\xFF", 4));
    for (const char* file : {"Quake1Data.kvl", "Quake2Data.kvl"})
        fs::copy_file(shipped / file, home.path() / file);

    // The same demo is imported twice, once with each data file, each time into a fresh fixture.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "Quake2Data.kvl" : "Quake1Data.kvl");
        testsupport::ImportFixture f{{}, 1};
        f.context.Settings.DeathDataFileName = own ? "Quake2Data.kvl" : "Quake1Data.kvl";
        const auto results = logimport::AnalyseSelectedLogs(f.context, {path.string()}, 4, "Standard");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(fs::exists(home.path() / "TempDemo.log"));
        if (own) {
            EXPECT_TRUE(results[0].Ok()) << (results[0].Messages.empty() ? "" : results[0].Messages[0]);
            ASSERT_EQ(f.fakeStore.maps.size(), 1u);
            std::vector<std::string> kills;
            for (const NamedRow& row : f.fakeStore.maps[0].Named)
                if (row.Art == "Kill")
                    kills.push_back(row.Killer + " " + row.Weapon + " " + row.Target);
            // The stored names drop the trailing caret: papuga^ is stored as papuga.
            EXPECT_EQ(kills, (std::vector<std::string>{"claire Railgun papuga", "papuga Railgun claire",
                                                       "claire Rocket Launcher papuga", "papuga Blaster claire"}));
            continue;
        }
        EXPECT_TRUE(f.fakeStore.maps.empty());
        ASSERT_EQ(f.ui.messages.size(), 1u);
        // The expected message compares the named file against Quake2Data.kvl. It gives 1 of 8
        // candidate lines against 4 and names the .dm2 path.
        EXPECT_EQ(f.ui.messages[0].find("The death messages of Quake1Data.kvl matched only 1 of the 8 lines in the "
                                        "maps of the demo " +
                                        path.string() + " that could be messages, those of Quake2Data.kvl match 4"),
                  0u)
            << f.ui.messages[0];
        // The result carries exactly the messages that were shown.
        EXPECT_EQ(results[0].Messages, f.ui.messages);
    }
}
