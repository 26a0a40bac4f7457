/*
 * Builds the modeless Select Log dialog from a logimport::SelectLogForm and keeps the controls and
 * the form in step. Each user action on a control calls a form method. The matching Show* methods
 * then redraw only the controls that change can affect: Show redraws everything, ShowDataFiles
 * refills the data-file list, the patch name and which kinds are enabled, and ShowKind checks the
 * current kind and shows or hides the patch box. OK runs the form's Check and reports any problem
 * through ui_; otherwise it hands a copy of the form to OnOK and closes, and closing deletes the
 * dialog.
 */
#include "dialogs/SelectLog.h"

#include "widgets/Conversions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dialogs {

using widgets::FromUtf8;
using widgets::ToUtf8;

namespace {

// Converts UTF-8 to a QString and turns every carriage return into a line feed, so "a\r\nb" shows
// as "a", an empty line, then "b".
QString Shown(std::string_view text)
{
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

// Builds every control, lays them out and connects their user signals, then fills them from the
// form and centres the dialog on the primary screen.
frmSelectLog::frmSelectLog(logimport::SelectLogForm form, shared::UserInterface& ui, QWidget* parent)
    : QDialog(parent), form_(std::move(form)), ui_(ui)
{
    setObjectName(QStringLiteral("frmSelectLog"));
    setWindowTitle(QStringLiteral("Select Log"));
    setModal(false);
    // With this attribute, close() deletes the dialog, so OK and Cancel end the object's life and
    // OnOK must not keep a pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);

    logLocation_ = new QLabel(this);
    logLocation_->setObjectName(QStringLiteral("lblLogLoc"));
    logLocation_->setWordWrap(true);

    auto* gameFrame = new QGroupBox(QStringLiteral("Game"), this);
    game_ = new QComboBox(gameFrame);
    game_->setObjectName(QStringLiteral("cmbGame"));
    (new QVBoxLayout(gameFrame))->addWidget(game_);

    auto* kindFrame = new QGroupBox(QStringLiteral("What type of log"), this);
    auto* kindLayout = new QGridLayout(kindFrame);
    dataFile_ = new QComboBox(kindFrame);
    dataFile_->setObjectName(QStringLiteral("cmbChooseDataFile"));
    bool dataFilePlaced = false;
    // kinds_ is indexed by each kind's Code() and the grid row is that code, so every code must be
    // below the size of kinds_.
    for (const logimport::LogKind& kind : logimport::LogKinds) {
        const int k = kind.Code();
        auto* option = new QRadioButton(Shown(kind.SelectCaption), kindFrame);
        option->setObjectName(QStringLiteral("optLogTypes%1").arg(k));
        kinds_[static_cast<std::size_t>(k)] = option;
        // k is captured by value, so each button reports its own kind code.
        connect(option, &QRadioButton::clicked, this, [this, k] { optLogTypes_Click(k); });
        // The data files belong to the kind they are chosen for: the list sits beside it.
        if (kind.ChoosesDataFile && !dataFilePlaced) {
            // Only the first kind that chooses a data file gets the list in column 1. Every other
            // option spans both columns.
            kindLayout->addWidget(option, k, 0);
            kindLayout->addWidget(dataFile_, k, 1);
            dataFilePlaced = true;
        } else {
            kindLayout->addWidget(option, k, 0, 1, 2);
        }
    }
    // Column 1 takes the spare width, so the data-file list widens with the dialog.
    kindLayout->setColumnStretch(1, 1);

    auto* names = new QGridLayout;
    gameName_ = new QLineEdit(this);
    gameName_->setObjectName(QStringLiteral("txtGameName"));
    patchName_ = new QLineEdit(this);
    patchName_->setObjectName(QStringLiteral("txtPatchName"));
    patchLabel_ = new QLabel(QStringLiteral("Type in patch name (optional):"), this);
    names->addWidget(new QLabel(QStringLiteral("Name of Game:"), this), 0, 0);
    names->addWidget(gameName_, 0, 1);
    names->addWidget(patchLabel_, 1, 0);
    names->addWidget(patchName_, 1, 1);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logLocation_);
    layout->addWidget(gameFrame);
    layout->addWidget(kindFrame);
    layout->addLayout(names);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // activated and textEdited fire only on user actions, not on setCurrentIndex or setText. The
    // refills in Show* therefore never run these handlers again.
    connect(game_, &QComboBox::activated, this, &frmSelectLog::cmbGame_Click);
    connect(dataFile_, &QComboBox::activated, this, &frmSelectLog::cmbChooseDataFile_Click);
    connect(gameName_, &QLineEdit::textEdited, this, [this](const QString& text) { form_.SetGameName(ToUtf8(text)); });
    connect(patchName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { form_.SetPatchName(ToUtf8(text)); });
    connect(ok_, &QPushButton::clicked, this, &frmSelectLog::cmdOK_Click);
    connect(cancel_, &QPushButton::clicked, this, &frmSelectLog::cmdCancel_Click);

    // Fills the controls before adjustSize, so the size fits the texts actually shown.
    Show();
    adjustSize();
    // Without a primary screen the dialog keeps the position Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Replaces the whole form and redraws every control. Edits not yet made in the form are lost.
void frmSelectLog::SetForm(logimport::SelectLogForm form)
{
    form_ = std::move(form);
    Show();
}

void frmSelectLog::Show()
{
    logLocation_->setText(Shown(form_.LogLocation()));
    {
        // Keeps every signal of the game list quiet while it is cleared and refilled, so nothing
        // connected to it sees the empty or partial list.
        const QSignalBlocker blocker(game_);
        game_->clear();
        for (const std::string& game : form_.Games())
            game_->addItem(FromUtf8(game));
        game_->setCurrentIndex(form_.Game());
    }
    // setText does not emit textEdited, so writing the name back does not feed it into the form
    // again.
    gameName_->setText(FromUtf8(form_.GameName()));
    gameName_->setEnabled(form_.GameNameEnabled());
    // The data files come first: ShowKind then checks a kind whose enabled state is already
    // current.
    ShowDataFiles();
    ShowKind();
}

void frmSelectLog::ShowDataFiles()
{
    // Same quiet refill as for the game list.
    const QSignalBlocker blocker(dataFile_);
    dataFile_->clear();
    for (const std::string& patch : form_.DataFiles())
        dataFile_->addItem(FromUtf8(patch));
    dataFile_->setCurrentIndex(form_.DataFile());
    patchName_->setText(FromUtf8(form_.PatchName()));
    const auto enabled = form_.EnabledKinds();
    // EnabledKinds is indexed by kind code, as kinds_ is.
    for (std::size_t k = 0; k < kinds_.size(); ++k)
        kinds_[k]->setEnabled(enabled[k]);
}

void frmSelectLog::ShowKind()
{
    const int kind = form_.LogType();
    // Checking one radio button of the group unchecks the others. LogType must be a valid code.
    kinds_[static_cast<std::size_t>(kind)]->setChecked(true);
    patchLabel_->setVisible(form_.PatchBoxVisible());
    patchName_->setVisible(form_.PatchBoxVisible());
    patchName_->setText(FromUtf8(form_.PatchName()));
    // The data-file list is usable only for kinds that need one.
    dataFile_->setEnabled(logimport::DataFileListEnabled(kind));
}

void frmSelectLog::cmbGame_Click(int index)
{
    // A new game can change the data files, the allowed kinds and the current kind, so both parts
    // are redrawn.
    form_.ChooseGame(index);
    ShowDataFiles();
    ShowKind();
}

void frmSelectLog::cmbChooseDataFile_Click(int index)
{
    // A new data file changes only the suggested patch name.
    form_.ChooseDataFile(index);
    patchName_->setText(FromUtf8(form_.PatchName()));
}

void frmSelectLog::optLogTypes_Click(int index)
{
    form_.ChooseLogType(index);
    ShowKind();
}

void frmSelectLog::cmdOK_Click()
{
    // Check returns a message for the first problem, or nothing when the form may be imported. On
    // a problem the dialog stays open for correction.
    if (const std::optional<std::string> problem = form_.Check()) {
        ui_.Message(*problem);
        return;
    }
    // Hidden first, so the dialog is off screen during the import that OnOK runs.
    hide();
    // The dialog goes once the import is over, whatever it came to.
    const logimport::SelectLogForm form = form_;
    // The copy keeps the argument fixed even if OnOK calls SetForm on this dialog.
    if (OnOK)
        OnOK(form);
    // With WA_DeleteOnClose this deletes the dialog, whatever OnOK did.
    close();
}

// Cancel never calls OnOK.
void frmSelectLog::cmdCancel_Click() { close(); }

} // namespace dialogs
