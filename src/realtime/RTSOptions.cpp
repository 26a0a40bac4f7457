/*
 * Builds the dialog's controls in code, wires their signals, then fills them through Form_Load
 * from logimport::FillFormWithVars and the program INI. Form() reads them back, and cmdOK_Click
 * validates, copies the result into the collection's options and writes a changed game-server
 * address to the INI at once. The dialog is only hidden on OK, but Cancel, Escape and closing all
 * end in cmdCancle_Click, which runs once and then deletes the dialog. showEvent enables or
 * disables the groups from the import state each time the dialog appears.
 */
#include "realtime/RTSOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace realtime {

namespace {

// Q and S convert between std::string and QString through UTF-8, in both directions.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Creates a line edit owned by parent and gives it an object name, as the check boxes and buttons
// get by hand.
QLineEdit* Box(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

frmRTSOptions::frmRTSOptions(program::Program& program, widgets::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), program_(program), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmRTSOptions"));
    setWindowTitle(QStringLiteral("RTS Options"));

    auto* general = new QGroupBox(QStringLiteral("General"), this);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(new QLabel(QStringLiteral("Game Name:"), general));
    gameName_ = Box("txtRTSGameName", general);
    gameName_->setToolTip(QStringLiteral("This is the game name under which the data will be stored in the Korvalo "
                                         "database, once you start the RTS Logging."));
    generalLayout->addWidget(gameName_);
    generalLayout->addStretch();

    auto* logFileGroup = new QGroupBox(QStringLiteral("Log File"), this);
    auto* fileLayout = new QGridLayout(logFileGroup);
    recFile_ = new QCheckBox(QStringLiteral("Receive log from file"), logFileGroup);
    recFile_->setObjectName(QStringLiteral("chkRTSLogFile"));
    fileLayout->addWidget(recFile_, 0, 0, 1, 2);
    fileLayout->addWidget(new QLabel(QStringLiteral("Log File Name:"), logFileGroup), 1, 0, 1, 2);
    logFile_ = Box("txtRTSLogFile", logFileGroup);
    logFile_->setToolTip(QStringLiteral("The full file and path name of the file which contains the Standard Log to "
                                        "be analysed."));
    fileLayout->addWidget(logFile_, 2, 0);
    auto* dir = new QPushButton(QStringLiteral("Dir"), logFileGroup);
    dir->setObjectName(QStringLiteral("cmdDir"));
    fileLayout->addWidget(dir, 2, 1);
    auto* intervalLabel = new QLabel(QStringLiteral("Log Time Interval (secs):"), logFileGroup);
    intervalLabel->setToolTip(QStringLiteral("This determines the interval in which the log is read for analysing and "
                                             "(in case of TCP/IP Loging) how often the table or graph display is "
                                             "updated (if switched on). "));
    fileLayout->addWidget(intervalLabel, 3, 0, 1, 2);
    logInterval_ = Box("txtLogInterval", logFileGroup);
    fileLayout->addWidget(logInterval_, 4, 0);
    fileLayout->setRowStretch(5, 1);

    auto* tcp = new QGroupBox(QStringLiteral("TCP/IP Loging"), this);
    auto* tcpLayout = new QVBoxLayout(tcp);
    recIp_ = new QCheckBox(QStringLiteral("Receive log via TCP/IP"), tcp);
    recIp_->setObjectName(QStringLiteral("chkRTSIPLogging"));
    tcpLayout->addWidget(recIp_);
    tcpLayout->addWidget(new QLabel(QStringLiteral("Port Nr Korvalo will listen to:"), tcp));
    portNr_ = Box("txtRTSPortNr", tcp);
    portNr_->setToolTip(QStringLiteral("Type in the port number to which Korvalo shall listen for data to be sent by "
                                       "the Quake II server."));
    tcpLayout->addWidget(portNr_);
    tcpLayout->addWidget(new QLabel(QStringLiteral("Game server address:"), tcp));
    serverAddress_ = Box("txtGameServerAddress", tcp);
    serverAddress_->setPlaceholderText(QStringLiteral("this computer only"));
    tcpLayout->addWidget(serverAddress_);
    auto* explanation = new QLabel(QStringLiteral("Empty: only a server on this computer can send its log. An IP "
                                                  "address: the port is open to the network, and only the server at "
                                                  "that address can send."),
                                   tcp);
    explanation->setWordWrap(true);
    explanation->setObjectName(QStringLiteral("lblGameServerAddress"));
    tcpLayout->addWidget(explanation);
    tcpLayout->addStretch();

    auto* html = new QGroupBox(QStringLiteral("HTML Export"), this);
    auto* htmlLayout = new QVBoxLayout(html);
    htmlExport_ = new QCheckBox(QStringLiteral("Export to HTML"), html);
    htmlExport_->setObjectName(QStringLiteral("chkRTSHTMLExport"));
    htmlLayout->addWidget(htmlExport_);
    intervalMode_ = new QRadioButton(QStringLiteral("Export every x minutes:"), html);
    intervalMode_->setObjectName(QStringLiteral("optRTSHTMLExportMode"));
    htmlLayout->addWidget(intervalMode_);
    htmlInterval_ = Box("txtHTMLInterval", html);
    // Form_Load, at the end of the constructor, replaces this text with the stored interval.
    htmlInterval_->setText(QStringLiteral("60"));
    htmlLayout->addWidget(htmlInterval_);
    htmlLayout->addStretch();

    // Group(index) returns the groups in this order: general, log file, TCP, HTML. This is not
    // their place in the grid, where TCP is at row 0, column 1.
    groups_[0] = general;
    groups_[1] = logFileGroup;
    groups_[2] = tcp;
    groups_[3] = html;

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancle"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(general, 0, 0);
    layout->addWidget(tcp, 0, 1);
    layout->addWidget(logFileGroup, 1, 0);
    layout->addWidget(html, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    layout->addLayout(buttons, 2, 0, 1, 2);

    // toggled also fires on setChecked from code. So in Form_Load, if both feeds are stored as on,
    // checking recIp_ clears recFile_, and only TCP stays checked.
    connect(recFile_, &QCheckBox::toggled, this, [this] { chkRTSLogFile_Click(); });
    connect(recIp_, &QCheckBox::toggled, this, [this] { chkRTSIPLogging_Click(); });
    connect(dir, &QPushButton::clicked, this, &frmRTSOptions::cmdDir_Click);
    // clicked fires only on a user click, not on the setChecked(false) in Form_Load.
    connect(intervalMode_, &QRadioButton::clicked, this, &frmRTSOptions::optRTSHTMLExportMode_Click);
    connect(ok_, &QPushButton::clicked, this, &frmRTSOptions::cmdOK_Click);
    connect(cancel_, &QPushButton::clicked, this, &frmRTSOptions::cmdCancle_Click);

    // Runs after the connections so the two feed boxes already clear each other while loading.
    Form_Load();
}

void frmRTSOptions::Form_Load()
{
    const logimport::RTSOptionsForm form = logimport::FillFormWithVars(program_.Options());
    gameName_->setText(Q(form.GameName));
    recFile_->setChecked(form.RecFile);
    logFile_->setText(Q(form.LogFile));
    logInterval_->setText(Q(form.LogInterval));
    recIp_->setChecked(form.RecIP);
    portNr_->setText(Q(form.PortNr));
    // The address is kept in the INI, not in RTSOptionsForm, so it is read separately.
    serverAddress_->setText(Q(program_.Ini().GameServerAddress));
    htmlExport_->setChecked(form.HTMLExport);
    // Each load starts with the interval mode off and its box disabled, whatever is stored. Only a
    // click on the radio button enables the box again.
    intervalMode_->setChecked(false);
    htmlInterval_->setText(Q(form.HTMLInterval));
    htmlInterval_->setEnabled(false);
}

void frmRTSOptions::showEvent(QShowEvent* event)
{
    // The feed and its port stay as the run started them.
    const bool running = program_.ImportState().RealTimeRunning;
    // Only the four groups are affected; OK and Cancel stay usable. This is checked when the
    // dialog is shown, so a run that starts or stops while it is open takes effect at the next
    // show.
    for (QGroupBox* group : groups_)
        group->setEnabled(!running);
    QDialog::showEvent(event);
}

void frmRTSOptions::chkRTSLogFile_Click()
{
    // Checking one feed clears the other; unchecking leaves both off.
    if (recFile_->isChecked())
        recIp_->setChecked(false);
}

void frmRTSOptions::chkRTSIPLogging_Click()
{
    if (recIp_->isChecked())
        recFile_->setChecked(false);
}

void frmRTSOptions::cmdDir_Click()
{
    const std::optional<std::string> chosen =
        dialogs_.OpenFile({"Select log file ...", "*.log", program_.Options().LogDir, "*.log", "log"});
    // When no file is chosen, the box is reset to "*.log", and any path typed before is lost.
    logFile_->setText(chosen ? Q(*chosen) : QStringLiteral("*.log"));
}

void frmRTSOptions::optRTSHTMLExportMode_Click()
{
    // Nothing in this dialog disables the interval box again; only the next Form_Load does.
    intervalMode_->setChecked(true);
    htmlInterval_->setEnabled(true);
}

logimport::RTSOptionsForm frmRTSOptions::Form() const
{
    logimport::RTSOptionsForm form;
    form.GameName = S(gameName_->text());
    form.RecFile = recFile_->isChecked();
    form.LogFile = S(logFile_->text());
    form.LogInterval = S(logInterval_->text());
    form.RecIP = recIp_->isChecked();
    form.PortNr = S(portNr_->text());
    form.HTMLExport = htmlExport_->isChecked();
    form.IntervalMode = intervalMode_->isChecked();
    form.HTMLInterval = S(htmlInterval_->text());
    return form;
}

bool frmRTSOptions::CheckServerAddress()
{
    // Empty means this computer only. setAddress accepts only an IPv4 or IPv6 literal, so a host
    // name is refused.
    const QString address = serverAddress_->text().trimmed();
    if (address.isEmpty() || QHostAddress().setAddress(address))
        return true;
    program_.Ui().Message("The game server's address \"" + S(address) +
                          "\" is not an IP address (such as 192.168.1.20); leave it empty for this computer only.");
    return false;
}

void frmRTSOptions::cmdOK_Click()
{
    const logimport::RTSOptionsForm form = Form();
    bool valid = true;
    // Every validation message is shown, one after another, rather than stopping at the first.
    for (const std::string& message : logimport::ValidateVars(form)) {
        program_.Ui().Message(message);
        valid = false;
    }
    // CheckServerAddress is evaluated first, so its message also appears after failed validation,
    // and nothing is stored unless both pass.
    if (!CheckServerAddress() || !valid)
        return;
    store::KVOptions& options = program_.Options();
    // A copy is taken before the transfer so the changed fields can be compared afterwards.
    const store::KVOptions before = options;
    logimport::TransferOpsToVars(form, options);
    // Only a change in these eight RTS fields marks the collection as changed. An OK that alters
    // nothing leaves DataBaseChanged as it was; it never clears the flag.
    if (before.RTSGameName != options.RTSGameName || before.RTSRecFile != options.RTSRecFile ||
        before.RTSLogFileName != options.RTSLogFileName || before.RTSLogInterval != options.RTSLogInterval ||
        before.RTSRecIP != options.RTSRecIP || before.RTSPortNr != options.RTSPortNr ||
        before.RTSHTMLExport != options.RTSHTMLExport || before.RTSHTMLExportInterval != options.RTSHTMLExportInterval)
        program_.Collection().DataBaseChanged = true;
    const std::string address = S(serverAddress_->text().trimmed());
    // The new address is set in memory before writing. If the write fails, the address is still
    // used by later listens in this session, and the dialog still closes.
    if (address != program_.Ini().GameServerAddress) {
        program_.Ini().GameServerAddress = address;
        // Kept with the program, not with the collection: written at once.
        if (const shared::FileResult written = program_.WriteIni(); !written)
            program_.Ui().Message("The program INI file could not be written: " + written.Reason);
    }
    // On OK the dialog is hidden, not deleted, so the same instance can be shown again.
    hide();
    if (OnOK)
        OnOK();
}

void frmRTSOptions::cmdCancle_Click()
{
    // Cancel can be reached again, by a second Escape or a close. The flag makes OnCancel and
    // deleteLater run only once.
    if (cancelled_)
        return;
    cancelled_ = true;
    hide();
    if (OnCancel)
        OnCancel();
    // deleteLater comes after OnCancel, so the callback can still use the dialog; it is destroyed
    // when control returns to the event loop.
    deleteLater();
}

// QDialog routes Escape and the window's close to reject, so they take the same path as the Cancel
// button.
void frmRTSOptions::reject() { cmdCancle_Click(); }

} // namespace realtime
