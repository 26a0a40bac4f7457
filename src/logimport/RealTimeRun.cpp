/*
 * Drives a live import: Start picks the file feed or the TCP feed from the options, resets the run
 * and stores the game; each feed then cuts its bytes into lines with its own LogLineSplitter and
 * hands every non-empty line to WriteStdLogLineToDataBase through Apply. The file feed reopens the
 * log by name on each pass and reads only the bytes between logFilePos_ and the size at the pass
 * start. Because Yield lets the window re-enter during a pass or an export, applying_ and
 * exporting_ shut out other passes, ticks and starts, and a Stop asked for meanwhile is only
 * recorded and carried out by StopIfRequested afterwards. The timer ticks compare the injected
 * clock with nextReadTime_ and nextHtmlExport_ to decide when to read and when to export.
 */
#include "logimport/RealTimeRun.h"

#include "logimport/ConvertName.h"
#include "logimport/DataBaseImportStore.h"
#include "logimport/NameLookup.h"
#include "logimport/RealTimeOptions.h"
#include "logimport/StdLogHandler.h"
#include "logimport/StdLogReader.h"
#include "shared/Text.h"
#include "store/Collection.h"

#include <sys/stat.h>

#include <chrono>
#include <algorithm>
#include <ctime>
#include <memory>

namespace logimport {

namespace {

// Read size for the header search and for each pass; a pass asks for less when fewer bytes are
// left.
constexpr std::size_t ChunkBytes = 1 << 16;
// Lines between two looks at the window's events during a pass.
constexpr shared::Index YieldLines = 4096;
// A run may go on for days: only the newest warnings about unusable lines are kept, and the
// newest entries of the run's log.
constexpr std::size_t KeptWarnings = 1000;
constexpr std::size_t KeptRunLogEntries = 200;
// Each export tick either exports or counts down panel 7, so the countdown moves in 10-second
// steps.
constexpr int ExportTimerMs = 10000;
// Longer log intervals still tick every minute, and TimeForNextActionIsReached decides. For
// example, 300 s ticks every 60000 ms and reads once the clock passes nextReadTime_.
constexpr int LongestReadTimerMs = 60000;
// Stop writes this straight to the line handler, bypassing Apply: it is neither counted nor
// numbered.
constexpr std::string_view GameEndLine = "\t\tGameEnd";

struct FileCloser
{
    void operator()(std::FILE* file) const
    {
        // The unique_ptr deleter is not called for null, but the check keeps a direct call
        // harmless.
        if (file != nullptr)
            std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Null for an empty name, a name holding '*', a failed open, or anything that is not a regular
// file such as a directory. The file is opened in binary so CR LF reaches the splitter unchanged.
File OpenLogFile(const std::string& name)
{
    if (name.empty() || name.find('*') != std::string::npos)
        return nullptr;
    File file(std::fopen(name.c_str(), "rb"));
    if (!file)
        return nullptr;
    struct stat info
    {
    };
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return file;
}

// The header search: true once a line carries "StdLog" and a version above 1.1. Stops at the end
// of the file and at a read error.
bool FindStdLogHeader(std::FILE* file)
{
    LogLineSplitter splitter = LogLineSplitter::AnyLineEnd();
    LogFieldArray fields;
    bool found = false;
    const auto onLine = [&](std::string_view line) {
        // Once the header is seen, the rest of the current chunk is skipped.
        if (found)
            return;
        LogReadEntries(line, fields);
        found = IsStdLogHeader(fields);
    };
    std::unique_ptr<char[]> buffer(new char[ChunkBytes]);
    while (!found) {
        const std::size_t got = std::fread(buffer.get(), 1, ChunkBytes, file);
        if (got == 0) {
            // At the end of the file a last line with no line end still counts; after a read error
            // it does not.
            if (!std::ferror(file))
                splitter.Finish(onLine);
            break;
        }
        splitter.Feed(std::string_view(buffer.get(), got), onLine);
    }
    return found;
}

// Pads 0 to 9 to two digits, e.g. 7 gives "07"; 125 stays "125".
std::string TwoDigits(long long value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// A point in time as the local clock shows it, "hh:mm".
std::string LocalHourMinute(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    return TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min);
}

// A span of time, "hh:mm:ss"; the hours go on past a day.
std::string HourMinuteSecond(std::int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Example: 3725 s gives "01:02:05"; 90000 s gives "25:00:00".
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

// A point in time as the local clock shows it, "hh:mm:ss".
std::string LocalTimeOfDay(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    return TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec);
}

// What a timed export reports through: its messages are kept for the run (the first one and how
// many), its questions take their default answer; status texts, progress, the abort request and
// the window events go on to the run's interface.
class ExportReports final : public shared::ForwardingUserInterface
{
public:
    explicit ExportReports(shared::UserInterface& ui) : ForwardingUserInterface(ui) {}

    void Message(const std::string& text, const std::string&) override
    {
        // Only the first text is kept; later messages only raise the count.
        if (count_++ == 0)
            first_ = text;
    }
    shared::Answer Ask(const std::string&, shared::QuestionButtons, shared::Answer defaultAnswer) override
    {
        return defaultAnswer;
    }

    std::size_t Count() const { return count_; }
    const std::string& First() const { return first_; }

private:
    std::size_t count_ = 0;
    std::string first_;
};

// The import settings of a run: the collection's, with the open map bounded.
ImportSettings RunSettings(const store::Collection& collection)
{
    ImportSettings settings = ImportSettingsFromOptions(collection, false);
    // Bounds the open map for a run, so a long or flooding feed is dropped past this many rows
    // instead of growing.
    settings.MaxOpenMapRows = OpenMapRowCapacity;
    return settings;
}

// Strips spaces only; tabs and other blanks stay.
std::string Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::int64_t SystemClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void PrepareLogArrays(ImportState& state) { ResetImportState(state); }

RealTimeRun::RealTimeRun(store::Collection& collection, ImportState& state, ImportStore& store,
                         shared::UserInterface& ui, RealTimeClock clock)
    : collection_(collection), state_(state), ui_(ui), context_{collection, state, store, ui, RunSettings(collection)},
      clock_(std::move(clock))
{
}

std::uint16_t RealTimeRun::PortNumber() const
{
    // The negated range test also gives 0 for a NaN value. In-range values are rounded half to
    // even, e.g. 1.5 gives 2 and 80.5 gives 80.
    const double value = shared::LeadingNumber(portNr_);
    if (!(value >= 1 && value <= 65535))
        return 0;
    return static_cast<std::uint16_t>(shared::RoundHalfEven(value));
}

// The window can tick timers and deliver socket bytes from inside this call, which is why passes
// set applying_ first.
void RealTimeRun::Yield() { ui_.ProcessEvents(); }

void RealTimeRun::ResetRun()
{
    // Both start paths call this before their option checks, so even a failed start leaves the
    // counters, splitters and file identity cleared.
    PrepareLogArrays(state_);
    context_.Settings = RunSettings(collection_);
    logLineCount_ = 0;
    overlongLines_ = 0;
    droppingMap_.reset();
    runLog_.clear();
    logFilePos_ = 1;
    fileSplitter_ = LogLineSplitter::AnyLineEnd();
    peerSplitter_ = LogLineSplitter(PeerLogKind);
    fileIdentity_ = {};
    socketError_ = false;
    stopRequested_ = false;
    feed_ = RealTimeFeed::None;
    panels_.LineCount = "0";
}

bool RealTimeRun::Start()
{
    // A start during a pass or an export returns false without a message.
    if (!MayApplyLines())
        return false;
    if (Running())
        Stop();
    const store::KVOptions& options = collection_.KVOptions;
    // When both feeds are set to 1, the file feed wins.
    if (options.RTSRecFile == 1)
        return StartAnalysingLogFile();
    if (options.RTSRecIP == 1)
        return StartIPLogging();
    ui_.Message(RealTimeText::NoLoggingMode);
    return false;
}

bool RealTimeRun::StartAnalysingLogFile()
{
    ResetRun();
    const store::KVOptions& options = collection_.KVOptions;
    if (options.RTSLogInterval <= 0) {
        ui_.Message(RealTimeText::NoTimerInterval);
        return false;
    }
    if (options.RTSGameName.empty()) {
        ui_.Message(RealTimeText::NoGameName);
        return false;
    }
    SortPlayersForLogAnalysis(collection_, state_);
    const std::string fileName = options.RTSLogFileName;
    File file = OpenLogFile(fileName);
    // A missing file, a directory or a name with '*' all end here.
    if (!file) {
        ui_.Message(RealTimeText::CannotOpenLog);
        return false;
    }
    panels_.State = RealTimeText::Processing;
    panels_.LineCount = "0";
    Yield();
    // The header search consumes the file from its start; the rewind below puts the pass back at
    // byte 1.
    const bool found = FindStdLogHeader(file.get());
    Yield();
    if (!found) {
        ui_.Message(RealTimeText::NoLogVersion);
        return false;
    }

    SetTimerIntervall();
    // On failure the run is not marked running, so Stop and the timers ignore it.
    const StoreOutcome game = context_.Store.GameNameToDataBase(collection_, state_, options.RTSGameName);
    if (!game.Ok()) {
        ui_.Message("The game " + options.RTSGameName + " could not be added: " + game.Error);
        return false;
    }
    feed_ = RealTimeFeed::File;
    logFileName_ = fileName;
    state_.LogPath = fileName;
    state_.RealTimeRunning = true;
    panels_.Source = ShortenLogFileName(fileName);

    // The first pass reads the whole file from its first byte, the lines before the header too.
    logFilePos_ = 1;
    std::rewind(file.get());
    ReadPass(file.get(), true);
    ShowLineCount();
    panels_.State = RealTimeText::Idle;
    Yield();
    // The file is closed between passes; each later pass reopens it by name, which is why ReadPass
    // checks the file's identity.
    file.reset();
    if (DisplayData)
        DisplayData();
    StartTimer();
    // A Stop asked for during the first pass's yields is carried out here.
    StopIfRequested();
    return true;
}

bool RealTimeRun::ReadPass(std::FILE* file, bool firstPass)
{
    applying_ = true;
    // Refreshed every pass so that a changed option applies to the following lines.
    context_.Settings.MinKillsPerMap = collection_.KVOptions.MinKillsPerMap;
    struct stat info
    {
    };
    // When fstat fails, the identity is left as it was and left stays -1, so the pass reads until
    // fread returns nothing.
    const bool known = fstat(fileno(file), &info) == 0;
    if (known) {
        const FileIdentity now{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
        // A new log under the same name, or the old one cut shorter: read it from its start.
        const bool replaced =
            fileIdentity_.Known && (now.Device != fileIdentity_.Device || now.Inode != fileIdentity_.Inode);
        // Example: 5000 bytes read (position 5001) and the file now holds 1200 bytes, so reading
        // restarts at 1. The fresh splitter drops the held partial line.
        if (replaced || info.st_size < logFilePos_ - 1) {
            logFilePos_ = 1;
            fileSplitter_ = LogLineSplitter::AnyLineEnd();
        }
        fileIdentity_ = now;
    }
    bool ok = std::fseek(file, static_cast<long>(logFilePos_ - 1), SEEK_SET) == 0;
    // Only what was there when the pass began: a server that writes on never keeps the pass going.
    shared::Index left = known ? static_cast<shared::Index>(info.st_size) - (logFilePos_ - 1) : -1;
    shared::Index nextYield = YieldLines;
    shared::Index linesSeen = 0;
    const auto onLine = [&](std::string_view line) {
        ++linesSeen;
        // The first pass counts empty lines too; later passes count only non-empty ones. So 10
        // lines with 2 empty add 10 on the first pass and 8 on a later one.
        if (firstPass)
            ++logLineCount_;
        if (!line.empty()) {
            if (!firstPass)
                ++logLineCount_;
            Apply(line);
        }
    };
    const auto onOverlong = [&] { ++overlongLines_; };
    std::unique_ptr<char[]> buffer(new char[ChunkBytes]);
    while (ok && left != 0) {
        const std::size_t want =
            left < 0 ? ChunkBytes : std::min<std::size_t>(ChunkBytes, static_cast<std::size_t>(left));
        const std::size_t got = std::fread(buffer.get(), 1, want, file);
        if (got == 0) {
            ok = !std::ferror(file);
            break;
        }
        // Advanced by the bytes read, including an unfinished last line now held in fileSplitter_.
        logFilePos_ += static_cast<shared::Index>(got);
        if (left > 0)
            left -= static_cast<shared::Index>(got);
        fileSplitter_.Feed(std::string_view(buffer.get(), got), onLine, onOverlong);
        // Checked once per chunk, so the yield comes after at least 4096 lines. AfterLines runs
        // first, so store errors appear and the warnings stay trimmed while the pass goes on.
        if (linesSeen >= nextYield) {
            nextYield = linesSeen + YieldLines;
            AfterLines();
            Yield();
        }
    }
    // Cleared before the closing AfterLines, whose messages may let the window re-enter.
    applying_ = false;
    AfterLines();
    return ok;
}

void RealTimeRun::ContinueReadingLog()
{
    if (!Running() || feed_ != RealTimeFeed::File || !MayApplyLines())
        return;
    File file = OpenLogFile(logFileName_);
    if (!file) {
        ui_.Message(RealTimeText::CannotOpenLog);
        return;
    }
    panels_.State = RealTimeText::Processing;
    ReadPass(file.get(), false);
    ShowLineCount();
    panels_.State = RealTimeText::WaitingForData;
    file.reset();
    if (DisplayData && Running())
        DisplayData();
    StopIfRequested();
}

bool RealTimeRun::StartIPLogging()
{
    ResetRun();
    const store::KVOptions& options = collection_.KVOptions;
    if (options.RTSGameName.empty()) {
        ui_.Message(RealTimeText::NoGameName);
        return false;
    }
    SortPlayersForLogAnalysis(collection_, state_);
    const StoreOutcome game = context_.Store.GameNameToDataBase(collection_, state_, options.RTSGameName);
    if (!game.Ok()) {
        ui_.Message("The game " + options.RTSGameName + " could not be added: " + game.Error);
        return false;
    }
    feed_ = RealTimeFeed::Tcp;
    // Later changes to the port option do not affect a running run.
    portNr_ = options.RTSPortNr;
    state_.LogPath.clear();
    state_.RealTimeRunning = true;
    panels_.Source = "Local Port Nr: " + portNr_;
    StartTimer();
    return true;
}

void RealTimeRun::Listening(const std::string& address)
{
    panels_.Source = "Listening (" + address + ":" + Trimmed(portNr_) + ")";
}

void RealTimeRun::ListenFailed(const std::string& reason)
{
    // Makes StartEnabled true while the run still counts as running.
    socketError_ = true;
    panels_.State = RealTimeText::IpError;
    panels_.Source = RealTimeText::NotAvailable;
    ui_.Message("Could not listen on port " + Trimmed(portNr_) + ": " + reason, RealTimeText::IpError);
}

void RealTimeRun::PeerConnected(const std::string& peer)
{
    // Bytes of an unfinished line from an earlier peer are discarded.
    peerSplitter_ = LogLineSplitter(PeerLogKind);
    panels_.Source = peer;
    panels_.State = RealTimeText::Connected;
}

void RealTimeRun::ApplyReceivedBytes(std::string_view bytes)
{
    // Bytes refused here are not taken; the caller must offer them again later.
    if (!Running() || feed_ != RealTimeFeed::Tcp || !MayApplyLines() || bytes.empty())
        return;
    applying_ = true;
    panels_.State = RealTimeText::Processing;
    context_.Settings.MinKillsPerMap = collection_.KVOptions.MinKillsPerMap;
    peerSplitter_.Feed(
        bytes,
        [&](std::string_view line) {
            if (line.empty())
                return;
            ++logLineCount_;
            Apply(line);
        },
        [&] { ++overlongLines_; });
    applying_ = false;
    AfterLines();
    ShowLineCount();
    panels_.State = RealTimeText::Connected;
    StopIfRequested();
}

void RealTimeRun::PeerClosed(const std::string& listening)
{
    peerSplitter_ = LogLineSplitter(PeerLogKind);
    panels_.Source = RealTimeText::NotAvailable;
    panels_.State = "Listening (" + listening + ":" + Trimmed(portNr_) + ")";
}

void RealTimeRun::SocketError()
{
    peerSplitter_ = LogLineSplitter(PeerLogKind);
    socketError_ = true;
    panels_.State = RealTimeText::IpError;
}

void RealTimeRun::Apply(std::string_view line)
{
    // Counts each applied line for the handler; the GameEnd line of Stop is not counted.
    ++state_.LogLineNumber;
    const shared::Index dropped = state_.OpenMapLinesDropped;
    WriteStdLogLineToDataBase(context_, line);
    // droppingMap_ holds the restart count of the map already reported, so the run log gets one
    // entry per map however many of its lines are dropped.
    if (state_.OpenMapLinesDropped != dropped && droppingMap_ != state_.TempFragRestarts) {
        droppingMap_ = state_.TempFragRestarts;
        AddToRunLog("The map " + ConvertName(state_.LogMapName) + " holds " + std::to_string(OpenMapRowCapacity) +
                    " rows, the most one map can hold: its further lines are dropped until it ends.");
    }
}

void RealTimeRun::ShowLineCount()
{
    panels_.LineCount = std::to_string(logLineCount_);
    // Example: 3 overlong and 10 map-dropped lines show "5000 (13 dropped)". Overlong lines are
    // not in the 5000, map-dropped ones are.
    const shared::Index dropped = overlongLines_ + state_.OpenMapLinesDropped;
    if (dropped > 0)
        panels_.LineCount += " (" + std::to_string(dropped) + " dropped)";
}

void RealTimeRun::AddToRunLog(const std::string& text)
{
    runLog_.push_back(LocalTimeOfDay(clock_()) + " " + text);
    while (runLog_.size() > KeptRunLogEntries)
        runLog_.pop_front();
}

void RealTimeRun::AfterLines()
{
    // A map that could not be stored is told at once: nobody reads a summary of a live run.
    for (const std::string& error : state_.StoreErrors)
        ui_.Message(error);
    state_.StoreErrors.clear();
    // Keeps the newest 1000, e.g. 1250 warnings lose the oldest 250.
    if (state_.Warnings.size() > KeptWarnings)
        state_.Warnings.erase(state_.Warnings.begin(),
                              state_.Warnings.end() - static_cast<std::ptrdiff_t>(KeptWarnings));
}

void RealTimeRun::Stop()
{
    if (!Running())
        return;
    // A stop during a pass or an export is deferred to StopIfRequested.
    if (!MayApplyLines()) {
        stopRequested_ = true;
        return;
    }
    stopRequested_ = false;
    context_.Settings.MinKillsPerMap = collection_.KVOptions.MinKillsPerMap;
    WriteStdLogLineToDataBase(context_, GameEndLine);
    AfterLines();
    state_.RealTimeRunning = false;
    socketError_ = false;
    // A file run keeps its file name in the source panel.
    if (feed_ == RealTimeFeed::Tcp)
        panels_.Source = RealTimeText::NotAvailable;
    StopTimer();
    panels_.State = RealTimeText::Off;
    panels_.LineCount = "0";
    panels_.FragsPerHour = RealTimeText::NotAvailable;
    panels_.ExportSchedule = RealTimeText::Off;
}

void RealTimeRun::StopIfRequested()
{
    if (stopRequested_ && MayApplyLines())
        Stop();
}

void RealTimeRun::SetTimerIntervall()
{
    const std::int32_t seconds = collection_.KVOptions.RTSLogInterval;
    // Example: 5 gives 5000 ms, 90 gives 60000 ms, 0 or less gives 0.
    readTimer_.IntervalMs = seconds >= 60 ? LongestReadTimerMs : seconds > 0 ? seconds * 1000 : 0;
}

void RealTimeRun::SetTimeForNextAction() { nextReadTime_ = clock_() + collection_.KVOptions.RTSLogInterval; }

// Strictly later: with nextReadTime_ 105 the tick at 105 waits and the one at 106 acts.
bool RealTimeRun::TimeForNextActionIsReached() const { return clock_() > nextReadTime_; }

void RealTimeRun::StartTimer()
{
    SetTimerIntervall();
    SetTimeForNextAction();
    // A log interval of 0 or less gives the read timer nothing to wait for.
    readTimer_.Enabled = readTimer_.IntervalMs > 0;
    const store::KVOptions& options = collection_.KVOptions;
    if (options.RTSHTMLExport != 1)
        return;
    // An interval of 0 exports on every export tick; otherwise the first export is due that many
    // minutes from now.
    if (options.RTSHTMLExportInterval != 0) {
        nextHtmlExport_ = clock_() + std::int64_t{options.RTSHTMLExportInterval} * 60;
        panels_.ExportSchedule = LocalHourMinute(*nextHtmlExport_);
        panels_.ExportScheduleTip = RealTimeText::NextExportAt;
    } else {
        // Every tick exports; a due time left from an earlier run would hold the first one back.
        nextHtmlExport_.reset();
    }
    // The export timer is enabled only when HTML export is on.
    exportTimer_ = {true, ExportTimerMs};
}

void RealTimeRun::StopTimer()
{
    readTimer_.Enabled = false;
    exportTimer_.Enabled = false;
}

void RealTimeRun::ReadTimerTick()
{
    // Ticks that fall during a pass or an export are dropped, not queued.
    if (!readTimer_.Enabled || !MayApplyLines())
        return;
    if (!TimeForNextActionIsReached())
        return;
    // Disabled while the action runs, so a tick delivered through a yield inside it does nothing.
    readTimer_.Enabled = false;
    if (feed_ == RealTimeFeed::File)
        ContinueReadingLog();
    else if (feed_ == RealTimeFeed::Tcp && DisplayData)
        DisplayData();
    // Rescheduled from the end of the action, so a long pass does not shorten the next wait.
    SetTimeForNextAction();
    readTimer_.Enabled = Running() && readTimer_.IntervalMs > 0;
}

void RealTimeRun::ExportTimerTick()
{
    // An export waits for a pass to end, and never runs inside itself.
    if (!exportTimer_.Enabled || !MayApplyLines())
        return;
    const store::KVOptions& options = collection_.KVOptions;
    if (options.RTSHTMLExport != 1)
        return;
    const std::int64_t now = clock_();
    if (!nextHtmlExport_ || now > *nextHtmlExport_) {
        exportTimer_.Enabled = false;
        panels_.State = RealTimeText::ExportingToHtml;
        exporting_ = true;
        // A failed export is told in the status panel and the run's log, never in a box that
        // would hold the feed: the lines go on, and the next export comes at its time.
        ExportReports reports(ui_);
        // With no ExportSite hook the export counts as whole.
        const bool whole = !ExportSite || ExportSite(reports);
        exporting_ = false;
        // Counted from the end of the export. An interval of 0 makes the next tick export again.
        nextHtmlExport_ = clock_() + std::int64_t{collection_.KVOptions.RTSHTMLExportInterval} * 60;
        panels_.ExportSchedule = LocalHourMinute(*nextHtmlExport_);
        exportTimer_.Enabled = Running();
        panels_.State = RealTimeText::WaitingForData;
        if (!whole || reports.Count() > 0) {
            std::string text = std::string(RealTimeText::ExportFailed) + ": " +
                               (reports.Count() > 0 ? reports.First() : RealTimeText::ExportIncomplete);
            if (reports.Count() > 1)
                text += " (" + std::to_string(reports.Count() - 1) + " more messages)";
            AddToRunLog(text);
            panels_.State = text;
        }
        StopIfRequested();
        return;
    }
    // Example: due at 1000 with now 940 shows "00:01:00".
    panels_.ExportSchedule = HourMinuteSecond(*nextHtmlExport_ - now);
    panels_.ExportScheduleTip = RealTimeText::TimeUntilNextExport;
    Yield();
}

} // namespace logimport
