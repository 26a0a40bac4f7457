// The form of "RTS Options": its checks in their order, what OK stores, and the status panels
// that the options decide.
#include "logimport/RealTimeOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace logimport::RealTimeOptionsText;

// Tests of the real-time stats options. ValidateVars checks a form and returns its failing
// messages in order. TransferOpsToVars copies a form into KVOptions, and FillFormWithVars fills a
// form back from them. ShortenLogFileName shortens long log names, and SetRTSPanel writes the
// status panels from the options. FileForm gives a form that passes every check with the file feed
// and TcpForm turns it into one for the TCP feed, so each case changes a copy in one way and that
// change alone decides its messages.
logimport::RTSOptionsForm FileForm()
{
    logimport::RTSOptionsForm form;
    form.GameName = "Friday";
    form.RecFile = true;
    form.LogFile = "/srv/q2/server.log";
    form.LogInterval = "20";
    form.PortNr = "28000";
    form.HTMLInterval = "60";
    return form;
}

// Only one source may be ticked, so RecFile is cleared; leaving it set would fail with
// BothSources, as the "both feeds" case shows.
logimport::RTSOptionsForm TcpForm()
{
    logimport::RTSOptionsForm form = FileForm();
    form.RecFile = false;
    form.RecIP = true;
    return form;
}

TEST(RealTimeOptions, EveryFailingCheckGivesItsMessageInOrder)
{
    using Edit = std::function<void(logimport::RTSOptionsForm&)>;
    struct Case
    {
        const char* what;
        logimport::RTSOptionsForm form;
        Edit edit;
        std::vector<std::string> messages;
    };
    // Each case names its starting form, the edit made to a copy of it and the exact list
    // ValidateVars must return; an empty list means the form passes. The second case shows that
    // several failures come back together, the game name before the log file.
    const std::vector<Case> cases = {
        {"file feed as it should be", FileForm(), [](auto&) {}, {}},
        {"file feed without game or file",
         FileForm(),
         [](auto& f) {
             f.GameName.clear();
             f.LogFile.clear();
         },
         {SpecifyGameName, SpecifyLogFile}},
        {"interval 32000", FileForm(), [](auto& f) { f.LogInterval = "32000"; }, {}},
        {"interval 32001", FileForm(), [](auto& f) { f.LogInterval = "32001"; }, {LogIntervalInvalid}},
        {"interval 0", FileForm(), [](auto& f) { f.LogInterval = "0"; }, {LogIntervalInvalid}},
        {"interval in letters", FileForm(), [](auto& f) { f.LogInterval = "soon"; }, {LogIntervalInvalid}},
        {"interval that rounds to 0", FileForm(), [](auto& f) { f.LogInterval = "0.4"; }, {LogIntervalInvalid}},
        {"both feeds", FileForm(), [](auto& f) { f.RecIP = true; }, {BothSources}},
        {"no feed", FileForm(), [](auto& f) { f.RecFile = false; }, {NoSource}},
        // Neither the game name nor the interval matters to the TCP feed.
        {"tcp without game name",
         TcpForm(),
         [](auto& f) {
             f.GameName.clear();
             // The "interval 0" case fails with the file feed, so passing here shows the interval
             // check is skipped for TCP.
             f.LogInterval = "0";
         },
         {}},
        {"tcp without port", TcpForm(), [](auto& f) { f.PortNr.clear(); }, {SpecifyPort}},
        {"tcp port 70000", TcpForm(), [](auto& f) { f.PortNr = "70000"; }, {PortOutOfRange}},
        {"tcp port 0", TcpForm(), [](auto& f) { f.PortNr = "0"; }, {PortOutOfRange}},
        {"tcp port in letters", TcpForm(), [](auto& f) { f.PortNr = "abc"; }, {PortOutOfRange}},
        {"tcp port 65535 with blanks", TcpForm(), [](auto& f) { f.PortNr = " 655 35 "; }, {}},
        {"file feed with a port in letters", FileForm(), [](auto& f) { f.PortNr = "abc"; }, {}},
        {"export interval empty, mode chosen",
         FileForm(),
         [](auto& f) {
             f.HTMLExport = true;
             f.IntervalMode = true;
             f.HTMLInterval.clear();
         },
         {SpecifyHtmlTime}},
        {"export interval empty, mode not chosen",
         FileForm(),
         [](auto& f) {
             f.HTMLExport = true;
             // Without IntervalMode the empty export interval is not checked, so the list stays
             // empty.
             f.HTMLInterval.clear();
         },
         {}},
        {"export interval below 0",
         FileForm(),
         [](auto& f) {
             f.HTMLExport = true;
             f.IntervalMode = true;
             // A negative interval gives InvalidHtmlInterval, while SpecifyHtmlTime is kept for
             // the empty field.
             f.HTMLInterval = "-5";
         },
         {InvalidHtmlInterval}},
        {"export interval too large for its field",
         FileForm(),
         [](auto& f) {
             f.HTMLExport = true;
             f.IntervalMode = true;
             // 40000 is a number but too large for the field; the next test shows it also leaves
             // the stored interval unchanged.
             f.HTMLInterval = "40000";
         },
         {InvalidHtmlInterval}},
    };
    for (const Case& c : cases) {
        // The case is const, so the edit works on a copy.
        logimport::RTSOptionsForm form = c.form;
        c.edit(form);
        // Comparing whole vectors checks both which messages appear and their order.
        EXPECT_EQ(logimport::ValidateVars(form), c.messages) << c.what;
    }
}

TEST(RealTimeOptions, OkStoresTheNumbersAsTheFieldsHoldThem)
{
    store::KVOptions options;
    logimport::RTSOptionsForm form = TcpForm();
    // Blanks are dropped before the number is read, so "2 5.5" reads as 25.5.
    form.LogInterval = "2 5.5";
    // The port is kept as text: 27910.4 is stored as "27910".
    form.PortNr = "27910.4";
    form.HTMLExport = true;
    // The &H prefix is read as hexadecimal, so 1E gives 30.
    form.HTMLInterval = "&H1E";
    logimport::TransferOpsToVars(form, options);
    // Ticked boxes are stored as 1 and cleared ones as 0.
    EXPECT_EQ(options.RTSRecIP, 1);
    EXPECT_EQ(options.RTSRecFile, 0);
    EXPECT_EQ(options.RTSLogInterval, 26); // halves go to the even neighbour
    EXPECT_EQ(options.RTSPortNr, "27910");
    EXPECT_EQ(options.RTSHTMLExport, 1);
    EXPECT_EQ(options.RTSHTMLExportInterval, 30);
    EXPECT_EQ(options.RTSGameName, "Friday");

    // Numbers too large for their fields keep the stored value; a port of letters, not checked
    // with the file feed, is stored as 0.
    form = FileForm();
    // After this transfer RTSLogInterval must still be 26 and the export interval 30, both from
    // the first transfer.
    form.LogInterval = "99999999999";
    form.HTMLInterval = "40000";
    form.PortNr = "abc";
    logimport::TransferOpsToVars(form, options);
    EXPECT_EQ(options.RTSLogInterval, 26);
    EXPECT_EQ(options.RTSHTMLExportInterval, 30);
    EXPECT_EQ(options.RTSPortNr, "0");

    // Both feeds stored: the form ticks the TCP feed only.
    options.RTSRecFile = 1;
    options.RTSRecIP = 1;
    // The form is built from the stored options alone.
    const logimport::RTSOptionsForm filled = logimport::FillFormWithVars(options);
    EXPECT_TRUE(filled.RecIP);
    EXPECT_FALSE(filled.RecFile);
    EXPECT_FALSE(filled.IntervalMode);
    // The interval comes back as the text of the stored number.
    EXPECT_EQ(filled.LogInterval, "26");
}

TEST(RealTimeOptions, LongLogFileNamesAreShortenedAtTheirLastKindOfSeparator)
{
    // Each pair is a name and the text expected back. The 17- and 28-character names come back
    // unchanged; the 40-character name without any separator gets a "...\" prefix and keeps its
    // whole text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Games\\Quake2\\baseq2\\logs\\server.log", "C:\\...\\Quake2\\baseq2\\logs\\server.log"},
        {"/home/player/games/quake2/baseq2/logs/server.log", "/.../quake2/baseq2/logs/server.log"},
        // Both kinds in one name: the cut comes at the first of either in the last 30 characters.
        {"D:\\servers/quake2/baseq2/logs\\2026\\server.log", "D:\\.../baseq2/logs\\2026\\server.log"},
        {"q2server-2026.log", "q2server-2026.log"},
        {"/srv/q2/logs/q2server-26.log", "/srv/q2/logs/q2server-26.log"},
        {std::string(40, 'x'), "...\\" + std::string(40, 'x')},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(logimport::ShortenLogFileName(name), shown) << name;
}

TEST(RealTimeOptions, ThePanelsFollowTheOptionsAndLeaveARunsOwnAlone)
{
    // These are default options: the panel still shows interval "20" although RTSLogInterval is
    // never set here.
    store::KVOptions options;
    options.RTSRecIP = 1;
    options.RTSPortNr = "28001";
    options.RTSGameName = "Friday";
    logimport::RealTimePanels panels;
    // The third argument tells whether a run is active; false lets every panel follow the options.
    logimport::SetRTSPanel(panels, options, false);
    EXPECT_EQ(panels.Interval, "20");
    // With the TCP feed the source panel names the port.
    EXPECT_EQ(panels.Source, "Local Port Nr: 28001");
    EXPECT_EQ(panels.GameName, "Friday");
    EXPECT_EQ(panels.State, "OFF");
    EXPECT_EQ(panels.FragsPerHour, "N/A");
    // ExportSchedule reads "OFF" while RTSHTMLExport is 0 and shows the interval once export is
    // on.
    EXPECT_EQ(panels.ExportSchedule, "OFF");

    options.RTSRecIP = 0;
    options.RTSRecFile = 1;
    options.RTSLogFileName = "/home/player/games/quake2/baseq2/logs/server.log";
    options.RTSHTMLExport = 1;
    options.RTSHTMLExportInterval = 15;
    logimport::SetRTSPanel(panels, options, false);
    // The file feed shows the same shortened name that ShortenLogFileName gives for this path.
    EXPECT_EQ(panels.Source, "/.../quake2/baseq2/logs/server.log");
    EXPECT_EQ(panels.ExportSchedule, "15");

    // During a run only the game's name and the interval follow.
    panels.State = "Connected";
    panels.LineCount = "12";
    panels.Source = "127.0.0.1:5000";
    panels.ExportSchedule = "00:09:50";
    options.RTSGameName = "Saturday";
    options.RTSLogInterval = 30;
    // With true, the panels the run writes itself (state, line count, source and schedule) keep
    // their texts.
    logimport::SetRTSPanel(panels, options, true);
    EXPECT_EQ(panels.State, "Connected");
    EXPECT_EQ(panels.LineCount, "12");
    EXPECT_EQ(panels.Source, "127.0.0.1:5000");
    EXPECT_EQ(panels.ExportSchedule, "00:09:50");
    EXPECT_EQ(panels.GameName, "Saturday");
    EXPECT_EQ(panels.Interval, "30");

    // With neither feed, the interval and the source keep their texts.
    options.RTSRecFile = 0;
    // Not running now, yet with no feed ticked nothing writes Interval or Source, so the texts
    // left from the run stay.
    logimport::SetRTSPanel(panels, options, false);
    EXPECT_EQ(panels.Interval, "30");
    EXPECT_EQ(panels.Source, "127.0.0.1:5000");
}

} // namespace
