#include "support/MainWindowFixture.h"

#include "store/DataBaseFile.h"
#include "support/Screenshot.h"

#include <QImage>
#include <QScrollBar>

#include <iostream>

namespace mainwindowtest {
namespace {

TEST_F(WindowTest, ScreenshotsOfTheTableViews)
{
    const fs::path file = home.path() / "screenshots.kvd";
    MakeScreenshotCollection(file);
    if (HasFatalFailure())
        return;
    window = std::make_unique<mainwindow::Korvalo>(folder);
    window->Ui().Seam().On = true;
    window->Form_Load(file.string());
    // Larger than the window of a first start, so that the pictures show more of the tables.
    window->resize(1200, 760);
    window->show();

    // Each view after another one, in the order a person visits them: what a view leaves behind
    // shows in the next picture.
    const std::pair<const char*, const char*> views[] = {
        {"ViewTable1", "mainwindow-ranking"},          {"ViewTable0", "mainwindow-regular"},
        {"ViewTable2", "mainwindow-player-vs-player"}, {"ViewTable4", "mainwindow-high-scores"},
        {"ViewTable3", "mainwindow-single-player"},    {"MnAllMapStats", "mainwindow-map-statistics"}};
    for (const auto& [action, name] : views) {
        Trigger(action);
        ASSERT_GT(Grid().TableModel().rowCount(), 1) << name;
        const fs::path png = testsupport::SaveScreenshot(*window, name);
        ASSERT_FALSE(png.empty()) << name;
        const QImage image(QString::fromStdString(png.string()));
        EXPECT_EQ(image.width(), window->width()) << name;
        std::cout << "screenshot: " << png.string() << '\n';
    }

    // The Ranking in a narrow window, scrolled sideways a few clicks on the scroll bar's arrow.
    Trigger("MnAllMapStats");
    Trigger("ViewTable1");
    EXPECT_EQ(window->Program().Selection().CurrentView, shared::TableView::Ranking);
    window->resize(640, 760);
    QCoreApplication::processEvents();
    QScrollBar* bar = Grid().horizontalScrollBar();
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
    const fs::path png = testsupport::SaveScreenshot(*window, "mainwindow-ranking-scrolled");
    ASSERT_FALSE(png.empty());
    std::cout << "screenshot: " << png.string() << '\n';
}

// The modes that count maps of their own, each with the tree and with the choosers: what they
// grey and what they show in place of the games.
TEST_F(WindowTest, ScreenshotsOfTheModesOfTheirOwnMaps)
{
    const fs::path file = home.path() / "modes.kvd";
    MakeScreenshotCollection(file);
    if (HasFatalFailure())
        return;
    Start(file.string());
    window->resize(1200, 760);
    struct ModePicture
    {
        const char* entry;
        const char* input;
        const char* name;
    };
    const ModePicture modes[] = {{"MnLastXMaps0", nullptr, "scores-by-maps"},
                                 {"MnLastXMaps1", "3", "last-x-maps"},
                                 {"MnLastXMaps2", "40", "last-x-kills"},
                                 {"MnAllMapStats", nullptr, "map-statistics"}};
    for (const bool treeMode : {true, false}) {
        if (P().Selection().TreeMode != treeMode)
            Trigger("mnTreeView");
        for (const ModePicture& mode : modes) {
            if (mode.input != nullptr)
                Seam().Inputs = {std::string(mode.input)};
            Trigger(mode.entry);
            ASSERT_NE(P().Selection().SelectionMode, shared::DataSelectionMode::TreeOrChoosers) << mode.name;
            QCoreApplication::processEvents();
            const std::string name = std::string("mainwindow-mode-") + mode.name + (treeMode ? "-tree" : "-choosers");
            const fs::path png = testsupport::SaveScreenshot(*window, name);
            ASSERT_FALSE(png.empty()) << name;
            std::cout << "screenshot: " << png.string() << '\n';
            Trigger(mode.entry);
        }
    }
}

// The window of a start that found "[Untitled].kvd" holding games and so has no collection, its
// File and View menus open; and Map Statistics of maps hours long at the window's first size.
TEST_F(WindowTest, ScreenshotsWithoutACollectionAndOfLongMapTimes)
{
    const fs::path untitled = folder / store::UntitledName;
    MakeCollection(untitled, {Data("mainwindow/reference.log")});
    fs::remove(folder / "Korvalo.ini");
    Start();
    ASSERT_FALSE(P().Collection().DB.IsOpen());
    for (QMenu* menu : {Menus().MnFile, Menus().MnView}) {
        OpenMenuBarMenu(*menu);
        const std::string name = "mainwindow-no-collection-" + menu->objectName().toLower().toStdString();
        const fs::path png = testsupport::SaveScreenshotWithDialog(*window, *menu, name);
        ASSERT_FALSE(png.empty());
        std::cout << "screenshot: " << png.string() << '\n';
        menu->close();
        QCoreApplication::processEvents();
    }

    window.reset();
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (const char* map : {"dm1", "dm2", "dm1"}) {
        log += std::string("\t\tMap\t") + map + "\r\n\t\tGameStart\t\t\t0\r\n";
        log += "Ann\tBen\tKill\tRailgun\t1\t10\r\nBen\tCid\tKill\tShotgun\t1\t20\r\n"
               "Cid\tDan\tKill\tRailgun\t1\t30\r\nDan\tAnn\tKill\tRailgun\t1\t880000\r\n"
               "\t\tGameEnd\t\t\t880000\r\n";
    }
    const fs::path file = home.path() / "long.kvd";
    fs::rename(untitled, home.path() / "kept.kvd");
    MakeCollection(file, {home.Write("long.log", log)});
    Start(file.string());
    ChooseFromMenu("MnAllMapStats");
    window->resize(1200, 760);
    QCoreApplication::processEvents();
    const fs::path png = testsupport::SaveScreenshot(*window, "mainwindow-map-statistics-long-times");
    ASSERT_FALSE(png.empty());
    std::cout << "screenshot: " << png.string() << '\n';
}

} // namespace
} // namespace mainwindowtest
