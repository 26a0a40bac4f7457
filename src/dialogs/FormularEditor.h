#pragma once
// "Calculation Editor": the user formulas and their elements. Modeless. Every change goes to the
// collection at once through the formula operations of the store (a refused one is shown and
// changes nothing); the lists are filled again from the collection afterwards.
//
// Closing rebuilds the category menus, recalculates the table (formulas included) and shows the
// Ranking view of what the tree or the choosers choose, leaving Map Statistics or a map selection
// mode. Closed while another collection is being opened, it only goes: its changes are
// stored already, and the collection it showed is on its way out.

#include "program/Program.h"
#include "shared/UserInterface.h"
#include "widgets/Dialogs.h"
#include "widgets/OwnedDialogs.h"

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace dialogs {

// The formula list's pop-up menu.
namespace FormularMenu {
constexpr int New = 0;
constexpr int Rename = 1;
constexpr int Count = 2;
} // namespace FormularMenu

class frmFormularEditor : public QWidget
{
    Q_OBJECT
public:
    // Messages go to ui, input boxes to dialogs.
    frmFormularEditor(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                      QWidget* parent = nullptr);

    // Runs at the end of the closing steps, for the main window to draw the new state.
    std::function<void()> OnClosed;

    // Chooses the first formula, as the opening does once the editor is shown: its syntax check
    // may have something to say, over the editor.
    void ChooseFirstFormular();
    void UpdateFormularNamesDisplay();
    void UpdateFromularElementsDisplay();
    // Shows or hides the type and content choosers and "Add" together.
    void EnableAdding(bool visible);
    void lstFormularNames_Click();
    void mnPopUpFormularlist_Click(int index);
    void cmbElementType_Click();
    void lstFormularElements_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void optAvOrSumTotal_Click();

    QListWidget& lstFormularNames() { return *names_; }
    QListWidget& lstFormularElements() { return *elements_; }
    QComboBox& cmbElementType() { return *elementType_; }
    QComboBox& cmbElementContent() { return *elementContent_; }
    QLineEdit& txtElementContent() { return *valueBox_; }
    QPushButton& cmdAdd() { return *add_; }
    QPushButton& cmdRemove() { return *remove_; }
    QRadioButton& optAvOrSumTotal(int index) { return *avOrSum_[static_cast<std::size_t>(index)]; }
    QLabel& lblFormular() { return *formular_; }
    QMenu& mnPopUpFormListHead() { return *menu_; }
    QAction& mnPopUpFormularlist(int index) { return *menuEntries_[static_cast<std::size_t>(index)]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    program::Program& program_;
    // The messages and dialogs asked for stand over the editor.
    widgets::OwnedDialogs owned_;
    shared::UserInterface& ui_;
    widgets::Dialogs& dialogs_;
    QListWidget* names_ = nullptr;
    QListWidget* elements_ = nullptr;
    QComboBox* elementType_ = nullptr;
    QComboBox* elementContent_ = nullptr;
    QLineEdit* valueBox_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    std::array<QRadioButton*, 2> avOrSum_{};
    QLabel* formular_ = nullptr;
    QMenu* menu_ = nullptr;
    std::array<QAction*, FormularMenu::Count> menuEntries_{};
    bool closed_ = false;

    // The selected formula's id; 0 when none is selected.
    shared::Id SelectedFormular() const;
    // The selected element's slot; 0 when none is selected.
    shared::Index SelectedSlot() const;
    void AddFormularName();
    void RenameFormular();
    void Form_Unload();
    template <typename Result>
    bool Reported(const Result& result);
};

} // namespace dialogs
