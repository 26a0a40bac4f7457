#pragma once
// The main window over a fresh program folder, its answer seam on, and small collections made
// from fixture logs before the window opens them. Every GUI suite that drives a window reached
// from the main window starts here: derive from WindowTest, Start() the window, answer its
// questions and dialogs through Seam(), trigger actions by their object names.

#include "dialogs/SelectLog.h"
#include "logimport/LogKinds.h"
#include "mainwindow/GamesTreeWidget.h"
#include "mainwindow/Korvalo.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/SelectionControls.h"
#include "mainwindow/TableArea.h"
#include "program/Program.h"
#include "shared/ProgramFolder.h"
#include "support/SeededFolder.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"
#include "support/TestData.h"
#include "widgets/GridView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace mainwindowtest {

namespace fs = std::filesystem;

using testsupport::Data;

// A collection file with the logs imported (standard logs), saved with the view given as its
// stored view. Made through a Program of its own: call it before a window opens a collection,
// since both work on the program folder's one working copy.
inline void MakeCollection(const fs::path& file, const std::vector<fs::path>& logs,
                           shared::TableView storedView = shared::TableView::Ranking)
{
    testsupport::RecordingUserInterface ui;
    program::Program program(testsupport::SeededProgramFolder(), ui);
    ASSERT_TRUE(program.New().has_value());
    std::vector<std::string> paths;
    for (const fs::path& log : logs)
        paths.push_back(log.string());
    if (!paths.empty())
        program.ImportLogs({paths, "", 1, std::nullopt});
    program.Selection().CurrentView = storedView;
    ASSERT_TRUE(program.SaveAs(file.string()).has_value()) << (ui.messages.empty() ? "" : ui.messages.back());
    store::DeleteWorkingCopy(program.Collection());
}

// The logs that screenshots show: $KORVALO_SCREENSHOT_LOGS (paths separated by ':', set by
// tools/screenshots.sh), else the examples.
inline std::vector<fs::path> ScreenshotLogs()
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

// Quake II demos are told by their ".dm2" ending, Quake III Arena server logs by their game start
// lines; the rest are standard logs, with CR LF or LF line ends.
inline int ScreenshotLogType(const fs::path& log)
{
    std::string extension = log.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".dm2")
        return logimport::LogKindCode(shared::LogType::Quake2Demo);
    const std::string bytes = testsupport::ReadFileBytes(log);
    if (bytes.find("InitGame:") != std::string::npos)
        return logimport::LogKindCode(shared::LogType::Quake3Arena);
    return logimport::LogKindCode(bytes.find("\r\n") != std::string::npos ? shared::LogType::Standard
                                                                          : shared::LogType::StandardLf);
}

// The import of one screenshot log; a demo is read with the shipped Quake II death messages.
inline program::ImportRequest ScreenshotImport(const fs::path& log)
{
    const int kind = ScreenshotLogType(log);
    return {{log.string()},
            "",
            kind,
            kind == logimport::LogKindCode(shared::LogType::Quake2Demo) ? std::optional<std::string>("Quake2Data.kvl")
                                                                        : std::nullopt};
}

// The collection every screenshot test shows, saved as `file`: the screenshot logs imported.
inline void MakeScreenshotCollection(const fs::path& file)
{
    testsupport::RecordingUserInterface ui;
    program::Program program(testsupport::SeededProgramFolder(), ui);
    ASSERT_TRUE(program.New().has_value());
    for (const fs::path& log : ScreenshotLogs()) {
        const auto results = program.ImportLogs(ScreenshotImport(log));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_GT(results[0].MapsStored, 0) << log;
    }
    ASSERT_TRUE(program.SaveAs(file.string()).has_value());
    store::DeleteWorkingCopy(program.Collection());
}

// A standard log of `maps` small maps, each with the same three players.
inline fs::path WriteManyMaps(const testsupport::TempHome& home, const std::string& name, int maps)
{
    std::string log = "\t\tStdLog\t1.22\r\n";
    for (int m = 0; m < maps; ++m) {
        log += "\t\tMap\tdm" + std::to_string(m % 7) + "\r\n\t\tGameStart\t\t\t0\r\n";
        log += "Ann\tBen\tKill\tRailgun\t1\t10\r\nBen\tCid\tKill\tShotgun\t1\t20\r\n";
        log += "Cid\tAnn\tKill\tRailgun\t1\t30\r\nAnn\tCid\tKill\tRailgun\t1\t40\r\n\t\tGameEnd\t\t\t600\r\n";
    }
    return home.Write(name, log);
}

class WindowTest : public ::testing::Test
{
protected:
    testsupport::TempHome home;
    fs::path folder = testsupport::SeededProgramFolder();
    std::unique_ptr<mainwindow::Korvalo> window;

    ~WindowTest() override
    {
        window.reset();
        // A last window's close may post a quit for a loop that has ended already: left posted, it
        // would end the next test's loops at once where a suite runs in one process.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    }

    // A new main window, its seam on, loaded as the program loads it.
    mainwindow::Korvalo& Start(const std::string& dataBase = {})
    {
        window = std::make_unique<mainwindow::Korvalo>(folder);
        window->Ui().Seam().On = true;
        window->resize(1000, 640);
        window->Form_Load(dataBase);
        window->show();
        return *window;
    }

    program::Program& P() { return window->Program(); }
    widgets::AnswerSeam& Seam() { return window->Ui().Seam(); }
    mainwindow::MainMenus& Menus() { return window->Menus(); }
    widgets::GridView& Grid() { return window->Table().Players(); }
    mainwindow::GamesTreeWidget& Tree() { return window->Choosers().TreeView1(); }

    // The tree's node with this key ("g12", "m7", "AG"), a failure where there is none.
    QTreeWidgetItem* TreeItem(const std::string& key)
    {
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
            if ((*it)->data(0, mainwindow::GamesTreeWidget::KeyRole).toString() == QString::fromStdString(key))
                return *it;
        ADD_FAILURE() << "no node " << key;
        return nullptr;
    }
    // A click on the node, as a person clicks it: the tree opened out first so that it is shown.
    void ClickTreeNode(const std::string& key, Qt::KeyboardModifiers modifiers = {})
    {
        Tree().expandAll();
        QTreeWidgetItem* item = TreeItem(key);
        ASSERT_NE(item, nullptr) << key;
        const QRect rect = Tree().visualItemRect(item);
        ASSERT_FALSE(rect.isEmpty()) << key;
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    QAction* Action(const char* name)
    {
        QAction* action = window->findChild<QAction*>(QString::fromUtf8(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    void Trigger(const char* name)
    {
        if (QAction* action = Action(name))
            action->trigger();
    }

    // A menu entry chosen as a person does: the menu that holds it open, a click on the entry.
    // The main window's grid popup is not one of these menus.
    void ChooseFromMenu(QAction* action)
    {
        ASSERT_NE(action, nullptr);
        QMenu* menu = nullptr;
        for (QObject* owner : action->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(owner); m != nullptr && (!window || m != window->Menus().mnPopUp))
                menu = m;
        ASSERT_NE(menu, nullptr) << action->text().toStdString();
        menu->popup(QPoint(20, 20));
        QCoreApplication::processEvents();
        const QRect entry = menu->actionGeometry(action);
        ASSERT_TRUE(entry.isValid()) << action->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, entry.center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu->isVisible()) << action->text().toStdString();
    }
    void ChooseFromMenu(const char* name) { ChooseFromMenu(Action(name)); }

    // What the grid widget shows at the grid's row and column (row 0: the header).
    static std::string Shown(widgets::GridView& grid, int row, int col, int role = Qt::DisplayRole)
    {
        widgets::GridTableModel& model = grid.TableModel();
        const QVariant value = row == 0 && model.HeaderRow() == 0 ? model.headerData(col, Qt::Horizontal, role)
                                                                  : model.index(model.ModelRow(row), col).data(role);
        return value.toString().toStdString();
    }
    static QVariant ShownValue(widgets::GridView& grid, int row, int col, int role)
    {
        widgets::GridTableModel& model = grid.TableModel();
        return model.index(model.ModelRow(row), col).data(role);
    }
    // A column of the grid widget below the header.
    static std::vector<std::string> ShownColumn(widgets::GridView& grid, int col)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < grid.TableModel().rowCount(); ++r)
            texts.push_back(grid.TableModel().index(r, col).data().toString().toStdString());
        return texts;
    }

    static void Click(widgets::GridView& grid, int row, int col)
    {
        const auto point = grid.CellPoint(row, col);
        ASSERT_NE(point.Widget, nullptr) << row << "," << col;
        QTest::mouseClick(point.Widget, Qt::LeftButton, {}, point.Position);
    }
    // The right button on the grid's cell: the press, then the context-menu event the window
    // system sends with it on this desktop, then the release.
    static void RightClick(widgets::GridView& grid, int row, int col, Qt::KeyboardModifiers modifiers = {})
    {
        const auto point = grid.CellPoint(row, col);
        ASSERT_NE(point.Widget, nullptr) << row << "," << col;
        RightClickAt(*point.Widget, point.Position, modifiers);
    }
    static void RightClickAt(QWidget& widget, const QPoint& at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&widget, Qt::RightButton, modifiers, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at), modifiers);
        QApplication::sendEvent(&widget, &menu);
        QTest::mouseRelease(&widget, Qt::RightButton, modifiers, at);
    }
    // A person's click on an entry of an open menu; an entry with a submenu opens that.
    static void ChooseFromMenu(QMenu& menu, QAction& entry)
    {
        ASSERT_TRUE(menu.isVisible()) << menu.title().toStdString();
        const QPoint at = menu.actionGeometry(&entry).center();
        QTest::mouseMove(&menu, at);
        QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
        if (QMenu* sub = entry.menu()) {
            ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000)) << sub->title().toStdString();
        }
    }
    // In the "Select Log" dialog, as a person does: the game Quake 2 by the arrow keys, then a click
    // on the standard-log kind.
    static void ChooseQuake2StandardLog(dialogs::frmSelectLog& dialog)
    {
        QComboBox& games = dialog.cmbGame();
        const int quake2 = games.findText(QStringLiteral("Quake 2"));
        ASSERT_GE(quake2, 0);
        while (games.currentIndex() < quake2)
            QTest::keyClick(&games, Qt::Key_Down);
        while (games.currentIndex() > quake2)
            QTest::keyClick(&games, Qt::Key_Up);
        QRadioButton& standardLog = dialog.optLogTypes(1);
        QTest::mouseClick(&standardLog, Qt::LeftButton, {}, QPoint(8, standardLog.height() / 2));
    }
    // A click on the title of a menu of the menu bar opens it.
    void OpenMenuBarMenu(QMenu& menu)
    {
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu.menuAction()).center());
        ASSERT_TRUE(menu.isVisible()) << menu.title().toStdString();
    }
    static void DoubleClick(widgets::GridView& grid, int row, int col)
    {
        const auto point = grid.CellPoint(row, col);
        ASSERT_NE(point.Widget, nullptr) << row << "," << col;
        // As a person's double click arrives: press and release, then the double click in place of
        // the second press, and its release.
        QTest::mouseClick(point.Widget, Qt::LeftButton, {}, point.Position);
        QTest::mouseDClick(point.Widget, Qt::LeftButton, {}, point.Position);
        QTest::mouseRelease(point.Widget, Qt::LeftButton, {}, point.Position);
    }
};

} // namespace mainwindowtest
