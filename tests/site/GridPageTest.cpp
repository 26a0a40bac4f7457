#include "site/GridPage.h"

#include "support/TempHome.h"
#include "views/RankingView.h"
#include "views/ViewsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace viewstest;
namespace fs = std::filesystem;

views::GridModel OneCellGrid(const std::string& text)
{
    views::GridModel grid;
    grid.SetRows(1);
    grid.SetCols(1);
    grid.SetTextMatrix(0, 0, text);
    return grid;
}

TEST(GridPage, RowLinesOfTheHtmlTable)
{
    views::GridModel grid;
    grid.SetRows(2);
    grid.SetCols(2);
    grid.SetTextMatrix(0, 1, "Frags");
    grid.SetTextMatrix(1, 0, "1.");
    grid.SetTextMatrix(1, 1, "12");
    EXPECT_EQ(site::GridAsHtmlTable(grid),
              "<TR><TD align=right><LEFT></LEFT><TD align=right><LEFT>Frags</LEFT></TR>\r\n"
              "\r\n"
              "<TR><TD align=right><LEFT>1.</LEFT><TD align=right>12</TD></TR>\r\n"
              "\r\n"
              "</TABLE>\r\n");
}

TEST(GridPage, HostileNameShowsAsTextInTheHtmlPage)
{
    testsupport::TempHome home;
    CollectionBuilder b;
    const Id eve = b.AddPlayer("<b>Eve&");
    const Id bob = b.AddPlayer("Bob");
    b.AddMap({GameStart(0), Kill(eve, bob, 10), GameEnd(600)});
    b.c.KVOptions.DataDir = (home.path() / "data").string() + "/";
    Views v(b.c);
    v.selection.CurrentView = shared::TableView::Ranking;
    views::DisplayData(v.context, true, true);

    site::PageStyle style;
    style.PageBodyTag = "<body text=\"Navy\">";
    style.SpecFontOpen = "<FONT FACE=\"comic\">";
    style.SpecFontClose = "</FONT>";
    const views::GridExportResult result = site::MnHTML_Click(v.grid(), b.c.KVOptions, style, home.path(), v.ui);
    ASSERT_TRUE(result.Written) << result.Message;
    // An empty HTML folder option became the data folder's "HTML" folder, and stays so.
    EXPECT_EQ(b.c.KVOptions.HTMLDir, (home.path() / "data" / "HTML").string() + "/");
    const std::string page = testsupport::ReadFileBytes(home.path() / "data" / "HTML" / "qresult.html");
    EXPECT_NE(page.find("&lt;b&gt;Eve&amp;"), std::string::npos);
    EXPECT_EQ(page.find("<b>Eve"), std::string::npos);
    // The plain site's frame: the last site export's body tag and heading font, the site's foot.
    EXPECT_NE(page.find("\r\n<body text=\"Navy\">\r\n"), std::string::npos);
    EXPECT_NE(page.find("<br><h2><FONT FACE=\"comic\">Results</FONT></h2>"), std::string::npos);
    EXPECT_NE(page.find("</TABLE>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<A href=\"legend.html\" target=\"_top\">"), std::string::npos);
    EXPECT_NE(page.find("<A href=\"main.html\" target=\"_top\">"), std::string::npos);
    EXPECT_NE(page.find("Page created on "), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 25), "</center></BODY></HTML>\r\n");
    // No site export has put the logos into "images" yet: the page names none of them.
    EXPECT_EQ(page.find("IMG SRC"), std::string::npos);
    home.Write("data/HTML/images/velmbanner.jpg", "top");
    ASSERT_TRUE(site::MnHTML_Click(v.grid(), b.c.KVOptions, style, home.path(), v.ui).Written);
    const std::string withLogo = testsupport::ReadFileBytes(home.path() / "data" / "HTML" / "qresult.html");
    EXPECT_NE(withLogo.find("<IMG SRC=\"images/velmbanner.jpg\">"), std::string::npos);
    EXPECT_EQ(withLogo.find("velmbut.gif"), std::string::npos);
    EXPECT_TRUE(v.ui.messages.empty());
}

TEST(MakeGridHTMLDir, CopiesDecorationsButNeverASitesFrontPage)
{
    testsupport::TempHome home;
    const fs::path program = home.path() / "program";
    home.Write("program/main.html", "program's front page");
    home.Write("program/velm.jpg", "new velm");
    home.Write("program/game.jpg", "game");
    home.Write("html/main.html", "the site's front page");
    home.Write("html/velm.jpg", "old velm");
    store::KVOptions options;
    options.HTMLDir = (home.path() / "html").string() + "/";
    testsupport::RecordingUserInterface ui;
    site::MakeGridHTMLDir(options, program, ui);
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "html" / "main.html"), "the site's front page");
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "html" / "velm.jpg"), "new velm");
    EXPECT_TRUE(fs::exists(home.path() / "html" / "game.jpg"));
    EXPECT_FALSE(fs::exists(home.path() / "html" / "wall.jpg")); // the program folder has none: no message
    EXPECT_TRUE(ui.messages.empty());

    // A fresh folder gets the program folder's front page.
    options.HTMLDir = (home.path() / "fresh").string() + "/";
    site::MakeGridHTMLDir(options, program, ui);
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "fresh" / "main.html"), "program's front page");
}

// The images are put in place as new files: a link under an image's name in the HTML folder is
// replaced, and neither the file it points to nor that file's mode is touched; the copy is readable
// as the umask lets new files be, whatever the program folder's image allows. A link in the front
// page's place is the site's own front page, even one that leads nowhere.
TEST(MakeGridHTMLDir, ALinkAtAnImagesNameIsReplacedNotWrittenThrough)
{
    testsupport::TempHome home;
    const fs::path program = home.path() / "program";
    const fs::path html = home.path() / "html";
    home.Write("program/main.html", "program's front page");
    const fs::path image = home.Write("program/velm.jpg", "new velm");
    fs::permissions(image, fs::perms(0600), fs::perm_options::replace);
    const fs::path elsewhere = home.Write("elsewhere.jpg", "not the export's to change");
    fs::permissions(elsewhere, fs::perms(0644), fs::perm_options::replace);
    fs::create_directories(html);
    fs::create_symlink(elsewhere, html / "velm.jpg");
    fs::create_symlink(home.path() / "nowhere.html", html / "main.html");
    store::KVOptions options;
    options.HTMLDir = html.string() + "/";
    testsupport::RecordingUserInterface ui;
    const mode_t umaskBefore = ::umask(022);
    site::MakeGridHTMLDir(options, program, ui);
    ::umask(umaskBefore);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(fs::is_symlink(html / "velm.jpg"));
    EXPECT_EQ(testsupport::ReadFileBytes(html / "velm.jpg"), "new velm");
    EXPECT_EQ(fs::status(html / "velm.jpg").permissions(), fs::perms(0644));
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere), "not the export's to change");
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms(0644));
    EXPECT_TRUE(fs::is_symlink(html / "main.html"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.path() / "nowhere.html")));
}

// An image of the program folder that is there but cannot be read is named where it lies, with
// why, not as if the HTML folder had refused it; the other images are copied.
TEST(MakeGridHTMLDir, AnImageThatCannotBeReadIsNamedWhereItLies)
{
    testsupport::TempHome home;
    const fs::path program = home.path() / "program";
    const fs::path html = home.path() / "html";
    home.Write("program/game.jpg", "game");
    fs::create_symlink("velm.jpg", program / "velm.jpg");
    store::KVOptions options;
    options.HTMLDir = html.string() + "/";
    testsupport::RecordingUserInterface ui;
    site::MakeGridHTMLDir(options, program, ui);
    EXPECT_EQ(testsupport::ReadFileBytes(html / "game.jpg"), "game");
    EXPECT_FALSE(fs::exists(fs::symlink_status(html / "velm.jpg")));
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_NE(ui.messages[0].find("velm.jpg (" + (program / "velm.jpg").string() + " cannot be read by the user "),
              std::string::npos)
        << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("loop of symbolic links"), std::string::npos) << ui.messages[0];
}

// An HTML folder that takes no file is told once, naming the folder and why, and nothing more is
// tried; decorations that cannot be copied into a folder that works are told together, and the
// page is still written.
TEST(GridPage, AFolderThatTakesNoFileIsToldOnceWithItsReason)
{
    testsupport::TempHome home;
    home.Write("blocked", "x");
    for (const char* name : {"main.html", "velm.jpg", "game.jpg", "map.jpg", "wall.jpg"})
        home.Write(std::string("program/") + name, name);
    struct Case
    {
        const char* name;
        std::string folder;
        std::string told; // the one message after the fixed words
    };
    const std::string blocked = (home.path() / "blocked").string();
    const Case cases[] = {
        {"a folder under a file", blocked + "/html/",
         "The HTML folder " + blocked + "/html/ could not be made: Not a directory."},
        {"a file in place of the folder", blocked + "/",
         "The HTML folder " + blocked + "/ could not be made: Not a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store::KVOptions options;
        options.HTMLDir = c.folder;
        testsupport::RecordingUserInterface ui;
        const views::GridExportResult page =
            site::MnHTML_Click(OneCellGrid("x"), options, {}, home.path() / "program", ui);
        EXPECT_FALSE(page.Written);
        const std::vector<std::string> told{"Some file could not be copied to the html dir!\r" + c.told};
        EXPECT_EQ(ui.messages, told);
        EXPECT_EQ(page.Message, told.front());
    }

    // Two decorations whose names are taken by folders in the HTML folder.
    fs::create_directories(home.path() / "site" / "velm.jpg");
    fs::create_directories(home.path() / "site" / "map.jpg");
    store::KVOptions options;
    options.HTMLDir = (home.path() / "site").string() + "/";
    testsupport::RecordingUserInterface ui;
    EXPECT_TRUE(site::MnHTML_Click(OneCellGrid("x"), options, {}, home.path() / "program", ui).Written);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind(
                  "Some file could not be copied to the html dir!\rInto " + options.HTMLDir + ": velm.jpg (", 0),
              0u)
        << ui.messages[0];
    EXPECT_NE(ui.messages[0].find(", map.jpg ("), std::string::npos) << ui.messages[0];
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "site" / "wall.jpg"), "wall.jpg");
}

TEST(GridPage, APageThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    testsupport::TempHome home;
    store::KVOptions options;
    testsupport::RecordingUserInterface ui;

    // A page that exists stays as it was when the new one cannot be put in its place.
    home.Write("site/qresult.html", "old page");
    fs::create_directories(home.path() / "site" / ("qresult.html." + std::to_string(::getpid()) + ".tmp"));
    options.HTMLDir = (home.path() / "site").string() + "/";
    EXPECT_FALSE(site::MnHTML_Click(OneCellGrid("x"), options, {}, home.path() / "program", ui).Written);
    EXPECT_EQ(testsupport::ReadFileBytes(home.path() / "site" / "qresult.html"), "old page");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("qresult.html"), std::string::npos);
}

} // namespace
