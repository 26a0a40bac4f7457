/*
 * Drives ExportHtml through a fixture whose section writers only log their names, checking which
 * sections run and in what order, what the recording interface is asked or shown, which files land
 * in the site folder, and how the selection and collection are left afterwards. The fixture wires
 * one request to its own options, collection, selection and interface, so a test edits those
 * members and calls ExportHtml; unattended tests also pass the auto-exec settings, whose switches
 * then choose sections.
 */
#include "export/ExportDriver.h"

#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using exporting::ExportRunMode;

struct Fixture
{
    testsupport::TempHome home;
    store::KVOptions options;
    store::Collection collection;
    shared::SelectionState selection;
    testsupport::RecordingUserInterface ui;
    exporting::AutoExecSettings autoExec;
    std::vector<std::string> calls;
    // Members are built in declaration order, so options, collection, selection and ui already
    // exist when the request takes them; the request must stay declared after them.
    exporting::ExportRequest request{ExportRunMode::Interactive, options, collection, selection, ui};

    Fixture()
    {
        // This banner in the program folder is what the export copies into the site's images
        // folder.
        home.Write("program/velmbanner.jpg", "top");
        fs::create_directories(home.path() / "site");
        options.HTMLDir = (home.path() / "site").string();
        options.UseTemplate = 0;
        collection.LastTypeOfScoreID = 1;
        collection.TypeOfScoreNames = {"", "Frags"};
        collection.TypeDisplay = {false, false};
        // The auto-exec folder ends in a slash while the options folder does not; the sort name
        // must match the category name exactly, as the lowercase "frags" case shows.
        autoExec.HTMLDir = options.HTMLDir + "/";
        autoExec.SortTableBy = "Frags";
        request.ProgramFolder = home.path() / "program";
        auto& s = request.Sections;
        Set(s.PlayersToHTML, "players");
        Set(s.HTMLHighScores, "highscores");
        Set(s.RankingToHTML, "ranking");
        Set(s.ClanTeamTablesToHTML, "clans");
        Set(s.MapsAndGamesToHTML, "maps");
        Set(s.PlayerDebriefToHTML, "debriefs");
        Set(s.TeamDebriefToHTML, "teamdebriefs");
        Set(s.FrontPageToHTML, "main");
        Set(s.LegendToHTML, "legend");
        request.TemplateSite = [this](exporting::ExportSession&) {
            calls.push_back("template");
            return true;
        };
    }
    // Each section records itself and what it found, then leaves the selection disturbed.
    void Set(exporting::SectionWriter& writer, std::string name)
    {
        // A writer logs "(dirty)" when it finds the selection changed, then changes it itself; the
        // expected logs carry no such mark, which shows the driver restores these fields before
        // every section. Only the ranking writer can fail, and only when failRanking is set.
        writer = [this, name](exporting::ExportSession& s) {
            const bool clean = !s.Selection.ClansAsPlayers &&
                               s.Selection.SelectionMode == shared::DataSelectionMode::TreeOrChoosers &&
                               !s.Selection.TreeCtrlSelect;
            calls.push_back(clean ? name : name + " (dirty)");
            s.Selection.ClansAsPlayers = true;
            s.Selection.SelectionMode = shared::DataSelectionMode::LastXMaps;
            s.Selection.TreeCtrlSelect = true;
            s.Selection.SelectedGameID = 7;
            return name != "ranking" || !failRanking;
        };
    }
    // Sets the seven optional section switches together; the front page and legend are not among
    // them and still run when all seven are off.
    void AllSections(std::int16_t on)
    {
        options.ExIndvPlayer = options.ExHighScore = options.ExRanking = options.ClanTeamTables = options.ExMap =
            options.ExDebrief = options.TeamDebrief = on;
    }
    bool failRanking = false;
};

TEST(ExportDriver, AllSectionsOffWritesOnlyFrontPageAndLegendThenResets)
{
    Fixture f;
    f.AllSections(0);
    f.selection.SelectedGameID = 3;
    f.selection.WeaponFilter = 2;
    f.selection.CurrentView = shared::TableView::Regular;
    f.collection.SortTypeID = 4;
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::Done);
    // Only the two pages outside the switches are written and the load-pages question is asked
    // once; afterwards the selection is back to no game, no weapon filter and the ranking view,
    // the sort is cleared and the collection is marked changed.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"main", "legend"}));
    EXPECT_EQ(f.ui.questions, std::vector<std::string>{std::string(exporting::LoadPagesQuestion)});
    EXPECT_TRUE(fs::exists(f.home.path() / "site" / "images" / "velmbanner.jpg"));
    EXPECT_EQ(f.selection.SelectedGameID, -1);
    EXPECT_EQ(f.selection.WeaponFilter, 0);
    EXPECT_EQ(f.selection.CurrentView, shared::TableView::Ranking);
    EXPECT_FALSE(f.selection.ClansAsPlayers);
    EXPECT_EQ(f.collection.SortTypeID, 0);
    EXPECT_TRUE(f.collection.DataBaseChanged);
}

TEST(ExportDriver, SectionsRunInOrderEachFromAPlainSelectionAndAFailureDoesNotStopTheRest)
{
    Fixture f;
    f.AllSections(1);
    f.failRanking = true;
    f.selection.SelectionMode = shared::DataSelectionMode::LastXMaps; // what the main window showed
    // The ranking failure turns the outcome into DoneWithFailures, yet every later section still
    // runs, and the LastXMaps mode the main window had never reaches a writer.
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::DoneWithFailures);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"players", "highscores", "ranking", "clans", "maps", "debriefs",
                                                 "teamdebriefs", "main", "legend"}));
}

TEST(ExportDriver, TemplateSiteReplacesThePlainWritersAndStillResets)
{
    Fixture f;
    f.AllSections(1);
    f.options.UseTemplate = 1;
    f.selection.SelectedGameID = 3;
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::Done);
    // With templates on, the template writer stands in for every plain writer and no question is
    // asked, though the images folder is still made and the selection still reset.
    EXPECT_EQ(f.calls, std::vector<std::string>{"template"});
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_TRUE(fs::is_directory(f.home.path() / "site" / "images"));
    EXPECT_EQ(f.selection.SelectedGameID, -1);
}

TEST(ExportDriver, MissingFolderUnknownSortCategoryOrMissingTemplateWriterWritesNothing)
{
    Fixture missing;
    missing.options.HTMLDir = (missing.home.path() / "nowhere").string();
    EXPECT_EQ(exporting::ExportHtml(missing.request), ExportOutcome::FolderNotFound);
    EXPECT_TRUE(missing.calls.empty());
    EXPECT_EQ(missing.ui.messages, std::vector<std::string>{std::string(exporting::HtmlFolderNotFoundMessage)});
    EXPECT_FALSE(fs::exists(missing.home.path() / "nowhere"));

    Fixture badSort;
    badSort.request.Mode = ExportRunMode::Unattended;
    badSort.autoExec.SortTableBy = "frags";
    // The sort name differs only in case, yet it stops the run before any writer and before the
    // collection is marked changed.
    EXPECT_EQ(exporting::ExportHtml(badSort.request, &badSort.autoExec), ExportOutcome::InvalidSortCategory);
    EXPECT_TRUE(badSort.calls.empty());
    EXPECT_FALSE(badSort.collection.DataBaseChanged);

    // Templates asked for and no template writer: never a silent success, and no plain site instead.
    Fixture noTemplate;
    noTemplate.AllSections(1);
    noTemplate.options.UseTemplate = 1;
    noTemplate.request.TemplateSite = nullptr;
    EXPECT_EQ(exporting::ExportHtml(noTemplate.request), ExportOutcome::TemplateSiteNotAvailable);
    EXPECT_TRUE(noTemplate.calls.empty());
    EXPECT_EQ(noTemplate.ui.messages,
              std::vector<std::string>{std::string(exporting::TemplateSiteNotAvailableMessage)});
    EXPECT_FALSE(fs::exists(noTemplate.home.path() / "site" / "images"));
}

TEST(ExportDriver, UnattendedRunTakesTheFileSwitchesAndAsksOnlyWhenItStaysOpen)
{
    // Runs once with the program set to close after the export (1) and once staying open (0); only
    // the second asks its question.
    for (std::int16_t close : {1, 0}) {
        Fixture f;
        f.request.Mode = ExportRunMode::Unattended;
        f.options.ClanTeamTables = 1; // the collection's own, kept by the run
        f.autoExec.RankingTable = 1;
        f.autoExec.CloseKorvalo = close;
        f.autoExec.TopLogo = "velmbanner.jpg";
        f.home.Write("site/old.html", "kept");
        EXPECT_EQ(exporting::ExportHtml(f.request, &f.autoExec), ExportOutcome::Done);
        // ClanTeamTables comes from the options and RankingTable from the auto-exec settings, so
        // just those two sections run before the front page and legend, and files already in the
        // site folder survive.
        EXPECT_EQ(f.calls, (std::vector<std::string>{"ranking", "clans", "main", "legend"}));
        EXPECT_EQ(f.ui.questions.size(), close == 1 ? 0u : 1u);
        EXPECT_TRUE(fs::exists(f.home.path() / "site" / "old.html"));
        EXPECT_TRUE(fs::exists(f.home.path() / "site" / "images" / "velmbanner.jpg"));
        EXPECT_EQ(f.selection.SelectedGameID, -1);
    }
}

TEST(ExportDriver, RealTimeExportKeepsItsGameAndAsksNothing)
{
    Fixture f;
    // A real-time export keeps the chosen game (5) and asks nothing; the front page and legend are
    // swapped for silent writers.
    f.request.Mode = ExportRunMode::RealTime;
    f.selection.SelectedGameID = 5;
    f.home.Write("site/old.html", "kept");
    f.request.Sections.FrontPageToHTML = [&](exporting::ExportSession&) { return true; };
    f.request.Sections.LegendToHTML = [&](exporting::ExportSession&) { return true; };
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::Done);
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_EQ(f.selection.SelectedGameID, 5);
    EXPECT_EQ(f.selection.CurrentView, shared::TableView::Ranking);
}

TEST(ExportDriver, BodyTagCarriesOnlyTheColoursThatAreSet)
{
    store::KVOptions options;
    // The quote string passed in wraps each colour and the wallpaper while BGCOLOR is written
    // bare; clearing every colour leaves a plain body tag, and an empty general font still gives
    // an empty FACE.
    EXPECT_EQ(exporting::MakePageBodyTag(options, "\""),
              "<body text=\"Black\" link=\"Navy\" vlink=\"Purple\" BACKGROUND=\"images/wall3.jpg\" BGCOLOR=White>");
    options.TextCol = options.LinkCol = options.VLinkCol = options.WallPaper = options.BackCol = "";
    EXPECT_EQ(exporting::MakePageBodyTag(options, "\""), "<body>");
    options.GenFont = "";
    EXPECT_EQ(exporting::MakePageTableStart(options, "\""),
              "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle><FONT SIZE=\"12\" FACE=\"\">");
}

} // namespace

namespace {

TEST(ExportDriver, MarksItselfRunningForItsSpanOnly)
{
    Fixture f;
    f.AllSections(0);
    f.options.ExRanking = 1;
    bool running = false;
    // The driver sets this flag for the whole run: the ranking writer records it as true, and it
    // reads false once ExportHtml returns.
    f.request.ExportRunning = &running;
    std::vector<bool> seen;
    f.request.Sections.RankingToHTML = [&](exporting::ExportSession&) {
        seen.push_back(running);
        return true;
    };
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::Done);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(running);

    // An export that stops early clears it too.
    f.options.HTMLDir = (f.home.path() / "missing").string();
    // Preset to true, so the early FolderNotFound return has to clear it itself.
    running = true;
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::FolderNotFound);
    EXPECT_FALSE(running);
}

} // namespace
