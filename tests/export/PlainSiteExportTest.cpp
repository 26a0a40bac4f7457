// The plain site as the driver writes it from a whole collection: what the pages link must exist,
// names from logs stay text, and the ranking is cut into pages of twenty.
#include "export/ExportDriver.h"
#include "stats/StatsFixture.h"
#include "stats/StatisticsResults.h"
#include "views/DisplayState.h"

#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using exporting::ExportOutcome;
using shared::Id;
using statstest::Event;
using statstest::GameEnd;
using statstest::GameStart;
using statstest::Kill;
using statstest::ScoreEvent;

constexpr int PlayerCount = 45;

// 45 players, "<b>Eve" among them, over two games: a deathmatch map where everyone kills the
// next one, and a CTF map of two teams with captures.
struct PlainSite
{
    testsupport::TempHome home;
    statstest::CollectionBuilder b;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    testsupport::RecordingUserInterface ui;
    views::ViewContext view{b.c, selection, results, display, controls, ui};
    fs::path site = home.path() / "site";

    PlainSite()
    {
        for (const char* decoration : {"velmbanner.jpg", "velmbut.gif", "wall3.jpg"})
            home.Write(std::string("program/") + decoration, "image");
        fs::create_directories(site);

        const Id eve = b.AddPlayer("<b>Eve");
        for (int p = 2; p <= PlayerCount; ++p)
            b.AddPlayer("Player" + std::to_string(p));
        std::vector<shared::FragRecord> dm{GameStart(0)};
        for (Id p = 1; p <= PlayerCount; ++p)
            dm.push_back(Kill(p, p % PlayerCount + 1, 10 + p));
        dm.push_back(GameEnd(900));
        b.AddMap(dm, 1, "dm<1>");

        std::vector<shared::FragRecord> ctf{GameStart(0)};
        for (Id p = 1; p <= 10; ++p)
            ctf.push_back(Event(shared::EventCode::PlayerConnectedWithTeam, p, 1, p % 2 + 1));
        ctf.push_back(Kill(eve, 2, 50));
        ctf.push_back(ScoreEvent(shared::TypeOfScoreId::FCapture, eve, 0, 5, 60));
        ctf.push_back(GameEnd(600));
        b.AddMap(ctf, 2, "ctf1", "CTF", "Blue", "Red");
        b.c.GameCount = 2;
        b.c.GameIDs = {1, 2};
        b.c.GameNames = {"Duel & Co", "<i>Capture</i>"};

        auto& o = b.c.KVOptions;
        o.UseTemplate = 0;
        o.HTMLDir = site.string();
        o.TopText = "Cup";
    }

    void AllSections(std::int16_t on)
    {
        auto& o = b.c.KVOptions;
        o.ExRanking = o.ExIndvPlayer = o.ExHighScore = o.ClanTeamTables = o.ExMap = o.ExDebrief = o.TeamDebrief =
            o.ExCTF = o.ExTableAsRanking = o.ExGraph = o.WeaponRanking = on;
    }

    ExportOutcome Export()
    {
        exporting::ExportRequest request(exporting::ExportRunMode::Interactive, b.c.KVOptions, b.c, selection, ui);
        request.ProgramFolder = home.path() / "program";
        exporting::SetBuiltInSections(request.Sections, view);
        return exporting::ExportHtml(request);
    }

    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(site))
            if (entry.is_regular_file())
                names.insert(entry.path().lexically_relative(site).generic_string());
        return names;
    }
    std::string Read(const std::string& page) const { return testsupport::ReadFileBytes(site / page); }
};

TEST(PlainSiteExport, EverySectionOnGivesASiteWhoseLinksAllResolve)
{
    PlainSite s;
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    EXPECT_TRUE(s.ui.messages.empty()) << ::testing::PrintToString(s.ui.messages);

    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
    EXPECT_GT(testsupport::LocalLinkCount(s.site), 20u);

    const std::set<std::string> expected = {
        "images/velmbanner.jpg", "images/velmbut.gif", "images/wall3.jpg", "main.html",
        "legend.html",           "rank0.html",         "rank1.html",       "rank2.html"};
    EXPECT_EQ(s.Files(), expected);

    // Twenty players a page, the last page the five left; the first two end with the way on.
    const std::size_t rows[] = {20, 20, 5};
    std::string ranking;
    for (int p = 0; p < 3; ++p) {
        const std::string page = s.Read("rank" + std::to_string(p) + ".html");
        ranking += page;
        EXPECT_EQ(testsupport::CountOf(page, "<TR align=right>"), rows[p]) << p;
        const std::string next = "<a href=rank" + std::to_string(p + 1) + ".html>Next 20 Players</a>";
        if (p < 2) {
            const auto link = page.find(next);
            ASSERT_NE(link, std::string::npos) << p;
            EXPECT_GT(link, page.rfind("<TR align=right>")) << p;
            EXPECT_EQ(page.find("<TR", link), std::string::npos) << p; // nothing of the table after it
        } else {
            EXPECT_EQ(page.find("Next 20 Players"), std::string::npos);
        }
    }
    // Every player is listed once; the hostile name as text, never as markup, on any page.
    for (int p = 2; p <= PlayerCount; ++p)
        EXPECT_EQ(testsupport::CountOf(ranking, ">Player" + std::to_string(p) + "<"), 1u) << p;
    EXPECT_EQ(testsupport::CountOf(ranking, "&lt;b&gt;Eve"), 1u);
    for (const auto& file : s.Files())
        EXPECT_EQ(s.Read(file).find("<b>Eve"), std::string::npos) << file;

    const std::string front = s.Read("main.html");
    EXPECT_NE(front.find("<a href=\"rank0.html\">"), std::string::npos);
    EXPECT_NE(front.find("Total Players</H2>"), std::string::npos);
}

TEST(PlainSiteExport, AllSectionsOffWritesOnlyTheFrontPageAndTheLegend)
{
    PlainSite s;
    s.AllSections(0);
    s.home.Write("site/old.txt", "kept");
    ASSERT_EQ(s.Export(), ExportOutcome::Done);
    std::set<std::string> pages;
    for (const auto& file : s.Files())
        if (file.ends_with(".html"))
            pages.insert(file);
    EXPECT_EQ(pages, (std::set<std::string>{"main.html", "legend.html"}));
    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
    EXPECT_EQ(s.Read("main.html").find("rank0.html"), std::string::npos);
}

TEST(PlainSiteExport, PagesShowOnlyTheDecorationsThatReachedTheImagesFolder)
{
    PlainSite s;
    s.AllSections(0);
    s.b.c.KVOptions.BotLogo = "missing.gif";    // not in the program folder
    s.b.c.KVOptions.WallPaper = "../wall3.jpg"; // not a bare file name: refused
    ASSERT_EQ(s.Export(), ExportOutcome::Done);
    const std::string folder = (s.home.path() / "program").string() + "/";
    EXPECT_EQ(s.ui.messages, (std::vector<std::string>{"Could not find ../wall3.jpg for copying in " + folder + ".",
                                                       "Could not find missing.gif for copying in " + folder + "."}));
    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
    const std::string front = s.Read("main.html");
    EXPECT_NE(front.find("<IMG SRC=\"images/velmbanner.jpg\">"), std::string::npos);
    EXPECT_EQ(front.find("missing.gif"), std::string::npos);
    EXPECT_EQ(front.find("BACKGROUND"), std::string::npos);
    EXPECT_NE(front.find("<body text=\"Black\""), std::string::npos);
}

} // namespace
