// The graph images of the sites drawn offscreen: the names given, the asked size, the formats,
// and what is refused. The service only encodes: the site writes the files with its pages.

#include "graphs/ChartImageService.h"
#include "graphs/ChartRenderer.h"
#include "program/Program.h"
#include "shared/ProgramFolder.h"
#include "shared/Types.h"
#include "stats/graph/ChartModel.h"
#include "support/SeededFolder.h"
#include "support/MainWindowFixture.h"
#include "support/ManyPlayers.h"
#include "support/RecordingUserInterface.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Set for a test process that must find no Qt image plugin (see TestMain).
constexpr const char* WithoutImagePlugins = "KORVALO_TEST_WITHOUT_IMAGE_PLUGINS";

// Two games: "duel" where three players frag each other over two maps, "solo" where one player
// only kills himself.
std::string ThreePlayers()
{
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (const char* map : {"dm1", "dm2"}) {
        log += std::string("\t\tMap\t") + map + "\r\n\t\tGameStart\t\t\t0\r\n";
        log += "Ann\tBen\tKill\tRailgun\t1\t10\r\nBen\tCid\tKill\tShotgun\t1\t20\r\n";
        log += "Cid\tAnn\tKill\tRailgun\t1\t30\r\nAnn\tCid\tKill\tRailgun\t1\t40\r\n";
        log += "Ben\tAnn\tKill\tShotgun\t1\t50\r\n\t\tGameEnd\t\t\t600\r\n";
    }
    return log;
}

std::string OnePlayer()
{
    return "\t\tStdLog\t1.22\r\n\t\tMap\tdm3\r\n\t\tGameStart\t\t\t0\r\n"
           "Solo\t\tSuicide\tRocket\t-1\t10\r\nSolo\t\tSuicide\tRocket\t-1\t20\r\n\t\tGameEnd\t\t\t600\r\n";
}

class ChartImageServiceTest : public ::testing::Test
{
protected:
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program{testsupport::SeededProgramFolder(), ui};
    graphs::ChartImageService service;
    fs::path images = home.path() / "images";

    void SetUp() override
    {
        ASSERT_TRUE(program.New().has_value());
        const fs::path duel = home.Write("duel.log", ThreePlayers());
        const fs::path solo = home.Write("solo.log", OnePlayer());
        program.ImportLogs({{duel.string(), solo.string()}, "", 1, std::nullopt});
        ASSERT_EQ(program.Collection().GameCount, 2);
        fs::create_directories(images);
    }

    site::GraphImageRequest Request(const std::string& name, int width = 700, int height = 350)
    {
        site::GraphImageRequest request;
        request.Folder = images;
        request.FileName = name;
        request.Width = width;
        request.Height = height;
        return request;
    }

    site::GraphImageResult Save(const site::GraphImageRequest& request)
    {
        return service.SaveGraphImage(request, program.Collection(), ui);
    }

    // The built-in site's map pages with their graphs at 320 x 200 in `format`, drawn by the
    // service, into a new folder "site" of the home folder, which it returns.
    fs::path MapPagesWithGraphs(const std::string& format)
    {
        program.SetGraphImages(service);
        store::KVOptions& options = program.Options();
        const fs::path folder = home.path() / "site";
        fs::create_directories(folder);
        options.HTMLDir = folder.string();
        options.UseTemplate = 0;
        options.ExMap = 1;
        options.ExGraph = 1;
        options.GraphFormat = format;
        options.GraphWidth = 320;
        options.GraphHeight = 200;
        return folder;
    }
};

TEST_F(ChartImageServiceTest, EncodesEveryPageImageInItsFormatAtTheAskedSizeAndWritesNothing)
{
    const store::Collection& c = program.Collection();
    const shared::Id game = c.GameIDs[0];
    ASSERT_EQ(c.MapGameIDs[0], game);
    const shared::Id map = c.MapIDs[0];
    struct Case
    {
        std::string stem;
        shared::Id game;
        shared::Id map;
        bool mapGrid;
    };
    const std::string mapStem = "GRAPH" + std::to_string(game) + "M" + std::to_string(map);
    const std::string gameStem = "GRAPH" + std::to_string(game) + "M-1";
    const Case cases[] = {
        {mapStem, game, map, false}, {gameStem, game, -1, true},  {"DEBRIEF1-1", -1, -1, true},
        {"Team1", game, map, false}, {"Team2", game, map, false},
    };
    int width = 640;
    for (const Case& item : cases) {
        for (const char* format : {"JPG", "png", "bmp", "rle"}) {
            const std::string name = item.stem + "." + format;
            SCOPED_TRACE(name);
            site::GraphImageRequest request = Request(name, width, 300 + width % 7);
            request.Game = item.game;
            request.Map = item.map;
            request.MapIndex = item.map == -1 ? -1 : 0;
            request.MapGrid = item.mapGrid;
            request.JpegQuality = site::TemplateSiteJpegQuality;
            const site::GraphImageResult result = Save(request);
            EXPECT_TRUE(result.Drawn) << result.Message;
            QByteArray bytes = QByteArray::fromStdString(result.Bytes);
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            EXPECT_EQ(reader.size(), QSize(request.Width, request.Height));
            const QByteArray expected = std::string(format) == "rle"   ? QByteArray("bmp")
                                        : std::string(format) == "JPG" ? QByteArray("jpeg")
                                                                       : QByteArray(format);
            EXPECT_EQ(reader.format(), expected);
            EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
            width += 13;
        }
    }
    EXPECT_TRUE(fs::is_empty(images));
}

// The site's PNG files are written with a faster compression: still a PNG, and its pixels are
// those of the chart as drawn (the uncompressed BMP of the same request).
TEST_F(ChartImageServiceTest, ThePngOfTheSiteHoldsThePixelsOfTheDrawnChart)
{
    const store::Collection& c = program.Collection();
    for (const shared::Id map : {c.MapIDs[0], shared::Id(-1)}) {
        SCOPED_TRACE(map);
        const auto drawn = [&](const std::string& format) {
            site::GraphImageRequest request = Request("GRAPH1M1." + format, 600, 400);
            request.Game = c.GameIDs[0];
            request.Map = map;
            request.MapIndex = map == -1 ? -1 : 0;
            request.MapGrid = map == -1;
            const site::GraphImageResult result = Save(request);
            EXPECT_TRUE(result.Drawn) << result.Message;
            return QByteArray::fromStdString(result.Bytes);
        };
        const QByteArray png = drawn("png");
        const QByteArray bmp = drawn("bmp");
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_LT(png.size(), bmp.size() / 4);
        const QImage fromPng = QImage::fromData(png, "png").convertToFormat(QImage::Format_RGB32);
        const QImage fromBmp = QImage::fromData(bmp, "bmp").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(fromPng.size(), QSize(600, 400));
        EXPECT_TRUE(fromPng == fromBmp);
    }
}

// Pictures drawn one after another while the earlier ones are still encoding each get their own
// file: every size comes back with its request.
TEST_F(ChartImageServiceTest, PicturesStillEncodingKeepToTheirOwnRequests)
{
    const store::Collection& c = program.Collection();
    std::vector<site::GraphImageDrawing> drawings;
    for (int i = 0; i < 24; ++i) {
        site::GraphImageRequest request =
            Request("GRAPH1M" + std::to_string(i) + (i % 3 == 0 ? ".jpg" : ".png"), 300 + i, 200 + 2 * i);
        request.Game = c.GameIDs[0];
        request.Map = c.MapIDs[i % 2];
        request.MapIndex = i % 2;
        drawings.push_back(service.DrawGraphImage(request, c, ui));
        ASSERT_TRUE(drawings.back().Drawn) << drawings.back().Message;
    }
    for (int i = 0; i < 24; ++i) {
        const site::GraphImageResult file = drawings[static_cast<std::size_t>(i)].File.get();
        ASSERT_TRUE(file.Drawn) << file.Message;
        QByteArray bytes = QByteArray::fromStdString(file.Bytes);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), i % 3 == 0 ? QByteArray("jpeg") : QByteArray("png")) << i;
        EXPECT_EQ(reader.size(), QSize(300 + i, 200 + 2 * i)) << i;
    }
    EXPECT_TRUE(fs::is_empty(images));
}

TEST_F(ChartImageServiceTest, ASelectionWithOnePlayerWritesNothingAndSaysSo)
{
    site::GraphImageRequest request = Request("GRAPH2M-1.png");
    request.Game = program.Collection().GameIDs[1];
    const site::GraphImageResult result = Save(request);
    EXPECT_FALSE(result.Drawn);
    EXPECT_TRUE(result.Bytes.empty());
    EXPECT_THAT(result.Message, HasSubstr(stats::graph::DisplayNotPossibleText));
}

TEST_F(ChartImageServiceTest, RefusesFormatsAndSizesItCannotWrite)
{
    struct Case
    {
        std::string name;
        int width;
        int height;
        const char* message;
    };
    const Case cases[] = {
        {"GRAPH1M-1.pic", 700, 350, "\"pic\" cannot be written"},
        {"GRAPH1M-1.gif", 700, 350, "is not one of bmp, jpg, png, rle"},
        {"GRAPH1M-1.png", 0, 350, "outside 30 to 30000"},
        {"GRAPH1M-1.png", 700, 40000, "outside 30 to 30000"},
        {"../GRAPH1M-1.png", 700, 350, "not a file name"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const site::GraphImageResult result = Save(Request(item.name, item.width, item.height));
        EXPECT_FALSE(result.Drawn);
        EXPECT_THAT(result.Message, HasSubstr(item.message));
    }
}

TEST(ChartRenderer, SavesOnlyFormatsItWritesAndDrawsAMessageForAnUndrawableChart)
{
    testsupport::TempHome home;
    stats::graph::ChartModel model;
    model.Message = stats::graph::DisplayNotPossibleText;
    const QImage image = graphs::RenderChartImage(model, QSize(200, 120));
    ASSERT_EQ(image.size(), QSize(200, 120));
    // Something besides the white background: the message.
    EXPECT_NE(image.pixel(0, 0),
              image.copy(0, 0, 200, 120).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    const auto refused = graphs::SaveChartImage(image, home.path() / "chart.tiff");
    EXPECT_FALSE(refused.Written);
    EXPECT_THAT(refused.Message, HasSubstr("jpg, png, bmp, rle"));
    EXPECT_FALSE(fs::exists(home.path() / "chart.tiff"));
    EXPECT_TRUE(graphs::SaveChartImage(image, home.path() / "chart.rle").Written);
    EXPECT_EQ(QImage(QString::fromStdString((home.path() / "chart.rle").string()), "bmp").size(), QSize(200, 120));
}

} // namespace

namespace {

// The four site images of the screenshot collection, for people to look at.
TEST(ChartImageServiceScreenshot, SiteImages)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program(testsupport::SeededProgramFolder(), ui);
    ASSERT_TRUE(program.New().has_value());
    for (const fs::path& log : mainwindowtest::ScreenshotLogs())
        program.ImportLogs(mainwindowtest::ScreenshotImport(log));
    const store::Collection& c = program.Collection();
    ASSERT_GT(c.MapCount, 0);
    const fs::path folder = testsupport::ScreenshotFolder() / "site-images";
    fs::create_directories(folder);
    graphs::ChartImageService service;
    const auto save = [&](const std::string& name, shared::Id game, shared::Id map, shared::Index mapIndex, bool team) {
        site::GraphImageRequest request;
        request.Folder = folder;
        request.FileName = name;
        request.Game = game;
        request.Map = map;
        request.MapIndex = mapIndex;
        request.TeamGraph = team;
        request.MapGrid = true;
        const site::GraphImageResult result = service.SaveGraphImage(request, c, ui);
        // Maps with too few (or too many) players for a graph give no picture: that is said.
        const std::string_view notPossible = stats::graph::DisplayNotPossibleText;
        if (!result.Drawn && result.Message.size() >= notPossible.size() &&
            result.Message.compare(result.Message.size() - notPossible.size(), notPossible.size(), notPossible) == 0) {
            std::cout << "screenshot skipped: " << name << ": " << result.Message << '\n';
            return;
        }
        EXPECT_TRUE(result.Drawn) << name << ": " << result.Message;
        std::ofstream(folder / name, std::ios::binary) << result.Bytes;
    };
    const shared::Id game = c.MapGameIDs[0];
    save("GRAPH" + std::to_string(game) + "M" + std::to_string(c.MapIDs[0]) + ".PNG", game, c.MapIDs[0], 0, false);
    save("GRAPH" + std::to_string(game) + "M-1.PNG", game, -1, -1, false);
    save("DEBRIEF1-1.PNG", -1, -1, -1, false);
    // The team graph over the first map played in teams (the first map when none was).
    shared::Index teamMap = 0;
    for (shared::Index m = 0; m < c.MapCount; ++m) {
        const auto at = static_cast<std::size_t>(m);
        if (c.MapTeam1[at] != shared::NoTeamMembers || c.MapTeam2[at] != shared::NoTeamMembers) {
            teamMap = m;
            break;
        }
    }
    const auto teamAt = static_cast<std::size_t>(teamMap);
    save("Team1.png", c.MapGameIDs[teamAt], c.MapIDs[teamAt], teamMap, true);
}

// A site's game graph of twenty players at the sites' size: the legend names them all.
TEST(ChartImageServiceScreenshot, SiteImageOfTwentyPlayers)
{
    testsupport::TempHome home;
    testsupport::RecordingUserInterface ui;
    program::Program program(testsupport::SeededProgramFolder(), ui);
    ASSERT_TRUE(program.New().has_value());
    const fs::path log = home.Write("twenty.log", testsupport::ManyPlayersLog(20));
    program.ImportLogs({{log.string()}, "", 1, std::nullopt});
    program.Options().MaxGraphPlayer = 20;
    const store::Collection& c = program.Collection();
    ASSERT_EQ(c.GameCount, 1);
    const fs::path folder = testsupport::ScreenshotFolder() / "site-images";
    fs::create_directories(folder);
    site::GraphImageRequest request;
    request.Folder = folder;
    request.FileName = "GRAPH-twenty-players.PNG";
    request.Game = c.MapGameIDs[0];
    request.MapGrid = true;
    request.Width = program.Options().GraphWidth;
    request.Height = program.Options().GraphHeight;
    graphs::ChartImageService service;
    const site::GraphImageResult result = service.SaveGraphImage(request, c, ui);
    ASSERT_TRUE(result.Drawn) << result.Message;
    std::ofstream(folder / request.FileName, std::ios::binary) << result.Bytes;
}

} // namespace

namespace {

// The built-in site's map pages ask the program's service for their graphs: the real renderer
// writes them, and the pages link exactly the files written.
TEST_F(ChartImageServiceTest, AnExportOfTheMapPagesWritesAndLinksTheirGraphs)
{
    const fs::path folder = MapPagesWithGraphs("png");
    store::KVOptions& options = program.Options();
    // The graphs follow the category the site is sorted by.
    options.SortBy = static_cast<std::int16_t>(shared::TypeOfScoreId::Kill);
    program.Export({});
    EXPECT_FALSE(program.ExportRunning());

    const store::Collection& c = program.Collection();
    const std::string name = site::MapGraphImageName(c.GameIDs[0], c.MapIDs[0], "png");
    const fs::path image = folder / "images" / name;
    ASSERT_TRUE(fs::is_regular_file(image)) << name;
    EXPECT_EQ(QImageReader(QString::fromStdString(image.string())).size(), QSize(320, 200));
    bool linked = false;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".html" &&
            testsupport::ReadFileBytes(entry.path()).find("images/" + name) != std::string::npos)
            linked = true;
    EXPECT_TRUE(linked);
    // The one-player game's graph cannot be drawn: no file, and no page links one.
    const std::string solo = site::MapGraphImageName(c.GameIDs[1], c.MapIDs[2], "png");
    EXPECT_FALSE(fs::exists(folder / "images" / solo));
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".html") {
            EXPECT_EQ(testsupport::ReadFileBytes(entry.path()).find(solo), std::string::npos) << entry.path();
        }
    }
}

// An installation of Qt without the JPEG plugin: the service tells, before anything is drawn, that
// it cannot write jpg, and the export of a site in that format says so once, as a message, and
// publishes its pages without their graphs. A process keeps the plugins it has loaded, so the check
// runs in a process of its own that finds no image plugin (see TestMain).
TEST_F(ChartImageServiceTest, AFormatWhosePluginIsMissingIsSaidOnceAndNothingIsDrawn)
{
    if (std::getenv(WithoutImagePlugins) == nullptr) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(WithoutImagePlugins), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(child.waitForFinished(120000));
        const std::string output =
            child.readAllStandardOutput().toStdString() + child.readAllStandardError().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_THAT(output, HasSubstr("[  PASSED  ] 1 test")) << output;
        return;
    }
    ASSERT_FALSE(graphs::ChartImageFormats().contains(QStringLiteral("jpg")));
    ASSERT_TRUE(graphs::ChartImageFormats().contains(QStringLiteral("png")));
    const fs::path folder = MapPagesWithGraphs("jpg");
    ui.messages.clear();
    EXPECT_EQ(program.Export({}), exporting::ExportOutcome::DoneWithoutGraphs);

    ASSERT_EQ(ui.messages.size(), 1u);
    for (const char* part :
         {"cannot write the graph format \"jpg\"", "(it writes png, bmp, rle)", "without their graphs"})
        EXPECT_THAT(ui.messages[0], HasSubstr(part));
    // The map pages are published, without a link to a graph.
    std::size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".html") {
            ++pages;
            EXPECT_EQ(testsupport::ReadFileBytes(entry.path()).find("images/GRAPH"), std::string::npos) << entry.path();
        }
    }
    EXPECT_GT(pages, 0u);
    ASSERT_TRUE(fs::is_directory(folder / "images"));
    for (const auto& entry : fs::directory_iterator(folder / "images"))
        EXPECT_NE(entry.path().filename().string().rfind("GRAPH", 0), 0u) << entry.path();
}

// The site's graphs get the collection's wallpaper from the program folder, as the graphs window
// shows it; without GraphWallPaper, or with a wallpaper that cannot be read (which is said), the
// chart keeps its own white background.
TEST_F(ChartImageServiceTest, TheSiteGraphsGetTheWallpaperOfTheProgramFolder)
{
    program.SetGraphImages(service);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((program.ProgramFolder() / "redwall.png").string())));
    std::ofstream(program.ProgramFolder() / "notapicture.jpg", std::ios::binary) << "not a picture";
    struct Case
    {
        std::int16_t graphWallPaper;
        std::string wallPaper;
        bool red;
        bool said;
    };
    const Case cases[] = {
        {1, "redwall.png", true, false},
        {0, "redwall.png", false, false},
        {1, "", false, false},
        {1, "notapicture.jpg", false, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.graphWallPaper) + " " + c.wallPaper);
        store::KVOptions& options = program.Options();
        const fs::path folder = home.path() / ("site" + std::to_string(run++));
        fs::create_directories(folder);
        options.HTMLDir = folder.string();
        options.UseTemplate = 0;
        options.ExMap = 1;
        options.ExGraph = 1;
        options.GraphFormat = "png";
        options.GraphWidth = 320;
        options.GraphHeight = 200;
        options.GraphWallPaper = c.graphWallPaper;
        options.WallPaper = c.wallPaper;
        options.SortBy = static_cast<std::int16_t>(shared::TypeOfScoreId::Kill);
        ui.statusTexts.clear();
        program.Export({});

        const store::Collection& col = program.Collection();
        const fs::path image = folder / "images" / site::MapGraphImageName(col.GameIDs[0], col.MapIDs[0], "png");
        const QImage written(QString::fromStdString(image.string()));
        ASSERT_FALSE(written.isNull());
        // A point of the chart's background, inside its rounded frame and left of the value axis.
        EXPECT_EQ(written.pixelColor(20, 100) == QColor(Qt::red), c.red);
        bool said = false;
        for (const std::string& text : ui.statusTexts)
            said = said || text.find("could not be read") != std::string::npos;
        EXPECT_EQ(said, c.said);
    }
}

} // namespace
