/*
 * Tests of the template-site HTML export, each driving exporting::ExportHtml, or
 * ExportHTMLWithTemplates directly, against a Fixture built in a temporary home. The Fixture
 * replaces every section writer with a stub that records its page, notes whether it found a plain
 * selection, then disturbs the selection, so a test can tell whether the export resets it before
 * each section. The stubs and the settings' Abort pair share the fixture's abort flag, which lets
 * a test press Escape after a chosen page. Tests then compare the site folder's files and
 * contents, the messages, status lines and questions shown, and the outcome against what a
 * complete, stopped or failed export should leave.
 */
#include "templatesite/TemplateExport.h"

#include "export/ExportDriver.h"
#include "shared/FileKind.h"
#include "support/ExchangingChild.h"
#include "support/InChild.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using exporting::ExportRunMode;
using templatesite::TemplateSiteRun;

// Joins the message boxes and then the status lines, each followed by a newline, so a test can
// search all text shown to the user at once and print it when an expectation fails.
std::string AllText(const testsupport::RecordingUserInterface& ui)
{
    std::string text;
    for (const auto* list : {&ui.messages, &ui.statusTexts})
        for (const auto& line : *list)
            text += line + "\n";
    return text;
}

// An export of an empty collection into home/site with the template site plugged in; every
// section writer is replaced by one that writes its entry page and records its call.
struct Fixture
{
    // Declared first so that home.path() is usable when site is initialised further down.
    testsupport::TempHome home;
    store::KVOptions options;
    store::Collection collection;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    testsupport::RecordingUserInterface ui;
    // view and request hold references to the members above; those are declared earlier, so they
    // are constructed before either of these.
    views::ViewContext view{collection, selection, results, display, controls, ui};
    exporting::ExportRequest request{ExportRunMode::Interactive, options, collection, selection, ui};
    templatesite::TemplateSiteSettings settings;
    std::vector<std::string> calls;
    // Read by the settings' Abort check; a stub sets it once it has handled the page named by
    // abortAfter.
    bool abort = false;
    // Counts calls to the Abort pair's clearing function, which also resets abort to false.
    int abortClears = 0;
    fs::path site = home.path() / "site";

    Fixture()
    {
        fs::create_directories(site);
        // The trailing slash matches the form IsUsableHtmlFolder is shown to accept, as in
        // "/tmp/site/".
        options.HTMLDir = site.string() + "/";
        options.UseTemplate = 1;
        // With DefaultTemplate on, the export copies the templates' style sheet into the site;
        // StyleSheetIsCopiedOnlyWithTheDefaultTemplates checks both settings.
        options.DefaultTemplate = 1;
        request.ProgramFolder = home.path() / "program";
        // Tests expect this exact text in the site's style sheet when the copy happens, and "old"
        // or "mine" when it does not.
        home.Write("program/templates/korvalo.css", "body { margin: 0 }");
        // Writes a top and a bottom for every kind TemplateFilesOfKind returns files for, so no
        // template is missing unless a test removes one.
        for (int kind = 1; kind <= 15; ++kind)
            if (const auto files = templatesite::TemplateFilesOfKind(kind)) {
                // The concurrency test checks that each published page starts with exactly this
                // top, CRLF included.
                home.Write("program/templates/" + std::string(files->Top), "<html><body>\r\n");
                home.Write("program/templates/" + std::string(files->Bottom), "</body></html>\r\n");
            }
        settings.View = &view;
        settings.TemplateFolder = templatesite::DefaultTemplateFolder(request.ProgramFolder);
        // The first function reports a pending Escape and the second clears it;
        // EscapeBeforeTheExportIsForgotten... expects a pending Escape to be cleared before any
        // section runs.
        settings.Abort = {[this] { return abort; },
                          [this] {
                              abort = false;
                              ++abortClears;
                          }};
        // Every section gets a stub; a test that wants a section without a writer sets it to
        // nullptr afterwards.
        auto& s = settings.Sections;
        Set(s.WriteHighscorePages, "indhigh.html");
        Set(s.WriteRankingPages, "rank0.html");
        Set(s.WriteGameAndMapPages, "indmap.html");
        Set(s.WritePlayerDebriefs, "inddeb.html");
        Set(s.WriteRankingByMapNamePages, "indmbn.html");
        Set(s.WriteDatabaseInfoPage, "dbinfo.html");
        Set(s.WriteFrontPage, "indmain.html");
        Set(s.WriteLegendPage, "legend.html");
        // ExportHtml reaches the template export only through this hook, so every run in these
        // tests uses the fixture's settings and stubs.
        request.TemplateSite = [this](exporting::ExportSession& session) {
            return templatesite::ExportHTMLWithTemplates(session, settings);
        };
    }

    // The writer records the page it writes and the selection it found, then disturbs it.
    void Set(templatesite::TemplateSectionWriter& writer, std::string page)
    {
        // page is captured by value because the parameter is gone once Set returns.
        writer = [this, page](TemplateSiteRun& run) {
            // Plain means clans are not counted as players and selection is by tree or choosers;
            // any other state marks the call "(dirty)", and the first test expects no such marks.
            const bool clean = !run.Selection().ClansAsPlayers &&
                               run.Selection().SelectionMode == shared::DataSelectionMode::TreeOrChoosers;
            calls.push_back(clean ? page : page + " (dirty)");
            // Leaves the selection disturbed so that the next stub sees "(dirty)" unless the
            // export resets it between sections.
            run.Selection().ClansAsPlayers = true;
            run.Selection().SelectionMode = shared::DataSelectionMode::ScoresByMaps;
            // The front-page stub takes a snapshot of the index rows at the time it runs. With
            // indmap.html skipped the snapshot is
            // "indhigh.html;rank0.html;inddeb.html;indmbn.html;dbinfo.html;", and legend.html is
            // missing because its section runs after the front page.
            if (page == "indmain.html") {
                std::string rows;
                for (const auto& row : run.ExportIndexTable)
                    rows += row.File + ";";
                frontPageRows = rows;
            }
            // Set after the call is recorded and before the page is written, so this section still
            // completes and the export stops before the next one.
            if (page == abortAfter)
                abort = true;
            // Reports success without writing an entry page, which must leave the section without
            // a front-page row.
            if (page == skipPage)
                return true;
            run.Frame.BeginTemplatePage(page);
            // The stub's result is whatever closing the page returns, so a failing WritePageFile
            // makes this section fail.
            return run.Frame.EndTemplatePage();
        };
    }

    // Sets the four section switches in the options and the three template-site Switches together,
    // all on or all off.
    void AllSwitches(std::int16_t on)
    {
        options.ExHighScore = options.ExRanking = options.ExMap = options.ExDebrief = on;
        settings.Switches = {on, on, on};
    }

    // Lists only the top level of the site, directories included, so "images" appears and files
    // inside it do not.
    std::set<std::string> Files() const
    {
        std::set<std::string> files;
        for (const auto& e : fs::directory_iterator(site))
            files.insert(e.path().filename().string());
        return files;
    }

    // The site an earlier export published, and a file of the person's own beside it.
    void PublishOldSite()
    {
        for (const char* page :
             {"indhigh.html", "rank0.html", "rank5.html", "indmap.html", "inddeb.html", "indmain.html", "korvalo.css"})
            home.Write(std::string("site/") + page, std::string("old ") + page);
        home.Write("site/notes.html", "mine");
    }
    // The pages of the site with what each holds.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> contents;
        for (const auto& e : fs::directory_iterator(site))
            if (e.is_regular_file())
                contents[e.path().filename().string()] = testsupport::ReadFileBytes(e.path());
        return contents;
    }

    // An empty abortAfter or skipPage never matches, because every page name passed to Set is
    // non-empty.
    std::string frontPageRows;
    std::string abortAfter;
    std::string skipPage;
};

// With every section switched on, the eight stubs run in order and each finds a plain selection.
// Afterwards the selection is expected back at no game, tree selection, ranking view and clans
// off, even though a game was selected before and the writers left it disturbed.
TEST(TemplateExport, SectionsRunInOrderFromAPlainSelectionAndTheFrontPageListsWhatWasWritten)
{
    Fixture f;
    f.AllSwitches(1);
    f.skipPage = "indmap.html"; // a section that wrote no entry page gets no front-page row
    f.selection.SelectedGameID = 4;
    // The text shown to the user is printed only when the outcome is not Done.
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::Done) << AllText(f.ui);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"indhigh.html", "rank0.html", "indmap.html", "inddeb.html",
                                                 "indmbn.html", "dbinfo.html", "indmain.html", "legend.html"}));
    EXPECT_EQ(f.frontPageRows, "indhigh.html;rank0.html;inddeb.html;indmbn.html;dbinfo.html;");
    // indmap.html is missing because its stub wrote nothing, and "images" is present even though
    // no stub created it.
    EXPECT_EQ(f.Files(), (std::set<std::string>{"images", "korvalo.css", "indhigh.html", "rank0.html", "inddeb.html",
                                                "indmbn.html", "dbinfo.html", "indmain.html", "legend.html"}));
    EXPECT_EQ(f.ui.questions, std::vector<std::string>{std::string(exporting::LoadPagesQuestion)});
    EXPECT_EQ(f.selection.SelectedGameID, -1);
    EXPECT_EQ(f.selection.SelectionMode, shared::DataSelectionMode::TreeOrChoosers);
    EXPECT_EQ(f.selection.CurrentView, shared::TableView::Ranking);
    EXPECT_FALSE(f.selection.ClansAsPlayers);
}

// With every section off, only the front page is written and the style sheet is copied. Stale
// files matching page names are deleted (rank5, rankmn3-1, debrief12), while differing case, a
// .htm ending, a missing number or a file inside images keep a file.
TEST(TemplateExport, OnlyOurOwnPagesAreDeleted)
{
    Fixture f;
    f.AllSwitches(0);
    for (const char* name : {"notes.html", "rank5.html", "rankmn3-1.html", "debrief12.html", "indmain.html",
                             "ranking.html", "rank.html", "rankmn3.html", "Rank5.html", "map2.htm", "korvalo.css"})
        f.home.Write("site/" + std::string(name), "old");
    f.home.Write("site/images/rank1.html", "old");
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::Done) << AllText(f.ui);
    EXPECT_EQ(f.Files(), (std::set<std::string>{"images", "notes.html", "ranking.html", "rank.html", "rankmn3.html",
                                                "Rank5.html", "map2.htm", "korvalo.css", "indmain.html"}));
    EXPECT_EQ(testsupport::ReadFileBytes(f.site / "notes.html"), "old");
    EXPECT_EQ(testsupport::ReadFileBytes(f.site / "korvalo.css"), "body { margin: 0 }");
    EXPECT_TRUE(fs::exists(f.site / "images" / "rank1.html"));
}

// Page names are recognised only in lower case with the .html ending. Where a pattern carries a
// number it must be there; rankmn takes two numbers joined by a hyphen, as rankmn12-3 is accepted
// and rankmn1, rankmn1- and rankmn-1 are not.
TEST(TemplateExport, PageNamesOfTheSite)
{
    for (const char* ours :
         {"indmain.html",   "legend.html",     "dbinfo.html",   "indmbn.html", "rank0.html",   "rank17.html",
          "rankmn1-0.html", "rankmn12-3.html", "high4.html",    "highw2.html", "highpl.html",  "indhigh.html",
          "game0.html",     "gameall.html",    "map31.html",    "indmap.html", "indmap2.html", "selboxga.html",
          "selboxag.html",  "selboxm5.html",   "debrief7.html", "inddeb.html"})
        EXPECT_TRUE(templatesite::IsTemplateSitePageName(ours)) << ours;
    for (const char* theirs : {"notes.html", "index.html", "main.html", "rank.html", "rankx.html", "rank1.htm",
                               "rank1.html.bak", "rankmn1.html", "rankmn1-.html", "rankmn-1.html", "map-1.html",
                               "RANK1.html", "highscores.html", "debrief.html", "mapx1.html"})
        EXPECT_FALSE(templatesite::IsTemplateSitePageName(theirs)) << theirs;
}

// An empty folder and the root in each spelling, including "/tmp/..", which resolves to the root,
// give FolderNotFound, exactly one message, and no section call.
TEST(TemplateExport, EmptyOrRootFolderIsRefusedAndNothingIsDeleted)
{
    for (const std::string folder : {"", "/", "//", "/tmp/.."}) {
        Fixture f;
        f.options.HTMLDir = folder;
        EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::FolderNotFound) << folder;
        EXPECT_EQ(f.ui.messages, std::vector<std::string>{std::string(exporting::HtmlFolderNotFoundMessage)});
        EXPECT_TRUE(f.calls.empty());
    }
    EXPECT_FALSE(exporting::IsUsableHtmlFolder(""));
    EXPECT_FALSE(exporting::IsUsableHtmlFolder("/"));
    EXPECT_TRUE(exporting::IsUsableHtmlFolder("/tmp/site/"));
}

TEST(TemplateExport, EscapeBeforeTheExportIsForgottenAndEscapeDuringItStopsTheRest)
{
    // An Escape still pending from an earlier task is cleared, so all eight sections run and the
    // export completes.
    Fixture earlier;
    earlier.AllSwitches(1);
    earlier.abort = true; // pressed during the import before
    EXPECT_EQ(exporting::ExportHtml(earlier.request), ExportOutcome::Done);
    EXPECT_EQ(earlier.calls.size(), 8u);

    // Escape after indmap.html stops the remaining sections, shows no browser question, and leaves
    // the old front page as the only page.
    Fixture during;
    during.AllSwitches(1);
    during.home.Write("site/indmain.html", "old");
    during.abortAfter = "indmap.html";
    EXPECT_EQ(exporting::ExportHtml(during.request), ExportOutcome::NotPublished);
    EXPECT_EQ(during.calls, (std::vector<std::string>{"indhigh.html", "rank0.html", "indmap.html"}));
    // The pages written before Escape are not published: the site is the one before.
    EXPECT_EQ(during.Files(), (std::set<std::string>{"images", "indmain.html"}));
    EXPECT_EQ(testsupport::ReadFileBytes(during.site / "indmain.html"), "old");
    EXPECT_TRUE(during.ui.questions.empty());
    // The pending Escape is expected to be cleared again once the stopped export ends.
    EXPECT_FALSE(during.abort);
}

// Escape after rank0.html, a full disk on a section page, and a full disk on the front page each
// leave every old file, the person's notes and the old rank5.html byte for byte, and name the
// unpublished pages. The complete run afterwards shows that publishing replaces pages, removes
// stale ones and leaves no staging folder.
TEST(TemplateExport, AStoppedOrFailedExportLeavesThePublishedSiteWholeAndACompleteOneReplacesIt)
{
    struct Case
    {
        const char* what;
        std::string abortAfter; // Escape once this page is written
        std::string failPage;   // this page meets a full disk
    };
    for (const auto& c : {Case{"Escape", "rank0.html", ""}, Case{"full disk", "", "indmap.html"},
                          Case{"full disk on the front page", "", "indmain.html"}}) {
        Fixture f;
        f.AllSwitches(1);
        f.PublishOldSite();
        const auto before = f.Contents();
        f.abortAfter = c.abortAfter;
        // Replaces page writing: the chosen page fails with a full-disk error and every other page
        // gets "new <name>", so the test can tell this run's pages from the old "old <name>" ones.
        f.request.WritePageFile = [&](const fs::path& file, const std::string&) {
            if (file.filename() == c.failPage)
                return std::make_error_code(std::errc::no_space_on_device);
            std::ofstream(file, std::ios::binary) << "new " << file.filename().string();
            return std::error_code();
        };
        EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::NotPublished) << c.what;
        EXPECT_EQ(f.Contents(), before) << c.what;
        EXPECT_EQ(f.Files(), (std::set<std::string>{"images", "indhigh.html", "rank0.html", "rank5.html", "indmap.html",
                                                    "inddeb.html", "indmain.html", "korvalo.css", "notes.html"}))
            << c.what;
        EXPECT_NE(AllText(f.ui).find("none of its pages were published"), std::string::npos) << c.what;
    }

    // A complete export puts every page it wrote in place, removes the old pages it did not
    // write again, and leaves the person's own files.
    Fixture f;
    f.AllSwitches(1);
    f.PublishOldSite();
    // Same writer with no failing page.
    f.request.WritePageFile = [](const fs::path& file, const std::string&) {
        std::ofstream(file, std::ios::binary) << "new " << file.filename().string();
        return std::error_code();
    };
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::Done) << AllText(f.ui);
    const auto after = f.Contents();
    // rank5.html was published earlier but not written this time, so it is removed; notes.html is
    // not a page name and stays "mine".
    EXPECT_FALSE(after.contains("rank5.html"));
    EXPECT_EQ(after.at("notes.html"), "mine");
    for (const char* page : {"indhigh.html", "rank0.html", "indmap.html", "inddeb.html", "indmbn.html", "dbinfo.html",
                             "indmain.html", "legend.html"})
        EXPECT_EQ(after.count(page) ? after.at(page) : "(none)", std::string("new ") + page);
    // The style sheet is copied from the templates rather than written through WritePageFile, so
    // it never reads "new".
    EXPECT_EQ(after.at("korvalo.css"), "body { margin: 0 }");
    // Neither the staging folder inside the site nor the one beside it remains after publishing.
    EXPECT_FALSE(fs::exists(f.site / std::string(site::InsideStagingFolderName)));
    EXPECT_FALSE(fs::exists(site::BesideStagingFolder(f.site)));
}

// Pages without their top or bottom would replace a good site with pages that have no head or
// style sheet: the export publishes nothing and names every missing file once.
TEST(TemplateExport, MissingTemplatesAreAllNamedAndNothingIsPublished)
{
    // Only ranking and high scores are on; both ranking templates and the high-score top are
    // removed. The export publishes nothing, keeps the old site, and shows a single message naming
    // the templates folder and each missing file. It also puts each file on the status line
    // exactly once and does not name highbot.tpl, which is present.
    Fixture f;
    f.options.ExRanking = 1;
    f.options.ExHighScore = 1;
    f.PublishOldSite();
    const auto before = f.Contents();
    for (const char* file : {"ranktop.tpl", "rankbot.tpl", "hightop.tpl"})
        fs::remove(f.request.ProgramFolder / "templates" / file);
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::NotPublished);
    EXPECT_EQ(f.Contents(), before);
    EXPECT_FALSE(fs::exists(site::BesideStagingFolder(f.site)));
    // One message box; each file once on the status line as it is met.
    ASSERT_EQ(f.ui.messages.size(), 1u) << AllText(f.ui);
    const std::string& message = f.ui.messages[0];
    EXPECT_NE(message.find("not found in " + (f.request.ProgramFolder / "templates").string() + ": "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("is unchanged"), std::string::npos) << message;
    for (const char* file : {"ranktop.tpl", "rankbot.tpl", "hightop.tpl"}) {
        const std::string path = (f.request.ProgramFolder / "templates" / file).string();
        EXPECT_NE(message.find(file), std::string::npos) << file;
        EXPECT_EQ(
            std::count(f.ui.statusTexts.begin(), f.ui.statusTexts.end(), templatesite::TemplateNotFoundMessage(path)),
            1)
            << file;
    }
    EXPECT_EQ(message.find("highbot.tpl"), std::string::npos);
}

// A template that is there but cannot be read would give pages without their head: the export
// publishes nothing, as for a missing one, and says which file, why, and what to do.
TEST(TemplateExport, ATemplateThatCannotBeReadFailsTheExportAsAMissingOneDoes)
{
    Fixture f;
    f.options.ExRanking = 1;
    f.PublishOldSite();
    const auto before = f.Contents();
    const fs::path top = f.request.ProgramFolder / "templates" / "ranktop.tpl";
    fs::remove(top);
    // A link named ranktop.tpl pointing at ranktop.tpl resolves to itself, so reading it meets a
    // loop of symbolic links rather than a missing file.
    fs::create_symlink("ranktop.tpl", top);
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::NotPublished);
    EXPECT_EQ(f.Contents(), before);
    ASSERT_EQ(f.ui.messages.size(), 1u) << AllText(f.ui);
    const std::string& message = f.ui.messages[0];
    // The message names the file, the effective user from geteuid, the cause and the remedy; "not
    // found" must not appear.
    EXPECT_NE(message.find("Template file " + top.string() + " cannot be read by the user " +
                           shared::OwnerName(::geteuid()) +
                           ": it leads into a loop of symbolic links; point the link "
                           "at the file itself."),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("not found"), std::string::npos) << message;
    EXPECT_NE(message.find("is unchanged"), std::string::npos) << message;
}

// While exports run, a child keeps replacing ranktop.tpl without pause: with an edited copy (an
// editor saving by rename) every export publishes its pages framed by the one or the other; with
// another user's link (root's run in an account's folder) each export is framed by the file or
// refuses the link and publishes nothing. No page is ever published without its head.
TEST(TemplateExport, ATemplateReplacedWithoutPauseNeverGivesAPageWithoutItsFrame)
{
    // The link case needs root, because only root can hand a link to another user with lchown.
    for (const bool byLink : {false, true}) {
        if (byLink && ::geteuid() != 0)
            continue; // only root can give a link to another user
        SCOPED_TRACE(byLink ? "another user's link" : "an edited copy");
        Fixture f;
        f.options.ExRanking = 1;
        const fs::path templates = f.request.ProgramFolder / "templates";
        const fs::path other = templates / ".swap";
        if (byLink) {
            f.home.Write("secret", "ROOT ONLY");
            // Mode 0600 leaves the target readable only by its owner, so publishing it would
            // expose a file of root's.
            ASSERT_EQ(::chmod((f.home.path() / "secret").c_str(), 0600), 0);
            fs::create_symlink(f.home.path() / "secret", other);
            // lchown changes the owner of the link itself, not of the file it names.
            ASSERT_EQ(::lchown(other.c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
        } else {
            f.home.Write("program/templates/.swap", "<html><body class=edited>\r\n");
        }
        // The child keeps exchanging ranktop.tpl with .swap while the exports below run.
        const testsupport::ExchangingChild swapper(templates / "ranktop.tpl", other);
        ASSERT_TRUE(swapper.Running());
        int framed = 0;
        int refused = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // At most 60 exports within 20 seconds, so a slow machine still ends the test.
        for (int i = 0; i < 60 && std::chrono::steady_clock::now() < until; ++i) {
            // Removing the page first means any rank0.html found afterwards was published by this
            // export.
            fs::remove(f.site / "rank0.html");
            f.ui.messages.clear();
            const ExportOutcome outcome = exporting::ExportHtml(f.request);
            const std::string page =
                fs::exists(f.site / "rank0.html") ? testsupport::ReadFileBytes(f.site / "rank0.html") : "";
            // A finished export must have framed its page with one of the tops; the edited top
            // only counts in the copy case, where it is one of the two files being swapped.
            if (outcome == ExportOutcome::Done) {
                ASSERT_TRUE(page.starts_with("<html><body>\r\n") ||
                            (!byLink && page.starts_with("<html><body class=edited>\r\n")))
                    << "export " << i << ": " << page;
                ++framed;
            } else {
                // Any failure is allowed only in the link case, and must be NotPublished with no
                // page and one message about nobody's link.
                ASSERT_TRUE(byLink) << "export " << i << ": " << AllText(f.ui);
                ASSERT_EQ(outcome, ExportOutcome::NotPublished) << AllText(f.ui);
                ASSERT_EQ(page, "") << "export " << i;
                ASSERT_EQ(f.ui.messages.size(), 1u) << AllText(f.ui);
                EXPECT_NE(f.ui.messages[0].find("is a symbolic link of nobody"), std::string::npos) << AllText(f.ui);
                ++refused;
            }
        }
        // At least one export must finish, and with the link at least one must be refused, so both
        // paths of the race are exercised.
        EXPECT_GT(framed, 0);
        if (byLink) {
            EXPECT_GT(refused, 0);
        }
    }
}

TEST(TemplateExport, SwitchedOnSectionWithoutAWriterIsReportedNotPassedOver)
{
    // Ranking and legend are switched on without writers; the database info writer is also removed
    // but its section is off. The result is DoneWithFailures, only the front page runs with no
    // rows, both missing sections are named, and nothing mentions the database.
    Fixture f;
    f.options.ExRanking = 1;
    f.settings.Switches.ExLegend = 1;
    f.settings.Sections.WriteRankingPages = nullptr;
    f.settings.Sections.WriteLegendPage = nullptr;
    f.settings.Sections.WriteDatabaseInfoPage = nullptr; // switched off: nothing to say
    EXPECT_EQ(exporting::ExportHtml(f.request), ExportOutcome::DoneWithFailures);
    EXPECT_EQ(f.calls, std::vector<std::string>{"indmain.html"});
    EXPECT_EQ(f.frontPageRows, "");
    const std::string text = AllText(f.ui);
    EXPECT_NE(text.find("Ranking: not available"), std::string::npos) << text;
    EXPECT_NE(text.find("Legend: not available"), std::string::npos) << text;
    EXPECT_EQ(text.find("Database"), std::string::npos) << text;
}

TEST(TemplateExport, StyleSheetIsCopiedOnlyWithTheDefaultTemplates)
{
    // Default templates: the old style sheet is replaced by the template's copy.
    Fixture standard;
    standard.home.Write("site/korvalo.css", "old");
    EXPECT_EQ(exporting::ExportHtml(standard.request), ExportOutcome::Done);
    EXPECT_EQ(testsupport::ReadFileBytes(standard.site / "korvalo.css"), "body { margin: 0 }");

    // Own templates: the site's sheet is left as it is.
    Fixture own;
    own.options.DefaultTemplate = 0;
    own.home.Write("site/korvalo.css", "mine");
    EXPECT_EQ(exporting::ExportHtml(own.request), ExportOutcome::Done);
    EXPECT_EQ(testsupport::ReadFileBytes(own.site / "korvalo.css"), "mine");

    // A missing template sheet is no failure: the export completes and the old sheet stays.
    Fixture missing;
    fs::remove(missing.request.ProgramFolder / "templates" / "korvalo.css");
    missing.home.Write("site/korvalo.css", "old");
    EXPECT_EQ(exporting::ExportHtml(missing.request), ExportOutcome::Done);
    EXPECT_EQ(testsupport::ReadFileBytes(missing.site / "korvalo.css"), "old");

    // One that is there but cannot be read is no missing one: the site is not published without
    // it, and the message says why and what to do.
    Fixture looped;
    const fs::path loopedSheet = looped.request.ProgramFolder / "templates" / "korvalo.css";
    fs::remove(loopedSheet);
    // A link to itself makes the sheet unreadable, which fails the export, unlike a missing sheet.
    fs::create_symlink("korvalo.css", loopedSheet);
    looped.home.Write("site/korvalo.css", "old");
    EXPECT_EQ(exporting::ExportHtml(looped.request), ExportOutcome::NotPublished);
    EXPECT_EQ(testsupport::ReadFileBytes(looped.site / "korvalo.css"), "old");
    ASSERT_EQ(looped.ui.messages.size(), 1u) << AllText(looped.ui);
    EXPECT_NE(looped.ui.messages[0].find(loopedSheet.string() + " cannot be read by the user " +
                                         shared::OwnerName(::geteuid()) +
                                         ": it leads into a loop of symbolic links; point the link at the file itself"),
              std::string::npos)
        << looped.ui.messages[0];

    // Root's export from an account's program folder: the account's link in the style sheet's place
    // may name a file only root reads, which the site would publish.
    if (::geteuid() != 0)
        return;
    // Under root, a sheet that is a link owned by nobody is not followed. The export still
    // completes, the old sheet stays, and one status line says the sheet was not copied.
    Fixture linked;
    const fs::path sheet = linked.request.ProgramFolder / "templates" / "korvalo.css";
    linked.home.Write("secret", "ROOT ONLY");
    ASSERT_EQ(::chmod((linked.home.path() / "secret").c_str(), 0600), 0);
    fs::remove(sheet);
    fs::create_symlink(linked.home.path() / "secret", sheet);
    ASSERT_EQ(::lchown(sheet.c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    linked.home.Write("site/korvalo.css", "old");
    EXPECT_EQ(exporting::ExportHtml(linked.request), ExportOutcome::Done);
    EXPECT_EQ(testsupport::ReadFileBytes(linked.site / "korvalo.css"), "old");
    EXPECT_NE(std::find(linked.ui.statusTexts.begin(), linked.ui.statusTexts.end(),
                        "The style sheet " + sheet.string() +
                            " is a symbolic link of nobody, which Korvalo run by root does not follow; it was not "
                            "copied."),
              linked.ui.statusTexts.end());
}

// The browser question is expected only for an interactive run and for an unattended run that does
// not close afterwards; a real-time run and an unattended run that closes ask nothing.
TEST(TemplateExport, OnlyAnInteractiveRunOrAnUnattendedRunThatStaysOpenAsksForTheBrowser)
{
    struct Case
    {
        ExportRunMode mode;
        std::int16_t closeAfter;
        bool asks;
    };
    for (const auto& c : {Case{ExportRunMode::Interactive, 0, true}, Case{ExportRunMode::RealTime, 0, false},
                          Case{ExportRunMode::Unattended, 1, false}, Case{ExportRunMode::Unattended, 0, true}}) {
        Fixture f;
        f.options.ExCloseKorvalo = c.closeAfter;
        // The session is built by hand, with page writing in its unattended form only for
        // unattended runs, and the template export is then called without going through
        // ExportHtml.
        exporting::ExportSession session{
            f.request, f.options, f.collection, f.selection,
            f.ui,      {},        {},           site::PageWriting(f.ui, c.mode == ExportRunMode::Unattended)};
        f.request.Mode = c.mode;
        EXPECT_TRUE(templatesite::ExportHTMLWithTemplates(session, f.settings));
        // The mode and close flag are printed on failure to show which case asked wrongly.
        EXPECT_EQ(f.ui.questions.size(), c.asks ? 1u : 0u) << static_cast<int>(c.mode) << c.closeAfter;
    }
}

} // namespace
