#pragma once
// The "RTS Options" dialog as a plain form: filled from the collection's options, checked, and
// copied back on OK. The dialog's widgets only mirror this form.

#include "logimport/RealTimeRun.h"
#include "store/KVOptions.h"

#include <string>
#include <vector>

namespace logimport {

namespace RealTimeOptionsText {
inline constexpr const char* SpecifyGameName = "Specify Game Name";
inline constexpr const char* SpecifyLogFile = "Specify log file";
inline constexpr const char* LogIntervalInvalid = "Log interval invalid!";
inline constexpr const char* BothSources = "IP loggin and log file switched on, invalid";
inline constexpr const char* NoSource = "No source of log chosen!";
inline constexpr const char* SpecifyPort = "Specify port number";
inline constexpr const char* PortOutOfRange = "Port number must be between 1 and 65535!";
inline constexpr const char* InvalidHtmlInterval = "Invalid HTML interval";
inline constexpr const char* SpecifyHtmlTime = "Specify time for HTML export!";
} // namespace RealTimeOptionsText

// The longest read interval the dialog accepts, in seconds.
inline constexpr std::int64_t LongestLogInterval = 32000;

struct RTSOptionsForm
{
    std::string GameName;
    bool RecFile = false;
    std::string LogFile;
    std::string LogInterval;
    bool RecIP = false;
    std::string PortNr;
    bool HTMLExport = false;
    // "Export every x minutes:" chosen; never chosen when the form is filled.
    bool IntervalMode = false;
    std::string HTMLInterval;
};

// The form as the options hold them. When both feeds are set, only the TCP feed is ticked.
RTSOptionsForm FillFormWithVars(const store::KVOptions& options);

// Every check in turn; the messages of those that fail, in order. Empty: the form may be taken.
std::vector<std::string> ValidateVars(const RTSOptionsForm& form);

// Copies a form that passed ValidateVars into the options. A number too large for its field
// leaves the field as it was.
void TransferOpsToVars(const RTSOptionsForm& form, store::KVOptions& options);

// A log file name as the source panel shows it: whole up to 30 characters, else its first folder,
// "..." and the end of the name from a folder separator on, within about 30 characters. Folders
// may be separated by "/" or "\\".
std::string ShortenLogFileName(const std::string& name);

// The panels the options decide: the interval, the source, the game and the export schedule.
// While no run goes on, the state, the line count and the frags per hour are reset too.
void SetRTSPanel(RealTimePanels& panels, const store::KVOptions& options, bool running);

} // namespace logimport
