/*
 * Checks how LoadDeathString reads a death-message file from the home directory into a
 * DeathMessageData table, how LoadDeathDataFiles lists the candidate files, and how
 * GetDeathMessagePart cuts fields from a line. Each test builds a TempHome, writes or copies .kvl
 * files into it and loads them by bare name. A RecordingUserInterface catches the message boxes
 * and status texts. Most refusal tests load a good file first and then a bad one. They then assert
 * three things: the refusal text is shown once, the same text comes back in the result, and the
 * earlier table is left as it was.
 */
#include "logimport/DeathMessages.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using logimport::DeathMessageData;
using logimport::LoadDeathString;
using testsupport::ReadFileBytes;

namespace {

using logimporttest::kFixtures;

// Builds the four header lines with CRLF ends, ending in the [ParserMessages] section line. vers
// is the first item's spelling and version its raw number text, so a test can feed a wrong case
// such as vers or an old number such as 1.21.
std::string FileHeader(const std::string& vers, const std::string& version)
{
    return "\"" + vers + "\", " + version + "\r\n\"Game\", \"Quake 1\"\r\n\"Patch\", \"Std\"\r\n[ParserMessages]\r\n";
}

// One valid message line: part 1, an empty part 2, kind Kill, order 1, weapon Gun and score 1. The
// faulty cases further down show that a Kill line with score 0 is refused.
const std::string kOneMessage = "\" was shot by \", \"\", \"Kill\", 1, \"Gun\", 1\r\n";

} // namespace

TEST(DeathMessages, ALinePastTheCapIsAFaultyLineAndKeepsTheLoadedTable)
{
    testsupport::TempHome home;
    fs::copy_file(kFixtures / "messages.kvl", home.path() / "messages.kvl");
    const std::string header = "\"Vers\", 2\r\n\"Game\", \"Quake 1\"\r\n\"Patch\", \"Std\"\r\n[ParserMessages]\r\n";
    home.Write("long.kvl",
               header + "\" was shot by " + std::string(70000, 'x') + "\", \"\", \"Kill\", 1, \"Gun\", 1\r\n");
    testsupport::RecordingUserInterface ui;
    DeathMessageData data;
    // The fixture is loaded first so that the refusal can be checked against a count taken from a
    // real table.
    ASSERT_TRUE(LoadDeathString(data, "messages.kvl", ui));
    const auto loaded = data.DeathMessageCount();

    const auto result = LoadDeathString(data, "long.kvl", ui);
    EXPECT_FALSE(result);
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with position 0 tests only that the message starts with this prefix; the line text
    // that follows is not compared.
    EXPECT_EQ(ui.messages[0].rfind("The following line in the death data file seems faulty!\nLine 5 ", 0), 0u)
        << ui.messages[0];
    // The faulty line must neither clear nor replace the table loaded before it.
    EXPECT_EQ(data.DeathMessageCount(), loaded);
}

TEST(DeathMessages, LoadsMessagesInFileOrderWithMapMarker)
{
    testsupport::TempHome home;
    fs::copy_file(kFixtures / "messages.kvl", home.path() / "messages.kvl");
    testsupport::RecordingUserInterface ui;
    DeathMessageData data;

    ASSERT_TRUE(LoadDeathString(data, "messages.kvl", ui));
    EXPECT_TRUE(ui.messages.empty());
    // The fixture's header turns WriteDebugLog on, whereas the Vers headers written by FileHeader
    // leave it off.
    EXPECT_TRUE(data.WriteDebugLog);
    // The fixture's map-change line supplies MapNameIDText instead of a numbered message.
    EXPECT_EQ(data.MapNameIDText, "Loading the next level");
    // Comments, blank lines and the map-change line take no id.
    ASSERT_EQ(data.DeathMessageCount(), 5);

    // One row per message id in file order, mirroring the message's Part1, Part2, Kind, Order,
    // Weapon and Score.
    struct Expected
    {
        std::string part1, part2, kind;
        int order;
        std::string weapon;
        int score;
    };
    const Expected expected[] = {
        {" was fragged by ", "", "Kill", 1, "Gun", 1},
        {" took ", "'s flag", "GotFlag", 2, "", 0},
        {" left", "", "playerleft", 2, "", 0},   // an indented line is a message line; order 2.4 rounds to 2
        {" fell", "", "Suicide", 2, "Fall", -2}, // -1.5 rounds to the even -2
        {" wins", "", "kill", 2, "", 0},         // only "Kill" spelled so needs a score
    };
    // Ids start at 1, so expected[id - 1] pairs each id with its row; SCOPED_TRACE tags any
    // failure with the id.
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        const auto& message = data.Message(id);
        const Expected& want = expected[id - 1];
        EXPECT_EQ(message.Part1, want.part1);
        EXPECT_EQ(message.Part2, want.part2);
        EXPECT_EQ(message.Kind, want.kind);
        EXPECT_EQ(message.Order, want.order);
        EXPECT_EQ(message.Weapon, want.weapon);
        EXPECT_EQ(message.Score, want.score);
    }
    // The status text ends on Ready once the load is over.
    EXPECT_EQ(ui.statusTexts.back(), "Ready");
}

TEST(DeathMessages, FileNameIsMatchedCaseBlindAndMustBeBare)
{
    testsupport::TempHome home;
    home.Write("Quake1Data.kvl", FileHeader("Vers", "2") + kOneMessage);
    home.Write("sub/Other.kvl", FileHeader("Vers", "2") + kOneMessage);
    testsupport::RecordingUserInterface ui;
    DeathMessageData data;

    // Only Quake1Data.kvl exists, yet both differently cased names find it. Each load replaces the
    // table, so after two loads of a one-message file the count is 1, not 2.
    EXPECT_TRUE(LoadDeathString(data, "Quake1data.kvl", ui));
    EXPECT_TRUE(LoadDeathString(data, "QUAKE1DATA.KVL", ui));
    EXPECT_EQ(data.DeathMessageCount(), 1);
    // A plain Vers header switches the debug log off.
    EXPECT_FALSE(data.WriteDebugLog);

    // The same not-found text is expected for a missing file, for a name with any directory part,
    // for an empty name and for "..". sub/Other.kvl exists and is still refused, because only bare
    // names are accepted.
    const std::string notFound =
        "Korvalo could not find the file deathdata config\nThis file has to be in the same dir as Korvalo!";
    for (const char* name : {"missing.kvl", "sub/Other.kvl", "../Quake1Data.kvl", "", ".."}) {
        SCOPED_TRACE(name);
        // Cleared on each pass so the check sees only this load's message.
        ui.messages.clear();
        const auto result = LoadDeathString(data, name, ui);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.Message, notFound);
        EXPECT_EQ(ui.messages, std::vector<std::string>{notFound});
    }
    // A failed load leaves the earlier table.
    EXPECT_EQ(data.DeathMessageCount(), 1);
}

TEST(DeathMessages, RefusedFilesGiveTheirMessageAndKeepTheEarlierTable)
{
    const std::string wrongVersion = "The Quake1 or Quake2 data file has a wrong version number!";
    const std::string readFailure =
        "Something went wrong while reading the death data config file!\nLast read Line was:";
    // The file it was about, with its full path (@FILE@).
    const std::string readFile = "\nThe file read was @FILE@";
    // name labels the trace, file holds the bad file's bytes, and message is the expected text
    // with @FILE@ standing for the path. writeDebugLog is the flag expected after the refusal.
    struct Case
    {
        const char* name;
        std::string file;
        std::string message;
        bool writeDebugLog;
    };
    // Faulty lines are shown as part 1, a space, then part 2. For example, " hit " and "y" give "
    // hit  y", and an empty part 1 with "x" gives " x". Read failures give the last read line and
    // then an error code. The code is 62 where the file ends before any message, and 5 for a
    // malformed line. The last read line is " hit " only when part 1 was read before the comma
    // went missing. Order 3 is refused, while the fixture shows orders 1 and 2 are accepted.
    const Case cases[] = {
        {"lower-case vers", FileHeader("vers", "2") + kOneMessage, wrongVersion + readFile, false},
        {"old version", FileHeader("Vers", "1.21") + kOneMessage, wrongVersion + readFile, false},
        {"old debug version", FileHeader("VersDebug", "1.0") + kOneMessage, wrongVersion + readFile, true},
        {"empty file", "", readFailure + "\nError:  62" + readFile, false},
        {"no message section", "\"Vers\", 2\r\n\"Game\", \"Q\"\r\n", readFailure + "\nError:  62" + readFile, false},
        {"indented comment", FileHeader("Vers", "2") + " / not a comment\r\n", readFailure + "\nError:  5" + readFile,
         false},
        {"no comma after part 1", FileHeader("Vers", "2") + "\" hit \"\r\n", readFailure + "\nError:  5" + readFile,
         false},
        {"no comma after order", FileHeader("Vers", "2") + "\" hit \", \"\", \"Kill\", 1\r\n",
         readFailure + " hit \nError:  5" + readFile, false},
        {"faulty: empty part 1", FileHeader("Vers", "2") + "\"\", \"x\", \"Kill\", 1, \"Gun\", 1\r\n",
         "The following line in the death data file seems faulty!\n x" + readFile, false},
        {"faulty: order 3", FileHeader("Vers", "2") + "\" hit \", \"\", \"Kill\", 3, \"Gun\", 1\r\n",
         "The following line in the death data file seems faulty!\n hit  " + readFile, false},
        {"faulty: Kill without score", FileHeader("Vers", "2") + "\" hit \", \"y\", \"Kill\", 1, \"Gun\", 0\r\n",
         "The following line in the death data file seems faulty!\n hit  y" + readFile, false},
        {"faulty: empty kind", FileHeader("Vers", "2") + "\" hit \", \"\", \"\", 1, \"Gun\", 1\r\n",
         "The following line in the death data file seems faulty!\n hit  " + readFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        // good.kvl holds two messages, so a count of 2 after the refusal shows the good table was
        // kept. It cannot have been replaced by anything read from the bad file.
        home.Write("good.kvl", FileHeader("Vers", "2") + kOneMessage + kOneMessage);
        home.Write("bad.kvl", c.file);
        testsupport::RecordingUserInterface ui;
        DeathMessageData data;
        ASSERT_TRUE(LoadDeathString(data, "good.kvl", ui));

        std::string message = c.message;
        // Replaces the six-character @FILE@ marker with the full path of bad.kvl inside the
        // temporary home.
        if (const auto at = message.find("@FILE@"); at != std::string::npos)
            message.replace(at, 6, (home.path() / "bad.kvl").string());
        const auto result = LoadDeathString(data, "bad.kvl", ui);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.Message, message);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], message);
        EXPECT_EQ(data.DeathMessageCount(), 2);
        // WriteDebugLog follows the bad file's header even though its table is refused: the
        // VersDebug 1.0 case expects true.
        EXPECT_EQ(data.WriteDebugLog, c.writeDebugLog);
        EXPECT_EQ(ui.statusTexts.back(), "Ready");
    }
}

TEST(DeathMessages, ListingFollowsTheRoundedVersion)
{
    testsupport::TempHome home;
    auto file = [](const std::string& version, const std::string& game) {
        return "\"Vers\", " + version + "\r\n\"Game\", \"" + game + "\"\r\n\"Patch\", \"P " + game +
               "\"\r\n[ParserMessages]\r\n";
    };
    // Only the rounded version decides listing: 2, 1.5 and 2.5 are listed, while 1.3 rounds to 1
    // and is left out.
    home.Write("a.kvl", file("2", "Two"));
    // The upper-case extension of b.KVL is still taken, while g.txt is skipped.
    home.Write("b.KVL", file("1.5", "OneFive"));
    home.Write("c.kvl", file("2.5", "TwoFive"));
    home.Write("d.kvl", file("1.3", "OneThree"));
    home.Write("e.kvl", "\"Vers\", 2, \"Game\", \"Short\", \"Patch\"\r\n");                    // five items only
    home.Write("f.kvl", "\"vers\", 2\r\n\"Game\", \"Lower\"\r\n\"Patch\", \"\xE9t\xE9\"\r\n"); // item 1 plays no part
    home.Write("g.txt", file("2", "NotAKvl"));

    // Rows come back in name order, a, b, c then f. e.kvl gives fewer than six header items, so it
    // is not listed.
    const auto rows = logimport::LoadDeathDataFiles(home.path());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Game, "Two");
    EXPECT_EQ(rows[0].Patch, "P Two");
    EXPECT_EQ(rows[0].FileName, "a.kvl");
    EXPECT_EQ(rows[1].FileName, "b.KVL");
    EXPECT_EQ(rows[2].FileName, "c.kvl");
    EXPECT_EQ(rows[3].FileName, "f.kvl");
    EXPECT_EQ(rows[3].Patch, "\xC3\xA9t\xC3\xA9"); // shown as UTF-8

    // A file listed below the version rule still loads when it is named.
    testsupport::RecordingUserInterface ui;
    DeathMessageData data;
    // d.kvl has a message section with no lines, and that loads without error.
    EXPECT_TRUE(LoadDeathString(data, "d.kvl", ui));
}

TEST(DeathMessages, ListingStopsAtOneHundredFiles)
{
    testsupport::TempHome home;
    for (int i = 0; i < 120; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.kvl", i);
        // A header written on one line still gives the six items the listing reads.
        home.Write(name, "\"Vers\", 2, \"G\", \"Game\", \"P\", \"Patch\"\r\n");
    }
    const auto rows = logimport::LoadDeathDataFiles(home.path());
    // 120 files are written, but only f000 through f099, the first hundred names, are listed.
    ASSERT_EQ(rows.size(), logimport::MaxDeathDataFiles);
    EXPECT_EQ(rows.front().FileName, "f000.kvl");
    EXPECT_EQ(rows.back().FileName, "f099.kvl");
}

TEST(DeathMessages, GetDeathMessagePartCutsFields)
{
    // Field type 1 reads a quoted field, keeping the comma inside the quotes. The text is
    // returned, and mess is left trimmed at both ends with its opening quote dropped.
    std::string mess = "  \"a, b\" , \"c\" ";
    EXPECT_EQ(logimport::GetDeathMessagePart(mess, 1), "a, b");
    EXPECT_EQ(mess, "a, b\" , \"c\"");

    // Field type 2 reads up to the comma: " 12 , ..." gives "12 " with its trailing space. mess
    // loses only its leading space.
    mess = " 12 , \"w\"";
    EXPECT_EQ(logimport::GetDeathMessagePart(mess, 2), "12 ");
    EXPECT_EQ(mess, "12 , \"w\"");

    // Field type 3 gives an empty string for this input.
    mess = "\"x\"";
    EXPECT_EQ(logimport::GetDeathMessagePart(mess, 3), "");

    // A type-1 field without both quotes gives no value at all, rather than an empty string.
    for (const char* broken : {"no quotes", "\"open only"}) {
        mess = broken;
        EXPECT_FALSE(logimport::GetDeathMessagePart(mess, 1).has_value()) << broken;
    }
    // A type-2 field with no comma after the value gives no value.
    mess = "12";
    EXPECT_FALSE(logimport::GetDeathMessagePart(mess, 2).has_value());
}

TEST(DeathMessages, EachLoadReplacesTheMarkerAndTooManyLinesAreRefused)
{
    testsupport::TempHome home;
    fs::copy_file(kFixtures / "messages.kvl", home.path() / "messages.kvl");
    home.Write("plain.kvl", FileHeader("Vers", "2") + kOneMessage);
    std::string huge = FileHeader("Vers", "2");
    // 32767 copies of the message line are more than the table takes. The test expects error 6
    // with an empty last-read line.
    for (int i = 0; i < 32767; ++i)
        huge += kOneMessage;
    home.Write("huge.kvl", huge);
    testsupport::RecordingUserInterface ui;
    DeathMessageData data;

    ASSERT_TRUE(LoadDeathString(data, "messages.kvl", ui));
    // plain.kvl has no map-change line, so this load must clear the MapNameIDText left by the
    // fixture.
    ASSERT_TRUE(LoadDeathString(data, "plain.kvl", ui));
    EXPECT_EQ(data.MapNameIDText, ""); // no marker of another file's game

    const auto result = LoadDeathString(data, "huge.kvl", ui);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Message,
              "Something went wrong while reading the death data config file!\nLast read Line was:\nError:  6\nThe "
              "file read was " +
                  (home.path() / "huge.kvl").string());
    // plain.kvl's single message remains after the refusal.
    EXPECT_EQ(data.DeathMessageCount(), 1);
}

TEST(DeathMessages, EveryKindOfLineEndGivesTheSameTable)
{
    testsupport::TempHome home;
    const std::string crlf = ReadFileBytes(kFixtures / "messages.kvl");
    // Rewrites the fixture's bytes, putting end in place of each CRLF pair. When alternate is set,
    // the 1st, 3rd, 5th and later pairs become a lone CR instead, so one file mixes CR and LF
    // ends.
    const auto withEnds = [&crlf](const std::string& end, bool alternate) {
        std::string out;
        bool odd = false;
        for (std::size_t at = 0; at < crlf.size(); ++at) {
            if (crlf.compare(at, 2, "\r\n") != 0) {
                out += crlf[at];
                continue;
            }
            // odd flips on each pair, so with alternate the first pair gives "\r", the second
            // gives end, and so on.
            out += alternate && (odd = !odd) ? std::string("\r") : end;
            // Skips the LF of the pair just replaced.
            ++at;
        }
        return out;
    };
    home.Write("crlf.kvl", crlf);
    testsupport::RecordingUserInterface ui;
    DeathMessageData want;
    ASSERT_TRUE(LoadDeathString(want, "crlf.kvl", ui));
    const std::pair<const char*, std::string> files[] = {
        {"lf.kvl", withEnds("\n", false)},
        {"cr.kvl", withEnds("\r", false)},
        {"mixed.kvl", withEnds("\n", true)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        home.Write(name, bytes);
        DeathMessageData data;
        ASSERT_TRUE(LoadDeathString(data, name, ui));
        EXPECT_EQ(data.MapNameIDText, want.MapNameIDText);
        ASSERT_EQ(data.DeathMessageCount(), want.DeathMessageCount());
        // Each id must carry the same part 1, weapon and score as the CRLF load.
        for (int id = 1; id <= data.DeathMessageCount(); ++id) {
            EXPECT_EQ(data.Message(id).Part1, want.Message(id).Part1);
            EXPECT_EQ(data.Message(id).Weapon, want.Message(id).Weapon);
            EXPECT_EQ(data.Message(id).Score, want.Message(id).Score);
        }
    }
}
