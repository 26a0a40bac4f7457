/*
 * Checks how TransferOpsToVars turns the export dialog's values into stored options, category
 * display flags and template-site switches, and how the dialog checks judge graph sizes, folders,
 * fonts and auto-exec file names. Each test starts from Values, which holds valid sizes and fonts,
 * so a case changes only the field it is about. The transfer is all-or-nothing: a bad graph size
 * returns the CheckGraphSizes message and writes nothing, and an empty string means everything was
 * stored.
 */
#include "export/ExportDialogValues.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// A collection's category table with `last` categories, every one displayed.
store::TypeOfScoreTable Categories(int last)
{
    // Entries are indexed by category id, so the vectors hold last + 2 flags to cover ids 1
    // through last; Categories(22) gives 24 entries, all shown, so any flag a test finds false was
    // written by the transfer.
    store::TypeOfScoreTable t;
    t.LastTypeOfScoreID = last;
    t.TypeOfScoreNames.assign(static_cast<std::size_t>(last) + 2, "");
    t.TypeDisplay.assign(static_cast<std::size_t>(last) + 2, true);
    return t;
}

exporting::ExportDialogValues Values(int categories)
{
    exporting::ExportDialogValues values;
    exporting::AutoExecDialogValues& v = values.AutoExec;
    v.GraphWidth = "640";
    v.GraphHeight = "480";
    v.GenFont = "Arial";
    v.SpecFont = "Courier";
    v.LogTypeText = "Standard Log";
    v.TypeOfScoreToExport.assign(static_cast<std::size_t>(categories), false);
    // The dialog shows at most 41 category boxes; with 45 categories, boxes 0 to 40 stand for ids
    // 1 to 41 and ids 42 to 45 have no box.
    values.CategoryBoxes = std::min(categories, 41);
    values.SortPosition = 2;
    return values;
}

TEST(ExportDialogTransfer, NumberBoxesAndListsBecomeOptions)
{
    struct Case
    {
        std::string name;
        std::function<void(exporting::ExportDialogValues&)> set;
        std::function<bool(const store::KVOptions&)> holds;
    };
    // Traced through the cases: " 1 2" drops its blanks and reads 12 with the limit on; 2.5 rounds
    // to the even 2; "&H10" is hexadecimal 16; sort position 4 gives category id 5 and no choice
    // (-1) gives 0, one more than the position both times.
    const std::vector<Case> cases = {
        {"top players read as a number box", [](auto& v) { v.AutoExec.OnlyTopXPlayer = " 1 2"; },
         [](const auto& o) { return o.OnlyTopXPlayer == 1 && o.TopXPlayer == 12; }},
        {"a top of 0 or less switches the limit off but is kept", [](auto& v) { v.AutoExec.OnlyTopXPlayer = "-3"; },
         [](const auto& o) { return o.OnlyTopXPlayer == 0 && o.TopXPlayer == -3; }},
        {"whole numbers round halves to even", [](auto& v) { v.AutoExec.MinKillsOfPlayer = "2.5"; },
         [](const auto& o) { return o.PlayerFragLimit == 2; }},
        {"text that is no number reads as 0", [](auto& v) { v.AutoExec.MinKillsPerMap = "many"; },
         [](const auto& o) { return o.MinKillsPerMap == 0; }},
        {"a hexadecimal box", [](auto& v) { v.AutoExec.MaxGraphPlayer = "&H10"; },
         [](const auto& o) { return o.MaxGraphPlayer == 16; }},
        {"the sort list's position is the category id", [](auto& v) { v.SortPosition = 4; },
         [](const auto& o) { return o.SortBy == 5; }},
        {"no sort entry chosen gives 0", [](auto& v) { v.SortPosition = -1; },
         [](const auto& o) { return o.SortBy == 0; }},
        {"demo logs keep their code", [](auto& v) { v.AutoExec.LogTypeText = "Demo"; },
         [](const auto& o) { return o.LogType == 4; }},
        {"Q3A server logs", [](auto& v) { v.AutoExec.LogTypeText = "Q3A Server Log"; },
         [](const auto& o) { return o.LogType == 5; }},
        {"the empty game list gives the Quake II family", [](auto& v) { v.AutoExec.Quake1Or2 = ""; },
         [](const auto& o) { return o.Quake1Or2Log == 1; }},
        {"graph sizes within bounds, blanks ignored", [](auto& v) { v.AutoExec.GraphWidth = "30 000"; },
         [](const auto& o) { return o.GraphWidth == 30000 && o.GraphHeight == 480; }},
        {"mission parameters go to entries 1 to 6",
         [](auto& v) { v.AutoExec.MissionParameters = {"a", "b", "c", "d", "e", "f"}; },
         [](const auto& o) { return o.MissionParameters[1] == "a" && o.MissionParameters[6] == "f"; }},
        {"check boxes are 0 or 1",
         [](auto& v) {
             v.ClanTeamTables = true;
             v.AutoExec.TeamDebriefs = true;
         },
         [](const auto& o) { return o.ClanTeamTables == 1 && o.TeamDebrief == 1 && o.ExCTF == 0; }},
    };
    // Every case starts from fresh values, options, categories and switches, so no edit carries
    // into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto values = Values(22);
        c.set(values);
        store::KVOptions options;
        auto categories = Categories(22);
        templatesite::TemplateSiteSwitches switches;
        ASSERT_EQ(exporting::TransferOpsToVars(values, options, categories, switches), "");
        EXPECT_TRUE(c.holds(options));
    }
}

TEST(ExportDialogTransfer, CategoriesWithoutABoxKeepTheirFlagAndTheSwitchesAreSet)
{
    // With 45 categories and 41 boxes, box 0 is ticked so id 1 is shown, the other boxes are
    // unticked so ids 2 to 41 are hidden, and ids 42 to 45 keep the flag the table already had.
    auto values = Values(45);
    values.AutoExec.TypeOfScoreToExport[0] = true;
    values.AutoExec.TypeOfScoreToExport[43] = false; // no box: not taken over
    values.Legend = true;
    values.DatabaseInfo = true;
    store::KVOptions options;
    auto categories = Categories(45);
    // Id 44 starts hidden and has no box, so it must stay hidden; id 45 starts shown and stays
    // shown.
    categories.TypeDisplay[44] = false;
    templatesite::TemplateSiteSwitches switches;
    ASSERT_EQ(exporting::TransferOpsToVars(values, options, categories, switches), "");
    EXPECT_TRUE(categories.TypeDisplay[1]);
    EXPECT_FALSE(categories.TypeDisplay[2]);
    EXPECT_FALSE(categories.TypeDisplay[41]);
    EXPECT_TRUE(categories.TypeDisplay[42]);
    EXPECT_FALSE(categories.TypeDisplay[44]);
    EXPECT_TRUE(categories.TypeDisplay[45]);
    EXPECT_EQ(switches.ExLegend, 1);
    EXPECT_EQ(switches.ExDatabaseInfo, 1);
    EXPECT_EQ(switches.ExRankingByMapName, 0);
    // The transfer ran to its end: the settings after the boxes are stored too.
    values.AutoExec.UseTemplate = false;
    values.AutoExec.GamesMapsLegend = false;
    ASSERT_EQ(exporting::TransferOpsToVars(values, options, categories, switches), "");
    EXPECT_EQ(options.UseTemplate, 0);
    EXPECT_EQ(options.GamesMapsLegend, 0);
}

TEST(ExportDialogTransfer, AGraphSizeOutsideItsBoundsRefusesTheWholeTransfer)
{
    // Each pair is out of bounds on one side: 29 is below 30, 30001 is above 30000, and an empty,
    // wordy or negative box is refused the same way.
    for (const auto& [width, height] : std::vector<std::pair<std::string, std::string>>{
             {"29", "480"}, {"640", "30001"}, {"", "480"}, {"wide", "480"}, {"640", "-480"}}) {
        SCOPED_TRACE(width + " x " + height);
        auto values = Values(22);
        values.AutoExec.GraphWidth = width;
        values.AutoExec.GraphHeight = height;
        // A changed folder, unticked boxes and a ticked legend give the transfer something to
        // overwrite, so an unchanged result shows nothing was written.
        values.AutoExec.HTMLDir = "/elsewhere/";
        values.AutoExec.TypeOfScoreToExport.assign(22, false);
        values.Legend = true;
        const store::KVOptions before;
        store::KVOptions options = before;
        auto categories = Categories(22);
        templatesite::TemplateSiteSwitches switches;
        const std::string message = exporting::TransferOpsToVars(values, options, categories, switches);
        EXPECT_NE(message.find("from 30 to 30000"), std::string::npos) << message;
        EXPECT_EQ(message, exporting::CheckGraphSizes(values));
        // Nothing is stored on a refusal: the options equal their defaults, id 1 stays shown
        // although box 0 is unticked, and the legend switch stays off.
        EXPECT_TRUE(options == before);
        EXPECT_TRUE(categories.TypeDisplay[1]);
        EXPECT_EQ(switches.ExLegend, 0);
    }
}

TEST(ExportDialogChecks, FolderAndFontsInOrder)
{
    testsupport::TempHome home;
    const std::string folder = home.path().string() + "/";
    const std::string missing = (home.path() / "missing").string();
    struct Case
    {
        std::string html;
        bool exportHtml;
        std::string specFont;
        bool forExport;
        std::string message;
    };
    // The cases show the order of checks: the folder is judged before the fonts, so an empty
    // folder with HTML export on reports the folder even when the font is empty too, and a folder
    // that does not exist is refused even when only saving.
    const std::vector<Case> cases = {
        {"", true, "Courier", false, "You have to select a dir for HTML!"},
        {"", true, "", true, "You have to select a dir for HTML!"},
        // Saving the settings stores an empty folder; an export needs one.
        {"", false, "Courier", false, ""},
        {"", false, "Courier", true, "HTML directory is invalid ()"},
        {missing, false, "Courier", false, "HTML directory is invalid (" + missing + ")"},
        {folder, true, "", false, "You have to specify the fonts!"},
        {folder, true, "Courier", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html + (c.forExport ? " export" : " save"));
        auto values = Values(22);
        values.AutoExec.HTMLDir = c.html;
        values.AutoExec.ExportHTML = c.exportHtml;
        values.AutoExec.SpecFont = c.specFont;
        EXPECT_EQ(exporting::CheckExportSettings(values, c.forExport), c.message);
    }
}

TEST(ExportDialogChecks, AutoExecFileNamesEndInKvc)
{
    // The .kvc ending is matched without regard to case and only as an extension, so a bare name
    // "kvc" or another extension such as .txt still gets .kvc appended.
    for (const auto& [chosen, written] :
         std::vector<std::pair<std::string, std::string>>{{"/tmp/run", "/tmp/run.kvc"},
                                                          {"/tmp/run.kvc", "/tmp/run.kvc"},
                                                          {"/tmp/RUN.KVC", "/tmp/RUN.KVC"},
                                                          {"/tmp/run.txt", "/tmp/run.txt.kvc"},
                                                          {"/tmp/kvc", "/tmp/kvc.kvc"}})
        EXPECT_EQ(exporting::AutoExecFileName(chosen), written) << chosen;
}

} // namespace
