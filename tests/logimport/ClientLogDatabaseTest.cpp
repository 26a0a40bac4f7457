// Console logs imported with the shipped death-message files into a collection database.
#include "logimport/ClientLogReader.h"
#include "logimport/DataBaseImportStore.h"
#include "store/Loaders.h"
#include "store/StoreFixture.h"
#include "support/SeededFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TestData.h"
#include "logimport/SuiteData.h"
#include "shared/ProgramFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using logimporttest::kFixtures;

const fs::path kShipped = fs::path(KORVALO_TEST_DATA_DIR) / ".." / ".." / "data";

class ClientLogDatabaseTest : public storetest::StoreTest
{
protected:
    testsupport::RecordingUserInterface ui;
    logimport::ImportState state;
    logimport::DataBaseImportStore writers;

    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(store::LoadTables(c, ui));
    }

    logimport::LogImportResult Import(const std::string& dataFile, const std::string& log,
                                      const fs::path& folder = kFixtures, const fs::path& dataDir = {})
    {
        fs::copy_file(kShipped / dataFile, home.path() / dataFile, fs::copy_options::overwrite_existing);
        c.KVOptions.MinKillsPerMap = 0;
        c.KVOptions.DataDir = (dataDir.empty() ? home.path() : dataDir).string();
        c.KVOptions.DeathDataFileName = dataFile;
        logimport::ImportContext context{c, state, writers, ui, logimport::ImportSettingsFromOptions(c, false)};
        return logimport::AnalyseLogFile(context, log, "Standard", folder / log);
    }

    std::vector<std::string> WeaponsAfterTheDefaults()
    {
        std::vector<std::string> names;
        auto rows = c.DB.Query("SELECT WeaponName FROM Weapon WHERE WeaponID > 31 ORDER BY WeaponID");
        EXPECT_TRUE(rows);
        if (rows)
            for (const auto& row : rows->Rows)
                names.push_back(row[0].AsText());
        return names;
    }
};

// Every standard obituary of a game is stored, nothing is left over in "cllogout.tmp", and a
// weapon the collection knows by default is stored under that weapon, so no weapon's figures
// are split between the kinds of log.
TEST_F(ClientLogDatabaseTest, ShippedDataFilesStoreEveryObituaryUnderTheDefaultWeapons)
{
    for (const auto& [dataFile, log] : {std::pair<std::string, std::string>{"Quake1Data.kvl", "quake1-obituaries.log"},
                                        {"Quake2Data.kvl", "quake2-obituaries.log"}}) {
        SCOPED_TRACE(log);
        const auto result = Import(dataFile, log);
        EXPECT_TRUE(result.Ok()) << (result.Messages.empty() ? "" : result.Messages.front());
        EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "cllogout.tmp"), "");
    }
    EXPECT_EQ(WeaponsAfterTheDefaults(), (std::vector<std::string>{"Suicide", "Explosion", "Trap", "Laser", "Exit",
                                                                   "Monster", "Unknown", "Bomb"}));
}

// A data file that does not fit the log (another game's, or the game's own for a modification's
// log) leaves its obituaries unmatched: nothing of the log is stored, and the person is told which
// file did not fit, which file of the program folder reads it better, and where the unmatched lines
// are; that file is advised only where it reads kills between the log's players. A spectator's words that the chosen
// file reads only as obituaries of made-up players ("Doc: lol Zed died") count for it no more than for another file,
// nor among the lines that could be messages. A log read with its own file is stored
// whatever else it holds: notices, a message of the day, talk (also of a name ending in "^"), typed commands and their
// output. The program folder holds the chosen file alone, or both shipped files.
TEST_F(ClientLogDatabaseTest, ADataFileThatDoesNotFitTheLogStoresNothingAndSaysSo)
{
    const std::string banner = std::string(1, '\x1D') + std::string(35, '\x1E') + std::string(1, '\x1F');
    const auto fixture = [](const char* name) { return testsupport::ReadFileBytes(kFixtures / name); };
    const std::string quake2WithNotices =
        fixture("quake2-obituaries.log") +
        "Fraglimit hit.\r\n1 minute remaining.\r\nMatch over\r\nAlpha: gg all\r\nServer restarted\r\n";
    const std::string tail = " (the lines no message matched are in @OUT@). Nothing of the log was imported: choose "
                             "the death-message file of its game and patch";
    struct Case
    {
        std::string what;
        std::string dataFile;
        bool alone; // the chosen file is the only one in the program folder
        std::string log;
        std::string told; // empty: imported
    };
    const std::vector<Case> cases = {
        {"a Quake log with the Quake II file alone", "Quake2Data.kvl", true, fixture("quake1-obituaries.log"),
         "The death messages of Quake2Data.kvl matched only 2 of the 67 lines in the maps of the log @LOG@ that "
         "could be messages; of the lines it left, 59 name its players, more than the 1 obituary it matched" +
             tail + "."},
        {"a Quake log with the Quake II file", "Quake2Data.kvl", false, fixture("quake1-obituaries.log"),
         "The death messages of Quake2Data.kvl matched only 2 of the 67 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake1Data.kvl match 65 of the lines it left" +
             tail + ", such as Quake1Data.kvl."},
        {"a Quake II log with the Quake file", "Quake1Data.kvl", false, fixture("quake2-obituaries.log"),
         "The death messages of Quake1Data.kvl matched only 6 of the 43 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake2Data.kvl match 37 of the lines it left" +
             tail + ", such as Quake2Data.kvl."},
        {"a modification's log", "Quake1Data.kvl", false,
         banner + "\r\n\x02q1dm3\r\nAlpha was frozen by Bravo\r\n\r\n   \r\nBravo: thaw me\r\n",
         "No death message of Quake1Data.kvl matched the one line in the maps of the log @LOG@ that could be a "
         "message" +
             tail + "."},
        {"a late join with the Quake file alone", "Quake1Data.kvl", true, fixture("quake2-late-join.log"),
         "The death messages of Quake1Data.kvl matched only 2 of the 10 lines in the maps of the log @LOG@ that "
         "could be messages; of the lines it left, 2 name its players, more than the 1 obituary it matched" +
             tail + "."},
        {"a cvarlist with the Quake file alone", "Quake1Data.kvl", true, fixture("quake2-cvarlist.log"),
         "The death messages of Quake1Data.kvl matched only 1 of the 27 lines in the maps of the log @LOG@ that "
         "could be messages; of the lines it left, 4 name its players, more than the 1 obituary it matched" +
             tail + "."},
        {"chat of a caret name with the Quake file alone", "Quake1Data.kvl", true, fixture("quake2-caret-chat.log"),
         "The death messages of Quake1Data.kvl matched only 1 of the 8 lines in the maps of the log @LOG@ that "
         "could be messages; of the lines it left, 4 name its players, more than the 0 obituaries it matched" +
             tail + "."},
        {"players with a colon and a blank in their names with the Quake II file", "Quake2Data.kvl", false,
         fixture("quake1-colon-blank-duel.log"),
         "The death messages of Quake2Data.kvl matched only 1 of the 7 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake1Data.kvl match 6 of the lines it left" +
             tail + ", such as Quake1Data.kvl."},
        {"two kills between players with a colon and a blank in their names with the Quake II file", "Quake2Data.kvl",
         false,
         banner + "\r\n\x02"
                  "dm4\r\nZed entered the game\r\nDoc:) was nailed by a: b\r\na: b rides Doc:)'s rocket\r\n"
                  "Zed: gg\r\n",
         "The death messages of Quake2Data.kvl matched only 1 of the 3 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake1Data.kvl match 2 of the lines it left" +
             tail + ", such as Quake1Data.kvl."},
        {"kills of a player with a colon and a blank in his name, first in every line, with the Quake II file",
         "Quake2Data.kvl", false,
         banner + "\r\n\x02"
                  "dm4\r\nZed entered the game\r\na: b rides Doc:)'s rocket\r\n"
                  "a: b rides Doc:)'s rocket\r\na: b chewed on Doc:)'s boomstick\r\nZed: gg\r\n",
         "The death messages of Quake2Data.kvl matched only 1 of the 4 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake1Data.kvl match 3 of the lines it left" +
             tail + ", such as Quake1Data.kvl."},
        {"a Quake II duel and a spectator's words that the Quake file holds, with the Quake file", "Quake1Data.kvl",
         false, fixture("quake2-onlooker-words-duel.log"),
         "The death messages of Quake1Data.kvl matched only 2 of the 9 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake2Data.kvl match 6 of the lines it left" +
             tail + ", such as Quake2Data.kvl."},
        {"a Quake log of deaths alone with the Quake II file", "Quake2Data.kvl", false,
         banner + "\r\n\x02"
                  "dm4\r\nZed entered the game\r\nKit entered the game\r\nZed cratered\r\nKit died\r\n"
                  "Zed blew up\r\nKit sleeps with the fishes\r\n",
         "The death messages of Quake2Data.kvl matched only 2 of the 6 lines in the maps of the log @LOG@ that "
         "could be messages, those of Quake1Data.kvl match 4 of the lines it left" +
             tail + "."},
        {"a Quake II log with notices and talk", "Quake2Data.kvl", false, quake2WithNotices, ""},
        {"a late join: the day's message and typed commands", "Quake2Data.kvl", false, fixture("quake2-late-join.log"),
         ""},
        {"a cvarlist among the obituaries", "Quake2Data.kvl", true, fixture("quake2-cvarlist.log"), ""},
        {"chat of a name ending in a caret, notices", "Quake2Data.kvl", false, fixture("quake2-caret-chat.log"), ""},
    };
    testsupport::SeededProgramFolder(); // seeded once, before the shipped files are taken away
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ui.messages.clear();
        for (const char* file : {"Quake1Data.kvl", "Quake2Data.kvl"}) {
            if (k.alone)
                fs::remove(home.path() / file);
            else
                fs::copy_file(kShipped / file, home.path() / file, fs::copy_options::overwrite_existing);
        }
        const long long mapsBefore = c.MapCount;
        const fs::path log = home.Write("logs/console.log", k.log);
        const auto result = Import(k.dataFile, "console.log", log.parent_path());
        if (k.told.empty()) {
            EXPECT_TRUE(result.Ok()) << (result.Messages.empty() ? "" : result.Messages.front());
            EXPECT_EQ(c.MapCount, mapsBefore + 1);
            continue;
        }
        EXPECT_FALSE(result.HeaderFound);
        EXPECT_EQ(result.MapsStored, 0);
        EXPECT_EQ(c.MapCount, mapsBefore);
        std::string told = k.told;
        told.replace(told.find("@LOG@"), 5, log.string());
        told.replace(told.find("@OUT@"), 5, (home.path() / "cllogout.tmp").string());
        EXPECT_EQ(result.Messages, std::vector<std::string>{told});
        EXPECT_EQ(ui.messages, std::vector<std::string>{told});
    }
    EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM Maps"), 4);
}

// Players' names hold what the fit of the data file must not take for talk or typed commands:
// colons ("Doc:)", "=:Ace:=", also at the end: "Vex: was railed by Rook:"), a clan tag that opens with "]", the
// console's highlighted letters, a caret at the end of the name, also before a possessive ("ate Kit^'s rocket"). Read
// with the file of its game, every kill of the log is stored under the names without their caret; read with the other
// game's file, the log is refused, whether that file is alone in the program folder or the log's own file lies beside
// it. Notices that begin with a player's name ("Alpha is ready!") are no obituaries, however often they are printed,
// nor is the talk of a spectator whose name holds a colon ("Doc:): nice one Zed"), more lines of it than kills. Players
// never seen joining whose names hold a colon and a blank ("Doc:) was nailed by a: b") do not make the other game's
// obituaries pass for talk. A spectator's words that the other game's file holds ("Doc: lol Zed died", "Doc: lol Zed
// rides Ace's rocket") are talk however many: the log is imported whole, and no player is made of them; so are those of
// a spectator whose name makes the other game's obituary of a name only his own lines show ("Ace squishes X: hi").
// Chat that the log's own file reads as a death ("Zed: lol i died to lag", "Doc: Ace died.", team talk "(Zed): Ace
// cratered lol", also the wording right after the colon: "Zed: died.", "(Zed): died.", "Zed: was nailed by Ace") stores
// no frag and no player, nor makes the speaker's other talk a player's lines ("Doc: nice one" after "Doc: died"), while
// the suicides and kills of players whose names hold a colon, seen entering the game ("Zed: the Dead cratered", also
// before he entered), are all stored.
TEST_F(ClientLogDatabaseTest, NamesWithColonsTagsAndCaretsAreReadWithTheRightFileAlone)
{
    struct Case
    {
        std::string log;
        std::string dataFile;
        bool alone;                     // the chosen file is the only one in the program folder
        int kills;                      // -1: refused
        std::vector<std::string> names; // stored
        int talk = -1;                  // >= 0: the log keeps only its first so many lines of the spectator Doc
        int suicides = -1;              // >= 0: stored, and names are the map's only players
    };
    const std::vector<Case> cases = {
        {"quake2-colon-duel.log", "Quake2Data.kvl", false, 12, {"Doc:)", "Zed:P"}},
        {"quake2-colon-duel.log", "Quake1Data.kvl", false, -1, {}},
        {"quake2-colon-duel.log", "Quake1Data.kvl", true, -1, {}},
        {"quake2-colon-end-duel.log", "Quake2Data.kvl", false, 11, {"Vex:", "Rook:"}},
        {"quake2-colon-end-duel.log", "Quake1Data.kvl", false, -1, {}},
        {"quake2-colon-end-duel.log", "Quake1Data.kvl", true, -1, {}},
        {"quake2-tag-scrim.log", "Quake2Data.kvl", true, 12, {"]fx[Ace", "]fx[Bo", "]fx[Cy", "]fx[Di"}},
        {"quake2-tag-scrim.log", "Quake1Data.kvl", false, -1, {}},
        {"quake2-tag-scrim.log", "Quake1Data.kvl", true, -1, {}},
        {"quake1-colon-duel.log", "Quake1Data.kvl", false, 11, {"=:Ace:=", "Kit"}},
        {"quake1-colon-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake1-colon-duel.log", "Quake2Data.kvl", true, -1, {}},
        {"quake2-ready-duel.log", "Quake2Data.kvl", false, 4, {"Alpha", "Bravo"}},
        {"quake2-ready-duel.log", "Quake1Data.kvl", false, -1, {}},
        {"quake2-onlooker-duel.log", "Quake2Data.kvl", false, 6, {"Zed", "Kit"}},
        {"quake2-onlooker-duel.log", "Quake1Data.kvl", false, -1, {}},
        {"quake2-onlooker-duel.log", "Quake1Data.kvl", true, -1, {}},
        {"quake1-onlooker-duel.log", "Quake1Data.kvl", true, 6, {"Zed", "Kit"}},
        {"quake1-onlooker-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake1-colon-blank-duel.log", "Quake1Data.kvl", false, 6, {"Doc:)", "a: b"}},
        {"quake1-colon-blank-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake2-onlooker-words-duel.log", "Quake2Data.kvl", false, 6, {"Zed", "Ace"}, 0},
        {"quake2-onlooker-words-duel.log", "Quake2Data.kvl", false, 6, {"Zed", "Ace"}, 1},
        {"quake2-onlooker-words-duel.log", "Quake2Data.kvl", false, 6, {"Zed", "Ace"}, 9},
        {"quake2-onlooker-words-duel.log", "Quake2Data.kvl", false, 6, {"Zed", "Ace"}},
        {"quake2-onlooker-colon-name-duel.log", "Quake2Data.kvl", false, 6, {"Zed", "Ace"}},
        {"quake2-onlooker-colon-name-duel.log", "Quake1Data.kvl", false, -1, {}},
        // A colon-named player already in the game when the console began: never seen entering,
        // his duel with a player seen nowhere else, every line of it led by his name, is no talk.
        {"quake1-colon-name-before-console-duel.log", "Quake1Data.kvl", false, 4, {"Rex: x", "Zed"}, -1, 1},
        {"quake1-colon-name-before-console-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake1-chat-duel.log", "Quake1Data.kvl", false, 4, {"Zed", "Ace"}, -1, 1},
        {"quake1-chat-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake2-chat-duel.log", "Quake2Data.kvl", false, 4, {"Zed", "Ace"}, -1, 1},
        // Players who quote another game's obituaries ("Zed: Ace was nailed by Doc"), and one who
        // types it: that file reads nothing of the game but talk, so it does not fit.
        {"quake2-quoted-obituaries-duel.log", "Quake2Data.kvl", false, 2, {"Zed", "Ace"}, -1, 0},
        {"quake2-quoted-obituaries-duel.log", "Quake1Data.kvl", false, -1, {}},
        {"quake2-chat-duel.log", "Quake1Data.kvl", false, -1, {}},
        {"quake1-colon-names-duel.log", "Quake1Data.kvl", false, 4, {"Zed: the Dead", "Doc:)", "=:Ace:="}, -1, 3},
        {"quake1-colon-names-duel.log", "Quake2Data.kvl", false, -1, {}},
        // Chat that begins with a wording right after the speaker's colon ("Zed: died.", team talk
        // "(Zed): died."), then more of his ("Zed: lol i died to lag"): no suicide of "Zed:".
        {"quake1-died-chat-duel.log", "Quake1Data.kvl", false, 3, {"Zed", "Ace"}, -1, 2},
        {"quake1-died-chat-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake2-died-chat-duel.log", "Quake2Data.kvl", false, 3, {"Zed", "Ace"}, -1, 2},
        {"quake2-died-chat-duel.log", "Quake1Data.kvl", false, -1, {}},
        // A spectator who says a wording ("Doc: died"), then more: no player "Doc:" names his talk.
        {"quake1-onlooker-died-chat-duel.log", "Quake1Data.kvl", false, 2, {"Zed", "Ace"}, -1, 0},
        {"quake1-onlooker-died-chat-duel.log", "Quake2Data.kvl", false, -1, {}},
        // The same with a kill's wording ("Zed: was nailed by Ace"): no kill of "Zed:".
        {"quake1-nailed-chat-duel.log", "Quake1Data.kvl", false, 3, {"Zed", "Ace"}, -1, 1},
        {"quake1-nailed-chat-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake2-railed-chat-duel.log", "Quake2Data.kvl", false, 3, {"Zed", "Ace"}, -1, 1},
        {"quake2-railed-chat-duel.log", "Quake1Data.kvl", false, -1, {}},
        // The same with an entering or leaving wording ("Zed: disconnected lol", "Zed: entered the game
        // yet?"): Zed entered as "Zed", so "Zed:" neither enters nor leaves, and his other talk stays talk.
        {"quake1-coming-going-chat-duel.log", "Quake1Data.kvl", false, 3, {"Zed", "Ace"}, -1, 1},
        {"quake1-coming-going-chat-duel.log", "Quake2Data.kvl", false, -1, {}},
        {"quake2-coming-going-chat-duel.log", "Quake2Data.kvl", false, 3, {"Zed", "Ace"}, -1, 1},
        {"quake2-coming-going-chat-duel.log", "Quake1Data.kvl", false, -1, {}},
        // "Zed" entered the first map, a real "Zed:" the second: there his entering is his own,
        // and so are his kills and his suicide.
        {"quake1-colon-enters-later-map-duel.log", "Quake1Data.kvl", false, 3, {"Zed:", "Ace"}, -1, 1},
    };
    shared::ProgramFolder(); // seeded once, before the shipped files are taken away
    for (const Case& k : cases) {
        SCOPED_TRACE(k.log + " with " + k.dataFile + (k.alone ? " alone" : "") +
                     (k.talk >= 0 ? ", " + std::to_string(k.talk) + " lines of talk" : ""));
        for (const char* file : {"Quake1Data.kvl", "Quake2Data.kvl"}) {
            if (k.alone)
                fs::remove(home.path() / file);
            else
                fs::copy_file(kShipped / file, home.path() / file, fs::copy_options::overwrite_existing);
        }
        ui.messages.clear();
        const long long mapsBefore = c.MapCount;
        std::string log = k.log;
        fs::path folder = kFixtures;
        if (k.talk >= 0) {
            log = std::to_string(k.talk) + "-" + k.log; // a game of its own
            folder = home.path() / "logs";
            home.Write("logs/" + log,
                       testsupport::KeepFirstLinesOf(testsupport::ReadFileBytes(kFixtures / k.log), "Doc: ", k.talk));
        }
        const auto result = Import(k.dataFile, log, folder);
        EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM Players WHERE PlayerName LIKE 'Doc: %'"), 0);
        if (k.kills < 0) {
            EXPECT_FALSE(result.HeaderFound);
            EXPECT_EQ(c.MapCount, mapsBefore);
            EXPECT_EQ(ui.messages.size(), 1u);
            for (const std::string& told : ui.messages)
                EXPECT_NE(told.find("Nothing of the log was imported"), std::string::npos) << told;
            continue;
        }
        EXPECT_TRUE(result.Ok()) << (result.Messages.empty() ? "" : result.Messages.front());
        EXPECT_EQ(c.MapCount, mapsBefore + 1);
        const auto map =
            storetest::Long(c.DB, "SELECT MapID FROM Maps JOIN Games USING (GameID) WHERE GameName = ?", {log});
        EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM \"" + std::to_string(map) + "\" WHERE Art = 1"), k.kills);
        for (const std::string& name : k.names)
            EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM Players WHERE PlayerName = ?", {name}), 1) << name;
        if (k.suicides < 0)
            continue;
        const std::string frags = "\"" + std::to_string(map) + "\"";
        EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM " + frags + " WHERE Art = 2"), k.suicides);
        EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM Players WHERE PlayerID IN (SELECT Killer FROM " + frags +
                                            " UNION SELECT Target FROM " + frags + ")"),
                  static_cast<long long>(k.names.size()));
    }
}

// A log another file of the program folder reads better is refused, though the chosen file matched
// an obituary and the lines it left name none of its players: a Quake II log read with the Quake
// file, which matches only one plain suicide.
TEST_F(ClientLogDatabaseTest, ALogAnotherFileReadsBetterIsRefused)
{
    for (const char* file : {"Quake1Data.kvl", "Quake2Data.kvl"})
        fs::copy_file(kShipped / file, home.path() / file, fs::copy_options::overwrite_existing);
    const auto result = Import("Quake1Data.kvl", "quake2-plain-suicide.log");
    EXPECT_FALSE(result.HeaderFound);
    EXPECT_EQ(storetest::Long(c.DB, "SELECT count(*) FROM Maps"), 0);
    EXPECT_EQ(ui.messages, std::vector<std::string>{
                               "The death messages of Quake1Data.kvl matched only 1 of the 7 lines in the maps of the "
                               "log " +
                               (kFixtures / "quake2-plain-suicide.log").string() +
                               " that could be messages, those of Quake2Data.kvl match 6 of the lines it left (the "
                               "lines no message matched are in " +
                               (home.path() / "cllogout.tmp").string() +
                               "). Nothing of the log was imported: choose the death-message file of its game and "
                               "patch, such as Quake2Data.kvl."});
}

// The converted log and the unmatched lines are written into files of the program folder made
// anew: whatever stands in their place (a file another user or a run as root left, one without
// write permission, a link to somebody's file) is deleted first and never written into. The
// collection's data folder, which other accounts' collections may share, is not written at all,
// and the converted log is gone once imported. Where nothing can be made, the message says what is
// in the way.
TEST_F(ClientLogDatabaseTest, TheTemporaryFilesAreMadeAnewWhateverWasThere)
{
    const fs::path elsewhere = home.path() / "elsewhere.txt";
    const fs::path dataDir = home.path() / "data";
    const fs::path converted = home.path() / "StdLogTemp.tmp";
    struct Case
    {
        std::string what;
        std::function<void()> leave;
        fs::path dataDir;
        std::string told; // empty: imported
    };
    const auto file = [](const fs::path& path, fs::perms perms) {
        std::ofstream(path) << "left by another run\n";
        fs::permissions(path, perms);
        if (::geteuid() == 0) // a run as root left it: it belongs to nobody we are
            [[maybe_unused]]
            const int changed = ::chown(path.c_str(), 65534, 65534);
    };
    const std::vector<Case> cases = {
        {"a file of another user, no write permission",
         [&] { file(converted, fs::perms::owner_read | fs::perms::group_read); }, dataDir, ""},
        {"unmatched lines of another user", [&] { file(home.path() / "cllogout.tmp", fs::perms::owner_read); }, dataDir,
         ""},
        {"links to somebody's file",
         [&] {
             fs::create_symlink(elsewhere, converted);
             fs::create_symlink(elsewhere, home.path() / "cllogout.tmp");
         },
         dataDir, ""},
        {"a data folder that is not there", [] {}, home.path() / "gone", ""},
        {"a folder in the place of the converted log", [&] { fs::create_directory(converted); }, dataDir,
         "Korvalo could not write its temporary file " + converted.string() + ": Is a directory."},
        {"a folder in the place of the unmatched lines", [&] { fs::create_directory(home.path() / "cllogout.tmp"); },
         dataDir,
         "Korvalo could not write its temporary file " + (home.path() / "cllogout.tmp").string() + ": Is a directory."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ui.messages.clear();
        for (const fs::path& leftover : {dataDir, home.path() / "cllogout.tmp", converted})
            fs::remove_all(leftover);
        fs::create_directory(dataDir);
        std::ofstream(elsewhere) << "somebody's file\n";
        k.leave();
        const long long mapsBefore = c.MapCount;
        const auto result = Import("Quake2Data.kvl", "quake2-obituaries.log", kFixtures, k.dataDir);
        EXPECT_EQ(testsupport::ReadFileBytes(elsewhere), "somebody's file\n");
        EXPECT_TRUE(fs::is_empty(dataDir));
        if (!k.told.empty()) {
            EXPECT_EQ(ui.messages, std::vector<std::string>{k.told});
            EXPECT_EQ(c.MapCount, mapsBefore);
            continue;
        }
        EXPECT_TRUE(result.Ok()) << (result.Messages.empty() ? "" : result.Messages.front());
        EXPECT_EQ(c.MapCount, mapsBefore + 1);
        EXPECT_FALSE(fs::exists(fs::symlink_status(converted)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(home.path() / "cllogout.tmp")));
    }
}

} // namespace
