/*
 * Tests the client-log matching helpers: finding a message in a death-message table, substring
 * search, cutting killer and target names out of a line by the message's name order, heretic
 * lookup, and team guesses from flag, team and kill messages. Table builds a DeathMessageData from
 * listed messages. WrittenLines opens a converted-log writer in a temporary home so each team
 * check's output can be compared as text. Team membership lives in ClientLogTeams as name lists,
 * each name followed by S, and the calls append to these lists.
 */
#include "logimport/ClientLogMatch.h"
#include "logimport/ConvertedLog.h"
#include "support/TempHome.h"
#include "logimport/SuiteData.h"

#include <gtest/gtest.h>

#include <string>

using logimport::ClientLogTeams;
using logimport::DeathMessage;
using logimport::DeathMessageData;

namespace {

using logimporttest::S;

// Only DeathMessageTable is filled; every other field of DeathMessageData keeps its default.
DeathMessageData Table(std::vector<DeathMessage> messages)
{
    DeathMessageData data;
    data.DeathMessageTable = std::move(messages);
    return data;
}

// The lines a team check writes to the converted log (short: they stay in the writer's memory).
struct WrittenLines
{
    // Declared before writer, so the temporary folder already exists when writer's initializer
    // builds its path from it.
    testsupport::TempHome home;
    logimport::ConvertedLogWriter writer{(home.path() / "StdLogTemp.tmp").string()};
    // EXPECT_TRUE is non-fatal: if the open fails, the test reports it and goes on.
    WrittenLines() { EXPECT_TRUE(writer.Open()); }
    std::string str() const { return std::string(writer.Text()); }
};

} // namespace

TEST(ClientLogMatch, FirstMatchingMessageInFileOrderWins)
{
    const auto data = Table({
        {" was gibbed by ", "'s grenade", "Kill", 1, "GL", 1},
        {" was gibbed by ", "'s rocket", "Kill", 1, "RL", 1},
        {" ate ", "", "Kill", 1, "Any", 1},
        {"xyz", "z", "Kill", 1, "Overlap", 1}, // the second text may overlap the first
    });
    struct Case
    {
        const char* line;
        int id;
    };
    // Ids are 1-based in table order, and -1 means no match. "Al's rocket" fails entry 1's second
    // text, so it falls through to entry 2.
    const Case cases[] = {
        {"Bob was gibbed by Al's grenade", 1},
        {"Bob was gibbed by Al's rocket", 2},
        {"Bob was gibbed by Al's axe", -1},
        {"Bob's rocket was gibbed by Al", -1}, // the second text must follow the first
        {"Bob ate Al's rocket", 3},
        {"AAxyz", 4},
        {"a ate", -1}, // no blank after "ate"
        {" ate", -1},  // shorter than 5 characters
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logimport::FindParserMessageID(data, c.line), c.id) << c.line;
    // An empty table matches nothing.
    EXPECT_EQ(logimport::FindParserMessageID(Table({}), "Bob was gibbed by Al"), -1);
}

TEST(ClientLogMatch, FindTextFindsAsStringViewFinds)
{
    const std::string_view text = "abcabc";
    for (const std::string_view part : {"abc", "bc", "c", "", "cab", "abcabcd", "x"}) {
        // Starts run to one past the end, so FindText must give npos for a start beyond the text,
        // just as find does.
        for (std::size_t from = 0; from <= text.size() + 1; ++from)
            EXPECT_EQ(logimport::FindText(text, part, from), text.find(part, from)) << part << " from " << from;
    }
    // Embedded zero bytes count as ordinary characters, so lengths come from the views and not
    // from a terminator.
    EXPECT_EQ(logimport::FindText(std::string_view("a\0b", 3), std::string_view("\0b", 2)), 1u);
}

TEST(ClientLogMatch, NamesAreCutByTheMessageOrder)
{
    // The fourth field picks the name order: 1 puts the target before the first text, 2 puts the
    // killer first. Any other value, such as 3, gives two empty names.
    const auto data = Table({
        {" chewed on ", "'s boomstick", "Kill", 1, "SG", 1}, // 1: target first
        {" was railed by ", "", "Kill", 1, "RG", 1},         // 2
        {" rips ", " a new one", "Kill", 2, "RL", 1},        // 3: killer first
        {" suicides", "", "Suicide", 2, "", -1},             // 4: one player
        {" renamed to ", "", "playerrename", 2, "", 0},      // 5
        {" bad ", "", "Kill", 3, "", 1},                     // 6: no such order
    });
    struct Case
    {
        const char* line;
        int id;
        const char* killer;
        const char* target;
    };
    // For "Bob chewed on Al's boomstickXY", the killer runs from index 14 (after "Bob chewed on ")
    // to 30 - 12 = 18 (line length minus the second text's length), giving "Al's".
    const Case cases[] = {
        {"Bob chewed on Al's boomstick", 1, "Al", "Bob"},
        {"Bob chewed on 's boomstick", 1, "", "Bob"},
        {"Bob chewed on Al's boomstickXY", 1, "Al's", "Bob"}, // the killer's end is found by length
        {"Bob was railed by Al", 2, "Al", "Bob"},
        {"Al rips Bob a new one", 3, "Al", "Bob"},
        {"A rips Bob a new one", 3, "", "Bob"},                     // a one-character killer is no name
        {"Al a new one rips Bob a new one", 3, "Al a new one", ""}, // second text inside the killer's name
        {"Al suicides", 4, "Al", ""},
        {"Old renamed to New", 5, "Old", "New"},
        {"Al bad Bob", 6, "", ""},
    };
    // A failure names the line it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(logimport::ClientLogGetKiller(data, c.line, c.id), c.killer);
        EXPECT_EQ(logimport::ClientLogGetTarget(data, c.line, c.id), c.target);
    }
}

TEST(ClientLogMatch, HereticsAreWholeNames)
{
    const std::string heretics = "JimBob" + S + "Al" + S;
    EXPECT_TRUE(logimport::PlayerIsHeretic(heretics, "Al"));
    // "Bob" is only the tail of "JimBob", not a whole entry, so it is not a heretic.
    EXPECT_FALSE(logimport::PlayerIsHeretic(heretics, "Bob")); // the end of a listed name is someone else
    EXPECT_FALSE(logimport::PlayerIsHeretic(heretics, "Jim"));
}

TEST(ClientLogMatch, FlagAndTeamMessagesGuessTheColour)
{
    const auto data = Table({
        {" got the ", " flag", "GotFlag", 2, "", 0},
        {" captured the ", " flag", "F. Capture", 2, "", 0},
        {" returned the ", " flag", "F. Return", 2, "", 0},
        {" joined the ", " team", "TeamChange", 2, "", 0},
        {" changed to ", " team", "PlayerTeamChange", 2, "", 0},
        {" got a ", " flag", "gotflag", 2, "", 0}, // lower case: no guess
    });
    struct Case
    {
        int id;
        const char* line;
        const char* written; // empty: nothing
    };
    // Taking or capturing a flag puts the player on the other colour's team, while returning one
    // puts him on that colour's team. A team join takes the named team. The "PlayerTeamChange"
    // kind and a lower-case kind write nothing.
    const Case cases[] = {
        {1, "Al got the BLUE flag", "\t\tPlayerStartedAsTeam\tAl\tRed\t0\r\n"},
        {1, "Al got the RED flag", "\t\tPlayerStartedAsTeam\tAl\tBlue\t0\r\n"},
        {2, "Al captured the blue flag", "\t\tPlayerStartedAsTeam\tAl\tRed\t0\r\n"},
        {3, "Al returned the blue flag", "\t\tPlayerStartedAsTeam\tAl\tBlue\t0\r\n"},
        {3, "Al returned the red flag", "\t\tPlayerStartedAsTeam\tAl\tRed\t0\r\n"},
        {4, "Al joined the blue team", "\t\tPlayerStartedAsTeam\tAl\tBlue\t0\r\n"},
        {5, "Al changed to blue team", ""},
        {6, "Al got a blue flag", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh team list and writer for each case, so neither lines nor members carry over
        // between cases.
        ClientLogTeams teams;
        WrittenLines out;
        logimport::LogTeamOfPlayer(data, teams, out.writer, c.id, c.line, "Al");
        EXPECT_EQ(out.str(), c.written);
        // A member is expected exactly when a line was written.
        const std::string expectedMembers = std::string(c.written).empty() ? "" : "Al" + S;
        EXPECT_EQ(teams.ClientLogBlueMembers + teams.ClientLogRedMembers, expectedMembers);
    }

    // Only a whole name is known: a name inside a member's name still gets its team, once.
    ClientLogTeams teams{"Alfred" + S, ""};
    WrittenLines out;
    logimport::LogTeamOfPlayer(data, teams, out.writer, 1, "Al got the RED flag", "Al");
    EXPECT_EQ(out.str(), "\t\tPlayerStartedAsTeam\tAl\tBlue\t0\r\n");
    EXPECT_EQ(teams.ClientLogBlueMembers, "Alfred" + S + "Al" + S);
    // Al is now a whole member, so his second flag message writes nothing, and a message with an
    // empty player writes nothing either.
    logimport::LogTeamOfPlayer(data, teams, out.writer, 3, "Al returned the red flag", "Al");
    logimport::LogTeamOfPlayer(data, teams, out.writer, 1, "x got the RED flag", "");
    EXPECT_EQ(out.str(), "\t\tPlayerStartedAsTeam\tAl\tBlue\t0\r\n");
}

TEST(ClientLogMatch, KillsPutThePlayerOnTheOtherTeam)
{
    ClientLogTeams teams{"Vic" + S, ""};
    WrittenLines out;
    // A telefrag assigns no team.
    logimport::IsPlayerAssignedToTeam(teams, out.writer, "Kim", "Vic", "Telefrag");
    EXPECT_EQ(out.str(), "");
    // Kim is unknown and Vic is blue, so Kim is put on the opposite team, red.
    logimport::IsPlayerAssignedToTeam(teams, out.writer, "Kim", "Vic", "Railgun");
    EXPECT_EQ(out.str(), "\t\tPlayerStartedAsTeam\tKim\tRed\t0\r\n");
    EXPECT_EQ(teams.ClientLogRedMembers, "Kim" + S);
    logimport::IsPlayerAssignedToTeam(teams, out.writer, "Kim", "Vic", "Railgun");
    logimport::IsPlayerAssignedToTeam(teams, out.writer, "Vic", "Kim", "Railgun"); // both known
    logimport::IsPlayerAssignedToTeam(teams, out.writer, "Nia", "Ned", "Railgun"); // neither known
    EXPECT_EQ(out.str(), "\t\tPlayerStartedAsTeam\tKim\tRed\t0\r\n");
    // Ned, unknown, killed Kim, who is red, so Ned joins blue.
    logimport::IsPlayerAssignedToTeam(teams, out.writer, "Ned", "Kim", "Railgun");
    EXPECT_EQ(teams.ClientLogBlueMembers, "Vic" + S + "Ned" + S);

    // "bob" is not known because "superbob" is.
    ClientLogTeams super{"superbob" + S, ""};
    WrittenLines superOut;
    // Only "superbob" is listed, so "bob" counts as unknown and goes opposite superbob's blue
    // team.
    logimport::IsPlayerAssignedToTeam(super, superOut.writer, "bob", "superbob", "Railgun");
    EXPECT_EQ(super.ClientLogRedMembers, "bob" + S);
}
