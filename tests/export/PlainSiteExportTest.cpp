// The plain site as the driver writes it from a whole collection: what the pages link must exist,
// names from logs stay text, and the ranking is cut into pages of twenty.
#include "export/ExportDriver.h"
#include "export/FileAttributes.h"
#include "stats/StatsFixture.h"
#include "stats/StatisticsResults.h"
#include "site/SiteFolderLock.h"
#include "views/DisplayState.h"

#include "support/Contrast.h"
#include "support/RecordingGraphImages.h"
#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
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

// An export of the plain site into a folder of its own, the decorations in the program folder.
struct Site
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
    // Draws no picture; refuses, as the renderer does, a map of fewer than two players.
    testsupport::RecordingGraphImages images;

    Site()
    {
        for (const char* decoration : {"velmbanner.jpg", "velmbut.gif", "wall3.jpg"})
            home.Write(std::string("program/") + decoration, "image");
        fs::create_directories(site);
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
        request.GraphImages = &images;
        request.WritePageFile = writePageFile;
        return exporting::ExportHtml(request);
    }
    // How pages reach the disk (empty: the ordinary write).
    std::function<std::error_code(const fs::path&, const std::string&)> writePageFile;

    // Every file of the site with what it holds.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> contents;
        for (const auto& file : Files())
            contents[file] = Read(file);
        return contents;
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

    // Neither staging place holds anything after an export.
    void ExpectNoStagingLeft() const
    {
        EXPECT_FALSE(fs::exists(site / std::string(site::InsideStagingFolderName)));
        EXPECT_FALSE(fs::exists(site::BesideStagingFolder(site)));
    }
};

// 45 players, "<b>Eve" among them, over two games: a deathmatch map where everyone kills the
// next one and a map that one player had to himself, then a CTF map of two teams with captures.
struct PlainSite : Site
{
    PlainSite()
    {
        const Id eve = b.AddPlayer("<b>Eve");
        for (int p = 2; p <= PlayerCount; ++p)
            b.AddPlayer("Player" + std::to_string(p));
        std::vector<shared::FragRecord> dm{GameStart(0)};
        for (Id p = 1; p <= PlayerCount; ++p)
            dm.push_back(Kill(p, p % PlayerCount + 1, 10 + p));
        dm.push_back(GameEnd(900));
        b.AddMap(dm, 1, "dm<1>");
        b.AddMap({GameStart(0), statstest::Suicide(3, 20), GameEnd(300)}, 1, "alone");
        lonelyMap = b.c.MapIDs.back();
        images.refuse = [this](const site::GraphImageRequest& image) { return image.Map == lonelyMap; };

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
    }
    Id lonelyMap = 0;
};

TEST(PlainSiteExport, EverySectionOnGivesASiteWhoseLinksAllResolve)
{
    PlainSite s;
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    EXPECT_TRUE(s.ui.messages.empty()) << ::testing::PrintToString(s.ui.messages);

    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
    EXPECT_GT(testsupport::LocalLinkCount(s.site), 20u);

    // A page per player, the high scores with the weapon rankings, the ranking; no clan page
    // without clans.
    const auto files = s.Files();
    for (const char* page :
         {"images/velmbanner.jpg", "images/velmbut.gif", "images/wall3.jpg", "main.html",
          "legend.html",           "rank0.html",         "rank1.html",       "rank2.html",
          "plmain.html",           "highs.html",         "highsma.html",     "highs6.html",
          "wrank1.html",           "mapmain.html",       "indexm.html",      "g-1.html",
          "g1m101.html",           "g2m102.html",        "pldebrief.html",   "dblist.txt",
          "teamdb.html",           "images/Team1.jpg",   "images/Team2.jpg", "images/GRAPH2M102.JPG"})
        EXPECT_TRUE(files.contains(page)) << page;
    std::size_t playerPages = 0;
    for (const auto& file : files) {
        EXPECT_FALSE(file.starts_with("cl")) << file;
        playerPages += file.starts_with("pl") && file != "plmain.html" && file != "pldebrief.html";
    }
    EXPECT_EQ(playerPages, static_cast<std::size_t>(PlayerCount));
    // Nobody picked up armour or health: no page for those.
    EXPECT_FALSE(files.contains("highs19.html"));
    EXPECT_FALSE(files.contains("highs20.html"));
    // The map of one player has no graph, and its page shows none.
    EXPECT_FALSE(files.contains("images/GRAPH1M101.JPG"));
    EXPECT_EQ(s.Read("g1m101.html").find("<img"), std::string::npos);
    // A team debrief for each player the ranking of the CTF map (the last one) lists: the two of
    // its kill.
    std::size_t teamPages = 0;
    for (const auto& file : files)
        teamPages += file.starts_with("team") && file != "teamdb.html";
    EXPECT_EQ(teamPages, 2u);
    EXPECT_NE(s.Read("team1.html").find("<IMG SRC=\"images/Team1.jpg\""), std::string::npos);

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
    // Every name on the ranking links its player's page, and so does the index of players.
    EXPECT_EQ(testsupport::CountOf(ranking, "<A HREF=\"pl"), static_cast<std::size_t>(PlayerCount));
    EXPECT_EQ(testsupport::CountOf(s.Read("plmain.html"), "<a href=pl"), static_cast<std::size_t>(PlayerCount));

    // The index of high scores: one row per category page or weapon page, whichever are more,
    // and a last row of empty cells.
    std::size_t categoryPages = 0;
    std::size_t weaponPages = 0;
    for (const auto& file : files) {
        categoryPages += file.starts_with("highs") && file != "highs.html" && file != "highsma.html";
        weaponPages += file.starts_with("wrank");
    }
    const std::string index = s.Read("highsma.html");
    EXPECT_EQ(testsupport::CountOf(index, "<TR>"), 1 + std::max(categoryPages, weaponPages) + 1);

    const std::string front = s.Read("main.html");
    for (const char* page :
         {"rank0.html", "plmain.html", "highsma.html", "mapmain.html", "pldebrief.html", "teamdb.html"})
        EXPECT_NE(front.find("<a href=\"" + std::string(page) + "\">"), std::string::npos) << page;
    EXPECT_EQ(front.find("clmain.html"), std::string::npos);
    EXPECT_NE(front.find("Total Players</H2>"), std::string::npos);
}

// Graphs whose files are still encoding when the last section is written reach the site with
// their pages.
TEST(PlainSiteExport, GraphsStillEncodingAtTheEndArePublishedWithTheirPages)
{
    PlainSite s;
    s.AllSections(1);
    s.images.encodeLater = true;
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    ASSERT_FALSE(s.images.encoded.empty());
    const auto files = s.Files();
    for (const auto& name : s.images.encoded)
        EXPECT_TRUE(files.contains("images/" + name)) << name;
    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
    s.ExpectNoStagingLeft();
}

// A graph that cannot be encoded keeps the export from publishing; the one message at its end
// names the image and why, and no box of its own comes before it.
TEST(PlainSiteExport, AGraphThatCannotBeEncodedIsNamedInTheOneMessage)
{
    PlainSite s;
    s.AllSections(1);
    s.images.encodeLater = true;
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    const auto before = s.Contents();
    ASSERT_FALSE(s.images.encoded.empty());
    const std::string broken = s.images.encoded.front();

    s.images.unencodable = {broken};
    s.ui.messages.clear();
    EXPECT_EQ(s.Export(), ExportOutcome::NotPublished);
    EXPECT_EQ(s.Contents(), before);
    ASSERT_EQ(s.ui.messages.size(), 1u) << ::testing::PrintToString(s.ui.messages);
    EXPECT_THAT(s.ui.messages[0], ::testing::StartsWith("Could not write the graph image " +
                                                        (s.site / "images" / broken).string() + ": "));
    EXPECT_THAT(s.ui.messages[0], ::testing::HasSubstr("could not be encoded as \"" + broken + "\""));
    EXPECT_THAT(s.ui.messages[0], ::testing::EndsWith(exporting::SiteNotPublishedMessage(s.b.c.KVOptions.HTMLDir)));
}

TEST(PlainSiteExport, AnExportThatCannotWriteAPageLeavesThePublishedSiteAsItWas)
{
    PlainSite s;
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    const auto before = s.Contents();
    ASSERT_GT(before.size(), 60u);

    // A player left and the disk fills up halfway through the next export.
    s.b.c.PlayerNames[3] = "Renamed";
    std::size_t written = 0;
    s.writePageFile = [&](const fs::path& file, const std::string& bytes) {
        if (file.filename() == "g1m101.html")
            return std::make_error_code(std::errc::no_space_on_device);
        std::ofstream(file, std::ios::binary) << bytes;
        ++written;
        return std::error_code();
    };
    s.ui.messages.clear();
    EXPECT_EQ(s.Export(), ExportOutcome::NotPublished);
    EXPECT_GT(written, 40u); // the failure came midway
    EXPECT_EQ(s.Contents(), before);
    s.ExpectNoStagingLeft();
    EXPECT_THAT(s.ui.messages, ::testing::Contains(::testing::HasSubstr("g1m101.html")));
    EXPECT_THAT(s.ui.statusTexts, ::testing::Contains(::testing::HasSubstr("none of its pages were published")));

    // The next complete export replaces the pages.
    s.writePageFile = nullptr;
    ASSERT_EQ(s.Export(), ExportOutcome::Done);
    EXPECT_NE(s.Contents(), before);
    s.ExpectNoStagingLeft();
    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
}

// "Delete files?" answered OK marks the old files; they go only with the publishing of the new
// site. An export that then fails (a full disk from its first file or from its middle) leaves the
// old site whole, tries no file after the first failure and says so in one message that names
// that file and why.
TEST(PlainSiteExport, DeleteFilesThenAFailedExportLeavesTheOldSiteWholeAndSaysSoOnce)
{
    PlainSite s;
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    s.home.Write("site/old-page.html", "of an earlier export");
    s.home.Write("site/images/old.gif", "of an earlier export");
    const auto before = s.Contents();

    for (const int failFrom : {1, 30}) {
        SCOPED_TRACE(failFrom);
        s.ui.messages.clear();
        s.ui.questions.clear();
        s.ui.nextAnswers = {shared::Answer::Ok, shared::Answer::Ok};
        int tries = 0;
        fs::path firstFailed;
        s.writePageFile = [&](const fs::path& file, const std::string& bytes) {
            if (++tries >= failFrom) {
                if (firstFailed.empty())
                    firstFailed = file;
                return std::make_error_code(std::errc::no_space_on_device);
            }
            std::ofstream(file, std::ios::binary) << bytes;
            return std::error_code();
        };
        EXPECT_EQ(s.Export(), ExportOutcome::NotPublished);
        EXPECT_EQ(s.ui.questions, (std::vector<std::string>{std::string(exporting::HtmlFolderNotEmptyQuestion),
                                                            std::string(exporting::ImagesFolderNotEmptyQuestion)}));
        EXPECT_EQ(tries, failFrom);
        EXPECT_EQ(s.Contents(), before);
        s.ExpectNoStagingLeft();
        ASSERT_EQ(s.ui.messages.size(), 1u) << ::testing::PrintToString(s.ui.messages);
        const std::string& message = s.ui.messages[0];
        EXPECT_THAT(message, ::testing::StartsWith("Could not write the "));
        EXPECT_THAT(message, ::testing::HasSubstr(firstFailed.filename().string() + ": " +
                                                  std::make_error_code(std::errc::no_space_on_device).message()));
        EXPECT_THAT(message, ::testing::EndsWith(exporting::SiteNotPublishedMessage(s.b.c.KVOptions.HTMLDir)));
    }

    // Published, the new site takes the place of the old files; the decorations stay.
    s.writePageFile = nullptr;
    s.ui.nextAnswers = {shared::Answer::Ok, shared::Answer::Ok};
    ASSERT_EQ(s.Export(), ExportOutcome::Done);
    const auto files = s.Files();
    EXPECT_FALSE(files.contains("old-page.html"));
    EXPECT_FALSE(files.contains("images/old.gif"));
    EXPECT_TRUE(files.contains("main.html"));
    for (const auto& decoration : {s.b.c.KVOptions.TopLogo, s.b.c.KVOptions.WallPaper, s.b.c.KVOptions.BotLogo}) {
        if (!decoration.empty()) {
            EXPECT_TRUE(files.contains("images/" + decoration)) << decoration;
        }
    }
    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
}

// Two exports into one folder at once would share one staging folder and publish a mix: the
// second is refused while the first holds the folder, and the first publishes its own site whole.
TEST(PlainSiteExport, AnExportIntoAFolderAnotherExportIsWritingIsRefused)
{
    PlainSite first;
    first.AllSections(1);
    PlainSite second;
    second.AllSections(1);
    second.b.c.KVOptions.HTMLDir = first.site.string();
    second.b.c.PlayerNames[3] = "OfTheSecondExport";
    std::optional<ExportOutcome> secondOutcome;
    first.writePageFile = [&](const fs::path& file, const std::string& bytes) {
        if (!secondOutcome)
            secondOutcome = second.Export();
        std::ofstream(file, std::ios::binary) << bytes;
        return std::error_code();
    };
    ASSERT_EQ(first.Export(), ExportOutcome::Done) << ::testing::PrintToString(first.ui.messages);
    ASSERT_TRUE(secondOutcome.has_value());
    EXPECT_EQ(*secondOutcome, ExportOutcome::SiteInUse);
    EXPECT_FALSE(exporting::ExportRan(*secondOutcome));
    EXPECT_EQ(second.ui.messages, std::vector<std::string>{site::SiteInUseMessage(second.b.c.KVOptions.HTMLDir)});
    for (const auto& [name, bytes] : first.Contents())
        EXPECT_EQ(bytes.find("OfTheSecondExport"), std::string::npos) << name;
    EXPECT_THAT(testsupport::BrokenSiteLinks(first.site), ::testing::IsEmpty());
    first.ExpectNoStagingLeft();
    EXPECT_FALSE(fs::exists(first.site / std::string(site::SiteLockFileName)));

    // Once the first has finished, the second may go.
    second.ui.messages.clear();
    ASSERT_EQ(second.Export(), ExportOutcome::Done) << ::testing::PrintToString(second.ui.messages);
    bool named = false;
    for (const auto& [name, bytes] : first.Contents())
        named = named || bytes.find("OfTheSecondExport") != std::string::npos;
    EXPECT_TRUE(named);
}

// The graphs are staged with the pages: an export that fails after it has drawn some of them
// leaves every published image as it was, and a killed export's leftovers are cleared.
TEST(PlainSiteExport, AnExportThatCannotWriteAGraphLeavesEveryPublishedImageAsItWas)
{
    PlainSite s;
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    const auto before = s.Contents();
    std::size_t images = 0;
    for (const auto& [name, bytes] : before)
        images += name.starts_with("images/") && bytes.starts_with("image ");
    ASSERT_GT(images, 3u);

    // The next export draws larger graphs, and the disk fills up at its second one.
    s.b.c.KVOptions.GraphWidth = 640;
    std::vector<fs::path> graphs;
    s.writePageFile = [&](const fs::path& file, const std::string& bytes) {
        if (file.parent_path().filename() == "images" && file.filename().string().starts_with("GRAPH")) {
            graphs.push_back(file);
            if (graphs.size() == 2)
                return std::make_error_code(std::errc::no_space_on_device);
        }
        std::ofstream(file, std::ios::binary) << bytes;
        return std::error_code();
    };
    s.ui.messages.clear();
    EXPECT_EQ(s.Export(), ExportOutcome::NotPublished);
    ASSERT_GE(graphs.size(), 2u);
    EXPECT_EQ(s.Contents(), before);
    s.ExpectNoStagingLeft();
    EXPECT_THAT(s.ui.messages,
                ::testing::Contains(::testing::HasSubstr("Could not write the graph image " +
                                                         (s.site / "images" / graphs[1].filename()).string())));

    // A killed export left its staging folders behind, one of them inside the site (as an
    // export whose parent folder could not take them stages): the next export clears both and
    // writes nothing into the site before it publishes.
    fs::create_directories(site::BesideStagingFolder(s.site));
    std::ofstream(site::BesideStagingFolder(s.site) / "main.html") << "half";
    s.home.Write("site/" + std::string(site::InsideStagingFolderName) + "/images/GRAPH1M-1.JPG", "half");
    std::vector<fs::path> targets;
    s.writePageFile = [&](const fs::path& file, const std::string& bytes) {
        targets.push_back(file);
        std::ofstream(file, std::ios::binary) << bytes;
        return std::error_code();
    };
    ASSERT_EQ(s.Export(), ExportOutcome::Done);
    s.ExpectNoStagingLeft();
    ASSERT_FALSE(targets.empty());
    for (const auto& target : targets)
        EXPECT_TRUE(target.lexically_relative(s.site).string().starts_with("..")) << target;
    // The map graphs are the new ones.
    std::size_t newGraphs = 0;
    for (const auto& [name, bytes] : s.Contents())
        newGraphs += name.starts_with("images/GRAPH") && bytes.starts_with("image 640x");
    EXPECT_GT(newGraphs, 2u);
    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
}

// The decorations are staged with the pages: a full disk at the top logo leaves the published
// site as it was, with no empty or half-written logo in its "images".
TEST(PlainSiteExport, ADecorationThatCannotBeWrittenLeavesThePublishedSiteAsItWas)
{
    PlainSite s;
    s.AllSections(0);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    const auto before = s.Contents();
    ASSERT_TRUE(before.contains("images/velmbanner.jpg"));

    s.home.Write("program/velmbanner.jpg", "a new banner");
    s.writePageFile = [&](const fs::path& file, const std::string& bytes) {
        if (file.filename() == "velmbanner.jpg") {
            std::ofstream{file, std::ios::binary}; // the disk fills up as the file is made
            return std::make_error_code(std::errc::no_space_on_device);
        }
        std::ofstream(file, std::ios::binary) << bytes;
        return std::error_code();
    };
    s.ui.messages.clear();
    EXPECT_EQ(s.Export(), ExportOutcome::NotPublished);
    EXPECT_EQ(s.Contents(), before);
    s.ExpectNoStagingLeft();
    ASSERT_EQ(s.ui.messages.size(), 1u) << ::testing::PrintToString(s.ui.messages);
    EXPECT_THAT(s.ui.messages[0], ::testing::StartsWith("Could not write the decoration " +
                                                        (s.site / "images" / "velmbanner.jpg").string() + ": "));
    EXPECT_THAT(s.ui.messages[0], ::testing::EndsWith(exporting::SiteNotPublishedMessage(s.b.c.KVOptions.HTMLDir)));
}

// An old page that cannot be replaced (immutable here) stops the publishing halfway: the export
// says once that the site is incomplete and which file stopped it, asks nothing more, and deletes
// no old file.
TEST(PlainSiteExport, AnOldPageThatCannotBeReplacedLeavesASiteSaidToBeIncomplete)
{
    PlainSite s;
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    s.home.Write("site/old-page.html", "of an earlier export");
    const fs::path stuck = s.site / "rank0.html";
    const std::string stuckBefore = s.Read("rank0.html");
    testsupport::ScopedAttribute immutable(stuck, FS_IMMUTABLE_FL);
    if (!immutable.Error().empty())
        GTEST_SKIP() << immutable.Error();

    s.b.c.PlayerNames[3] = "Renamed";
    s.ui.messages.clear();
    s.ui.questions.clear();
    s.ui.nextAnswers = {shared::Answer::Ok, shared::Answer::Ok};
    EXPECT_EQ(s.Export(), ExportOutcome::PublishedInPart);
    EXPECT_TRUE(exporting::ExportRan(ExportOutcome::PublishedInPart));
    EXPECT_EQ(s.ui.questions, (std::vector<std::string>{std::string(exporting::HtmlFolderNotEmptyQuestion),
                                                        std::string(exporting::ImagesFolderNotEmptyQuestion)}));
    ASSERT_EQ(s.ui.messages.size(), 1u) << ::testing::PrintToString(s.ui.messages);
    const std::string& message = s.ui.messages[0];
    EXPECT_THAT(message, ::testing::StartsWith("The file " + stuck.string() + " could not be put in place: "));
    EXPECT_THAT(message, ::testing::HasSubstr(" is incomplete: "));
    EXPECT_EQ(s.Read("rank0.html"), stuckBefore);
    // The index of players sorts before it and was published.
    EXPECT_NE(s.Read("plmain.html").find("Renamed"), std::string::npos);
    EXPECT_EQ(s.Read("old-page.html"), "of an earlier export");
    s.ExpectNoStagingLeft();
}

// The attributes of one tag, names in lower case.
std::map<std::string, std::string> PlainTagAttributes(const std::string& tag)
{
    static const std::regex attribute(R"re(([A-Za-z]+)\s*=\s*(?:"([^"]*)"|([^\s>"]+)))re");
    std::map<std::string, std::string> found;
    for (std::sregex_iterator it(tag.begin(), tag.end(), attribute), end; it != end; ++it) {
        std::string name = (*it)[1];
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        found.emplace(name, (*it)[2].matched ? (*it)[2].str() : (*it)[3].str());
    }
    return found;
}

// The colour a STYLE attribute gives, or the fallback.
std::string PlainStyleColour(const std::map<std::string, std::string>& attributes, const std::string& fallback)
{
    static const std::regex colour(R"re((?:^|;)\s*color\s*:\s*([^;]+))re", std::regex::icase);
    std::smatch m;
    const auto style = attributes.find("style");
    if (style != attributes.end() && std::regex_search(style->second, m, colour))
        return m[1];
    return fallback;
}

TEST(PlainSiteExport, TextAndLinksOnTheTeamColoursAreReadable)
{
    PlainSite s;
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);
    const std::string page = s.Read("g2m102.html"); // the CTF map
    const std::regex bodyTag(R"re(<body[^>]*>)re", std::regex::icase);
    std::smatch body;
    ASSERT_TRUE(std::regex_search(page, body, bodyTag));
    const auto bodyAttributes = PlainTagAttributes(body.str());
    // What a browser shows where the page sets nothing.
    const auto setOr = [&](const char* name, const char* fallback) {
        const auto it = bodyAttributes.find(name);
        return it == bodyAttributes.end() ? std::string(fallback) : it->second;
    };
    const std::string text = setOr("text", "#000000");
    const std::string link = setOr("link", "#0000EE");

    const std::regex cellStart(R"re(<TD\b[^>]*>)re", std::regex::icase);
    const std::regex linkStart(R"re(<A\b[^>]*>)re", std::regex::icase);
    std::size_t teamCells = 0;
    std::size_t teamLinks = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), cellStart), end; it != end; ++it) {
        const auto cell = PlainTagAttributes(it->str());
        const auto colour = cell.find("bgcolor");
        if (colour == cell.end())
            continue;
        ++teamCells;
        const auto background = testsupport::ParseColour(colour->second);
        ASSERT_TRUE(background) << colour->second;
        const std::string cellText = PlainStyleColour(cell, text);
        const auto foreground = testsupport::ParseColour(cellText);
        ASSERT_TRUE(foreground) << cellText;
        EXPECT_GE(testsupport::ContrastRatio(*background, *foreground), 4.5) << it->str();

        const auto from = static_cast<std::size_t>(it->position() + it->length());
        const std::string content = page.substr(from, page.find("</TD>", from) - from);
        for (std::sregex_iterator a(content.begin(), content.end(), linkStart); a != end; ++a) {
            ++teamLinks;
            const std::string linkColour = PlainStyleColour(PlainTagAttributes(a->str()), link);
            const auto shown = testsupport::ParseColour(linkColour);
            ASSERT_TRUE(shown) << linkColour;
            EXPECT_GE(testsupport::ContrastRatio(*background, *shown), 4.5) << a->str();
        }
    }
    // The team block, its sums and the names in the ranking.
    EXPECT_GT(teamCells, 10u);
    EXPECT_GT(teamLinks, 1u);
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

TEST(PlainSiteExport, TwoClansThatMetOnThreeMapsGetTheirRecordAndMatchPages)
{
    // Clan A ("<A>") leads on the first and the last map, B on the second.
    Site s;
    auto& b = s.b;
    const Id a = b.AddClan("<A>");
    const Id bee = b.AddClan("B");
    const Id a1 = b.AddPlayer("a1", a);
    const Id a2 = b.AddPlayer("a2", a);
    const Id b1 = b.AddPlayer("b1", bee);
    const Id b2 = b.AddPlayer("b2", bee);
    b.AddMap({GameStart(0), Kill(a1, b1, 10), Kill(a2, b2, 20), Kill(b1, a1, 30), GameEnd(600)}, 1, "dm1");
    b.AddMap({GameStart(0), Kill(b1, a2, 10), Kill(b2, a2, 20), GameEnd(600)}, 1, "dm2");
    b.AddMap({GameStart(0), Kill(a2, b1, 10), GameEnd(600)}, 1, "the-longest-yard-of-all");
    b.c.GameCount = 1;
    b.c.GameIDs = {1};
    b.c.GameNames = {"Cup"};
    s.AllSections(1);
    ASSERT_EQ(s.Export(), ExportOutcome::Done) << ::testing::PrintToString(s.ui.messages);

    EXPECT_THAT(testsupport::BrokenSiteLinks(s.site), ::testing::IsEmpty());
    const auto files = s.Files();
    for (const char* page : {"clrank.html", "clmap0.html", "clmap1.html", "clmap2.html", "clmain.html"})
        EXPECT_TRUE(files.contains(page)) << page;
    EXPECT_NE(s.Read("main.html").find("<a href=\"clmain.html\">"), std::string::npos);

    const std::string record = s.Read("clmain.html");
    const auto rowA = record.find("&lt;A&gt;\r\n</B></TD>");
    const auto rowB = record.find("B\r\n</B></TD>");
    ASSERT_NE(rowA, std::string::npos);
    ASSERT_NE(rowB, std::string::npos);
    EXPECT_LT(rowA, rowB);
    const std::string aRow = record.substr(rowA, rowB - rowA);
    const std::string bRow = record.substr(rowB);
    EXPECT_NE(aRow.find("<TD>\r\n2 : 1\r\n</TD>"), std::string::npos);
    EXPECT_NE(bRow.find("<TD>\r\n1 : 2\r\n</TD>"), std::string::npos);
    // A's links: won on the first and the last map (its name cut to 15 characters), lost on the second.
    const std::string aWon = "<TD>\r\n<A href=\"clmap0.html\">B (dm1)</A><BR>\r\n"
                             "<A href=\"clmap2.html\">B (the-longest-yar)</A><BR>\r\n</TD>";
    const std::string aLost = "<TD>\r\n<A href=\"clmap1.html\">B (dm2)</A><BR>\r\n</TD></TR>";
    EXPECT_NE(aRow.find(aWon + "\r\n" + aLost), std::string::npos) << aRow;
    EXPECT_EQ(testsupport::CountOf(bRow.substr(0, bRow.find("</TR>")), "<A href="), 3u);
}

} // namespace
