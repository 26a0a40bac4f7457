/*
 * Tests two exporting calls. SetHTMLSpecificVarsAccordingToOps turns saved options and a
 * collection into range names and a page style. SetHTMLOpsAccordingToAutoExec copies
 * unattended-run settings into the options, the style and the collection's display flags, and
 * reports a refused sort name through the user interface. Each case builds its own collection and
 * settings because both calls change what they are given.
 */
#include "export/ExportOptions.h"

#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

namespace {

// Map 41 is listed last but belongs to game 4, not the last game. The score names hold "Frags"
// twice (1 and 3) and "frags" once, so the tests can tell index, case and last-match choices
// apart.
store::Collection TwoGames()
{
    store::Collection c;
    c.GameCount = 2;
    c.GameNames = {"Old League", "New League"};
    c.GameIDs = {4, 9};
    c.MapCount = 3;
    c.MapNames = {"e1m1", "dm4", "q2dm1"};
    c.MapIDs = {40, 90, 41};
    c.MapGameIDs = {4, 9, 4}; // the last map went into the older game
    c.MapPatchNames = {"CTF", "Deathmatch", "Rocket Arena"};
    c.LastTypeOfScoreID = 3;
    c.TypeOfScoreNames = {"", "Frags", "frags", "Frags", ""};
    c.TypeDisplay = {false, false, false, false, false};
    return c;
}

// Only export flags 0 and 2 are set; the autoexec test expects them to turn on display entries 1
// and 3, one place higher.
exporting::AutoExecSettings Settings()
{
    exporting::AutoExecSettings s;
    s.HTMLDir = "/srv/site";
    s.GameName = "Imported Game";
    s.PatchName = "Imported Patch";
    s.GeneralHTMLFont = "arial";
    s.SpecialHTMLFont = "";
    s.SortTableBy = "Frags";
    s.RankingTable = 1;
    s.CloseKorvalo = 1;
    s.TypeOfScoreExport[0] = 1;
    s.TypeOfScoreExport[2] = 1;
    return s;
}

TEST(ExportOptions, SavedOptionsGiveStyleAndRangeNames)
{
    struct Case
    {
        int range;
        std::string game, patch;
    };
    // Range 0 keeps the patch passed in. Ranges 1 and 2 take the last map's patch, and range 2
    // also takes that map's name as the game name.
    const Case cases[] = {
        {0, "All Games", "First Patch"},
        {1, "New League", "Rocket Arena"},
        {2, "q2dm1", "Rocket Arena"}, // the last map's own name
    };
    for (const auto& c : cases) {
        const auto collection = TwoGames();
        store::KVOptions options;
        options.ExRange = static_cast<std::int16_t>(c.range);
        // Sorting goes by index: 2 selects the lowercase "frags", not the first "Frags".
        options.SortBy = 2;
        options.HTMLDir = "/srv/site";
        options.GenFont = "arial, helvetica";
        options.FontSpe = "";
        site::PageStyle style;
        exporting::SetHTMLSpecificVarsAccordingToOps(options, collection, "First Patch", style);
        EXPECT_EQ(options.GameName, c.game) << c.range;
        EXPECT_EQ(options.PatchName, c.patch) << c.range;
        // A trailing slash is added to the folder, and the images folder is derived from it.
        EXPECT_EQ(options.HTMLDir, "/srv/site/");
        EXPECT_EQ(style.ImagesDir, "/srv/site/images/");
        EXPECT_EQ(style.GenFontOpen, "<FONT FACE=\"arial, helvetica\">");
        EXPECT_EQ(style.GenFontClose, "</FONT>");
        EXPECT_EQ(style.SpecFontOpen, ""); // no special font: no tags at all
        EXPECT_EQ(style.SpecFontClose, "");
        EXPECT_EQ(style.ExportSortID, 2);
        EXPECT_EQ(style.ExportSortName, "frags");
    }

    // Nothing loaded: the range names stay as they were, nothing breaks.
    store::KVOptions options;
    options.ExRange = 2;
    options.GameName = "kept";
    site::PageStyle style;
    // With no maps loaded, range 2 has nothing to name, so the old GameName is left as it was.
    exporting::SetHTMLSpecificVarsAccordingToOps(options, store::Collection{}, "", style);
    EXPECT_EQ(options.GameName, "kept");
}

TEST(ExportOptions, AutoExecValuesReachTheOptionsAndKeepWhatTheFileDoesNotCarry)
{
    auto collection = TwoGames();
    store::KVOptions options;
    options.UseTemplate = 0;
    options.ClanTeamTables = 1;
    options.WeaponRanking = 1;
    options.GamesMapsLegend = 0;
    options.TopXPlayer = 17;
    options.OnlyTopXPlayer = 1;
    options.MinKillsPerMap = 6;
    site::PageStyle style;
    testsupport::RecordingUserInterface ui;

    // A sort name that matches gives true and writes no message.
    ASSERT_TRUE(exporting::SetHTMLOpsAccordingToAutoExec(Settings(), options, collection, style, ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(options.HTMLDir, "/srv/site/");
    EXPECT_EQ(style.ImagesDir, "/srv/site/images/");
    EXPECT_EQ(options.ExRanking, 1);
    EXPECT_EQ(options.ExCloseKorvalo, 1);
    EXPECT_EQ(options.GameName, "Imported Game");
    EXPECT_EQ(options.PatchName, "Imported Patch");
    EXPECT_EQ(options.GenFont, "arial");
    EXPECT_EQ(style.GenFontOpen, "<FONT FACE=\"arial\">");
    EXPECT_EQ(style.SpecFontOpen, "");
    // Exact, case-counting match; a later equal name wins.
    EXPECT_EQ(options.SortBy, 3);
    EXPECT_EQ(style.ExportSortID, 3);
    EXPECT_EQ(style.ExportSortName, "Frags");
    EXPECT_EQ(collection.TypeDisplay, (std::vector<bool>{false, true, false, true, false}));
    // Not in the file: the collection's own values.
    EXPECT_EQ(options.UseTemplate, 0);
    EXPECT_EQ(options.ClanTeamTables, 1);
    EXPECT_EQ(options.WeaponRanking, 1);
    EXPECT_EQ(options.GamesMapsLegend, 0);
    EXPECT_EQ(options.MinKillsPerMap, 6);
    // OnlyShowTopXPlayer 0 switches the limit off but keeps the number.
    EXPECT_EQ(options.OnlyTopXPlayer, 0);
    EXPECT_EQ(options.TopXPlayer, 17);
}

TEST(ExportOptions, AutoExecRangeNamesTheGameThatHoldsTheLastMap)
{
    // Range 0 keeps the settings' game name, 1 takes the last game, and 2 takes the game holding
    // map 41. The patch always stays the settings' own, unlike in the saved-options path.
    const std::pair<int, std::string> cases[] = {{0, "Imported Game"}, {1, "New League"}, {2, "Old League"}};
    for (const auto& [range, game] : cases) {
        auto collection = TwoGames();
        auto settings = Settings();
        settings.ExportMapsGamesRange = static_cast<std::int16_t>(range);
        store::KVOptions options;
        site::PageStyle style;
        testsupport::RecordingUserInterface ui;
        ASSERT_TRUE(exporting::SetHTMLOpsAccordingToAutoExec(settings, options, collection, style, ui));
        EXPECT_EQ(options.GameName, game) << range;
        EXPECT_EQ(options.PatchName, "Imported Patch") << range;
    }
}

TEST(ExportOptions, AutoExecCategoriesBeyondTheFlagsStayExportedAndUnknownSortIsRefused)
{
    auto collection = TwoGames();
    // Only 46 stays off while 47 and 48 are shown, so the categories past the flags are exported
    // without a flag of their own.
    collection.LastTypeOfScoreID = 48;
    collection.TypeOfScoreNames.resize(49);
    collection.TypeOfScoreNames[48] = "Late";
    collection.TypeDisplay.assign(49, false);
    auto settings = Settings();
    settings.SortTableBy = "Late";
    store::KVOptions options;
    site::PageStyle style;
    testsupport::RecordingUserInterface ui;
    ASSERT_TRUE(exporting::SetHTMLOpsAccordingToAutoExec(settings, options, collection, style, ui));
    EXPECT_FALSE(collection.TypeDisplay[46]);
    EXPECT_TRUE(collection.TypeDisplay[47]);
    EXPECT_TRUE(collection.TypeDisplay[48]);
    EXPECT_EQ(options.SortBy, 48);

    // "FRAGS" fails because matching counts case, and "1" is not read as an index. "" is refused
    // even though empty names exist.
    for (const char* sort : {"FRAGS", "1", ""}) {
        settings.SortTableBy = sort;
        testsupport::RecordingUserInterface refused;
        EXPECT_FALSE(exporting::SetHTMLOpsAccordingToAutoExec(settings, options, collection, style, refused)) << sort;
        // Each refusal writes exactly one message, the shared constant, and nothing else.
        EXPECT_EQ(refused.messages, std::vector<std::string>{std::string(exporting::InvalidSortCategoryMessage)});
    }
}

} // namespace
