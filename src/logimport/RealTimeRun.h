#pragma once
// A real-time run: standard-log lines taken from a growing log file or from a TCP peer, handed to
// the line handler as they come, so that every finished map is stored under the run's game; and
// the two timers that read the file (or refresh the display) and export the site while the run
// goes on. No sockets and no timers of the platform here: the window layer listens, receives and
// ticks, and calls in.

#include "logimport/ImportContext.h"
#include "logimport/StdLogFormat.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace logimport {

// The messages and status words of a run, as the window shows them.
namespace RealTimeText {
inline constexpr const char* NoLoggingMode = "You have to set a logging mode!";
inline constexpr const char* NoTimerInterval = "You have to set the timer interval above 0!";
inline constexpr const char* NoGameName = "You have to set the name of the game!";
inline constexpr const char* CannotOpenLog = "Could not open log file!";
inline constexpr const char* NoLogVersion = "Could not find Log Version!";
inline constexpr const char* Off = "OFF";
inline constexpr const char* Processing = "Processing";
inline constexpr const char* Idle = "Idle";
inline constexpr const char* WaitingForData = "Waiting for Data ...";
inline constexpr const char* ExportingToHtml = "Exporting to HTML ...";
inline constexpr const char* ConnectionRequest = "Connection Request";
inline constexpr const char* Connected = "Connected";
inline constexpr const char* IpError = "IP Error";
inline constexpr const char* NotAvailable = "N/A";
inline constexpr const char* NextExportAt = "Next HTML export at:";
inline constexpr const char* TimeUntilNextExport = "Time until next HTML export";
inline constexpr const char* ExportFailed = "HTML export failed";
inline constexpr const char* ExportIncomplete = "not every page of the site could be written";
} // namespace RealTimeText

// The rows one map of a log import is made for (rows 0 to 30000). The open map of a run holds no
// more: what a server or a peer sends beyond is dropped and counted until the map ends, so a
// flood of lines cannot take the machine's memory.
inline constexpr shared::Index OpenMapRowCapacity = 30001;

enum class RealTimeFeed { None, File, Tcp };

// The status bar texts a run keeps current.
struct RealTimePanels
{
    std::string State = RealTimeText::Off;           // panel 1
    std::string LineCount = "0";                     // panel 2
    std::string Interval = "Intervall";              // panel 3: seconds between reads or refreshes
    std::string Source = RealTimeText::NotAvailable; // panel 4: the file, the listening address or the peer
    std::string GameName;                            // panel 5
    std::string FragsPerHour = "0";                  // panel 6
    std::string ExportSchedule;                      // panel 7
    std::string ExportScheduleTip;                   // panel 7's tool tip
};

// A timer as the window's timer shows it: whether it ticks and how often.
struct RealTimeTimer
{
    bool Enabled = false;
    int IntervalMs = 0;
};

// Now, in whole seconds since the epoch. Tests put a clock of their own in its place.
using RealTimeClock = std::function<std::int64_t()>;
std::int64_t SystemClockSeconds();

// Sizes and empties the import's tables for a run (the name lists, the rows of the open map) and
// resets the import state, as a file import starts.
void PrepareLogArrays(ImportState& state);

// One run at a time. Options are read from the collection when a step needs them; the feed, the
// log file and the port are the ones the run started with, until it stops.
class RealTimeRun
{
public:
    RealTimeRun(store::Collection& collection, ImportState& state, ImportStore& store, shared::UserInterface& ui,
                RealTimeClock clock = SystemClockSeconds);

    // Set by the window layer; an empty hook is skipped.
    std::function<void()> DisplayData; // refresh of the live table or graph
    // The whole site, in the real-time run mode, reporting through the interface it is given;
    // false when the site was not written whole. That interface keeps every message for the
    // run's log and the status panel and answers every question with its default: nothing
    // waits for a person while lines arrive.
    std::function<bool(shared::UserInterface& reports)> ExportSite;

    // Starts a run with the feed the options choose; a run still going on (also one after a
    // socket error) is ended first with its GameEnd line. False when no run began; the reason
    // has been shown. A TCP run is started here; the window layer then listens.
    bool Start();
    // Ends the run: the GameEnd line stores the open map when it qualifies, the timers stop.
    void Stop();

    bool Running() const { return state_.RealTimeRunning; }
    bool StartEnabled() const { return !Running() || socketError_; }
    bool StopEnabled() const { return Running(); }
    RealTimeFeed Feed() const { return feed_; }
    const std::string& LogFileName() const { return logFileName_; }
    // The port text the run started with, and its number (0 when it names no port).
    const std::string& PortNr() const { return portNr_; }
    std::uint16_t PortNumber() const;

    // Lines read or received in the run, as the window shows them.
    shared::Index LogLineCount() const { return logLineCount_; }
    // Lines dropped for passing MaxLogLineBytes (not part of LogLineCount).
    shared::Index OverlongLineCount() const { return overlongLines_; }
    // Lines dropped because the open map held OpenMapRowCapacity rows (part of LogLineCount).
    shared::Index OpenMapLinesDropped() const { return state_.OpenMapLinesDropped; }
    // What went wrong while the run went on, oldest first, each entry led by its time "hh:mm:ss":
    // exports that failed, maps whose lines were dropped. The newest entries only.
    const std::deque<std::string>& RunLog() const { return runLog_; }
    // 1-based position of the next byte of the log file to read. The bytes of an unfinished last
    // line before it wait in the run until their line end is written.
    shared::Index LogFilePos() const { return logFilePos_; }
    const RealTimePanels& Panels() const { return panels_; }
    RealTimePanels& Panels() { return panels_; }

    // The file feed: a later pass over what was written since the last one.
    void ContinueReadingLog();

    // The TCP feed, called by the socket layer.
    void Listening(const std::string& address);
    // A listen that failed: "IP Error" and one message naming the port and the reason. The run
    // stays stoppable; nothing retries.
    void ListenFailed(const std::string& reason);
    void PeerConnected(const std::string& peer);
    // Bytes of the connected peer, in the order received. Whole lines only are applied; a line
    // split between packets is joined. Nothing is applied while MayApplyLines is false: the
    // caller leaves the bytes where they are and calls again once it is true.
    void ApplyReceivedBytes(std::string_view bytes);
    // The peer closed the connection (an unfinished last line is dropped) and the port listens
    // on: listening names the address.
    void PeerClosed(const std::string& listening);
    // The connection failed: the run stays as it is (stoppable, and a new start is allowed).
    void SocketError();

    // False while an export or a read pass runs: no line may be applied then.
    bool MayApplyLines() const { return !exporting_ && !applying_; }
    bool ExportRunning() const { return exporting_; }

    // The timers.
    void SetTimerIntervall();
    void SetTimeForNextAction();
    bool TimeForNextActionIsReached() const;
    void StartTimer();
    void StopTimer();
    void ReadTimerTick();
    void ExportTimerTick();
    const RealTimeTimer& ReadTimer() const { return readTimer_; }
    const RealTimeTimer& ExportTimer() const { return exportTimer_; }
    std::int64_t NextReadTime() const { return nextReadTime_; }
    std::optional<std::int64_t> NextHTMLExport() const { return nextHtmlExport_; }

    // The import context the run hands its lines through.
    ImportContext& Context() { return context_; }

private:
    bool StartAnalysingLogFile();
    bool StartIPLogging();
    void ResetRun();
    void EndOpenRun();
    void Apply(std::string_view line);
    void AfterLines();
    void ShowLineCount();
    void AddToRunLog(const std::string& text);
    void Yield();
    void StopIfRequested();
    bool ReadPass(std::FILE* file, bool firstPass);

    store::Collection& collection_;
    ImportState& state_;
    shared::UserInterface& ui_;
    ImportContext context_;
    RealTimeClock clock_;

    RealTimeFeed feed_ = RealTimeFeed::None;
    std::string logFileName_;
    std::string portNr_;
    bool socketError_ = false;
    bool exporting_ = false;
    bool applying_ = false;
    // Stop was asked for while lines were being applied or the site exported: it follows at once
    // after.
    bool stopRequested_ = false;

    shared::Index logLineCount_ = 0;
    shared::Index overlongLines_ = 0;
    // The restart count of the open map whose dropped lines the run's log has told.
    std::optional<std::uint64_t> droppingMap_;
    std::deque<std::string> runLog_;
    shared::Index logFilePos_ = 1;
    // A server's log may end its lines in CR LF or in LF alone.
    LogLineSplitter fileSplitter_ = LogLineSplitter::AnyLineEnd();
    // A peer sends the lines of a Linux standard log.
    static constexpr int PeerLogKind = LogKindCode(shared::LogType::StandardLf);
    LogLineSplitter peerSplitter_{PeerLogKind};
    // The followed file as it was at the last pass: a different file under the name is read
    // from its start.
    struct FileIdentity
    {
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        bool Known = false;
    } fileIdentity_;

    RealTimePanels panels_;
    RealTimeTimer readTimer_;
    RealTimeTimer exportTimer_;
    std::int64_t nextReadTime_ = 0;
    std::optional<std::int64_t> nextHtmlExport_;
};

} // namespace logimport
