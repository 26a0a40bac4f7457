/*
 * Saves screenshots of the formula editor, the display configuration and the main window around
 * them, using the collection that MakeScreenshotCollection writes. Each test opens an editor
 * through its menu entry, photographs it and closes it.
 */
#include "dialogs/ConfigDisplay.h"
#include "dialogs/FormularEditor.h"
#include "mainwindow/EditorOpeners.h"
#include "store/FormularEditing.h"
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include <QListWidget>

#include <iostream>

namespace mainwindowtest {
namespace {

void Save(QWidget& widget, const std::string& name)
{
    // An empty path means no picture was written. The ASSERT ends only Save, so the test goes on
    // to its later shots.
    const fs::path png = testsupport::SaveScreenshot(widget, name);
    ASSERT_FALSE(png.empty()) << name;
    std::cout << "screenshot: " << png.string() << '\n';
}

class EditorScreenshotTest : public WindowTest
{
};

TEST_F(EditorScreenshotTest, ScreenshotsOfTheCalculationEditorAndTheDisplayConfiguration)
{
    const fs::path file = home.path() / "screenshots.kvd";
    MakeScreenshotCollection(file);
    // The collection helper can fail fatally only inside itself, so the test checks for that and
    // stops here.
    if (HasFatalFailure())
        return;
    Start(file.string());

    // A formula to show: kills per death.
    store::Collection& c = P().Collection();
    // A Sum formula with three elements, so the editor's list has something to show.
    const auto id = store::AddFormular(c, "Kill / Deaths", static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Sum));
    ASSERT_TRUE(id);
    ASSERT_TRUE(store::AddFormularElement(c, *id, 0, shared::TypeOfScoreId::Kill));
    ASSERT_TRUE(store::AddFormularElement(c, *id, 2, 4));
    ASSERT_TRUE(store::AddFormularElement(c, *id, 0, shared::TypeOfScoreId::Deaths));

    Trigger("mnFormularEditor");
    dialogs::frmFormularEditor* editor = window->Editors().FormularEditor();
    ASSERT_NE(editor, nullptr);
    // Row 2 is selected so that the picture shows a selected element.
    editor->lstFormularElements().setCurrentRow(2);
    Save(*editor, "formula-editor");
    editor->close();

    Trigger("mnDisplayConfig");
    dialogs::frmConfigDisplay* config = window->Editors().DisplayConfig();
    ASSERT_NE(config, nullptr);
    Save(*config, "display-config");
    config->close();
    Save(*window, "main-window-after-editors");
}

// Map Statistics, then each editor opened and closed through the menus: the main window after
// each close, back in the Ranking with its tree.
TEST_F(EditorScreenshotTest, ScreenshotsOfMapStatisticsAndTheWindowAfterEachEditor)
{
    const fs::path file = home.path() / "screenshots.kvd";
    MakeScreenshotCollection(file);
    if (HasFatalFailure())
        return;
    Start(file.string());
    // Map Statistics is chosen again for each editor, because closing the previous editor returned
    // the window to the Ranking.
    for (const char* editor : {"mnFormularEditor", "mnDisplayConfig"}) {
        ChooseFromMenu("MnAllMapStats");
        ASSERT_EQ(P().Selection().CurrentView, shared::TableView::MapStatistics);
        Save(*window, "main-window-map-statistics");
        ChooseFromMenu(editor);
        QWidget* open = std::string(editor) == "mnFormularEditor"
                            ? static_cast<QWidget*>(window->Editors().FormularEditor())
                            : static_cast<QWidget*>(window->Editors().DisplayConfig());
        ASSERT_NE(open, nullptr);
        open->close();
        // Runs the editor's deferred deletion before the window is photographed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Save(*window, std::string("main-window-after-") + editor + "-from-map-statistics");
    }
}

} // namespace
} // namespace mainwindowtest
