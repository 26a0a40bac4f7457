/*
 * Tests the formula editor dialog by driving it through the main window. Each test writes a
 * one-map log, builds a collection from it, starts the window on it and opens the editor from its
 * menu. Seam() supplies queued answers for input boxes and records messages, prompts and dialog
 * parents, so tests can check which prompts appeared and over which window. Helpers enter elements
 * by setting a type and content and clicking the Add/Modify button, and read list and combo texts
 * back as strings. Results are checked on the editor's widgets, on the collection's stored fields
 * and on the main table after the editor closes.
 */
#include "dialogs/FormularEditor.h"
#include "mainwindow/EditorOpeners.h"
#include "store/FormularEditing.h"
#include "support/MainWindowFixture.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <iostream>

namespace mainwindowtest {
namespace {

namespace TypeId = shared::TypeOfScoreId;
// These are used as combo indexes: Enter passes them to setCurrentIndex, so they only work while
// the element-type combo lists its entries in the order of shared::ElementType's values.
constexpr int Category = static_cast<int>(shared::ElementType::TypeOfScore);
constexpr int Value = static_cast<int>(shared::ElementType::Value);
constexpr int Operator = static_cast<int>(shared::ElementType::Operator);
constexpr int Bracket = static_cast<int>(shared::ElementType::Bracket);

class FormularEditorTest : public WindowTest
{
protected:
    fs::path collection = home.path() / "cup.kvd";

    // One map: Alpha kills Beta 12 times, Beta kills Alpha 5 times.
    fs::path WriteLog()
    {
        // Kill times step by 5 from 10: the twelve Alpha kills take 10 to 65 and the five Beta
        // kills 70 to 90, all before GameEnd at 600.
        std::string log = "\t\tStdLog\t1.22\r\n\t\tMap\tq2dm1\r\n\t\tGameStart\t\t\t0\r\n";
        int time = 10;
        for (int k = 0; k < 12; ++k, time += 5)
            log += "Alpha\tBeta\tKill\tRailgun\t1\t" + std::to_string(time) + "\r\n";
        for (int k = 0; k < 5; ++k, time += 5)
            log += "Beta\tAlpha\tKill\tShotgun\t1\t" + std::to_string(time) + "\r\n";
        log += "\t\tGameEnd\t\t\t600\r\n";
        return home.Write("cup.log", log);
    }

    dialogs::frmFormularEditor& OpenEditor()
    {
        // Builds the collection and starts the window afresh, so a test calls this once and then
        // works on the returned editor.
        MakeCollection(collection, {WriteLog()});
        Start(collection.string());
        Trigger("mnFormularEditor");
        dialogs::frmFormularEditor* editor = window->Editors().FormularEditor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // Chooses the element type and the content choice whose text is content (or types it into
    // the number box of a Value), then clicks the button ("Add" or "Modify").
    static void Enter(dialogs::frmFormularEditor& editor, int type, const QString& content)
    {
        // The type is set first so the content combo holds that type's choices before findText
        // searches it; a Value uses the number box instead.
        editor.cmbElementType().setCurrentIndex(type);
        if (type == Value) {
            ASSERT_TRUE(editor.txtElementContent().isVisibleTo(&editor));
            editor.txtElementContent().setText(content);
        } else {
            const int choice = editor.cmbElementContent().findText(content);
            // In a void helper the ASSERT only leaves Enter, not the test; the streamed text names
            // the content that was not found.
            ASSERT_GE(choice, 0) << content.toStdString();
            editor.cmbElementContent().setCurrentIndex(choice);
        }
        // The same button adds or modifies: it reads "Modify" while an element of the list is
        // chosen.
        QTest::mouseClick(&editor.cmdAdd(), Qt::LeftButton);
    }

    static std::vector<std::string> Entries(const QListWidget& list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.item(i)->text().toStdString());
        return texts;
    }
    static std::vector<std::string> Choices(const QComboBox& box)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < box.count(); ++i)
            texts.push_back(box.itemText(i).toStdString());
        return texts;
    }

    // The main table's value in the column headed header, on the row that names the player.
    std::string MainTableValue(const std::string& player, const std::string& header)
    {
        // Row 0 holds the headers and column 1 the player names, so the search for the player
        // starts at row 1.
        views::GridModel& grid = Grid().Grid();
        for (int col = 0; col < grid.Cols(); ++col) {
            if (grid.TextMatrix(0, col) != header)
                continue;
            for (int r = 1; r < grid.Rows(); ++r)
                if (grid.TextMatrix(r, 1) == player)
                    return Shown(Grid(), r, col);
            // The two marker strings differ so a failing comparison shows whether the row or the
            // column was missing.
            return "<no row>";
        }
        return "<no column " + header + ">";
    }

    // Runs the posted deferred deletions at once, so a widget whose deletion is pending is gone
    // before a QPointer to it is checked.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// The input box that names a new formula is shown over the editor, not over the main window: the
// editor is still the window in front when the box has closed.
TEST_F(FormularEditorTest, TheNameOfANewFormulaIsAskedOverTheEditor)
{
    dialogs::frmFormularEditor& editor = OpenEditor();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The queued answer is taken by the next input box, which then needs no user.
    Seam().Inputs.push_back("Kill / Deaths");
    QListWidget& names = editor.lstFormularNames();
    // The list is still empty here, so the right-click lands on the empty viewport's centre and
    // opens the list's popup menu.
    RightClickAt(*names.viewport(), names.viewport()->rect().center());
    ChooseFromMenu(editor.mnPopUpFormListHead(), editor.mnPopUpFormularlist(dialogs::FormularMenu::New));
    ASSERT_EQ(Entries(names), (std::vector<std::string>{"Kill / Deaths"}));
    EXPECT_EQ(Seam().DialogParents, (std::vector<std::string>{"frmFormularEditor"}));
    EXPECT_EQ(QApplication::activeWindow(), &editor);
}

TEST_F(FormularEditorTest, AFormulaBuiltElementByElementIsAColumnOfTheRankingAfterClosing)
{
    dialogs::frmFormularEditor& editor = OpenEditor();
    EXPECT_EQ(editor.windowTitle().toStdString(), "Calculation Editor");
    EXPECT_EQ(editor.lstFormularNames().count(), 0);
    // The table shows another view while the editor is open; closing brings the Ranking back.
    Trigger("ViewTable0");
    ASSERT_EQ(P().Selection().CurrentView, shared::TableView::Regular);

    Seam().Inputs.push_back("Kill / Deaths");
    editor.mnPopUpFormularlist(dialogs::FormularMenu::New).trigger();
    EXPECT_EQ(Seam().InputPrompts.back(), store::NewFormularPrompt);
    ASSERT_EQ(Entries(editor.lstFormularNames()), (std::vector<std::string>{"Kill / Deaths"}));
    // Add stays hidden until a formula is chosen in the names list.
    EXPECT_FALSE(editor.cmdAdd().isVisibleTo(&editor));

    editor.lstFormularNames().setCurrentRow(0);
    EXPECT_TRUE(editor.cmdAdd().isVisibleTo(&editor));
    // A new formula starts in the mode of the first totals button.
    EXPECT_TRUE(editor.optAvOrSumTotal(0).isChecked());
    // Its categories are those before it: not itself.
    editor.cmbElementType().setCurrentIndex(Category);
    const std::vector<std::string> categories = Choices(editor.cmbElementContent());
    EXPECT_EQ(categories.front(), "Kill");
    EXPECT_EQ(std::count(categories.begin(), categories.end(), "Kill / Deaths"), 0);

    Enter(editor, Category, QStringLiteral("Kill"));
    Enter(editor, Operator, QStringLiteral("/"));
    Enter(editor, Category, QStringLiteral("Deaths"));
    EXPECT_EQ(Entries(editor.lstFormularElements()), (std::vector<std::string>{"Kill", "/", "Deaths"}));
    // The label puts a space before each element, hence the leading space.
    EXPECT_EQ(editor.lblFormular().text().toStdString(), " Kill / Deaths");
    EXPECT_TRUE(P().Collection().DataBaseChanged);
    EXPECT_TRUE(Seam().Messages.empty()) << Seam().Messages.front();

    QPointer<dialogs::frmFormularEditor> watched(&editor);
    editor.close();
    Settle();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(P().Selection().CurrentView, shared::TableView::Ranking);
    // Alpha has 12 kills and 5 deaths, so 12 / 5 gives 2.4.
    EXPECT_EQ(MainTableValue("Alpha", "Kill / Deaths"), "2.4");
    // The category menus know the new category.
    bool listed = false;
    for (QAction* entry : Menus().MnSortByItem)
        listed = listed || entry->text() == QStringLiteral("Kill / Deaths");
    EXPECT_TRUE(listed);
}

TEST_F(FormularEditorTest, ModifyKeepsTheElementsPlaceRemoveTakesItAndTheSyntaxCheckNamesTheFaultyFormula)
{
    dialogs::frmFormularEditor& editor = OpenEditor();
    for (const char* name : {"Ratio", "Broken"}) {
        Seam().Inputs.push_back(name);
        editor.mnPopUpFormularlist(dialogs::FormularMenu::New).trigger();
    }
    editor.lstFormularNames().setCurrentRow(0);
    Enter(editor, Bracket, QStringLiteral("("));
    Enter(editor, Category, QStringLiteral("Kill"));
    Enter(editor, Operator, QStringLiteral("+"));
    Enter(editor, Value, QStringLiteral("2.5"));
    Enter(editor, Bracket, QStringLiteral(")"));
    // The value 2.5 shows as 2, and below 3.5 shows as 4: halves go to the even neighbour.
    EXPECT_EQ(editor.lblFormular().text().toStdString(), " ( Kill + 2 )");

    // Choosing an element shows it for change: "+" becomes "*" in its place.
    editor.lstFormularElements().setCurrentRow(2);
    EXPECT_EQ(editor.cmdAdd().text().toStdString(), "Modify");
    EXPECT_TRUE(editor.cmdRemove().isVisibleTo(&editor));
    EXPECT_EQ(editor.cmbElementType().currentIndex(), Operator);
    EXPECT_EQ(editor.cmbElementContent().currentText().toStdString(), "+");
    Enter(editor, Operator, QStringLiteral("*"));
    EXPECT_EQ(editor.lblFormular().text().toStdString(), " ( Kill * 2 )");
    EXPECT_EQ(editor.cmdAdd().text().toStdString(), "Add");

    // A Value element comes back into the number box; 3.5 is stored as 4.
    editor.lstFormularElements().setCurrentRow(3);
    EXPECT_EQ(editor.txtElementContent().text().toStdString(), "2");
    Enter(editor, Value, QStringLiteral("3.5"));
    EXPECT_EQ(editor.lblFormular().text().toStdString(), " ( Kill * 4 )");

    // Removing "(" at row 0 shifts the rest up: "Kill", "*", "4", ")", so the closing bracket is
    // then at row 3.
    editor.lstFormularElements().setCurrentRow(0);
    QTest::mouseClick(&editor.cmdRemove(), Qt::LeftButton);
    editor.lstFormularElements().setCurrentRow(3);
    QTest::mouseClick(&editor.cmdRemove(), Qt::LeftButton);
    EXPECT_EQ(editor.lblFormular().text().toStdString(), " Kill * 4");
    EXPECT_FALSE(editor.cmdRemove().isVisibleTo(&editor));
    // After the removals slot 1 of the collection's element array carries FormularID -1, no longer
    // tied to any formula.
    EXPECT_EQ(P().Collection().FormularElements[1].FormularID, -1);

    // The second formula may use the first; it ends on an operator.
    editor.lstFormularNames().setCurrentRow(1);
    editor.cmbElementType().setCurrentIndex(Category);
    // The category choices of Broken end with Ratio, the formula listed before it, as only earlier
    // formulas are offered.
    EXPECT_EQ(Choices(editor.cmbElementContent()).back(), "Ratio");
    Enter(editor, Category, QStringLiteral("Ratio"));
    Enter(editor, Operator, QStringLiteral("-"));
    EXPECT_TRUE(Seam().Messages.empty());

    // Choosing the sound formula warns about the faulty one and shows that one instead.
    editor.lstFormularNames().setCurrentRow(0);
    ASSERT_FALSE(Seam().Messages.empty());
    EXPECT_EQ(Seam().Messages.back(), "Syntax error in 'Broken'-formular: Too many operators");
    EXPECT_EQ(editor.lstFormularNames().currentRow(), 1);
    EXPECT_EQ(editor.lblFormular().text().toStdString(), " Ratio -");
}

// Opened on a formula with a syntax error, the editor is shown first and the check's message
// stands over it, not over the main window behind.
TEST_F(FormularEditorTest, TheSyntaxMessageAtTheOpeningStandsOverTheShownEditor)
{
    dialogs::frmFormularEditor& first = OpenEditor();
    Seam().Inputs.push_back("Broken");
    first.mnPopUpFormularlist(dialogs::FormularMenu::New).trigger();
    first.lstFormularNames().setCurrentRow(0);
    Enter(first, Category, QStringLiteral("Kill"));
    Enter(first, Operator, QStringLiteral("-"));
    first.close();
    Settle();
    // Once closed and settled, the window holds no editor, so the next Trigger builds a new one.
    ASSERT_EQ(window->Editors().FormularEditor(), nullptr);

    // Cleared so the checks below count only what the reopening produced.
    Seam().Messages.clear();
    Seam().DialogParents.clear();
    Trigger("mnFormularEditor");
    dialogs::frmFormularEditor* editor = window->Editors().FormularEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Seam().Messages, (std::vector<std::string>{"Syntax error in 'Broken'-formular: Too many operators"}));
    EXPECT_EQ(Seam().DialogParents, (std::vector<std::string>{"frmFormularEditor"}));
    // Broken is the only formula, so row 0 is the faulty one the check selected.
    EXPECT_EQ(editor->lstFormularNames().currentRow(), 0);
}

TEST_F(FormularEditorTest, TheFiftyFirstFormulaIsRefusedAndTheTotalsModeFollowsTheFormula)
{
    dialogs::frmFormularEditor& editor = OpenEditor();
    store::Collection& c = P().Collection();
    const int average = static_cast<int>(shared::TypeOfScoreAvOrSumTotal::Average);
    // The first formula is stored with the Average mode and the loop adds F2 up to MaxFormulars
    // with mode 2, filling every place before the editor's list is refreshed.
    ASSERT_TRUE(store::AddFormular(c, "Averaged", average));
    for (int i = 2; i <= store::MaxFormulars; ++i)
        ASSERT_TRUE(store::AddFormular(c, "F" + std::to_string(i), 2));
    editor.UpdateFormularNamesDisplay();
    ASSERT_EQ(editor.lstFormularNames().count(), 50);

    Seam().Inputs.push_back("One too many");
    editor.mnPopUpFormularlist(dialogs::FormularMenu::New).trigger();
    // The limit is checked before the name is asked, so no prompt is recorded and the queued
    // answer stays unused.
    EXPECT_EQ(Seam().Messages.back(), store::TooManyFormularsMessage);
    EXPECT_TRUE(Seam().InputPrompts.empty());
    EXPECT_EQ(Seam().Inputs.size(), 1u); // the name was never asked for
    Seam().Inputs.clear();
    EXPECT_EQ(c.FormularCount, 50);

    // Showing a formula chooses its totals mode; a click on the other one stores it.
    editor.lstFormularNames().setCurrentRow(0);
    // Averaged shows the second button checked, so button index 1 stands for Average; F2, stored
    // with mode 2, shows button 0.
    EXPECT_TRUE(editor.optAvOrSumTotal(1).isChecked());
    editor.lstFormularNames().setCurrentRow(1);
    EXPECT_TRUE(editor.optAvOrSumTotal(0).isChecked());
    QTest::mouseClick(&editor.optAvOrSumTotal(1), Qt::LeftButton);
    // The test reads the formula of list row 1 at FormularIDs index 2, and uses that id to look up
    // its stored mode and name.
    const shared::Id second = c.FormularIDs[2];
    EXPECT_EQ(c.TypeAvOrSum[static_cast<std::size_t>(second)], average);

    // Rename: a cancelled box changes nothing, an answer renames the formula.
    Seam().Inputs.push_back(std::nullopt);
    editor.mnPopUpFormularlist(dialogs::FormularMenu::Rename).trigger();
    EXPECT_EQ(editor.lstFormularNames().item(1)->text().toStdString(), "F2");
    editor.lstFormularNames().setCurrentRow(1);
    Seam().Inputs.push_back("Second");
    editor.mnPopUpFormularlist(dialogs::FormularMenu::Rename).trigger();
    EXPECT_EQ(Seam().InputPrompts.back(), store::RenameFormularPrompt);
    EXPECT_EQ(editor.lstFormularNames().item(1)->text().toStdString(), "Second");
    // The new name is stored in the collection at the formula's id as well as shown in the list.
    EXPECT_EQ(c.TypeOfScoreNames[static_cast<std::size_t>(second)], "Second");
}

} // namespace
} // namespace mainwindowtest
