#pragma once
// "Create Autoexec File": one dialog for three jobs that share the export settings. "Export now"
// writes the HTML site at once, "Save Settings" stores the settings with the collection, "Create
// Autoexec" writes them into an autoexec file for a later unattended run. The controls marked "*"
// feed only the autoexec file. Modeless; it closes for good (the next use fills it afresh from the
// options), and whoever opened it learns of the closing through OnClosed.
//
// The dialog reads and writes nothing but its controls: the values go to the core as a
// exporting::ExportDialogValues, which the core checks and transfers into the options.

#include "export/ExportDialogValues.h"
#include "program/Program.h"
#include "shared/UserInterface.h"
#include "widgets/Dialogs.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace dialogs {

// The dialog's category boxes ("Ex. Fields"): the first 41 categories have one each.
inline constexpr int TypeOfScoreBoxCount = 41;

class frmCreateAutoExec : public QWidget
{
    Q_OBJECT
public:
    // Messages go to ui; file boxes and the folder chooser to dialogs.
    frmCreateAutoExec(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                      QWidget* parent = nullptr);
    ~frmCreateAutoExec() override;

    // Runs once when the dialog closes, however it is closed.
    std::function<void()> OnClosed;

    // The buttons below the tabs.
    void cmdSave_Click();        // "Create Autoexec"
    void cmdExeHTML_Click();     // "Export now"
    void cmdSaveOptions_Click(); // "Save Settings"
    void cmdCancle_Click();      // "Cancel"
    // The buttons and lists of the tabs.
    void DirDB_Click();
    void cmdHTMLDir_Click();
    void cbLogType_Click();
    void cbLogName_Click();
    void chkUseTemplate_Click();
    void UpdataDeathDataFile();

    // The dialog's values as the core takes them.
    exporting::ExportDialogValues Values() const;

    QTabWidget& TabStrip1() { return *tabs_; }
    QPushButton& cmdSave() { return *cmdSave_; }
    QPushButton& cmdExeHTML() { return *cmdExeHTML_; }
    QPushButton& cmdSaveOptions() { return *cmdSaveOptions_; }
    QPushButton& cmdCancle() { return *cmdCancle_; }
    // Progress of an interactive export of the plain site.
    QLabel& lblStatus() { return *lblStatus_; }
    QProgressBar& ProgressBar() { return *progress_; }
    QCheckBox& TypeOfScoreToExport(int index) { return *typeBoxes_[static_cast<std::size_t>(index)]; }
    QLineEdit& txtMissionParameters(int index) { return *mission_[static_cast<std::size_t>(index)]; }
    const templatesite::TemplateSiteSwitches& Switches() const { return switches_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    program::Program& program_;
    shared::UserInterface& ui_;
    widgets::Dialogs& dialogs_;
    bool fillingForm_ = false;
    bool closed_ = false;
    // An export of this dialog is under way: it stays until the export is over.
    bool exporting_ = false;
    // What the export disabled, enabled again once it ends.
    std::vector<QPointer<QWidget>> disabledForExport_;

    QTabWidget* tabs_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdExeHTML_ = nullptr;
    QPushButton* cmdSaveOptions_ = nullptr;
    QPushButton* cmdCancle_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QProgressBar* progress_ = nullptr;

    // General
    QLineEdit* txtDBName_ = nullptr;
    QCheckBox* chkSaveDatabase_ = nullptr;
    QCheckBox* chkCloseKV_ = nullptr;
    QLineEdit* txtMinKillsOfPlayer_ = nullptr;
    QLineEdit* txtOnlyTopXPlayer_ = nullptr;
    // Logs
    QComboBox* cbLogType_ = nullptr;
    QComboBox* cbLogName_ = nullptr;
    QComboBox* cbQuake1Or2_ = nullptr;
    QComboBox* cmbDeathDataFile_ = nullptr;
    QLineEdit* txtLogName_ = nullptr;
    QLineEdit* txtGameName_ = nullptr;
    QLineEdit* txtPatchName_ = nullptr;
    QLineEdit* txtMinKillsPerMap_ = nullptr;
    QCheckBox* chkDeleteLog_ = nullptr;
    // HTML Export
    QCheckBox* chkExportHTML_ = nullptr;
    QCheckBox* chkOnlyUpdate_ = nullptr;
    QCheckBox* chkUseTemplate_ = nullptr;
    QCheckBox* chkDefaultTemplate_ = nullptr;
    QLineEdit* txtHTMLDir_ = nullptr;
    QComboBox* cbExportRange_ = nullptr;
    QComboBox* cbSortCrit_ = nullptr;
    QCheckBox* chkRanking_ = nullptr;
    QCheckBox* chkRankingByMapName_ = nullptr;
    QCheckBox* chkClanTeamTables_ = nullptr;
    QCheckBox* chkDatabaseInfo_ = nullptr;
    QCheckBox* chkHighScores_ = nullptr;
    QCheckBox* chkLegend_ = nullptr;
    QCheckBox* chkNormalMap_ = nullptr;
    QCheckBox* chkMapTablesAsRanking_ = nullptr;
    QCheckBox* chkCTF_ = nullptr;
    std::array<QCheckBox*, 2> chkDebriefs_{};
    QCheckBox* chkTeamDebriefs_ = nullptr;
    // HTML Graphics
    QCheckBox* chkGraphs_ = nullptr;
    QLineEdit* txtGraphWidth_ = nullptr;
    QLineEdit* txtGraphHeight_ = nullptr;
    QComboBox* cbGraphFormat_ = nullptr;
    QLineEdit* txtMaxGraphPlayer_ = nullptr;
    QCheckBox* chkGamesMapsLegend_ = nullptr;
    QGroupBox* fmeHTMLText_ = nullptr;
    QLineEdit* txtTopLogo_ = nullptr;
    QLineEdit* txtBotLogo_ = nullptr;
    QLineEdit* txtTopText_ = nullptr;
    QLineEdit* txtGenFont_ = nullptr;
    QLineEdit* txtFontSizeGeneral_ = nullptr;
    QLineEdit* txtSpecFont_ = nullptr;
    QLineEdit* txtFontSizeSpecial_ = nullptr;
    QGroupBox* fmeHTMLColor_ = nullptr;
    QLineEdit* txtTextCol_ = nullptr;
    QLineEdit* txtLinkCol_ = nullptr;
    QLineEdit* txtVLinkCol_ = nullptr;
    QLineEdit* txtBackCol_ = nullptr;
    QGroupBox* fmeHTMLWall_ = nullptr;
    QCheckBox* chkGraphWallpaper_ = nullptr;
    QLineEdit* txtWallPaper_ = nullptr;
    // Ex. Fields
    std::array<QCheckBox*, TypeOfScoreBoxCount> typeBoxes_{};
    // Param.
    std::array<QLineEdit*, 6> mission_{};

    // The template site's switches of the last take-over; an export hands them on.
    templatesite::TemplateSiteSwitches switches_;
    // The folder chooser starts where it was left.
    std::string lastFolder_;
    // The data files behind the entries of cmbDeathDataFile (its item data is the row).
    std::vector<std::string> deathDataFiles_;

    void BuildTabs();
    void Form_Load();
    void FillForm();
    void Form_Unload();
    // The export through the owner object; the dialog's checks have passed.
    void ExportNow();
    // The values into the options; false after showing why they were refused.
    bool TakeOver(const exporting::ExportDialogValues& values);
    // The folder chooser; the chosen folder or nothing when it was closed without a choice.
    std::optional<std::string> ChooseFolder(const std::string& title);
};

} // namespace dialogs
