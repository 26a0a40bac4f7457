#pragma once
// "Display Config": the categories in display order with their visibility, totals mode and
// limits. Modeless. A double click on "Visible" or "Total" switches it, a click on "Min" or "Max"
// asks for the limit, "Up" and "Down" move the selected category; each change is stored at once.
//
// Closing stores the whole configuration once more, marks the collection changed and shows the
// Ranking view of what the tree or the choosers choose, leaving Map Statistics or a map selection
// mode. Closed while another collection is being opened, it only goes: its changes are
// stored already.

#include "program/Program.h"
#include "shared/UserInterface.h"
#include "views/GridModel.h"
#include "widgets/Dialogs.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace widgets {
class GridView;
}

namespace dialogs {

class frmConfigDisplay : public QWidget
{
    Q_OBJECT
public:
    // Messages go to ui, the limit prompts to dialogs.
    frmConfigDisplay(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                     QWidget* parent = nullptr);
    ~frmConfigDisplay() override;

    // Runs at the end of the closing steps, for the main window to draw the new state.
    std::function<void()> OnClosed;

    void UpdateDisplay();
    void flxDisplay_Click();
    void flxDisplay_DblClick();
    // 0 "Up", 1 "Down".
    void cmdUpDown_Click(int index);
    void SetNewMinDisp(views::Index row);
    void SetNewMaxDisp(views::Index row);

    widgets::GridView& flxDisplay() { return *view_; }
    views::GridModel& Grid() { return grid_; }
    QPushButton& cmdUpDown(int index) { return index == 0 ? *up_ : *down_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    program::Program& program_;
    shared::UserInterface& ui_;
    widgets::Dialogs& dialogs_;
    views::GridModel grid_;
    widgets::GridView* view_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    bool closed_ = false;

    void Form_Unload();
    template <typename Result>
    bool Reported(const Result& result);
};

} // namespace dialogs
