/*
 * Tests that assigning a player to the Blue or Red team of a map changes both the collection's
 * in-memory team strings and the map's row in a real database, sets the changed flag, and reports
 * a failed store through the user interface. The fixture creates a database in a temporary home
 * and writes one Maps row from the in-memory teams. Stored and InMemory read both copies back so
 * each test can compare them. Other tests check whole-name matching when a name is removed from a
 * team string, and the popup's refusals before it assigns the current row's player.
 */
#include "shared/TeamMembers.h"
#include "views/TeamAssignment.h"

#include "ViewsFixture.h"
#include "store/Schema.h"
#include "support/TempHome.h"
#include "views/CategoryMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace viewstest;
using shared::TableView;
using statstest::Members;
using store::dao::Value;

// The reference map with Alice in Blue and Bob in Red, stored in a Maps table of a real database.
struct TeamAssignmentTest : ::testing::Test
{
    testsupport::TempHome home;
    ReferenceCollection fixture;
    Views v{fixture.b.c};
    store::Collection& c = fixture.b.c;

    void SetUp() override
    {
        // The in-memory teams are set before the insert, so the stored row starts out equal to
        // them.
        c.MapTeam1[0] = Members({"Alice"});
        c.MapTeam2[0] = Members({"Bob"});
        ASSERT_TRUE(c.DB.Create(home.path() / "teams.kvd", store::DataBaseLocale));
        ASSERT_TRUE(c.DB.CreateTable(store::MapsTableDef()));
        ASSERT_TRUE(
            c.DB.Execute("INSERT INTO Maps (MapID, GameID, MapName, PatchID, Team1, Team2, Team3, Team4) "
                         "VALUES (?1, 1, 'dm1', 0, ?2, ?3, 'None', 'None')",
                         {Value(static_cast<std::int64_t>(c.MapIDs[0])), Value(c.MapTeam1[0]), Value(c.MapTeam2[0])}));
    }
    std::vector<std::string> Stored()
    {
        auto rows = c.DB.Query("SELECT Team1, Team2 FROM Maps WHERE MapID = ?1",
                               {Value(static_cast<std::int64_t>(c.MapIDs[0]))});
        EXPECT_TRUE(rows);
        // A failed query or a missing row gives an empty vector, so the comparisons with two
        // strings fail instead of indexing past the rows.
        if (!rows || rows->Rows.empty())
            return {};
        return {rows->Rows[0][0].AsText(), rows->Rows[0][1].AsText()};
    }
    std::vector<std::string> InMemory() const { return {c.MapTeam1[0], c.MapTeam2[0]}; }
};

TEST_F(TeamAssignmentTest, MovesAPlayerBetweenTeamsInMemoryAndInTheStoredMap)
{
    struct Step
    {
        const char* what;
        Id player;
        int team;
        std::string blue, red;
    };
    const Id alice = fixture.alice, bob = fixture.bob, carl = fixture.carl;
    // The steps run in order, each on the teams the step before left. Alice goes from Blue to Red
    // and Blue becomes None. Carl fills the empty Blue. Team 2 removes Alice from Red. Bob joining
    // Blue empties Red to None.
    for (const Step& s : {
             Step{"Blue member to Red", alice, 1, "None", Members({"Bob", "Alice"})},
             Step{"again into his own team: to its end", bob, 1, "None", Members({"Alice", "Bob"})},
             Step{"first member of an empty team replaces None", carl, 0, Members({"Carl"}), Members({"Alice", "Bob"})},
             Step{"no team for a member", alice, 2, Members({"Carl"}), Members({"Bob"})},
             Step{"no team for a non-member changes nothing", alice, 2, Members({"Carl"}), Members({"Bob"})},
             Step{"the last member leaves: None", bob, 0, Members({"Carl", "Bob"}), "None"},
         }) {
        SCOPED_TRACE(s.what);
        // Reset on each step, so the check below shows that this step set the flag, even when
        // nothing changed.
        c.DataBaseChanged = false;
        EXPECT_TRUE(views::AssignPlayerToBlueOrRedTeam(v.context, 0, s.player, s.team));
        EXPECT_EQ(InMemory(), (std::vector<std::string>{s.blue, s.red}));
        EXPECT_EQ(Stored(), (std::vector<std::string>{s.blue, s.red}));
        EXPECT_TRUE(c.DataBaseChanged);
    }
    EXPECT_TRUE(v.ui.messages.empty());

    // No map: nothing at all.
    c.DataBaseChanged = false;
    // Map index -1 means no map: the call fails and the flag stays clear.
    EXPECT_FALSE(views::AssignPlayerToBlueOrRedTeam(v.context, -1, alice, 0));
    EXPECT_FALSE(c.DataBaseChanged);
}

TEST_F(TeamAssignmentTest, OnlyWholeNamesAreMembersAndShortNamesStay)
{
    // "Al" is also the end of "Al" inside "Hal"; a one-letter name is a member like any other.
    EXPECT_EQ(shared::RemovePlayerFromString(Members({"Hal", "Al"}), "Al"), Members({"Hal"}));
    EXPECT_EQ(shared::RemovePlayerFromString(Members({"Hal"}), "Al"), Members({"Hal"}));
    // Matching is case-sensitive and only one of two equal names goes.
    EXPECT_EQ(shared::RemovePlayerFromString(Members({"al", "Al", "Al"}), "Al"), Members({"al", "Al"}));

    // A one-letter name must be stored and matched like any longer one.
    c.PlayerNames[static_cast<std::size_t>(fixture.carl)] = "C";
    ASSERT_TRUE(views::AssignPlayerToBlueOrRedTeam(v.context, 0, fixture.carl, 0));
    ASSERT_TRUE(views::AssignPlayerToBlueOrRedTeam(v.context, 0, fixture.alice, 1));
    EXPECT_EQ(Stored(), (std::vector<std::string>{Members({"C"}), Members({"Bob", "Alice"})}));
}

TEST_F(TeamAssignmentTest, AFailedStoreIsReportedAndMemoryKeepsWhatIsStored)
{
    // With the row gone the update fails, and memory must still hold the teams the database last
    // had.
    ASSERT_TRUE(c.DB.Execute("DELETE FROM Maps"));
    EXPECT_FALSE(views::AssignPlayerToBlueOrRedTeam(v.context, 0, fixture.alice, 1));
    EXPECT_EQ(InMemory(), (std::vector<std::string>{Members({"Alice"}), Members({"Bob"})}));
    EXPECT_FALSE(c.DataBaseChanged);
    ASSERT_EQ(v.ui.messages.size(), 1u);
    // rfind at 0 checks only that the message starts with this text; whatever follows it is not
    // checked.
    EXPECT_EQ(v.ui.messages[0].rfind("Could not store the teams of map dm1: ", 0), 0u) << v.ui.messages[0];

    // A missing table is a second failure and adds a second message.
    ASSERT_TRUE(c.DB.Execute("DROP TABLE Maps"));
    EXPECT_FALSE(views::AssignPlayerToBlueOrRedTeam(v.context, 0, fixture.alice, 1));
    EXPECT_EQ(InMemory(), (std::vector<std::string>{Members({"Alice"}), Members({"Bob"})}));
    EXPECT_EQ(v.ui.messages.size(), 2u);
}

TEST_F(TeamAssignmentTest, ThePopupAssignsTheCurrentRowsPlayerOnlyForOneMapInANormalView)
{
    v.selection.CurrentView = TableView::Ranking;
    views::InitCategoryAndSortByMenu(v.context);
    views::DisplayData(v.context, true, true);
    // Row 0 is the header row, so row 1 is the first player.
    v.grid().Row = 1; // Alice, first in the ranking

    // No map is selected yet, so the popup refuses with a message.
    views::mnPopUpAssignTeam_Click(v.context, 1);
    EXPECT_EQ(v.ui.messages,
              (std::vector<std::string>{
                  "You can only assign players to maps, not to games!\rSelect a map first! Then select a player!"}));

    fixture.SelectTheMap(v.selection);
    v.selection.CurrentView = TableView::HighScores;
    views::mnPopUpAssignTeam_Click(v.context, 1);
    EXPECT_EQ(v.ui.messages.back(), "You may only assign players in Ranking or Regular tables (normal view)!");
    EXPECT_EQ(InMemory(), (std::vector<std::string>{Members({"Alice"}), Members({"Bob"})}));

    // A clan's row must not become a team member: clans listed as players refuse.
    v.selection.CurrentView = TableView::Ranking;
    v.selection.ClansAsPlayers = true;
    views::mnPopUpAssignTeam_Click(v.context, 1);
    EXPECT_EQ(v.ui.messages.back(), "You may not assign players to teams while clans are listed as players!");
    EXPECT_EQ(InMemory(), (std::vector<std::string>{Members({"Alice"}), Members({"Bob"})}));

    v.selection.ClansAsPlayers = false;
    // Every condition now holds. The three messages are the earlier refusals, so a successful
    // assignment adds none.
    views::mnPopUpAssignTeam_Click(v.context, 1);
    EXPECT_EQ(v.ui.messages.size(), 3u);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"None", Members({"Bob", "Alice"})}));
    EXPECT_TRUE(c.DataBaseChanged);
}

} // namespace
