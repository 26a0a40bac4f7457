/*
 * Tests how exporting::MakeHTMLDir prepares an export's HTML folder and how
 * exporting::ClearOldSiteFiles later removes the old site. Each test builds a FolderSite in a
 * temporary home: a program folder with three decoration images, and an HTML folder that may hold
 * an old site. It runs MakeHTMLDir in one run mode with a recording user interface, then checks
 * the questions asked, the messages shown, the OldSiteFiles marks and the names left on disk.
 * MakeHTMLDir only marks old files. Removal waits for ClearOldSiteFiles, which is given the pages
 * and images the new site wrote.
 */
#include "export/HtmlFolder.h"
#include "shared/FileKind.h"
#include "shared/ProgramFolder.h"
#include "site/PageFrame.h"
#include "site/SiteFolderLock.h"

#include "support/InChild.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using exporting::ExportRunMode;

// Lists only the direct entries of a folder, subfolders included, as a set so that comparisons
// ignore order; directory_iterator throws if the folder does not exist.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Members initialise in declaration order, so home comes before the paths built from it, and ui
// comes before writing, which is constructed with it.
struct FolderSite
{
    testsupport::TempHome home;
    fs::path program = home.path() / "program";
    fs::path html = home.path() / "site";
    store::KVOptions options;
    testsupport::RecordingUserInterface ui;

    // The three decorations are written under the program folder with distinct contents, so a test
    // can tell a fresh copy from a stale one.
    FolderSite()
    {
        home.Write("program/velmbanner.jpg", "top");
        home.Write("program/wall3.jpg", "wall");
        home.Write("program/velmbut.gif", "bottom");
        // The folder is given with a trailing slash; FailureStopsThePreparationWithOneMessage
        // clears it to try an empty folder name.
        options.HTMLDir = html.string() + "/";
    }
    // Two pages, one with an upper-case extension, sit beside non-page files and a subfolder; the
    // images folder holds an old image and a stale copy of a decoration.
    void OldSite()
    {
        home.Write("site/main.html", "old");
        home.Write("site/Rank0.HTML", "old");
        home.Write("site/style.css", "keep");
        home.Write("site/dblist.txt", "keep");
        home.Write("site/sub/deep.html", "keep");
        home.Write("site/images/old.gif", "old");
        home.Write("site/images/velmbut.gif", "stale");
    }
    exporting::OldSiteFiles clear;
    site::PageWriting writing{ui};
    // clear and writing are members so a test can inspect what the run marked after it returns.
    bool Run(ExportRunMode mode) { return exporting::MakeHTMLDir(options, program, mode, ui, clear, writing); }
};

// The options keep their default decoration names, and with them exactly these three files are
// expected in images; velmbut.gif must hold the program folder's content.
TEST(HtmlFolder, NewFolderGetsImagesAndDecorationsWithoutQuestions)
{
    for (auto mode : {ExportRunMode::Interactive, ExportRunMode::Unattended, ExportRunMode::RealTime}) {
        FolderSite site;
        ASSERT_TRUE(site.Run(mode));
        EXPECT_TRUE(site.ui.questions.empty());
        EXPECT_TRUE(site.ui.messages.empty());
        EXPECT_EQ(Names(site.html / "images"), (std::set<std::string>{"velmbanner.jpg", "wall3.jpg", "velmbut.gif"}));
        EXPECT_EQ(testsupport::ReadFileBytes(site.html / "images" / "velmbut.gif"), "bottom");
    }
}

// The answers mark the old files; they go only once the new site is published, and what that
// site has just put in place (a page, a graph image, a decoration) stays.
TEST(HtmlFolder, InteractiveAnswersDecideWhatIsCleared)
{
    // Each case pairs the answers to the page question and the images question with the names
    // expected before the new site's own files are added.
    struct Case
    {
        shared::Answer pages, images;
        std::set<std::string> siteLeft;
        std::set<std::string> imagesLeft;
    };
    // Names lists folders too, so sub and images appear; clearing pages is expected to leave
    // style.css, dblist.txt and sub.
    const std::set<std::string> allPages = {"main.html", "Rank0.HTML", "style.css", "dblist.txt", "sub", "images"};
    const std::set<std::string> noPages = {"style.css", "dblist.txt", "sub", "images"};
    const std::set<std::string> decorations = {"velmbanner.jpg", "wall3.jpg", "velmbut.gif"};
    const std::set<std::string> oldAndDecorations = {"old.gif", "velmbanner.jpg", "wall3.jpg", "velmbut.gif"};
    const Case cases[] = {
        {shared::Answer::Ok, shared::Answer::Ok, noPages, decorations},
        {shared::Answer::Cancel, shared::Answer::Ok, allPages, decorations},
        {shared::Answer::Ok, shared::Answer::Cancel, noPages, oldAndDecorations},
        {shared::Answer::Cancel, shared::Answer::Cancel, allPages, oldAndDecorations},
    };
    for (const auto& c : cases) {
        FolderSite site;
        site.OldSite();
        // Answers are consumed in the order the questions come: the page question first, then the
        // images question.
        site.ui.nextAnswers = {c.pages, c.images};
        // Stands for a graph the new export has already written; it is passed to ClearOldSiteFiles
        // as new, so it stays even when images are cleared.
        site.home.Write("site/images/GRAPH1M1.PNG", "new graph");
        ASSERT_TRUE(site.Run(ExportRunMode::Interactive));
        EXPECT_EQ(site.ui.questions, (std::vector<std::string>{std::string(exporting::HtmlFolderNotEmptyQuestion),
                                                               std::string(exporting::ImagesFolderNotEmptyQuestion)}));
        EXPECT_EQ(site.clear.Pages, c.pages == shared::Answer::Ok);
        EXPECT_EQ(site.clear.Images, c.images == shared::Answer::Ok);
        // MakeHTMLDir deletes nothing even when the answers are Ok.
        EXPECT_TRUE(fs::exists(site.html / "main.html"));
        EXPECT_TRUE(fs::exists(site.html / "images" / "old.gif"));
        // The new site is published: its main page and graph came with it.
        site.home.Write("site/main.html", "new");
        // ClearOldSiteFiles receives the options, and these decoration names are among the images
        // expected to survive.
        site.options.TopLogo = "velmbanner.jpg";
        site.options.WallPaper = "wall3.jpg";
        site.options.BotLogo = "velmbut.gif";
        exporting::ClearOldSiteFiles(site.options, site.clear, {"main.html"}, {"GRAPH1M1.PNG"}, site.ui);
        // Example: for Ok pages and Cancel images, the site keeps style.css, dblist.txt, sub,
        // images and main.html, and images keeps old.gif, the three decorations and GRAPH1M1.PNG.
        std::set<std::string> siteLeft = c.siteLeft;
        siteLeft.insert("main.html");
        std::set<std::string> imagesLeft = c.imagesLeft;
        imagesLeft.insert("GRAPH1M1.PNG");
        EXPECT_EQ(Names(site.html), siteLeft);
        EXPECT_EQ(Names(site.html / "images"), imagesLeft);
        EXPECT_EQ(testsupport::ReadFileBytes(site.html / "main.html"), "new");
        EXPECT_TRUE(fs::exists(site.html / "sub" / "deep.html"));
        // The decoration always replaces an older copy.
        EXPECT_EQ(testsupport::ReadFileBytes(site.html / "images" / "velmbut.gif"), "bottom");
    }
}

// A nonzero OnlyUpdate keeps an interactive run from asking; unattended and real-time runs do not
// ask even with it zero. Old files stay, yet the stale velmbut.gif is still overwritten.
TEST(HtmlFolder, OnlyUpdateUnattendedAndRealTimeNeverAskNorDelete)
{
    struct Case
    {
        ExportRunMode mode;
        std::int16_t onlyUpdate;
    };
    for (const auto& c :
         {Case{ExportRunMode::Interactive, 1}, Case{ExportRunMode::Unattended, 0}, Case{ExportRunMode::RealTime, 0}}) {
        FolderSite site;
        site.OldSite();
        site.options.OnlyUpdate = c.onlyUpdate;
        ASSERT_TRUE(site.Run(c.mode));
        EXPECT_TRUE(site.ui.questions.empty());
        EXPECT_TRUE(fs::exists(site.html / "main.html"));
        EXPECT_TRUE(fs::exists(site.html / "images" / "old.gif"));
        EXPECT_EQ(testsupport::ReadFileBytes(site.html / "images" / "velmbut.gif"), "bottom");
    }
}

// Only the images subfolder and the lock file are present, so just the images question is
// expected.
TEST(HtmlFolder, FolderWithOnlySubfoldersRaisesNoPageQuestion)
{
    FolderSite site;
    site.home.Write("site/images/x.gif", "x");
    // The lock file of the export under way is none of the site's files.
    const ::site::SiteFolderLock lock = ::site::SiteFolderLock::Take(site.html);
    ASSERT_TRUE(lock.Held());
    ASSERT_TRUE(site.Run(ExportRunMode::Interactive));
    EXPECT_EQ(site.ui.questions, std::vector<std::string>{std::string(exporting::ImagesFolderNotEmptyQuestion)});
}

// A name that climbs out of the program folder is reported as not found, like an absent one, and
// the default bottom decoration is still copied. Real-time runs show no messages, and Run still
// succeeds.
TEST(HtmlFolder, MissingOrPathLikeDecorationsAreReportedAndTheRestCopied)
{
    for (auto mode : {ExportRunMode::Interactive, ExportRunMode::Unattended, ExportRunMode::RealTime}) {
        FolderSite site;
        site.home.Write("secret.jpg", "not a decoration");
        site.options.TopLogo = "../secret.jpg";
        site.options.WallPaper = "nowhere.jpg";
        ASSERT_TRUE(site.Run(mode));
        EXPECT_EQ(Names(site.html / "images"), std::set<std::string>{"velmbut.gif"});
        EXPECT_FALSE(fs::exists(site.html / "secret.jpg"));
        // Messages name the program folder with a trailing slash.
        const std::string folder = site.program.string() + "/";
        const std::vector<std::string> told = {"Could not find ../secret.jpg for copying in " + folder + ".",
                                               "Could not find nowhere.jpg for copying in " + folder + "."};
        EXPECT_EQ(site.ui.messages, mode == ExportRunMode::RealTime ? std::vector<std::string>{} : told);
    }
}

// A decoration that is there but cannot be read is named with why and what to do, as a missing one
// is named; the others are copied, and the preparation says it failed.
TEST(HtmlFolder, ADecorationThatCannotBeReadIsNamedWithWhyAndTheRestCopied)
{
    for (auto mode : {ExportRunMode::Interactive, ExportRunMode::Unattended, ExportRunMode::RealTime}) {
        FolderSite site;
        fs::remove(site.program / "velmbanner.jpg");
        // The relative target resolves in the link's own folder, so the link points at itself.
        fs::create_symlink("velmbanner.jpg", site.program / "velmbanner.jpg");
        site.options.TopLogo = "velmbanner.jpg";
        site.options.WallPaper = "wall3.jpg";
        site.options.BotLogo = "velmbut.gif";
        // One unreadable decoration does not make Run return false here.
        EXPECT_TRUE(site.Run(mode));
        EXPECT_EQ(Names(site.html / "images"), (std::set<std::string>{"wall3.jpg", "velmbut.gif"}));
        const std::vector<std::string> told{
            "Could not copy velmbanner.jpg: " + (site.program / "velmbanner.jpg").string() +
            " cannot be read by the user " + shared::OwnerName(::geteuid()) +
            ": it leads into a loop of symbolic links; point the link at the file "
            "itself."};
        EXPECT_EQ(site.ui.messages, mode == ExportRunMode::RealTime ? std::vector<std::string>{} : told);
    }
}

// Root's export from an account's program folder copies decorations through root's links only: the
// account's link may name a file only root may read, which the site would publish.
TEST(HtmlFolder, ADecorationBehindAnotherUsersLinkIsNotCopied)
{
    // Only root can hand a link to another owner with lchown.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    FolderSite site;
    site.home.Write("secret", "ROOT ONLY");
    // Mode 0600 leaves the secret readable only by its owner, root.
    ASSERT_EQ(::chmod((site.home.path() / "secret").c_str(), 0600), 0);
    fs::remove(site.program / "velmbanner.jpg");
    fs::create_symlink(site.home.path() / "secret", site.program / "velmbanner.jpg");
    // lchown changes the owner of the link itself, not of its target; the wall3.jpg link stays
    // root's and is followed.
    ASSERT_EQ(::lchown((site.program / "velmbanner.jpg").c_str(), testsupport::NobodyId, testsupport::NobodyId), 0);
    site.home.Write("mine.jpg", "wall of root's");
    fs::remove(site.program / "wall3.jpg");
    fs::create_symlink(site.home.path() / "mine.jpg", site.program / "wall3.jpg");
    site.options.TopLogo = "velmbanner.jpg";
    site.options.WallPaper = "wall3.jpg";
    ASSERT_TRUE(site.Run(ExportRunMode::Unattended));
    EXPECT_FALSE(fs::exists(site.html / "images" / "velmbanner.jpg"));
    EXPECT_EQ(testsupport::ReadFileBytes(site.html / "images" / "wall3.jpg"), "wall of root's");
    EXPECT_EQ(site.ui.messages,
              std::vector<std::string>{"Could not copy velmbanner.jpg: " + (site.program / "velmbanner.jpg").string() +
                                       " is a symbolic link of nobody, which Korvalo run by root "
                                       "does not follow."});
}

// A plain file where the images folder belongs makes the preparation fail with one fixed message,
// and none in real-time mode; the file is left as it was.
TEST(HtmlFolder, FailureStopsThePreparationWithOneMessage)
{
    for (auto mode : {ExportRunMode::Interactive, ExportRunMode::RealTime}) {
        FolderSite site;
        site.home.Write("site/images", "a file where the images folder belongs");
        EXPECT_FALSE(site.Run(mode));
        EXPECT_EQ(site.ui.messages, mode == ExportRunMode::RealTime
                                        ? std::vector<std::string>{}
                                        : std::vector<std::string>{std::string(exporting::HtmlFolderFailureMessage)});
        EXPECT_EQ(Names(site.html), std::set<std::string>{"images"});
    }
    // An empty folder name also makes Run return false; no message is checked here.
    FolderSite noFolder;
    noFolder.options.HTMLDir.clear();
    EXPECT_FALSE(noFolder.Run(ExportRunMode::Unattended));
}

} // namespace

// Uses the shipped data folder and the default decoration names, and expects each copied file to
// be non-empty.
TEST(HtmlFolder, DefaultDecorationsShipWithTheProgram)
{
    testsupport::TempHome home;
    store::KVOptions options; // the decoration names a new collection starts with
    // The folder name has no trailing slash here, unlike in FolderSite.
    options.HTMLDir = (home.path() / "site").string();
    testsupport::RecordingUserInterface ui;
    exporting::OldSiteFiles clear;
    site::PageWriting writing(ui);
    ASSERT_TRUE(
        exporting::MakeHTMLDir(options, shared::ShippedDataFolder(), ExportRunMode::Unattended, ui, clear, writing));
    EXPECT_TRUE(ui.messages.empty());
    for (const auto& name : {options.TopLogo, options.WallPaper, options.BotLogo})
        EXPECT_GT(fs::file_size(home.path() / "site" / "images" / name), 0u) << name;
    // The grid export's images, and no front page that it would copy over a site's own.
    for (const char* name : {"velm.jpg", "game.jpg", "map.jpg", "wall.jpg"})
        EXPECT_TRUE(fs::is_regular_file(shared::ShippedDataFolder() / name)) << name;
    EXPECT_FALSE(fs::exists(shared::ShippedDataFolder() / "main.html"));
}
