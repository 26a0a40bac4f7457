/*
 * Moves the real-time options between the stored options and the options form, and fills the
 * status panels from the stored options. FillFormWithVars loads the form. ValidateVars returns one
 * message per entry the form cannot store, and an empty list when every entry passes.
 * TransferOpsToVars writes the form back into the options. SetRTSPanel shows the stored options,
 * and while a run is going it leaves that run's own panels as they are.
 */
#include "logimport/RealTimeOptions.h"

#include "shared/NumberBox.h"

#include <cstdint>
#include <limits>

namespace logimport {

namespace {

bool IsEmpty(const std::string& text) { return text.empty(); }
} // namespace

RTSOptionsForm FillFormWithVars(const store::KVOptions& options)
{
    RTSOptionsForm form;
    form.GameName = options.RTSGameName;
    form.RecIP = options.RTSRecIP == 1;
    // Ticking one feed clears the other: the TCP feed, filled second, wins.
    form.RecFile = options.RTSRecFile == 1 && !form.RecIP;
    form.LogFile = options.RTSLogFileName;
    form.LogInterval = std::to_string(options.RTSLogInterval);
    form.PortNr = options.RTSPortNr;
    form.HTMLExport = options.RTSHTMLExport == 1;
    // The interval mode always starts off, so ValidateVars skips the HTML interval checks until
    // the form turns it on.
    form.IntervalMode = false;
    form.HTMLInterval = std::to_string(options.RTSHTMLExportInterval);
    return form;
}

// Each check adds its own message in the order tested: a file feed with no game name and no log
// file gets SpecifyGameName, then SpecifyLogFile.
std::vector<std::string> ValidateVars(const RTSOptionsForm& form)
{
    namespace T = RealTimeOptionsText;
    std::vector<std::string> failed;
    if (form.RecFile) {
        if (IsEmpty(form.GameName))
            failed.emplace_back(T::SpecifyGameName);
        if (IsEmpty(form.LogFile))
            failed.emplace_back(T::SpecifyLogFile);
        // Tested as it is stored: the nearest whole number of seconds.
        if (!shared::NumberBoxWholeInRange(form.LogInterval, 1, LongestLogInterval))
            failed.emplace_back(T::LogIntervalInvalid);
        // Both feeds ticked is reported only here, inside the file-feed checks, and the TCP checks
        // below still run as well.
        if (form.RecIP)
            failed.emplace_back(T::BothSources);
    }
    if (!form.RecFile && !form.RecIP)
        failed.emplace_back(T::NoSource);
    if (form.RecIP) {
        if (IsEmpty(form.PortNr))
            failed.emplace_back(T::SpecifyPort);
        // A port that is no whole number from 1 to 65535 would listen on a port of the system's
        // choosing, or on none.
        else if (!shared::NumberBoxWholeInRange(form.PortNr, 1, 65535))
            failed.emplace_back(T::PortOutOfRange);
    }
    if (form.HTMLExport && form.IntervalMode) {
        const shared::NumberBoxReading interval = shared::ReadNumberBox(form.HTMLInterval);
        // Below 0, or too large for the minutes field.
        const bool tooLarge = interval.hasNumber && !shared::NumberBoxWholeInRange(
                                                        form.HTMLInterval, 0, std::numeric_limits<std::int16_t>::max());
        if (interval.value < 0 || tooLarge)
            failed.emplace_back(T::InvalidHtmlInterval);
        if (IsEmpty(form.HTMLInterval))
            failed.emplace_back(T::SpecifyHtmlTime);
    }
    return failed;
}

void TransferOpsToVars(const RTSOptionsForm& form, store::KVOptions& options)
{
    options.RTSGameName = form.GameName;
    options.RTSRecFile = form.RecFile ? 1 : 0;
    options.RTSLogFileName = form.LogFile;
    // A log interval that is no whole number within the 32-bit range leaves the stored interval
    // unchanged rather than resetting it.
    if (const auto interval = shared::NumberBoxWholeInRange(form.LogInterval, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()))
        options.RTSLogInterval = static_cast<std::int32_t>(*interval);
    options.RTSRecIP = form.RecIP ? 1 : 0;
    options.RTSPortNr = std::to_string(shared::NumberBoxWholeValue(form.PortNr));
    options.RTSHTMLExport = form.HTMLExport ? 1 : 0;
    // The minutes field is 16 bits wide; text outside that range keeps the stored interval.
    if (const auto minutes = shared::NumberBoxWholeInRange(form.HTMLInterval, std::numeric_limits<std::int16_t>::min(),
                                                           std::numeric_limits<std::int16_t>::max()))
        options.RTSHTMLExportInterval = static_cast<std::int16_t>(*minutes);
}

// Keeps the first folder and the part after the last separator found from 31 characters before the
// end. For "C:\games\quake3\baseq3\logs\server\games.log" (44 characters), the search starts at
// index 13 and finds "\" at 15, giving "C:\...\baseq3\logs\server\games.log". A tail therefore
// never exceeds 30 characters, unless no separator is found there, in which case the whole name is
// kept as the tail.
std::string ShortenLogFileName(const std::string& name)
{
    constexpr std::size_t Shown = 30;
    if (name.size() <= Shown)
        return name;
    // Folders may be separated by "/" or "\": the name is cut at either.
    constexpr const char* Separators = "/\\";
    const auto first = name.find_first_of(Separators);
    const std::string head = first == std::string::npos ? std::string() : name.substr(0, first + 1);
    // The tail's separator is reused in the result, so names with "/" keep "/".
    const auto cut = name.find_first_of(Separators, name.size() - Shown - 1);
    const char separator = cut != std::string::npos ? name[cut] : first != std::string::npos ? name[first] : '\\';
    const std::string tail = cut == std::string::npos ? name : name.substr(cut + 1);
    return head + "..." + separator + tail;
}

void SetRTSPanel(RealTimePanels& panels, const store::KVOptions& options, bool running)
{
    // The interval and the source change only when a feed is ticked; otherwise they keep whatever
    // they showed before. The source shows the port when the TCP feed is on, and the shortened log
    // file name otherwise.
    if (options.RTSRecIP == 1 || options.RTSRecFile == 1) {
        panels.Interval = std::to_string(options.RTSLogInterval);
        if (!running)
            panels.Source = options.RTSRecIP == 1 ? "Local Port Nr: " + options.RTSPortNr
                                                  : ShortenLogFileName(options.RTSLogFileName);
    }
    // The run's own panels stay as the run shows them.
    if (!running) {
        panels.State = RealTimeText::Off;
        panels.LineCount = "0";
        panels.FragsPerHour = RealTimeText::NotAvailable;
    }
    panels.GameName = options.RTSGameName;
    if (!running)
        panels.ExportSchedule =
            options.RTSHTMLExport == 1 ? std::to_string(options.RTSHTMLExportInterval) : std::string(RealTimeText::Off);
}

} // namespace logimport
