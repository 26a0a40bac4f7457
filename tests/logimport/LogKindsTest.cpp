/*
 * Tests the LogKinds table. Each entry must be found again by its code, its type and its list
 * caption. The captions and codes must keep their order, and unknown codes and texts must find
 * nothing. The tests also cover which numbers an unattended run accepts and which kinds an unknown
 * game family enables.
 */
#include "logimport/LogKinds.h"
#include "logimport/LogSelection.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using logimport::LogKind;

// Round-trips each entry through FindLogKind, KindOf and LogKindCode. An entry with an empty
// ListCaption has no list entry, so it is skipped for the list lookup.
TEST(LogKinds, EachKindIsFoundByItsCodeItsTypeAndItsListEntry)
{
    for (const LogKind& kind : logimport::LogKinds) {
        SCOPED_TRACE(std::string(kind.SelectCaption));
        EXPECT_EQ(logimport::FindLogKind(kind.Code()), &kind);
        EXPECT_EQ(&logimport::KindOf(kind.Type), &kind);
        EXPECT_EQ(logimport::LogKindCode(kind.Type), kind.Code());
        if (!kind.ListCaption.empty()) {
            EXPECT_EQ(logimport::FindLogKindOfListEntry(kind.ListCaption), &kind);
        }
    }
}

// The codes are stored with the collection and in autoexec files, and the texts are what people
// pick from: both stay as they are, in this order.
TEST(LogKinds, TheDialogsShowTheKindsInTheOrderOfTheirCodes)
{
    std::vector<std::string> buttons;
    std::vector<std::pair<std::string, int>> listEntries;
    for (const LogKind& kind : logimport::LogKinds) {
        buttons.emplace_back(kind.SelectCaption);
        if (!kind.ListCaption.empty())
            listEntries.emplace_back(std::string(kind.ListCaption), kind.Code());
    }
    // There are six buttons, one per kind. The list has only five entries: the kind with code 3
    // has an empty ListCaption, so its code is missing from the pairs.
    EXPECT_EQ(buttons, (std::vector<std::string>{"Client Log", "Standard Log", "Standard Log (Linux = no LF/CR)",
                                                 "Dedicated Server Log (only Quake I)", "Demo file (only Quake2)",
                                                 "Quake III Arena server log"}));
    EXPECT_EQ(
        listEntries,
        (std::vector<std::pair<std::string, int>>{
            {"Client Log", 0}, {"Standard Log", 1}, {"Standard Log (Linux)", 2}, {"Demo", 4}, {"Q3A Server Log", 5}}));
}

TEST(LogKinds, NumbersAndTextsThatNameNoKindFindNone)
{
    // LogKindCount is the first code past the table, so it counts as unknown, like a negative code
    // or either int extreme.
    for (const int code : {-1, logimport::LogKindCount, INT_MIN, INT_MAX}) {
        EXPECT_EQ(logimport::FindLogKind(code), nullptr) << code;
        EXPECT_FALSE(logimport::PatchBoxShown(code)) << code;
        EXPECT_FALSE(logimport::DataFileListEnabled(code)) << code;
    }
    // The empty text is not the entry of the kind the list leaves out; a button's caption, another
    // letter case or a trailing blank is no entry either.
    for (const char* text : {"", "Dedicated Server Log (only Quake I)", "Standard Log (Linux = no LF/CR)", "client log",
                             "Client Log ", "Q3A"}) {
        EXPECT_EQ(logimport::FindLogKindOfListEntry(text), nullptr) << '"' << text << '"';
    }
}

TEST(LogKinds, TheUnattendedRunTakesClientStandardAndQ3ArenaLogsOnly)
{
    // The number arrives as a double, and only a whole value equal to 0, 1, 2 or 5 is taken. So
    // -0.0 counts as 0, while 1.5, 1e300, infinity and NaN are refused.
    const struct
    {
        double number;
        bool taken;
    } cases[] = {
        {0, true},
        {1, true},
        {2, true},
        {5, true},
        {3, false}, // dedicated server logs
        {4, false}, // demos
        {6, false},
        {-1, false},
        {1.5, false},
        {-0.0, true},
        {1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logimport::UnattendedLogKindCode(c.number), c.taken) << c.number;
}

TEST(LogKinds, ANumberThatIsNoGameFamilyEnablesWhatAnyOtherGameDoes)
{
    // The array is indexed by code. For other families only codes 0 and 5 are enabled, and every
    // listed out-of-range family gets that same array.
    const auto other = logimport::EnabledLogKinds(logimport::OtherGameFamily);
    EXPECT_EQ(other, (std::array<bool, logimport::LogKindCount>{true, false, false, false, false, true}));
    for (const int family : {-1, 3, 31, 32, INT_MAX, INT_MIN})
        EXPECT_EQ(logimport::EnabledLogKinds(family), other) << family;
}

} // namespace
