#include "shared/TeamMembers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string S = "\x0C";

TEST(TeamMembers, OnlyWholeEntriesAreMembers)
{
    struct Case
    {
        std::string members;
        std::string name;
        bool member;
        std::string removed; // the string without the name's entry
    };
    const Case cases[] = {
        {"superbob" + S, "bob", false, "superbob" + S}, // the end of another name
        {"bobby" + S, "bob", false, "bobby" + S},       // the start of another name
        {"Hal" + S + "Al" + S, "Al", true, "Hal" + S},  // a whole name after a shorter match
        {"superbob" + S + "ann" + S + "bob" + S, "bob", true, "superbob" + S + "ann" + S},
        {"Ann" + S + "Bob" + S + "Ann" + S, "Ann", true, "Bob" + S + "Ann" + S}, // listed twice
        {"ann" + S, "Ann", false, "ann" + S},                                    // case counts
        {"Bob" + S, "Bob", true, ""},                                            // the last member leaves nothing
        {"None", "None", false, "None"},                                         // a map without teams
        {"None" + S, "None", true, ""},                                          // a player called None
        {"Bob", "Bob", false, "Bob"},                                            // no separator, no entry
        {S + "Bob" + S, "", false, S + "Bob" + S},                               // an empty name is nobody
        {"", "Bob", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members + " / " + c.name);
        EXPECT_EQ(shared::IsTeamMember(c.members, c.name), c.member);
        EXPECT_EQ(shared::RemovePlayerFromString(c.members, c.name), c.removed);
    }
}

TEST(TeamMembers, AddingReplacesNoneAndNeverListsANameTwice)
{
    struct Case
    {
        std::string members;
        std::string name;
        bool added;
        std::string after;
    };
    const Case cases[] = {
        {"None", "bob", true, "bob" + S},
        {"", "bob", true, "bob" + S},
        {"superbob" + S, "bob", true, "superbob" + S + "bob" + S},
        {"bob" + S + "ann" + S, "ann", false, "bob" + S + "ann" + S},
        {"None", "", false, "None"},
        {"ann" + S, "", false, "ann" + S},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members + " / " + c.name);
        std::string members = c.members;
        EXPECT_EQ(shared::AddTeamMember(members, c.name), c.added);
        EXPECT_EQ(members, c.after);
    }
}

} // namespace
