#include "WindowFixture.h"

#include "support/Screenshot.h"

#include <QImage>

#include <cstdlib>
#include <sstream>

namespace mainwindowtest {
namespace {

// The logs to show: $KORVALO_SCREENSHOT_LOGS (paths separated by ':'), else the examples.
std::vector<fs::path> ScreenshotLogs()
{
    std::vector<fs::path> logs;
    if (const char* listed = std::getenv("KORVALO_SCREENSHOT_LOGS"); listed != nullptr && *listed != '\0') {
        std::istringstream in(listed);
        for (std::string path; std::getline(in, path, ':');)
            if (!path.empty())
                logs.emplace_back(path);
        return logs;
    }
    for (const char* name : {"cup-week1.log", "cup-week2.log"})
        logs.push_back(fs::path(KORVALO_EXAMPLES_DIR) / "logs" / name);
    return logs;
}

// Quake III Arena server logs are told by their game start lines; the rest are standard logs,
// with CR LF or LF line ends.
int LogTypeOf(const fs::path& log)
{
    const std::string bytes = testsupport::ReadFileBytes(log);
    if (bytes.find("InitGame:") != std::string::npos)
        return 5;
    return bytes.find("\r\n") != std::string::npos ? 1 : 2;
}

TEST_F(WindowTest, ScreenshotsOfTheTableViews)
{
    const fs::path file = home.path() / "screenshots.kvd";
    {
        testsupport::RecordingUserInterface ui;
        program::Program program(folder, ui);
        ASSERT_TRUE(program.New().has_value());
        for (const fs::path& log : ScreenshotLogs()) {
            const auto results = program.ImportLogs({{log.string()}, "", LogTypeOf(log), std::nullopt});
            ASSERT_EQ(results.size(), 1u);
            EXPECT_GT(results[0].MapsStored, 0) << log;
        }
        ASSERT_TRUE(program.SaveAs(file.string()).has_value());
        store::DeleteWorkingCopy(program.Collection());
    }
    window = std::make_unique<mainwindow::Korvalo>(folder);
    window->Ui().Seam().On = true;
    window->Form_Load(file.string());
    // Larger than the window of a first start, so that the pictures show more of the tables.
    window->resize(1200, 760);
    window->show();

    const std::pair<const char*, const char*> views[] = {{"ViewTable1", "mainwindow-ranking"},
                                                         {"ViewTable0", "mainwindow-regular"},
                                                         {"ViewTable3", "mainwindow-single-player"}};
    for (const auto& [action, name] : views) {
        Trigger(action);
        ASSERT_GT(Grid().TableModel().rowCount(), 1) << name;
        const fs::path png = testsupport::SaveScreenshot(*window, name);
        ASSERT_FALSE(png.empty()) << name;
        const QImage image(QString::fromStdString(png.string()));
        EXPECT_EQ(image.width(), window->width()) << name;
        std::cout << "screenshot: " << png.string() << '\n';
    }
}

} // namespace
} // namespace mainwindowtest
