#pragma once
// The "Select Log" dialog: the game, the death-message data file, the log kind and the game and
// patch names of the logs chosen for an import. It shows and edits a logimport::SelectLogForm;
// its OK checks the form and hands it to whoever started the import. Modeless; OK and Cancel close
// it for good, so the next use lists the data files afresh.

#include "logimport/LogSelection.h"
#include "shared/UserInterface.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dialogs {

class frmSelectLog : public QDialog
{
    Q_OBJECT
public:
    // Messages of the checks go to ui.
    frmSelectLog(logimport::SelectLogForm form, shared::UserInterface& ui, QWidget* parent = nullptr);

    // Runs at an OK whose checks passed, with the dialog hidden; the dialog closes afterwards.
    std::function<void(const logimport::SelectLogForm&)> OnOK;

    // Another choice of logs while the dialog is open: it takes the new form.
    void SetForm(logimport::SelectLogForm form);
    const logimport::SelectLogForm& Form() const { return form_; }

    void cmbGame_Click(int index);
    void cmbChooseDataFile_Click(int index);
    void optLogTypes_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel& lblLogLoc() { return *logLocation_; }
    QComboBox& cmbGame() { return *game_; }
    QComboBox& cmbChooseDataFile() { return *dataFile_; }
    QRadioButton& optLogTypes(int index) { return *kinds_[static_cast<std::size_t>(index)]; }
    QLineEdit& txtGameName() { return *gameName_; }
    QLineEdit& txtPatchName() { return *patchName_; }
    QPushButton& cmdOK() { return *ok_; }
    QPushButton& cmdCancel() { return *cancel_; }

private:
    logimport::SelectLogForm form_;
    shared::UserInterface& ui_;
    QLabel* logLocation_ = nullptr;
    QComboBox* game_ = nullptr;
    QComboBox* dataFile_ = nullptr;
    std::array<QRadioButton*, logimport::LogKindCount> kinds_{};
    QLineEdit* gameName_ = nullptr;
    QLabel* patchLabel_ = nullptr;
    QLineEdit* patchName_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool filling_ = false;

    // Every control from the form.
    void Show();
    void ShowDataFiles();
    void ShowKind();
};

} // namespace dialogs
