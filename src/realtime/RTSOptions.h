#pragma once
// "RTS Options": the game name, the feed (a growing log file or TCP), the file and its read
// interval, the port and the one game server that may send, and the timed export. It edits a
// logimport::RTSOptionsForm; OK checks it, copies it into the collection's options (the game
// server's address into the program INI file) and hands over to the real-time window. While a run
// goes on, every group is disabled.

#include "logimport/RealTimeOptions.h"
#include "program/Program.h"
#include "widgets/Dialogs.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace realtime {

class frmRTSOptions : public QDialog
{
    Q_OBJECT
public:
    frmRTSOptions(program::Program& program, widgets::Dialogs& dialogs, QWidget* parent = nullptr);

    // Runs after an OK whose checks passed and whose entries were taken, with the dialog hidden.
    std::function<void()> OnOK;
    // Runs after Cancel, before the dialog goes.
    std::function<void()> OnCancel;

    // Every control from the options as they are now.
    void Form_Load();
    void chkRTSLogFile_Click();
    void chkRTSIPLogging_Click();
    void cmdDir_Click();
    void optRTSHTMLExportMode_Click();
    void cmdOK_Click();
    void cmdCancle_Click();

    // The form as the controls show it.
    logimport::RTSOptionsForm Form() const;

    QLineEdit& txtRTSGameName() { return *gameName_; }
    QCheckBox& chkRTSLogFile() { return *recFile_; }
    QLineEdit& txtRTSLogFile() { return *logFile_; }
    QLineEdit& txtLogInterval() { return *logInterval_; }
    QCheckBox& chkRTSIPLogging() { return *recIp_; }
    QLineEdit& txtRTSPortNr() { return *portNr_; }
    QLineEdit& txtGameServerAddress() { return *serverAddress_; }
    QCheckBox& chkRTSHTMLExport() { return *htmlExport_; }
    QRadioButton& optRTSHTMLExportMode() { return *intervalMode_; }
    QLineEdit& txtHTMLInterval() { return *htmlInterval_; }
    QPushButton& cmdOK() { return *ok_; }
    QPushButton& cmdCancle() { return *cancel_; }
    QGroupBox& Group(int index) { return *groups_[index]; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    program::Program& program_;
    widgets::Dialogs& dialogs_;
    QGroupBox* groups_[4] = {};
    QLineEdit* gameName_ = nullptr;
    QCheckBox* recFile_ = nullptr;
    QLineEdit* logFile_ = nullptr;
    QLineEdit* logInterval_ = nullptr;
    QCheckBox* recIp_ = nullptr;
    QLineEdit* portNr_ = nullptr;
    QLineEdit* serverAddress_ = nullptr;
    QCheckBox* htmlExport_ = nullptr;
    QRadioButton* intervalMode_ = nullptr;
    QLineEdit* htmlInterval_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelled_ = false;

    // The game server's address as typed, trimmed; false (after a message) when it is none.
    bool CheckServerAddress();
};

} // namespace realtime
