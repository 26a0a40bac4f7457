// The graphs window driven through the main window: layouts, options, modes, printing, and how it
// follows the collection and the exports.

#include "graphs/ChartPainter3D.h"
#include "graphs/FPG.h"
#include "graphs/ManyMapsChecks.h"
#include "mainwindow/GraphsOpener.h"
#include "mainwindow/SelectionControls.h"
#include "support/AxisReading.h"
#include "support/MainWindowFixture.h"
#include "support/Contrast.h"
#include "support/ManyPlayers.h"
#include "support/ScrollBarPart.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QValueAxis>
#include <QWheelEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mainwindowtest::MakeCollection;
using ::testing::HasSubstr;

// Game "duel": three players over two maps. Game "solo": Ann kills Ben, who never scores.
std::string DuelLog()
{
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (const char* map : {"dm1", "dm2"}) {
        log += std::string("\t\tMap\t") + map + "\r\n\t\tGameStart\t\t\t0\r\n";
        log += "Ann\tBen\tKill\tRailgun\t1\t10\r\nBen\tCid\tKill\tShotgun\t1\t20\r\n";
        log += "Cid\tAnn\tKill\tRailgun\t1\t30\r\nAnn\tCid\tKill\tRailgun\t1\t40\r\n\t\tGameEnd\t\t\t600\r\n";
    }
    return log;
}

std::string OneScorerLog()
{
    return "\t\tStdLog\t1.22\r\n\t\tMap\tdm3\r\n\t\tGameStart\t\t\t0\r\n"
           "Ann\tBen\tKill\tRailgun\t1\t10\r\nAnn\tBen\tKill\tShotgun\t1\t20\r\n\t\tGameEnd\t\t\t600\r\n";
}

// A click on the bar's top (SC_ScrollBarSubLine) or bottom (SC_ScrollBarAddLine) arrow.
void ClickPlayersArrow(graphs::FPG& fpg, QStyle::SubControl arrow)
{
    QTest::mouseClick(fpg.AdjustPlayers, Qt::LeftButton, {},
                      testsupport::ScrollBarPart(*fpg.AdjustPlayers, arrow).center());
    QCoreApplication::processEvents();
}

// The number of players drawn set as a person sets it, with the bar's arrows.
void SetPlayersByArrows(graphs::FPG& fpg, int players)
{
    for (int i = 0; i < 60 && fpg.lblPlayers->text().toInt() != players; ++i)
        ClickPlayersArrow(fpg, fpg.lblPlayers->text().toInt() < players ? QStyle::SC_ScrollBarSubLine
                                                                        : QStyle::SC_ScrollBarAddLine);
    ASSERT_EQ(fpg.lblPlayers->text().toInt(), players);
}

class GraphsWindowTest : public mainwindowtest::WindowTest
{
protected:
    fs::path file = home.path() / "graphs.kvd";

    graphs::FPG& OpenGraphs(const std::vector<fs::path>& logs = {})
    {
        MakeCollection(file, logs.empty() ? std::vector<fs::path>{home.Write("duel.log", DuelLog()),
                                                                  home.Write("solo.log", OneScorerLog())}
                                          : logs);
        Start(file.string());
        EXPECT_TRUE(Action("MnGraph")->isEnabled());
        Trigger("MnGraph");
        graphs::FPG* fpg = window->Graphs().Window();
        EXPECT_NE(fpg, nullptr);
        fpg->resize(900, 600);
        QCoreApplication::processEvents();
        return *fpg;
    }

    // The graphs of the screenshots' collection, at the size the screenshots show them.
    graphs::FPG* OpenScreenshotGraphs()
    {
        const fs::path shots = home.path() / "shots.kvd";
        mainwindowtest::MakeScreenshotCollection(shots);
        Start(shots.string());
        Trigger("MnGraph");
        graphs::FPG* fpg = window->Graphs().Window();
        if (fpg)
            fpg->resize(1000, 560);
        return fpg;
    }

    static void Choose(QComboBox* list, int entry)
    {
        list->setCurrentIndex(entry);
        emit list->activated(entry);
    }

    static std::vector<std::string> Entries(const QComboBox* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->itemText(i).toStdString());
        return texts;
    }

    // The chart editor opened from the "Options" menu.
    graphs::ChartEditor* OpenEditor(graphs::FPG& fpg)
    {
        ChooseFromMenu(fpg.mnAllOptions);
        graphs::ChartEditor* editor = fpg.Editor();
        EXPECT_NE(editor, nullptr);
        if (editor != nullptr) {
            EXPECT_TRUE(editor->isVisible());
        }
        return editor;
    }
    static void ClickTab(graphs::ChartEditor& editor, int tab)
    {
        QTabBar* bar = editor.Tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(editor.Tabs->currentIndex(), tab);
    }
    static void ClickRow(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(list->currentRow(), row);
    }
    // A click on a check box's mark (the box may be wider than its text).
    static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    static void TypeNumber(QAbstractSpinBox* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    static void Press(graphs::ChartEditor& editor, QDialogButtonBox::StandardButton button)
    {
        QTest::mouseClick(editor.Buttons->button(button), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The desktop makes the window the active one, as when the person clicks it.
    static void Activate(QWidget& target)
    {
        target.activateWindow();
        // The main window counts as active while a window of its own is: wait for the switch.
        ASSERT_TRUE(QTest::qWaitFor([&target] { return QApplication::activeWindow() == &target; }))
            << target.objectName().toStdString();
    }
    // What a dialog over this window does to the activation, as the desktop shows one: it takes
    // the activation while it is open, and its window has it back when it has closed.
    static void DialogComesAndGoes(QWidget& over)
    {
        {
            QDialog dialog(&over);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        }
        QCoreApplication::processEvents();
        Activate(over);
    }
    // The window of the program with this object name (one a dialog of the seam was shown over).
    static QWidget* WindowNamed(const std::string& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().toStdString() == name && w->isVisible())
                return w;
        ADD_FAILURE() << "no window " << name;
        return nullptr;
    }
    static void TypeHeader(graphs::ChartEditor& editor, const QString& text)
    {
        editor.HeaderText->setFocus();
        QTest::keyClick(editor.HeaderText, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor.HeaderText, text);
    }
    static QRectF SlotRect(const stats::graph::Box& box) { return QRectF(box.Left, box.Top, box.Width, box.Height); }
    static QColor PenColour(graphs::ChartView& chart, int series)
    {
        auto* line = qobject_cast<QLineSeries*>(chart.chart()->series().at(series));
        return line == nullptr ? QColor() : line->pen().color();
    }
};

// A game of one map of seven frags, as the graphs window first draws it (its time axis runs from 1
// to 9, room for eleven labels): every label once, each a whole number of the axis.
TEST_F(GraphsWindowTest, AShortMapsTimeAxisReadsNoLabelTwice)
{
    std::string log = "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n";
    for (int k = 0; k < 7; ++k)
        log += std::string(k % 3 == 0 ? "Ben\tAnn" : "Ann\tBen") + "\tKill\tRailgun\t1\t" +
               std::to_string(60 * k + 30) + "\r\n";
    log += "\t\tGameEnd\t\t\t540\r\n";
    graphs::FPG& fpg = OpenGraphs({home.Write("short.log", log)});
    graphs::ChartView& chart = fpg.Chart(fpg.SelectedChart());
    ASSERT_TRUE(chart.isVisible());
    const std::vector<double> labels = testsupport::TextsShown(chart).BottomNumbers;
    ASSERT_GE(labels.size(), 3u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i], std::round(labels[i]));
        if (i > 0) {
            EXPECT_LT(labels[i - 1], labels[i]) << "two labels read " << labels[i];
        }
    }
}

// Four charts share the window in four equal quarters, charts 0 and 1 on the left, each with the
// wallpaper (the shipped one, on in a new collection); the places follow the window's size.
TEST_F(GraphsWindowTest, FourGraphsAreFourQuartersThatFollowTheWindowsSize)
{
    graphs::FPG& fpg = OpenGraphs();
    ASSERT_TRUE(fpg.mnGraphWallPaper->isChecked());
    EXPECT_TRUE(Seam().Messages.empty());

    ChooseFromMenu(fpg.mnSelNoCharts[2]);
    for (const QSize size : {QSize(900, 600), QSize(1200, 500)}) {
        fpg.resize(size);
        QCoreApplication::processEvents();
        SCOPED_TRACE(size.width());
        const QRect first = fpg.Chart(0).geometry();
        EXPECT_GT(first.width(), size.width() * 2 / 5);
        for (int n = 1; n < 4; ++n) {
            const QRect chart = fpg.Chart(n).geometry();
            EXPECT_NEAR(chart.width(), first.width(), 2) << n;
            EXPECT_NEAR(chart.height(), first.height(), 3) << n;
        }
        EXPECT_EQ(fpg.Chart(1).x(), first.x());
        EXPECT_GT(fpg.Chart(1).y(), first.bottom());
        EXPECT_EQ(fpg.Chart(2).y(), first.y());
        EXPECT_GT(fpg.Chart(2).x(), first.right());
        EXPECT_EQ(fpg.Chart(3).x(), fpg.Chart(2).x());
        EXPECT_EQ(fpg.Chart(3).y(), fpg.Chart(1).y());
        // Together they fill the window below the choosers.
        const QWidget* area = fpg.Chart(0).parentWidget();
        EXPECT_NEAR(fpg.Chart(3).geometry().bottom(), area->height(), 4);
        EXPECT_NEAR(fpg.Chart(3).geometry().right(), area->width(), 8);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(fpg.Chart(n).chart()->backgroundBrush().style(), Qt::TexturePattern) << n;
    }
}

TEST_F(GraphsWindowTest, AWallpaperThatIsNotThereIsSaidAndTheChartsStayPlain)
{
    graphs::FPG& fpg = OpenGraphs();
    P().Options().WallPaper = "gone.bmp";
    // Off, and on again with a file that is not there.
    ChooseFromMenu(fpg.mnGraphWallPaper);
    EXPECT_EQ(P().Options().GraphWallPaper, 0);
    EXPECT_TRUE(Seam().Messages.empty());
    ChooseFromMenu(fpg.mnGraphWallPaper);
    EXPECT_EQ(P().Options().GraphWallPaper, 1);
    EXPECT_EQ(Seam().Messages, (std::vector<std::string>{"Could not find wall paper file for graph!"}));
    EXPECT_EQ(fpg.Chart(0).chart()->backgroundBrush(), QBrush(Qt::white));

    // Opened again with the wallpaper on, the window says so at once.
    fpg.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Seam().Messages.clear();
    ChooseFromMenu("MnGraph");
    EXPECT_EQ(Seam().Messages, (std::vector<std::string>{"Could not find wall paper file for graph!"}));
}

// The weapon list offers the weapons of the last run each time it opens.
TEST_F(GraphsWindowTest, TheWeaponListOpensWithTheWeaponsOfTheLastRun)
{
    const std::string shotguns = "\t\tStdLog\t1.22\r\n\t\tMap\tdm5\r\n\t\tGameStart\t\t\t0\r\n"
                                 "Ann\tBen\tKill\tShotgun\t1\t10\r\nBen\tCid\tKill\tShotgun\t1\t20\r\n"
                                 "Cid\tAnn\tKill\tShotgun\t1\t30\r\n\t\tGameEnd\t\t\t600\r\n";
    graphs::FPG& fpg = OpenGraphs({home.Write("duel.log", DuelLog()), home.Write("shotguns.log", shotguns)});
    fpg.show();
    QCoreApplication::processEvents();
    // The game of Shotgun kills only, chosen with the keys.
    fpg.ChooseDate->setFocus();
    QTest::keyClick(fpg.ChooseDate, Qt::Key_End);
    ASSERT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("shotguns"));
    ASSERT_TRUE(fpg.Chart(0).Model().Drawable);

    QTest::mouseClick(fpg.ChooseWeapon, Qt::LeftButton);
    EXPECT_EQ(Entries(fpg.ChooseWeapon), (std::vector<std::string>{"All Weapons", "Shotgun"}));
    fpg.ChooseWeapon->hidePopup();

    // Back to all games: both weapons again.
    QTest::keyClick(fpg.ChooseDate, Qt::Key_Home);
    QTest::mouseClick(fpg.ChooseWeapon, Qt::LeftButton);
    EXPECT_EQ(Entries(fpg.ChooseWeapon), (std::vector<std::string>{"All Weapons", "Shotgun", "Railgun"}));
    fpg.ChooseWeapon->hidePopup();
}

TEST_F(GraphsWindowTest, ThePatchListNamesEachPatchOnceWhateverItsCase)
{
    const auto patchLog = [](const std::string& patch, const std::string& map) {
        return "\t\tStdLog\t1.22\r\n\t\tPatchName\t" + patch + "\r\n\t\tMap\t" + map +
               "\r\n\t\tGameStart\t\t\t0\r\nAnn\tBen\tKill\tRailgun\t1\t10\r\n"
               "Ben\tCid\tKill\tShotgun\t1\t20\r\n\t\tGameEnd\t\t\t600\r\n";
    };
    graphs::FPG& fpg =
        OpenGraphs({home.Write("a.log", patchLog("CTF", "q2ctf1")), home.Write("b.log", patchLog("ctf", "q2ctf2")),
                    home.Write("c.log", patchLog("Rocket", "dm1"))});
    const std::vector<std::string> patches{"All Patches", "CTF", "Rocket"};
    EXPECT_EQ(Entries(fpg.cmbChoosePatch), patches);
    // As the main window lists them.
    EXPECT_EQ(Entries(&window->Choosers().ChoosePatch()), patches);
}

// The "Add" entries are kept when the window is closed and opened again, and the next drawing
// has them.
TEST_F(GraphsWindowTest, TheAddEntriesSurviveClosingTheWindow)
{
    graphs::FPG* fpg = &OpenGraphs();
    ChooseFromMenu(fpg->AddStuff[1]);
    ChooseFromMenu(fpg->AddStuff[3]);
    fpg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->Graphs().Window(), nullptr);

    ChooseFromMenu("MnGraph");
    fpg = window->Graphs().Window();
    ASSERT_NE(fpg, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fpg->AddStuff[static_cast<std::size_t>(i)]->isChecked(), i == 1 || i == 3) << i;
    const auto& series = fpg->Chart(0).Model().Series;
    EXPECT_TRUE(std::any_of(series.begin(), series.end(),
                            [](const auto& one) { return one.Derived == stats::graph::DerivedKind::Curve; }));
}

TEST_F(GraphsWindowTest, NumberOfGraphsLaysOutOneTwoOrFourCharts)
{
    graphs::FPG& fpg = OpenGraphs();
    EXPECT_EQ(fpg.windowTitle(), QStringLiteral("Graph"));
    EXPECT_TRUE(fpg.Chart(0).Model().Drawable);

    fpg.findChild<QAction*>("mnSelNoCharts2")->trigger();
    QCoreApplication::processEvents();
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(fpg.Chart(n).isVisible()) << n;
    // Charts 0 and 1 on the left, one above the other; 2 and 3 on the right.
    EXPECT_LT(fpg.Chart(0).y(), fpg.Chart(1).y());
    EXPECT_EQ(fpg.Chart(0).x(), fpg.Chart(1).x());
    EXPECT_LT(fpg.Chart(0).x(), fpg.Chart(2).x());
    EXPECT_EQ(fpg.Chart(2).y(), fpg.Chart(0).y());

    // A click selects a chart; four charts keep it, one or two go back to chart 0.
    QTest::mouseClick(fpg.Chart(3).viewport(), Qt::LeftButton);
    EXPECT_EQ(fpg.SelectedChart(), 3);
    EXPECT_EQ(fpg.windowTitle(), QStringLiteral("Chart 3 selected."));
    fpg.findChild<QAction*>("mnSelNoCharts2")->trigger();
    EXPECT_EQ(fpg.SelectedChart(), 3);

    ChooseFromMenu(fpg.mnSelNoCharts[1]);
    EXPECT_EQ(fpg.SelectedChart(), 0);
    EXPECT_EQ(fpg.windowTitle(), QStringLiteral("Chart 0 selected"));
    EXPECT_TRUE(fpg.Chart(1).isVisible());
    EXPECT_FALSE(fpg.Chart(2).isVisible());
    EXPECT_LT(fpg.Chart(0).y(), fpg.Chart(1).y());
    EXPECT_EQ(fpg.Chart(0).width(), fpg.Chart(1).width());

    fpg.findChild<QAction*>("mnSelNoCharts0")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fpg.Chart(0).isVisible());
    for (int n = 1; n < 4; ++n)
        EXPECT_FALSE(fpg.Chart(n).isVisible()) << n;
}

TEST_F(GraphsWindowTest, AClickOnTheValueAxisCapsItUntilTheNextDrawing)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    QCoreApplication::processEvents();
    auto* axis = qobject_cast<QValueAxis*>(fpg.Chart(0).chart()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    const double max = axis->max();
    const QRectF plot = fpg.Chart(0).chart()->plotArea();
    // Half-way up the axis, just left of the plot.
    QTest::mouseClick(fpg.Chart(0).viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(plot.left()) - 5, static_cast<int>(plot.center().y())));
    EXPECT_NEAR(axis->max(), (max + axis->min()) / 2, (max - axis->min()) / 20);
    // The next drawing gives the axis back its own range.
    fpg.AddStuff[0]->trigger();
    auto* redrawn = qobject_cast<QValueAxis*>(fpg.Chart(0).chart()->axes(Qt::Vertical).front());
    EXPECT_GE(redrawn->max(), max);
}

// "3D Line Chart" draws the chart in depth (the default depth until a chart sets one); the
// weapons-and-players chart sets half the depth, which stays for the line charts after it. The
// value axis still answers clicks on the front plane.
TEST_F(GraphsWindowTest, TheDepthOfTheWeaponsAndPlayersChartStaysForLaterLineChartsIn3D)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    QCoreApplication::processEvents();
    const QRectF flat = fpg.Chart(0).chart()->plotArea();
    ChooseFromMenu(fpg.findChild<QAction*>("mnGraphTypeItem1"));
    EXPECT_TRUE(fpg.mnGraphTypeItem[1]->isChecked());
    EXPECT_FALSE(fpg.mnGraphTypeItem[0]->isChecked());
    EXPECT_TRUE(fpg.Chart(0).Model().ThreeD);
    EXPECT_EQ(fpg.Chart(0).Model().ThreeDPercent, graphs::DefaultDepthPercent);
    QCoreApplication::processEvents();
    const QRectF front = fpg.Chart(0).chart()->plotArea();
    EXPECT_LT(front.width(), flat.width() - 10);
    EXPECT_NEAR(front.left(), flat.left(), 1.0);

    auto* axis = qobject_cast<QValueAxis*>(fpg.Chart(0).chart()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    const double max = axis->max();
    QTest::mouseClick(fpg.Chart(0).viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(front.left()) - 5, static_cast<int>(front.center().y())));
    EXPECT_NEAR(axis->max(), (max + axis->min()) / 2, (max - axis->min()) / 20);

    ChooseFromMenu(fpg.mnWeaponsandPlayers);
    EXPECT_TRUE(fpg.Chart(0).Model().ThreeD);
    EXPECT_EQ(fpg.Chart(0).Model().ThreeDPercent, 50);
    ChooseFromMenu(fpg.mnWeaponsandPlayers);
    EXPECT_EQ(fpg.Mode(), stats::graph::GraphMode::OverTime);
    EXPECT_TRUE(fpg.Chart(0).Model().ThreeD);
    EXPECT_EQ(fpg.Chart(0).Model().ThreeDPercent, 50);

    ChooseFromMenu(fpg.findChild<QAction*>("mnGraphTypeItem0"));
    EXPECT_FALSE(fpg.Chart(0).Model().ThreeD);
    QCoreApplication::processEvents();
    EXPECT_NEAR(fpg.Chart(0).chart()->plotArea().width(), flat.width(), 1.0);
}

// A depth set in the editor lasts until the next drawing, which takes the chart's own depth again:
// the default, or the weapons-and-players chart's once that was drawn. "Automatic" is that depth.
TEST_F(GraphsWindowTest, TheEditorsDepthLastsUntilTheNextDrawing)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    QCoreApplication::processEvents();
    graphs::ChartView& chart = fpg.Chart(0);
    ChooseFromMenu(fpg.mnGraphTypeItem[1]);
    ASSERT_EQ(chart.Model().ThreeDPercent, graphs::DefaultDepthPercent);
    const auto setDepth = [&](const QString& depth) {
        graphs::ChartEditor* editor = OpenEditor(fpg);
        ASSERT_NE(editor, nullptr);
        TypeNumber(editor->ThreeDPercent, depth);
        Press(*editor, QDialogButtonBox::Ok);
        ASSERT_EQ(fpg.Editor(), nullptr);
    };
    setDepth(QStringLiteral("40"));
    EXPECT_EQ(chart.Model().ThreeDPercent, 40);
    setDepth(QStringLiteral("0"));
    EXPECT_EQ(chart.Model().ThreeDPercent, graphs::DefaultDepthPercent);
    setDepth(QStringLiteral("40"));
    Choose(fpg.ChooseRanking, 1);
    EXPECT_TRUE(chart.Model().ThreeD);
    EXPECT_EQ(chart.Model().ThreeDPercent, graphs::DefaultDepthPercent);

    ChooseFromMenu(fpg.mnWeaponsandPlayers);
    ChooseFromMenu(fpg.mnWeaponsandPlayers);
    ASSERT_EQ(chart.Model().ThreeDPercent, 50);
    setDepth(QStringLiteral("40"));
    EXPECT_EQ(chart.Model().ThreeDPercent, 40);
    Choose(fpg.ChooseRanking, 0);
    EXPECT_EQ(chart.Model().ThreeDPercent, 50);
    setDepth(QStringLiteral("0"));
    EXPECT_EQ(chart.Model().ThreeDPercent, 50);
}

// A player with more suicides than kills has bars below 0; the weapons-and-players chart's value
// axis starts at 0 all the same.
TEST_F(GraphsWindowTest, TheWeaponsAndPlayersChartStartsAtZeroWithNegativeTotals)
{
    const std::string log = "\t\tStdLog\t1.22\r\n\t\tMap\tdm6\r\n\t\tGameStart\t\t\t0\r\n"
                            "Ann\tBen\tKill\tRailgun\t1\t10\r\nAnn\tBen\tKill\tRailgun\t1\t20\r\n"
                            "Ben\t\tSuicide\tRocket\t-1\t30\r\nBen\t\tSuicide\tRocket\t-1\t40\r\n"
                            "Ben\t\tSuicide\tRocket\t-1\t50\r\n\t\tGameEnd\t\t\t600\r\n";
    graphs::FPG& fpg = OpenGraphs({home.Write("suicides.log", log)});
    ChooseFromMenu(fpg.mnWeaponsandPlayers);
    ASSERT_TRUE(fpg.Chart(0).Model().Drawable);
    const auto& series = fpg.Chart(0).Model().Series;
    ASSERT_EQ(series.size(), 2u);
    EXPECT_LT(series[1].Points.front().Y, 0.0);
    auto* axis = qobject_cast<QValueAxis*>(fpg.Chart(0).chart()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->min(), 0.0);
    EXPECT_GE(axis->max(), 2.0);
}

// A busy server's log is one game of many maps. Its graph, chosen as a person chooses it: the
// game's node in the tree, then the graphs window.
class ManyMapsWindowTest : public GraphsWindowTest
{
protected:
    graphs::FPG* OpenManyMaps(int maps)
    {
        window.reset();
        const fs::path collection = home.path() / ("many" + std::to_string(maps) + ".kvd");
        MakeCollection(collection, {mainwindowtest::WriteManyMaps(home, "busy.log", maps)});
        Start(collection.string());
        ClickTreeNode("g" + std::to_string(P().Collection().GameIDs[0]));
        ChooseFromMenu("MnGraph");
        QCoreApplication::processEvents();
        return window->Graphs().Window();
    }

    // The window made larger, the game chosen again with the keys.
    static void EnlargeAndChooseAgain(graphs::FPG& fpg)
    {
        fpg.resize(1000, 700);
        QCoreApplication::processEvents();
        fpg.ChooseDate->setFocus();
        QTest::keyClick(fpg.ChooseDate, Qt::Key_Home);
        QTest::keyClick(fpg.ChooseDate, Qt::Key_End);
        QCoreApplication::processEvents();
    }
};

TEST_F(ManyMapsWindowTest, AGameOfManyMapsKeepsItsPlotAndSeparatesTheMapNumbers)
{
    for (const int maps : {30, 90, 400}) {
        SCOPED_TRACE(maps);
        graphs::FPG* fpg = OpenManyMaps(maps);
        ASSERT_NE(fpg, nullptr);
        ASSERT_EQ(fpg->ChooseDate->currentText(), QStringLiteral("busy"));
        ASSERT_EQ(fpg->ChooseMap->currentIndex(), 0); // "All Maps"
        // The window's first size leaves its chart about 320 pixels high.
        graphstest::ExpectReadableManyMapsChart(fpg->Chart(0), maps, 0.5);
        EnlargeAndChooseAgain(*fpg);
        ASSERT_EQ(fpg->ChooseDate->currentText(), QStringLiteral("busy"));
        graphstest::ExpectReadableManyMapsChart(fpg->Chart(0), maps, 0.6);
    }
}

// The footer and the legend follow the chart's size: restoring a maximised window and choosing
// four charts each fit them again at once, before any new drawing.
TEST_F(ManyMapsWindowTest, TheFooterAndLegendFollowEveryResizeAndTheNumberOfCharts)
{
    graphs::FPG* fpg = OpenManyMaps(90);
    ASSERT_NE(fpg, nullptr);
    fpg->showMaximized();
    QCoreApplication::processEvents();
    const auto expectFitted = [](graphs::ChartView& chart) {
        const QRectF whole = chart.chart()->mapRectToScene(chart.chart()->rect());
        const stats::graph::ChartLayout& layout = chart.Layout();
        EXPECT_EQ(layout.Chart.Width, whole.width());
        EXPECT_EQ(layout.Chart.Height, whole.height());
        ASSERT_FALSE(layout.Footer.Lines.empty());
        EXPECT_TRUE(whole.contains(SlotRect(layout.Footer.Area)));
        EXPECT_LE(layout.Footer.Area.Height, whole.height() / 5.0);
        for (const std::string& line : layout.Footer.Lines)
            EXPECT_LE(QFontMetricsF(graphs::ChartTextFont()).horizontalAdvance(QString::fromStdString(line)),
                      0.8 * whole.width() + 0.5)
                << line;
        const QRectF plot = chart.chart()->mapRectToScene(chart.chart()->plotArea());
        EXPECT_LE(plot.bottom(), layout.Footer.Area.Top);
        EXPECT_GE(plot.height(), 0.3 * whole.height());
        for (const stats::graph::LegendSlot& entry : layout.Legend.Entries)
            EXPECT_TRUE(whole.contains(SlotRect(entry.Label))) << entry.Text;
    };
    graphs::ChartView& chart = fpg->Chart(0);
    const std::vector<std::string> maximised = chart.Layout().Footer.Lines;
    {
        SCOPED_TRACE("maximised");
        expectFitted(chart);
    }
    fpg->showNormal();
    fpg->resize(793, 416);
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("restored");
        expectFitted(chart);
        EXPECT_NE(chart.Layout().Footer.Lines, maximised);
    }
    ChooseFromMenu(fpg->mnSelNoCharts[2]);
    fpg->resize(793, 416);
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("four charts");
        expectFitted(chart);
    }
}

TEST_F(ManyMapsWindowTest, Screenshot)
{
    for (const int maps : {30, 90, 400, 1376}) {
        graphs::FPG* fpg = OpenManyMaps(maps);
        ASSERT_NE(fpg, nullptr);
        EnlargeAndChooseAgain(*fpg);
        testsupport::SaveScreenshot(*fpg, "graphs-many-maps-" + std::to_string(maps));
    }
}

TEST_F(GraphsWindowTest, GridlinesOffTakesTheFooterWithItAndRedrawsTheSameRun)
{
    graphs::FPG& fpg = OpenGraphs();
    EXPECT_TRUE(fpg.mnMapGrid[0]->isChecked());
    EXPECT_TRUE(fpg.mnMapGrid[1]->isEnabled());
    EXPECT_TRUE(fpg.Chart(0).Model().MapGrid.Visible);
    const stats::graph::GraphRun* before = &*fpg.LastRun();
    const shared::Index steps = before->GraphStep;

    fpg.mnMapGrid[0]->trigger();
    EXPECT_FALSE(fpg.mnMapGrid[0]->isChecked());
    EXPECT_FALSE(fpg.mnMapGrid[1]->isChecked());
    EXPECT_FALSE(fpg.mnMapGrid[1]->isEnabled());
    EXPECT_EQ(P().Options().GamesMapsLegend, 0);
    EXPECT_FALSE(fpg.Chart(0).Model().MapGrid.Visible);
    EXPECT_FALSE(fpg.Chart(0).Model().FooterVisible);
    EXPECT_EQ(fpg.LastRun()->GraphStep, steps);

    // On again: the footer entry comes back enabled, but stays off.
    fpg.mnMapGrid[0]->trigger();
    EXPECT_TRUE(fpg.mnMapGrid[1]->isEnabled());
    EXPECT_FALSE(fpg.mnMapGrid[1]->isChecked());
    EXPECT_EQ(P().Options().GamesMapsLegend, 1);
    EXPECT_TRUE(fpg.Chart(0).Model().MapGrid.Visible);
}

TEST_F(GraphsWindowTest, OneScorerCannotBeDrawnAsLinesButGivesOneBarSeries)
{
    graphs::FPG& fpg = OpenGraphs();
    // The second game: only Ann scores.
    Choose(fpg.ChooseDate, 2);
    ASSERT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("solo"));
    EXPECT_FALSE(fpg.Chart(0).Model().Drawable);
    EXPECT_EQ(fpg.Chart(0).Model().Message, stats::graph::DisplayNotPossibleText);

    fpg.mnWeaponsandPlayers->trigger();
    EXPECT_EQ(fpg.Mode(), stats::graph::GraphMode::WeaponsAndPlayers);
    EXPECT_TRUE(fpg.ChooseWeapon->isHidden());
    EXPECT_FALSE(fpg.mnSinglePlayer->isEnabled());
    ASSERT_TRUE(fpg.Chart(0).Model().Drawable);
    const auto series = fpg.Chart(0).chart()->series();
    ASSERT_EQ(series.size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(series.front());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->count(), 1);

    fpg.mnWeaponsandPlayers->trigger();
    EXPECT_EQ(fpg.Mode(), stats::graph::GraphMode::OverTime);
    EXPECT_TRUE(fpg.mnSinglePlayer->isEnabled());
}

TEST_F(GraphsWindowTest, PrintsTheChartToAPdfPage)
{
    graphs::FPG& fpg = OpenGraphs();
    const fs::path pdf = home.path() / "chart.pdf";
    fpg.ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    fpg.MnPrint->trigger();
    const std::string bytes = testsupport::ReadFileBytes(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_THAT(bytes, HasSubstr("/Type /Page"));
    EXPECT_THAT(bytes, HasSubstr("/Subtype /Image"));
}

TEST_F(GraphsWindowTest, SavesTheChartInTheChosenFormatAndRefusesOthers)
{
    graphs::FPG& fpg = OpenGraphs();
    const fs::path png = home.path() / "chart.png";
    Seam().Files = {png.string()};
    fpg.MnSave->trigger();
    EXPECT_FALSE(QImage(QString::fromStdString(png.string())).isNull());

    const fs::path tiff = home.path() / "chart.tiff";
    Seam().Files = {tiff.string()};
    fpg.MnSave->trigger();
    EXPECT_FALSE(fs::exists(tiff));
    ASSERT_FALSE(Seam().Messages.empty());
    EXPECT_THAT(Seam().Messages.back(), HasSubstr("jpg, png, bmp, rle"));
}

// The saved picture is the chart as shown: in 3D with the depth it keeps.
TEST_F(GraphsWindowTest, SavesTheChartIn3DWithTheDepthItShows)
{
    graphs::FPG& fpg = OpenGraphs();
    ChooseFromMenu(fpg.mnWeaponsandPlayers);
    ChooseFromMenu(fpg.mnGraphTypeItem[1]);
    ChooseFromMenu(fpg.mnWeaponsandPlayers);
    const fs::path png = home.path() / "deep.png";
    Seam().Files = {png.string()};
    ChooseFromMenu(fpg.MnSave);
    const QImage saved(QString::fromStdString(png.string()));
    ASSERT_FALSE(saved.isNull());
    const stats::graph::Rgb first = fpg.Chart(0).Model().Series.at(0).Colour;
    const QRgb ribbon = graphs::TopShade(QColor(first.R, first.G, first.B)).rgb();
    int ribbonPixels = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            ribbonPixels += saved.pixel(x, y) == ribbon ? 1 : 0;
    EXPECT_GT(ribbonPixels, 100);
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), fpg.Chart(0).Render(saved.size()));
    stats::graph::ChartModel shallow = fpg.Chart(0).Model();
    shallow.ThreeDPercent = graphs::DefaultDepthPercent;
    graphs::ChartView other;
    other.SetWallPaperImage(fpg.Chart(0).WallPaper());
    other.SetModel(shallow);
    EXPECT_NE(saved.convertToFormat(QImage::Format_RGB32), other.Render(saved.size()));
}

// Save and Print draw the chart as it is shown: in 3D with the value axis on the front plane (not
// up to the back wall), an axis capped by a click, the wallpaper; the save at the chart's size,
// the print laid out afresh for the page.
TEST_F(GraphsWindowTest, SaveAndPrintGiveThe3DChartAsShownWithItsCappedAxisAndWallpaper)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    QCoreApplication::processEvents();
    ChooseFromMenu(fpg.mnGraphTypeItem[1]);
    QCoreApplication::processEvents();
    graphs::ChartView& chart = fpg.Chart(0);
    ASSERT_TRUE(chart.Model().ThreeD);
    ASSERT_TRUE(chart.HasWallPaper());
    const auto valueAxis = [](const graphs::ChartView& view) {
        return graphs::ValueAxisOf(*view.chart(), Qt::Vertical);
    };
    ASSERT_NE(valueAxis(chart), nullptr);
    const double automatic = valueAxis(chart)->max();
    const QRectF front = chart.chart()->plotArea();
    // A click on the value axis a third of the way down caps it.
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(front.left()) - 5, static_cast<int>(front.top() + front.height() / 3)));
    const double capped = valueAxis(chart)->max();
    ASSERT_LT(capped, automatic);
    EXPECT_EQ(chart.ValueAxisCap(), capped);
    // The last point of the first series: its value, and the value its height reads on the value
    // axis' labels as drawn.
    const auto readings = [](const graphs::ChartView& view) {
        auto* line = qobject_cast<QLineSeries*>(view.chart()->series().front());
        const QPointF point = line->at(line->count() - 1);
        const double y = view.chart()->mapToScene(view.chart()->mapToPosition(point, line)).y();
        return std::pair{point.y(), testsupport::ValueReadAt(view, y).value_or(-1.0)};
    };
    const double tolerance = capped / 100.0;
    const auto [plotted, read] = readings(chart);
    EXPECT_NEAR(read, plotted, tolerance);

    const fs::path png = home.path() / "deep.png";
    Seam().Files = {png.string()};
    ChooseFromMenu(fpg.MnSave);
    const QImage saved = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), chart.size());
    EXPECT_EQ(valueAxis(chart)->max(), capped);
    EXPECT_EQ(saved, chart.Render(saved.size()));
    const auto picture = chart.PictureOf(saved.size());
    EXPECT_EQ(valueAxis(*picture)->max(), capped);
    EXPECT_EQ(picture->chart()->plotArea(), chart.chart()->plotArea());
    EXPECT_NEAR(readings(*picture).second, plotted, tolerance);
    // The wallpaper: a band above the header as on screen (inside the chart's own background,
    // whose surround is the window's colour on screen and white in a file), and not plain.
    const QImage shown = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> band;
    for (int x = 16; x < saved.width() - 16; ++x) {
        EXPECT_EQ(saved.pixel(x, 14), shown.pixel(x, 14)) << x;
        band.insert(saved.pixel(x, 14));
    }
    EXPECT_GT(band.size(), 1);

    // The page's picture is laid out at another size: the same axis, the point reads its value.
    const fs::path pdf = home.path() / "chart.pdf";
    fpg.ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    ChooseFromMenu(fpg.MnPrint);
    EXPECT_EQ(testsupport::ReadFileBytes(pdf).rfind("%PDF", 0), 0u);
    const auto page = chart.PictureOf(QSize(1100, 760));
    EXPECT_EQ(valueAxis(*page)->max(), capped);
    EXPECT_NEAR(readings(*page).second, plotted, tolerance);
}

// The players' bar as people use it: its up arrow and the Up key draw one player more, its down
// arrow and the Down key one fewer, the wheel as many as a notch scrolls lines, Page Up the most;
// at the top, thirty players draw thirty lines, no two of a like colour.
TEST_F(GraphsWindowTest, ThePlayersBarsUpArrowDrawsMorePlayersEachInItsOwnColour)
{
    graphs::FPG& fpg = OpenGraphs({home.Write("thirty.log", testsupport::ManyPlayersLog(30))});
    fpg.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(P().Options().MaxGraphPlayer, 20);
    const auto drawn = [&] { return fpg.Chart(0).chart()->series().size(); };
    ASSERT_EQ(drawn(), 20);

    struct Move
    {
        const char* what;
        std::function<void()> act;
        int players;
    };
    QScrollBar* bar = fpg.AdjustPlayers;
    // The keys go where the focus is: on the bar since the click on its arrow.
    const auto key = [&](Qt::Key k) {
        ASSERT_EQ(QApplication::focusWidget(), bar);
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    };
    const auto wheel = [&](int angle) {
        const QPointF at = bar->rect().center();
        QWheelEvent event(at, bar->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(bar, &event);
        QCoreApplication::processEvents();
    };
    const Move moves[] = {{"up arrow", [&] { ClickPlayersArrow(fpg, QStyle::SC_ScrollBarSubLine); }, 21},
                          {"up arrow again", [&] { ClickPlayersArrow(fpg, QStyle::SC_ScrollBarSubLine); }, 22},
                          {"down arrow", [&] { ClickPlayersArrow(fpg, QStyle::SC_ScrollBarAddLine); }, 21},
                          {"Up key", [&] { key(Qt::Key_Up); }, 22},
                          {"Down key", [&] { key(Qt::Key_Down); }, 21},
                          {"wheel up a notch", [&] { wheel(120); }, 21 + QApplication::wheelScrollLines()},
                          {"wheel down a notch", [&] { wheel(-120); }, 21},
                          {"Page Up key", [&] { key(Qt::Key_PageUp); }, 30},
                          {"up arrow at the top", [&] { ClickPlayersArrow(fpg, QStyle::SC_ScrollBarSubLine); }, 30}};
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        move.act();
        EXPECT_EQ(P().Options().MaxGraphPlayer, move.players);
        EXPECT_EQ(fpg.lblPlayers->text(), QString::number(move.players));
        EXPECT_EQ(drawn(), move.players);
    }

    std::vector<testsupport::Rgb> colours;
    for (QAbstractSeries* series : fpg.Chart(0).chart()->series()) {
        const QColor colour = qobject_cast<QLineSeries*>(series)->color();
        colours.push_back({colour.red(), colour.green(), colour.blue()});
    }
    ASSERT_EQ(colours.size(), 30u);
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(testsupport::ColourDifference(colours[i], colours[j]), 20.0) << "series " << j << " and " << i;
}

// The players' bar at the window's first size, reached as people reach it: by Tab from the lists,
// or by a click on its arrow. Then the keys move the count and the bar keeps the focus through
// every drawing they cause.
TEST_F(GraphsWindowTest, ThePlayersBarTakesTheFocusByTabOrByAClickAndThenItsKeys)
{
    struct Route
    {
        const char* what;
        std::function<void(graphs::FPG&)> reach;
        int players; // after reaching the bar
    };
    const auto tabs = [](graphs::FPG& fpg) {
        for (int i = 0; i < 7 && QApplication::focusWidget() != fpg.AdjustPlayers; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused != nullptr ? focused : &fpg, Qt::Key_Tab);
        }
    };
    const Route routes[] = {
        {"Tab", tabs, 20},
        {"a click on the up arrow", [](graphs::FPG& fpg) { ClickPlayersArrow(fpg, QStyle::SC_ScrollBarSubLine); }, 21}};
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        window.reset();
        graphs::FPG& fpg = OpenGraphs({home.Write("thirty.log", testsupport::ManyPlayersLog(30))});
        fpg.resize(793, 416);
        fpg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fpg));
        ASSERT_EQ(P().Options().MaxGraphPlayer, 20);

        route.reach(fpg);
        ASSERT_EQ(QApplication::focusWidget(), fpg.AdjustPlayers);
        EXPECT_EQ(P().Options().MaxGraphPlayer, route.players);

        const std::pair<Qt::Key, int> keys[] = {
            {Qt::Key_Up, route.players + 1}, {Qt::Key_Down, route.players}, {Qt::Key_PageUp, 30}, {Qt::Key_Down, 29}};
        for (const auto& [key, players] : keys) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCoreApplication::processEvents();
            EXPECT_EQ(P().Options().MaxGraphPlayer, players) << key;
            EXPECT_EQ(fpg.lblPlayers->text(), QString::number(players));
            EXPECT_EQ(fpg.Chart(0).chart()->series().size(), players);
            EXPECT_EQ(QApplication::focusWidget(), fpg.AdjustPlayers) << key;
        }
    }
}

// Four charts enlarge a window of the first size; one or two charts give it its size (and place)
// back, unless the person has resized it meanwhile. A move alone keeps the person's place.
TEST_F(GraphsWindowTest, BackFromFourChartsTheWindowGetsItsSizeBackUnlessThePersonResizedIt)
{
    graphs::FPG& fpg = OpenGraphs();
    struct Case
    {
        const char* what;
        int back; // the "Number of Graphs" entry chosen after "4"
        std::function<void()> meanwhile;
        bool sizeBack;
        bool placeBack;
    };
    const Case cases[] = {
        {"one chart", 0, [] {}, true, true},
        {"two charts", 1, [] {}, true, true},
        {"moved meanwhile", 0, [&fpg] { fpg.move(fpg.pos() + QPoint(3, 2)); }, true, false},
        {"resized meanwhile", 0, [&fpg] { fpg.resize(fpg.size() - QSize(40, 30)); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fpg.resize(793, 416);
        fpg.move(20, 30);
        QCoreApplication::processEvents();
        ChooseFromMenu(fpg.mnSelNoCharts[2]);
        ASSERT_GT(fpg.width() * fpg.height(), 793 * 416) << "four charts enlarge the window";
        const QRect screen = fpg.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(fpg.frameGeometry()));
        c.meanwhile();
        const QSize chosenSize = fpg.size();
        const QPoint chosenPlace = fpg.pos();

        ChooseFromMenu(fpg.mnSelNoCharts[static_cast<std::size_t>(c.back)]);
        QCoreApplication::processEvents();
        EXPECT_EQ(fpg.size(), c.sizeBack ? QSize(793, 416) : chosenSize);
        EXPECT_EQ(fpg.pos(), c.placeBack ? QPoint(20, 30) : chosenPlace);
        // The charts fill the window they are in.
        const QWidget* area = fpg.Chart(0).parentWidget();
        EXPECT_NEAR(fpg.Chart(c.back).geometry().bottom(), area->height(), 4);
    }
}

// Fewer charts chosen while the enlarged window is maximised: the restore gives it the size it had
// before four charts enlarged it. Four charts again before the restore keep the enlarged size,
// and a window resized by the person before it was maximised keeps that size.
TEST_F(GraphsWindowTest, RestoredAfterFewerChartsWhileMaximisedTheWindowGetsItsFirstSize)
{
    graphs::FPG& fpg = OpenGraphs();
    struct Case
    {
        const char* what;
        std::vector<int> whileMaximised; // the "Number of Graphs" entries chosen, in order
        bool resizedBefore;
        bool firstSize;
    };
    const Case cases[] = {
        {"one chart", {0}, false, true},
        {"two charts", {1}, false, true},
        {"one chart, then four again", {0, 2}, false, false},
        {"resized before it was maximised", {0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fpg.resize(793, 416);
        QCoreApplication::processEvents();
        ChooseFromMenu(fpg.mnSelNoCharts[2]);
        ASSERT_GT(fpg.width() * fpg.height(), 793 * 416) << "four charts enlarge the window";
        if (c.resizedBefore)
            fpg.resize(fpg.size() - QSize(40, 30));
        QCoreApplication::processEvents();
        const QSize normal = fpg.size();

        fpg.showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&fpg] { return fpg.isMaximized(); }, 2000));
        QCoreApplication::processEvents();
        for (const int entry : c.whileMaximised)
            ChooseFromMenu(fpg.mnSelNoCharts[static_cast<std::size_t>(entry)]);
        EXPECT_TRUE(fpg.isMaximized());
        fpg.showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&fpg] { return !fpg.isMaximized(); }, 2000));
        QCoreApplication::processEvents();
        EXPECT_EQ(fpg.size(), c.firstSize ? QSize(793, 416) : normal);
        // The charts fill the window they are in.
        const QWidget* area = fpg.Chart(0).parentWidget();
        const int last = fpg.ChartCount() == 4 ? 3 : fpg.ChartCount() - 1;
        EXPECT_NEAR(fpg.Chart(last).geometry().bottom(), area->height(), 4);
        ChooseFromMenu(fpg.mnSelNoCharts[0]);
    }
}

// The category list names the category of the selected chart: a click on a chart shows its own,
// and "2" (which selects chart 0) shows chart 0's, not that of the chart drawn last.
TEST_F(GraphsWindowTest, TheCategoryListShowsTheSelectedChartsCategory)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.resize(793, 416);
    QCoreApplication::processEvents();
    ASSERT_EQ(fpg.ChooseRanking->currentText(), QStringLiteral("Kill"));
    ChooseFromMenu(fpg.mnSelNoCharts[2]);
    const auto click = [&fpg](int n) {
        QTest::mouseClick(fpg.Chart(n).viewport(), Qt::LeftButton, {}, fpg.Chart(n).viewport()->rect().center());
        QCoreApplication::processEvents();
    };
    click(3);
    // The next category by the keyboard on the closed list.
    fpg.ChooseRanking->setFocus();
    QTest::keyClick(fpg.ChooseRanking, Qt::Key_Down);
    ASSERT_EQ(fpg.ChooseRanking->currentText(), QStringLiteral("Deaths"));
    ASSERT_EQ(fpg.LastRun()->Choices.TypeOfScoreId, shared::TypeOfScoreId::Deaths);
    ASSERT_TRUE(fpg.Chart(3).Model().Drawable);
    click(0);
    EXPECT_EQ(fpg.ChooseRanking->currentText(), QStringLiteral("Kill"));
    click(3);
    EXPECT_EQ(fpg.ChooseRanking->currentText(), QStringLiteral("Deaths"));
    // Chart 2 shows nothing yet: the list stays.
    click(2);
    EXPECT_EQ(fpg.ChooseRanking->currentText(), QStringLiteral("Deaths"));

    click(3);
    ChooseFromMenu(fpg.mnSelNoCharts[1]);
    ASSERT_EQ(fpg.SelectedChart(), 0);
    EXPECT_EQ(fpg.ChooseRanking->currentText(), QStringLiteral("Kill"));
    // The next run keeps chart 0's category.
    Choose(fpg.ChooseDate, 1);
    EXPECT_EQ(fpg.LastRun()->Choices.TypeOfScoreId, shared::TypeOfScoreId::Kill);
}

// Twenty players with the players' bar at 20: each chart names all twenty, as one chart and as
// each of four.
TEST_F(GraphsWindowTest, TheLegendNamesTwentyPlayersInOneChartAndInFour)
{
    graphs::FPG& fpg = OpenGraphs({home.Write("twenty.log", testsupport::ManyPlayersLog(20))});
    fpg.show();
    QCoreApplication::processEvents();
    SetPlayersByArrows(fpg, 20);
    ASSERT_EQ(P().Options().MaxGraphPlayer, 20);

    std::vector<std::string> names;
    for (int n = 1; n <= 20; ++n)
        names.push_back((n < 10 ? "Player0" : "Player") + std::to_string(n));
    const auto expectAllNamed = [&](graphs::ChartView& chart) {
        QCoreApplication::processEvents();
        const stats::graph::LegendLayout& legend = chart.Legend();
        std::vector<std::string> named;
        for (const stats::graph::LegendSlot& entry : legend.Entries)
            named.push_back(entry.Text);
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, names);
        const QRectF inside = chart.mapToScene(chart.viewport()->rect()).boundingRect();
        const QRectF plot = chart.chart()->plotArea();
        const QImage image = chart.grab().toImage();
        for (std::size_t i = 0; i < legend.Entries.size(); ++i) {
            const stats::graph::LegendSlot& entry = legend.Entries[i];
            SCOPED_TRACE(entry.Text);
            const QRectF whole = SlotRect(entry.Marker).united(SlotRect(entry.Label));
            EXPECT_TRUE(inside.contains(whole));
            EXPECT_TRUE(whole.left() >= plot.right() || whole.top() >= plot.bottom());
            EXPECT_EQ(QColor(image.pixel(SlotRect(entry.Marker).center().toPoint())),
                      graphs::Colour(chart.Model().Series[entry.Series].Colour));
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(
                    whole.intersects(SlotRect(legend.Entries[j].Marker).united(SlotRect(legend.Entries[j].Label))))
                    << j;
        }
    };
    {
        SCOPED_TRACE("one chart");
        expectAllNamed(fpg.Chart(0));
    }
    ChooseFromMenu(fpg.mnSelNoCharts[2]);
    {
        SCOPED_TRACE("chart 0 of four");
        expectAllNamed(fpg.Chart(0));
    }
    QTest::mouseClick(fpg.Chart(3).viewport(), Qt::LeftButton, {}, fpg.Chart(3).viewport()->rect().center());
    Choose(fpg.ChooseRanking, 0);
    {
        SCOPED_TRACE("chart 3 of four");
        ASSERT_TRUE(fpg.Chart(3).Model().Drawable);
        expectAllNamed(fpg.Chart(3));
    }
}

// Each chart of four at the window's first size, with thirty players: its plot, every player
// named, the time labels readable, the footer inside the chart.
TEST_F(GraphsWindowTest, FourChartsAtTheFirstSizeNameThirtyPlayersAndReadTheirAxes)
{
    graphs::FPG& fpg = OpenGraphs({home.Write("thirty.log", testsupport::ManyPlayersLog(30))});
    fpg.show();
    QCoreApplication::processEvents();
    SetPlayersByArrows(fpg, 30);
    ASSERT_EQ(P().Options().MaxGraphPlayer, 30);

    // Four charts may grow the window, never past the screen; then the person makes it as small
    // as it opens.
    ChooseFromMenu(fpg.mnSelNoCharts[2]);
    const QRect screen = fpg.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(fpg.frameGeometry())) << fpg.width() << " x " << fpg.height();
    fpg.resize(793, 416);
    QCoreApplication::processEvents();
    for (int n = 0; n < 4; ++n) {
        graphs::ChartView& chart = fpg.Chart(n);
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.viewport()->rect().center());
        // Kills, deaths, frags and kills again: each player has some of all.
        Choose(fpg.ChooseRanking, n == 2 ? 3 : n % 2);
    }
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        graphs::ChartView& chart = fpg.Chart(n);
        ASSERT_TRUE(chart.Model().Drawable);
        const QRectF whole = chart.chart()->mapRectToScene(chart.chart()->rect());
        EXPECT_LE(whole.width(), 400);
        const QRectF plot = chart.chart()->mapRectToScene(chart.chart()->plotArea());
        EXPECT_GE(plot.width(), 0.3 * whole.width());
        EXPECT_GE(plot.height(), 25);
        // Every player named, each name whole or its start.
        const stats::graph::LegendLayout& legend = chart.Legend();
        ASSERT_EQ(legend.Entries.size(), 30u);
        std::set<std::string> names;
        for (const stats::graph::LegendSlot& entry : legend.Entries) {
            names.insert(entry.Text);
            EXPECT_TRUE(whole.contains(SlotRect(entry.Label))) << entry.Text;
        }
        EXPECT_EQ(names.size(), 30u) << "names cut so far that two read alike";
        // The bottom axis' labels are numbers, not dots.
        int readable = 0;
        for (QGraphicsItem* item : chart.scene()->items())
            if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
                text != nullptr && text->isVisible() && text->sceneBoundingRect().top() >= plot.bottom()) {
                bool number = false;
                text->toPlainText().toDouble(&number);
                readable += number;
                EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("..."))) << text->toPlainText().toStdString();
            }
        EXPECT_GE(readable, 2);
        const stats::graph::FooterLayout& footer = chart.Layout().Footer;
        ASSERT_FALSE(footer.Lines.empty());
        EXPECT_TRUE(whole.contains(SlotRect(footer.Area)));
        for (const std::string& line : footer.Lines)
            EXPECT_LE(QFontMetricsF(graphs::ChartTextFont()).horizontalAdvance(QString::fromStdString(line)),
                      whole.width());
    }
}

// What Qt Charts shows of a drawn chart's axes: no text cut to "...", the value axis' labels
// numbers from its lower end to its upper one (its ends at least), the titles whole or not shown,
// the bottom axis' labels numbers.
void ExpectAxesReadWhole(graphs::ChartView& chart, const std::string& category)
{
    const testsupport::ShownTexts shown = testsupport::TextsShown(chart);
    // A cut label is no number: it would stand among the titles.
    for (const QString& text : shown.LeftOthers)
        EXPECT_EQ(text.toStdString(), category);
    for (const QString& text : shown.BottomOthers)
        EXPECT_EQ(text.toStdString(), "Time");
    ASSERT_GE(shown.LeftNumbers.size(), 2u) << "value labels";
    const QValueAxis* axis = graphs::ValueAxisOf(*chart.chart(), Qt::Vertical);
    ASSERT_NE(axis, nullptr);
    const double slack = (axis->max() - axis->min()) * 1e-3;
    EXPECT_NEAR(shown.LeftNumbers.front(), axis->min(), slack);
    EXPECT_NEAR(shown.LeftNumbers.back(), axis->max(), slack);
    EXPECT_GE(shown.BottomNumbers.size(), 2u) << "time labels";
}

// A chart's legend names every player apart: each name whole, or its start and end around an
// ellipsis, fitting its place, no two alike.
void ExpectNamesApart(graphs::ChartView& chart)
{
    const stats::graph::LegendLayout& legend = chart.Legend();
    const std::size_t players = chart.Model().Series.size();
    ASSERT_EQ(legend.Entries.size(), players);
    const QFontMetricsF metrics(graphs::ChartTextFont(legend.Scale));
    std::set<std::string> texts;
    for (const stats::graph::LegendSlot& entry : legend.Entries) {
        const QString text = QString::fromStdString(entry.Text);
        const QString title = QString::fromStdString(chart.Model().Series[entry.Series].Title);
        texts.insert(entry.Text);
        EXPECT_LE(metrics.horizontalAdvance(text), entry.Label.Width + 0.5) << entry.Text;
        if (text != title) {
            const qsizetype at = text.indexOf(QChar(0x2026));
            ASSERT_GT(at, 0) << entry.Text;
            EXPECT_TRUE(title.startsWith(text.left(at)) && title.endsWith(text.mid(at + 1))) << entry.Text;
        }
    }
    EXPECT_EQ(texts.size(), players) << "two names read alike";
}

// Thirty players whose names differ only at their end, every category in one, two and four charts,
// at the window's first size and enlarged: each chart's axes show whole labels (their ends at
// least) and whole titles or none, and its legend tells every player from the others.
TEST_F(GraphsWindowTest, EveryCategoryReadsItsAxesAndNamesInOneTwoAndFourCharts)
{
    graphs::FPG& fpg = OpenGraphs({home.Write("alike.log", testsupport::NamesAlikeLog())});
    fpg.show();
    QCoreApplication::processEvents();
    SetPlayersByArrows(fpg, 30);
    // Kill, Deaths, Suicide, Frags, Efficiency, Skill, Rel. Frags, Rank.
    const int categories = 8;
    ASSERT_GE(fpg.ChooseRanking->count(), categories);
    int drawn = 0;
    for (const QSize size : {QSize(793, 416), QSize(1100, 700)})
        for (const int charts : {1, 2, 4}) {
            ChooseFromMenu(fpg.mnSelNoCharts[charts == 1 ? 0 : charts == 2 ? 1 : 2]);
            fpg.resize(size);
            QCoreApplication::processEvents();
            for (int category = 0; category < categories; ++category) {
                const int n = category % charts;
                graphs::ChartView& chart = fpg.Chart(n);
                SCOPED_TRACE(::testing::Message()
                             << size.width() << " x " << size.height() << ", " << charts << " charts, chart " << n
                             << ", " << fpg.ChooseRanking->itemText(category).toStdString());
                QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.viewport()->rect().center());
                Choose(fpg.ChooseRanking, category);
                QCoreApplication::processEvents();
                ASSERT_TRUE(chart.Model().Drawable);
                ++drawn;
                ExpectAxesReadWhole(chart, fpg.ChooseRanking->itemText(category).toStdString());
                // Every player with a value of the category (a fifth of them has no suicide).
                EXPECT_GE(chart.Model().Series.size(), 20u);
                ExpectNamesApart(chart);
            }
        }
    EXPECT_EQ(drawn, 2 * 3 * categories);
}

// A legend entry shortened to its column gives the whole name as its tooltip.
TEST_F(GraphsWindowTest, AShortenedNameShowsWholeAsItsTooltip)
{
    graphs::FPG& fpg = OpenGraphs({home.Write("alike.log", testsupport::NamesAlikeLog())});
    fpg.show();
    QCoreApplication::processEvents();
    SetPlayersByArrows(fpg, 30);
    ChooseFromMenu(fpg.mnSelNoCharts[2]);
    fpg.resize(793, 416);
    QCoreApplication::processEvents();
    graphs::ChartView& chart = fpg.Chart(0);
    const auto help = [&](const QRectF& slot) {
        const QPoint at = chart.mapFromScene(slot.center());
        QHelpEvent event(QEvent::ToolTip, at, chart.viewport()->mapToGlobal(at));
        QApplication::sendEvent(chart.viewport(), &event);
        QCoreApplication::processEvents();
    };
    int shortened = 0;
    for (const stats::graph::LegendSlot& entry : chart.Legend().Entries) {
        const std::string& title = chart.Model().Series[entry.Series].Title;
        if (entry.Text == title)
            continue;
        SCOPED_TRACE(title);
        ++shortened;
        help(SlotRect(entry.Label));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text().toStdString(), title);
    }
    EXPECT_GT(shortened, 0);
    // Over the plot, no name.
    help(chart.chart()->mapRectToScene(chart.chart()->plotArea()));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

// "Last x Maps" asks for the count, greys the game and map lists and runs over that many maps;
// switched off it gives the lists and the other modes back.
TEST_F(GraphsWindowTest, LastXMapsAsksForTheCountAndGreysTheGameAndMapLists)
{
    graphs::FPG& fpg = OpenGraphs();
    Seam().Inputs = {std::string("2 maps")};
    ChooseFromMenu(fpg.MnLastXMaps);
    EXPECT_THAT(Seam().InputPrompts, ::testing::Contains("Input how many maps shall be displayed (max = 3)"));
    EXPECT_TRUE(fpg.MnLastXMaps->isChecked());
    EXPECT_FALSE(fpg.ChooseDate->isEnabled());
    EXPECT_FALSE(fpg.ChooseMap->isEnabled());
    EXPECT_FALSE(fpg.mnMapsByNames->isEnabled());
    EXPECT_FALSE(fpg.mnSinglePlayer->isEnabled());
    ASSERT_TRUE(fpg.LastRun().has_value());
    EXPECT_TRUE(fpg.LastRun()->Choices.LastXMaps);
    EXPECT_EQ(fpg.LastRun()->MapsReplayed, 2);

    ChooseFromMenu(fpg.MnLastXMaps);
    EXPECT_TRUE(fpg.ChooseDate->isEnabled());
    EXPECT_TRUE(fpg.mnMapsByNames->isEnabled());
    EXPECT_TRUE(fpg.mnSinglePlayer->isEnabled());
    EXPECT_FALSE(fpg.LastRun()->Choices.LastXMaps);
}

// "Maps by Mapnames" swaps the game and map lists for the names with their counts; the entry chosen
// gives its name to the run, brackets and all.
TEST_F(GraphsWindowTest, MapsByMapnamesListsEachNameOnceAndRunsTheOneChosen)
{
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (const char* map : {"dm[1]", "ctf2", "DM[1]"})
        log += std::string("\t\tMap\t") + map +
               "\r\n\t\tGameStart\t\t\t0\r\nAnn\tBen\tKill\tRailgun\t1\t10\r\n"
               "Ben\tAnn\tKill\tShotgun\t1\t20\r\n\t\tGameEnd\t\t\t600\r\n";
    graphs::FPG& fpg = OpenGraphs({home.Write("names.log", log)});
    ChooseFromMenu(fpg.mnMapsByNames);
    EXPECT_EQ(fpg.Mode(), stats::graph::GraphMode::MapsByNames);
    EXPECT_TRUE(fpg.ChooseDate->isHidden());
    EXPECT_TRUE(fpg.ChooseMap->isHidden());
    EXPECT_FALSE(fpg.cmbMapsByNames->isHidden());
    EXPECT_FALSE(fpg.MnLastXMaps->isEnabled());
    ASSERT_THAT(Entries(fpg.cmbMapsByNames), ::testing::ElementsAre("ctf2 [1]", "dm[1] [2]"));
    EXPECT_EQ(fpg.LastRun()->Choices.GraphMapName, "ctf2");

    Choose(fpg.cmbMapsByNames, 1);
    EXPECT_EQ(fpg.LastRun()->Choices.GraphMapName, "dm[1]");
    EXPECT_EQ(fpg.LastRun()->MapsReplayed, 2);

    ChooseFromMenu(fpg.mnMapsByNames);
    EXPECT_EQ(fpg.Mode(), stats::graph::GraphMode::OverTime);
    EXPECT_FALSE(fpg.ChooseDate->isHidden());
    EXPECT_TRUE(fpg.cmbMapsByNames->isHidden());
    EXPECT_TRUE(fpg.MnLastXMaps->isEnabled());
}

// A double click on the chart goes from all games to the game under the mouse, then to its map,
// then back to the game's maps.
TEST_F(GraphsWindowTest, ADoubleClickOnTheChartDrillsDownAndBackUp)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    QCoreApplication::processEvents();
    // A double click where the bottom axis reads frag position q.
    const auto doubleClickAt = [&](double q) {
        graphs::ChartView& chart = fpg.Chart(0);
        const QRectF plot = chart.chart()->plotArea();
        auto* axis = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Horizontal).front());
        ASSERT_NE(axis, nullptr);
        const double x = plot.left() + (q - axis->min()) / (axis->max() - axis->min()) * plot.width();
        QTest::mouseDClick(chart.viewport(), Qt::LeftButton, {}, chart.mapFromScene(QPointF(x, plot.center().y())));
        QCoreApplication::processEvents();
    };
    ASSERT_EQ(fpg.ChooseDate->currentIndex(), 0);
    ASSERT_EQ(fpg.ChooseMap->currentIndex(), 0);
    // The duel's two maps hold the frag positions 0 to 9 (game events included), the solo game's
    // map 10 to 12.
    doubleClickAt(11);
    EXPECT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("solo"));
    EXPECT_EQ(fpg.ChooseMap->currentIndex(), 0);

    Choose(fpg.ChooseDate, 1);
    doubleClickAt(7);
    EXPECT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("duel"));
    EXPECT_EQ(fpg.ChooseMap->currentText(), QStringLiteral("dm2"));

    doubleClickAt(3);
    EXPECT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("duel"));
    EXPECT_EQ(fpg.ChooseMap->currentIndex(), 0);

    // Without the map grid a double click does nothing.
    ChooseFromMenu(fpg.mnMapGrid[0]);
    doubleClickAt(2);
    EXPECT_EQ(fpg.ChooseMap->currentIndex(), 0);
}

TEST_F(GraphsWindowTest, OpeningAnotherCollectionClosesTheWindow)
{
    graphs::FPG& fpg = OpenGraphs();
    QPointer<graphs::FPG> alive(&fpg);
    Seam().Files = {file.string()};
    Trigger("MnLoad");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(window->Graphs().Window(), nullptr);
}

TEST_F(GraphsWindowTest, FollowsTheMainSelectionButNotDuringAnExport)
{
    graphs::FPG& fpg = OpenGraphs();
    const store::Collection& c = P().Collection();
    shared::SelectionState& s = P().Selection();
    // One map of the first game: all games, that map's entry (found by its map index).
    s.SelectedGameID = c.MapGameIDs[1];
    s.SelectedMapID = c.MapIDs[1];
    s.SelectedMapIndex = 1;
    fpg.SyncWithSelection();
    EXPECT_EQ(fpg.ChooseDate->currentIndex(), 0);
    EXPECT_EQ(fpg.ChooseMap->currentData().toLongLong(), 1);

    // An export with graph images leaves the window's lists where they are.
    const fs::path html = home.path() / "site";
    fs::create_directories(html);
    P().Options().HTMLDir = html.string();
    program::ExportCall call;
    P().Export(call);
    EXPECT_FALSE(P().ExportRunning());
    EXPECT_EQ(fpg.ChooseDate->currentIndex(), 0);
    EXPECT_EQ(fpg.ChooseMap->currentData().toLongLong(), 1);

    // One game: that game, all maps.
    s.SelectedGameID = c.GameIDs[1];
    s.SelectedMapID = -1;
    s.SelectedMapIndex = -1;
    fpg.SyncWithSelection();
    EXPECT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("solo"));
    EXPECT_EQ(fpg.ChooseMap->currentIndex(), 0);
}

// The usual state after an import: the tree has selected a game, and the window runs over that game
// when it opens. The chart editor's OK changes the chart, and the activation the window gets back
// when the editor closes keeps it; a return from the main window follows the selection again.
TEST_F(GraphsWindowTest, TheChartEditorsOkStaysWhenTheWindowIsActiveAgain)
{
    MakeCollection(file, {home.Write("duel.log", DuelLog()), home.Write("solo.log", OneScorerLog())});
    Start(file.string());
    Activate(*window);
    const shared::Id duel = P().Collection().GameIDs[0];
    ClickTreeNode("g" + std::to_string(duel));
    ASSERT_EQ(P().Selection().SelectedGameID, duel);
    ASSERT_EQ(P().Selection().SelectedMapID, -1);
    Trigger("MnGraph");
    graphs::FPG* opened = window->Graphs().Window();
    ASSERT_NE(opened, nullptr);
    graphs::FPG& fpg = *opened;
    Activate(fpg);
    ASSERT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("duel"));
    const std::vector<std::string> own = fpg.Chart(0).Model().Header;

    graphs::ChartEditor* editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    TypeHeader(*editor, QStringLiteral("Spring Cup"));
    Press(*editor, QDialogButtonBox::Ok);
    Activate(fpg);
    QCoreApplication::processEvents();
    EXPECT_EQ(fpg.Chart(0).Model().Header, std::vector<std::string>{"Spring Cup"});
    EXPECT_EQ(fpg.Chart(0).chart()->title(), QStringLiteral("Spring Cup"));

    // Another window of the program, and back: the window follows the selection with a new run.
    Activate(*window);
    Activate(fpg);
    EXPECT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("duel"));
    EXPECT_EQ(fpg.Chart(0).Model().Header, own);
}

// A map chosen in the window alone (the main window shows everything) stays chosen, with its chart,
// when the window's own dialogs close: the chart editor cancelled, the Save and the Print dialogs.
TEST_F(GraphsWindowTest, TheMapChosenInTheWindowStaysWhenItsDialogsClose)
{
    graphs::FPG& fpg = OpenGraphs();
    Activate(fpg);
    ASSERT_EQ(P().Selection().SelectedGameID, -1);
    ASSERT_EQ(P().Selection().SelectedMapID, -1);
    Choose(fpg.ChooseDate, 1);
    ASSERT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("duel"));
    Choose(fpg.ChooseMap, 2);
    const QString map = fpg.ChooseMap->currentText();
    const std::vector<std::string> header = fpg.Chart(0).Model().Header;
    ASSERT_NE(fpg.ChooseMap->currentIndex(), 0);

    const fs::path png = home.path() / "kept.png";
    const fs::path pdf = home.path() / "kept.pdf";
    fpg.ChoosePrinter = [&](QPrinter& printer) {
        DialogComesAndGoes(fpg);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"chart editor cancelled",
         [&] {
             graphs::ChartEditor* editor = OpenEditor(fpg);
             ASSERT_NE(editor, nullptr);
             ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
             Press(*editor, QDialogButtonBox::Cancel);
             Activate(fpg);
         }},
        {"Save",
         [&] {
             Seam().Files = {png.string()};
             ChooseFromMenu(fpg.MnSave);
             ASSERT_FALSE(Seam().DialogParents.empty());
             QWidget* over = WindowNamed(Seam().DialogParents.back());
             ASSERT_NE(over, nullptr);
             DialogComesAndGoes(*over);
             EXPECT_TRUE(fs::exists(png));
         }},
        {"Print",
         [&] {
             ChooseFromMenu(fpg.MnPrint);
             EXPECT_TRUE(fs::exists(pdf));
         }},
    };
    for (const auto& [name, closeDialog] : dialogs) {
        closeDialog();
        QCoreApplication::processEvents();
        EXPECT_EQ(fpg.ChooseDate->currentText(), QStringLiteral("duel")) << name;
        EXPECT_EQ(fpg.ChooseMap->currentText(), map) << name;
        EXPECT_EQ(fpg.Chart(0).Model().Header, header) << name;
    }
}

// The window's messages and dialogs are shown over the window the person works in: the graphs
// window, or its chart editor while that is open; the main window stays where it is, behind.
TEST_F(GraphsWindowTest, TheWindowsDialogsAreShownOverItOrItsEditor)
{
    graphs::FPG& fpg = OpenGraphs();
    Activate(fpg);
    Seam().DialogParents.clear();

    const fs::path tiff = home.path() / "chart.tiff";
    Seam().Files = {tiff.string()};
    ChooseFromMenu(fpg.MnSave);
    ASSERT_EQ(Seam().Messages.size(), 1u);
    EXPECT_EQ(Seam().DialogParents, (std::vector<std::string>{"FPG", "FPG"}));

    graphs::ChartEditor* editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    ClickTab(*editor, 1);
    ClickRow(editor->SeriesList, 1);
    Seam().Colours = {QColor(200, 0, 0)};
    QTest::mouseClick(editor->SeriesColour, Qt::LeftButton);
    ASSERT_EQ(Seam().ColourChooserTitles.size(), 1u);
    EXPECT_EQ(Seam().DialogParents.back(), "ChartEditor");
    Press(*editor, QDialogButtonBox::Ok);
    Activate(fpg);

    // A message of the program while the window is in front, and one while the main window is.
    P().Ui().Message("Over the graphs.");
    EXPECT_EQ(Seam().DialogParents.back(), "FPG");
    Activate(*window);
    P().Ui().Message("Over the table.");
    EXPECT_EQ(Seam().DialogParents.back(), "Korvalo");
}

// The window opens in the middle of the screen, all of it on the screen.
TEST_F(GraphsWindowTest, OpensCentredOnTheScreen)
{
    MakeCollection(file, {home.Write("duel.log", DuelLog())});
    Start(file.string());
    window->move(0, 0);
    Trigger("MnGraph");
    graphs::FPG* fpg = window->Graphs().Window();
    ASSERT_NE(fpg, nullptr);
    QCoreApplication::processEvents();
    const QRect screen = window->screen()->availableGeometry();
    const QRect shown = fpg->frameGeometry();
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height();
    EXPECT_LE(std::abs(shown.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(shown.center().y() - screen.center().y()), 1);
}

// The editor changes the selected chart only: OK shows its changes, Cancel drops them, and the
// next drawing starts from the run's own settings again.
TEST_F(GraphsWindowTest, TheChartEditorChangesTheChartUntilItsNextDrawing)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    QCoreApplication::processEvents();
    graphs::ChartView& chart = fpg.Chart(0);
    ASSERT_TRUE(chart.Model().Drawable);
    ASSERT_GE(chart.Model().Series.size(), 3u);
    const QColor own = PenColour(chart, 1);
    const std::string title = chart.Model().Series[1].Title;
    ASSERT_TRUE(fpg.mnAllOptions->isEnabled());

    graphs::ChartEditor* editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isModal());
    ClickTab(*editor, 1);
    ClickRow(editor->SeriesList, 1);
    EXPECT_EQ(editor->SeriesTitle->text().toStdString(), title);
    Seam().Colours = {QColor(200, 0, 0)};
    QTest::mouseClick(editor->SeriesColour, Qt::LeftButton);
    EXPECT_EQ(Seam().ColourChooserTitles, std::vector<std::string>{"Colour of " + title});
    ClickRow(editor->SeriesList, 2);
    Tick(editor->SeriesVisible);
    ClickTab(*editor, 0);
    EXPECT_FALSE(editor->ThreeDPercent->isEnabled());
    Tick(editor->ThreeD);
    EXPECT_TRUE(editor->ThreeDPercent->isEnabled());
    Tick(editor->LegendVisible);
    Press(*editor, QDialogButtonBox::Ok);
    EXPECT_EQ(fpg.Editor(), nullptr);

    EXPECT_EQ(PenColour(chart, 1), QColor(200, 0, 0));
    EXPECT_TRUE(chart.chart()->series().at(0)->isVisible());
    EXPECT_FALSE(chart.chart()->series().at(2)->isVisible());
    EXPECT_TRUE(chart.Legend().Entries.empty());
    EXPECT_TRUE(chart.Model().ThreeD);
    // The graph type of the next runs is the menu's, which the editor leaves alone.
    EXPECT_TRUE(fpg.mnGraphTypeItem[0]->isChecked());
    EXPECT_FALSE(fpg.mnGraphTypeItem[1]->isChecked());

    // Cancel: the colour chosen and the 3D switch turned off are dropped.
    editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->ThreeD->isChecked());
    ClickTab(*editor, 1);
    ClickRow(editor->SeriesList, 1);
    Seam().Colours = {QColor(0, 0, 200)};
    QTest::mouseClick(editor->SeriesColour, Qt::LeftButton);
    ClickTab(*editor, 0);
    Tick(editor->ThreeD);
    Press(*editor, QDialogButtonBox::Cancel);
    EXPECT_EQ(fpg.Editor(), nullptr);
    EXPECT_EQ(PenColour(chart, 1), QColor(200, 0, 0));
    EXPECT_TRUE(chart.Model().ThreeD);

    // Escape closes the editor as Cancel does; the entry opens it again.
    editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    Tick(editor->ThreeD);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(fpg.Editor(), nullptr);
    EXPECT_TRUE(chart.Model().ThreeD);
    graphs::ChartEditor* next = OpenEditor(fpg);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->ThreeD->isChecked());
    Press(*next, QDialogButtonBox::Cancel);

    // Another category: the run's own colours, series and 2D view again.
    Choose(fpg.ChooseRanking, 1);
    ASSERT_TRUE(chart.Model().Drawable);
    EXPECT_FALSE(chart.Model().ThreeD);
    EXPECT_EQ(PenColour(chart, 1), own);
    EXPECT_FALSE(chart.Legend().Entries.empty());
    for (QAbstractSeries* series : chart.chart()->series())
        EXPECT_TRUE(series->isVisible());
}

// Ends typed into the axis boxes that cross are refused with the reason, and the editor stays
// open to mend them; the mended ends are the axis' ends.
TEST_F(GraphsWindowTest, TheChartEditorRefusesCrossedAxisEndsAndTakesMendedOnes)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    QCoreApplication::processEvents();
    graphs::ChartView& chart = fpg.Chart(0);
    // The map grid stands in for the bottom axis' own grid lines.
    ASSERT_FALSE(chart.Model().BottomAxis.GridVisible);
    graphs::ChartEditor* editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    ClickTab(*editor, 2);
    EXPECT_FALSE(editor->BottomAxis.GridLines->isChecked());
    EXPECT_TRUE(editor->LeftAxis.Automatic->isChecked());
    EXPECT_FALSE(editor->LeftAxis.Minimum->isEnabled());
    Tick(editor->LeftAxis.Automatic);
    ASSERT_TRUE(editor->LeftAxis.Minimum->isEnabled());
    TypeNumber(editor->LeftAxis.Minimum, QStringLiteral("10"));
    TypeNumber(editor->LeftAxis.Maximum, QStringLiteral("5"));
    Tick(editor->BottomAxis.GridLines);
    Press(*editor, QDialogButtonBox::Ok);
    ASSERT_EQ(fpg.Editor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->Problem->isVisible());
    EXPECT_EQ(editor->Problem->text(), QStringLiteral("The minimum of the left axis must be less than its maximum."));
    EXPECT_TRUE(chart.Model().LeftAxis.AutomaticMaximum);

    TypeNumber(editor->LeftAxis.Maximum, QStringLiteral("50"));
    Press(*editor, QDialogButtonBox::Ok);
    EXPECT_EQ(fpg.Editor(), nullptr);
    auto* axis = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->min(), 10.0);
    EXPECT_DOUBLE_EQ(axis->max(), 50.0);
    EXPECT_TRUE(chart.chart()->axes(Qt::Horizontal).front()->isGridLineVisible());
}

// The background colour lies under the wallpaper: the editor offers it once the wallpaper is off.
TEST_F(GraphsWindowTest, TheChartEditorsBackgroundColourWaitsForTheWallpaperToGo)
{
    graphs::FPG& fpg = OpenGraphs();
    ASSERT_TRUE(fpg.mnGraphWallPaper->isChecked());
    graphs::ChartEditor* editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->BackgroundColour->isEnabled());
    Press(*editor, QDialogButtonBox::Cancel);

    ChooseFromMenu(fpg.mnGraphWallPaper);
    editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->BackgroundColour->isEnabled());
    Seam().Colours = {QColor(255, 255, 200)};
    QTest::mouseClick(editor->BackgroundColour, Qt::LeftButton);
    Press(*editor, QDialogButtonBox::Ok);
    EXPECT_EQ(fpg.Chart(0).chart()->backgroundBrush().color(), QColor(255, 255, 200));
    // A cancelled colour chooser keeps the colour.
    editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->BackgroundColour, Qt::LeftButton);
    Press(*editor, QDialogButtonBox::Ok);
    EXPECT_EQ(fpg.Chart(0).chart()->backgroundBrush().color(), QColor(255, 255, 200));
}

// With two charts, the editor edits the one selected; a chart that shows no graph has nothing to
// edit, which is said.
TEST_F(GraphsWindowTest, TheChartEditorEditsTheSelectedChartOnly)
{
    graphs::FPG& fpg = OpenGraphs();
    fpg.show();
    ChooseFromMenu(fpg.mnSelNoCharts[1]);
    QCoreApplication::processEvents();
    QTest::mouseClick(fpg.Chart(1).viewport(), Qt::LeftButton, {}, fpg.Chart(1).viewport()->rect().center());
    ASSERT_EQ(fpg.SelectedChart(), 1);
    ASSERT_FALSE(fpg.Chart(1).Model().Drawable);
    ChooseFromMenu(fpg.mnAllOptions);
    EXPECT_EQ(fpg.Editor(), nullptr);
    EXPECT_EQ(Seam().Messages, std::vector<std::string>{graphs::NoChartToEditText});

    Choose(fpg.ChooseRanking, 1);
    ASSERT_TRUE(fpg.Chart(1).Model().Drawable);
    graphs::ChartEditor* editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Chart 1 Options (settings are not saved)"));
    editor->HeaderText->setFocus();
    QTest::keyClick(editor->HeaderText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->HeaderText, QStringLiteral("Spring Cup"));
    Press(*editor, QDialogButtonBox::Ok);
    EXPECT_EQ(fpg.Chart(1).Model().Header, std::vector<std::string>{"Spring Cup"});
    EXPECT_EQ(fpg.Chart(1).chart()->title(), QStringLiteral("Spring Cup"));
    EXPECT_EQ(fpg.Chart(0).Model().Header, std::vector<std::string>{"All Games/ All Maps/ All Weapons"});
}

// A drawing while the editor is open (an export's graph run) replaces what the editor shows: the
// editor closes without applying anything.
TEST_F(GraphsWindowTest, ADrawingClosesTheChartEditor)
{
    graphs::FPG& fpg = OpenGraphs();
    graphs::ChartEditor* editor = OpenEditor(fpg);
    ASSERT_NE(editor, nullptr);
    Tick(editor->ThreeD);
    fpg.DisplayData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fpg.Editor(), nullptr);
    EXPECT_FALSE(fpg.Chart(0).Model().ThreeD);
}

// Nothing the editor does is stored: not in the program's INI file, not in the collection, not in
// what the window keeps for its next opening.
TEST_F(GraphsWindowTest, TheChartEditorStoresNothing)
{
    graphs::FPG* fpg = &OpenGraphs();
    const fs::path ini = folder / "Korvalo.ini";
    const bool iniThere = fs::exists(ini);
    const std::string iniBytes = iniThere ? testsupport::ReadFileBytes(ini) : std::string();
    const std::string collectionBytes = testsupport::ReadFileBytes(file);
    const store::KVOptions options = P().Options();
    ASSERT_FALSE(P().Collection().DataBaseChanged);

    graphs::ChartEditor* editor = OpenEditor(*fpg);
    ASSERT_NE(editor, nullptr);
    Tick(editor->ThreeD);
    Tick(editor->LegendVisible);
    ClickTab(*editor, 1);
    Seam().Colours = {QColor(1, 2, 3)};
    QTest::mouseClick(editor->SeriesColour, Qt::LeftButton);
    TypeNumber(editor->SeriesWidth, QStringLiteral("7"));
    Press(*editor, QDialogButtonBox::Ok);
    ASSERT_EQ(fpg->Chart(0).Model().Series[0].PenWidth, 7);

    EXPECT_EQ(fs::exists(ini), iniThere);
    if (iniThere) {
        EXPECT_EQ(testsupport::ReadFileBytes(ini), iniBytes);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(file), collectionBytes);
    EXPECT_TRUE(P().Options() == options);
    EXPECT_FALSE(P().Collection().DataBaseChanged);

    fpg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ChooseFromMenu("MnGraph");
    fpg = window->Graphs().Window();
    ASSERT_NE(fpg, nullptr);
    const stats::graph::ChartModel& model = fpg->Chart(0).Model();
    ASSERT_TRUE(model.Drawable);
    EXPECT_FALSE(model.ThreeD);
    EXPECT_TRUE(model.LegendVisible);
    EXPECT_EQ(model.Series[0].PenWidth, 2);
    EXPECT_EQ(model.Series[0].Colour, stats::graph::SeriesColour(0));
}

TEST_F(GraphsWindowTest, Screenshot)
{
    graphs::FPG* fpg = OpenScreenshotGraphs();
    ASSERT_NE(fpg, nullptr);
    testsupport::SaveScreenshot(*fpg, "graphs-players");
    // Two charts, then four: each chart chosen by a click shows another category.
    fpg->mnSelNoCharts[1]->trigger();
    QCoreApplication::processEvents();
    QTest::mouseClick(fpg->Chart(1).viewport(), Qt::LeftButton, {}, fpg->Chart(1).viewport()->rect().center());
    Choose(fpg->ChooseRanking, std::min(1, fpg->ChooseRanking->count() - 1));
    testsupport::SaveScreenshot(*fpg, "graphs-two-charts");
    fpg->mnSelNoCharts[2]->trigger();
    QCoreApplication::processEvents();
    for (int n = 2; n < 4; ++n) {
        QTest::mouseClick(fpg->Chart(n).viewport(), Qt::LeftButton, {}, fpg->Chart(n).viewport()->rect().center());
        Choose(fpg->ChooseRanking, std::min(n, fpg->ChooseRanking->count() - 1));
    }
    testsupport::SaveScreenshot(*fpg, "graphs-four-charts");
    fpg->mnSelNoCharts[0]->trigger();
    Choose(fpg->ChooseRanking, 0);
    if (fpg->MnClanTeamScores->isEnabled()) {
        fpg->MnClanTeamScores->trigger();
        testsupport::SaveScreenshot(*fpg, "graphs-clans");
        fpg->MnClanTeamScores->trigger();
    }
    // All maps in 3D, with the map grid on the front plane.
    fpg->mnGraphTypeItem[1]->trigger();
    testsupport::SaveScreenshot(*fpg, "graphs-3d-line-chart");
    fpg->mnGraphTypeItem[0]->trigger();
    // The first map: a CTF map shows its teams when the collection has them.
    Choose(fpg->ChooseMap, 1);
    if (fpg->MnCTFScores->isEnabled()) {
        fpg->MnCTFScores->trigger();
        testsupport::SaveScreenshot(*fpg, "graphs-ctf");
        fpg->MnCTFScores->trigger();
    }
    fpg->mnWeaponsandPlayers->trigger();
    testsupport::SaveScreenshot(*fpg, "graphs-weapons-and-players");
    // The line chart in 3D after it keeps its depth.
    fpg->mnGraphTypeItem[1]->trigger();
    fpg->mnWeaponsandPlayers->trigger();
    testsupport::SaveScreenshot(*fpg, "graphs-3d-line-chart-after-bars");
}

// A 3D chart with its value axis capped by a click, on screen (left) and as Export > Save wrote it
// (right); twenty players named by the legend of one chart and of each of four.
TEST_F(GraphsWindowTest, SavedChartScreenshot)
{
    graphs::FPG* fpg = OpenScreenshotGraphs();
    ASSERT_NE(fpg, nullptr);
    fpg->show();
    QCoreApplication::processEvents();
    ChooseFromMenu(fpg->mnGraphTypeItem[1]);
    graphs::ChartView& chart = fpg->Chart(0);
    const QRectF front = chart.chart()->plotArea();
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(front.left()) - 5, static_cast<int>(front.top() + front.height() / 4)));
    const fs::path png = home.path() / "saved.png";
    Seam().Files = {png.string()};
    ChooseFromMenu(fpg->MnSave);
    const QImage saved(QString::fromStdString(png.string()));
    ASSERT_FALSE(saved.isNull());
    const QImage shown = chart.grab().toImage();
    QImage both(shown.width() + saved.width() + 10, std::max(shown.height(), saved.height()), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawImage(0, 0, shown);
    painter.drawImage(shown.width() + 10, 0, saved);
    painter.end();
    EXPECT_FALSE(testsupport::SaveImage(both, "graphs-3d-shown-and-saved").empty());
}

TEST_F(GraphsWindowTest, ThirtyPlayersColoursScreenshot)
{
    graphs::FPG& fpg = OpenGraphs({home.Write("thirty.log", testsupport::ManyPlayersLog(30))});
    fpg.resize(1000, 560);
    fpg.show();
    SetPlayersByArrows(fpg, 30);
    testsupport::SaveScreenshot(fpg, "graphs-legend-30-players");
}

TEST_F(GraphsWindowTest, LegendScreenshot)
{
    graphs::FPG& many = OpenGraphs({home.Write("twenty.log", testsupport::ManyPlayersLog(20))});
    many.resize(1000, 560);
    many.show();
    SetPlayersByArrows(many, 20);
    QCoreApplication::processEvents();
    testsupport::SaveScreenshot(many, "graphs-legend-20-players");
    ChooseFromMenu(many.mnSelNoCharts[2]);
    for (int n = 1; n < 4; ++n) {
        QTest::mouseClick(many.Chart(n).viewport(), Qt::LeftButton, {}, many.Chart(n).viewport()->rect().center());
        Choose(many.ChooseRanking, std::min(n, many.ChooseRanking->count() - 1));
    }
    testsupport::SaveScreenshot(many, "graphs-legend-20-players-four-charts");
}

// Four charts at the window's first size with 20 and 30 players, and one chart restored from a
// maximised window.
TEST_F(GraphsWindowTest, FourChartsScreenshot)
{
    for (const int players : {20, 30}) {
        window.reset();
        graphs::FPG& fpg = OpenGraphs({home.Write("many.log", testsupport::ManyPlayersLog(players))});
        fpg.show();
        SetPlayersByArrows(fpg, players);
        ChooseFromMenu(fpg.mnSelNoCharts[2]);
        fpg.resize(793, 416);
        QCoreApplication::processEvents();
        for (int n = 0; n < 4; ++n) {
            QTest::mouseClick(fpg.Chart(n).viewport(), Qt::LeftButton, {}, fpg.Chart(n).viewport()->rect().center());
            Choose(fpg.ChooseRanking, n == 2 ? 3 : n % 2);
        }
        testsupport::SaveScreenshot(fpg, "graphs-four-charts-" + std::to_string(players) + "-players");
        if (players == 30) {
            ChooseFromMenu(fpg.mnSelNoCharts[0]);
            fpg.showMaximized();
            QCoreApplication::processEvents();
            fpg.showNormal();
            fpg.resize(793, 416);
            QCoreApplication::processEvents();
            testsupport::SaveScreenshot(fpg, "graphs-restored-from-maximised-30-players");
            // Four charts enlarge it, one chart while maximised, then the restore.
            ChooseFromMenu(fpg.mnSelNoCharts[2]);
            fpg.showMaximized();
            QCoreApplication::processEvents();
            ChooseFromMenu(fpg.mnSelNoCharts[0]);
            fpg.showNormal();
            QCoreApplication::processEvents();
            testsupport::SaveScreenshot(fpg, "graphs-one-chart-restored-after-four-30-players");
        }
    }
}

// Four and two charts at the window's first size with 9 and 30 players whose names differ at their
// end: Deaths, Rank, Efficiency and Suicide.
TEST_F(GraphsWindowTest, AxesAndNamesAlikeScreenshot)
{
    for (const int players : {9, 30}) {
        window.reset();
        std::vector<std::string> names = testsupport::NamesAlike();
        names.resize(static_cast<std::size_t>(players));
        graphs::FPG& fpg = OpenGraphs({home.Write("alike.log", testsupport::NamesAlikeLog(names))});
        fpg.show();
        SetPlayersByArrows(fpg, 30);
        const int shown[] = {1, 7, 4, 2}; // Deaths, Rank, Efficiency, Suicide
        for (const int charts : {4, 2}) {
            ChooseFromMenu(fpg.mnSelNoCharts[charts == 4 ? 2 : 1]);
            fpg.resize(793, 416);
            QCoreApplication::processEvents();
            for (int n = 0; n < charts; ++n) {
                QTest::mouseClick(fpg.Chart(n).viewport(), Qt::LeftButton, {},
                                  fpg.Chart(n).viewport()->rect().center());
                Choose(fpg.ChooseRanking, shown[n]);
            }
            testsupport::SaveScreenshot(fpg, "graphs-axes-" + std::to_string(charts) + "-charts-" +
                                                 std::to_string(players) + "-players");
        }
    }
}

// The graphs window with its chart editor open over it, on each of the editor's pages.
TEST_F(GraphsWindowTest, ChartEditorScreenshot)
{
    const fs::path shots = home.path() / "shots.kvd";
    mainwindowtest::MakeScreenshotCollection(shots);
    Start(shots.string());
    // As after an import: a game chosen in the tree.
    Activate(*window);
    ClickTreeNode("g" + std::to_string(P().Collection().GameIDs[0]));
    Trigger("MnGraph");
    graphs::FPG* fpg = window->Graphs().Window();
    ASSERT_NE(fpg, nullptr);
    fpg->resize(1000, 560);
    fpg->show();
    Activate(*fpg);
    QCoreApplication::processEvents();
    graphs::ChartEditor* editor = OpenEditor(*fpg);
    ASSERT_NE(editor, nullptr);
    const char* pages[] = {"graphs-chart-editor", "graphs-chart-editor-series", "graphs-chart-editor-axes"};
    for (int tab = 0; tab < 3; ++tab) {
        ClickTab(*editor, tab);
        const fs::path png = testsupport::SaveScreenshotWithDialog(*fpg, *editor, pages[tab]);
        EXPECT_FALSE(png.empty()) << pages[tab];
    }
    // What OK draws: the second series red and wide, the first hidden, no legend.
    ClickTab(*editor, 1);
    if (editor->SeriesList->count() > 1) {
        ClickRow(editor->SeriesList, 1);
        Seam().Colours = {QColor(220, 0, 0)};
        QTest::mouseClick(editor->SeriesColour, Qt::LeftButton);
        TypeNumber(editor->SeriesWidth, QStringLiteral("5"));
        ClickRow(editor->SeriesList, 0);
        Tick(editor->SeriesVisible);
    }
    ClickTab(*editor, 0);
    TypeHeader(*editor, QStringLiteral("Edited in the chart editor"));
    Press(*editor, QDialogButtonBox::Ok);
    // The window active again once the editor has gone, as the desktop hands it back.
    Activate(*fpg);
    EXPECT_EQ(fpg->Chart(0).Model().Header, std::vector<std::string>{"Edited in the chart editor"});
    EXPECT_FALSE(testsupport::SaveScreenshot(*fpg, "graphs-chart-edited").empty());
}

} // namespace
