#include "logimport/ServerLogReader.h"

#include "logimport/ClientLogReader.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"
#include "shared/ProgramFolder.h"
#include "shared/Text.h"

#include <fstream>
#include <vector>
#include <system_error>

namespace fs = std::filesystem;

namespace logimport {

namespace {

constexpr const char* kServerLogPatch = "Server Log";

// The next line of the log; lines end at LF, CR LF or CR. A line past MaxLogLineBytes is read to
// its end without being kept: it comes out empty, with tooLong set.
bool NextLine(std::filebuf& log, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    int c = log.sbumpc();
    if (c == std::char_traits<char>::eof())
        return false;
    for (; c != std::char_traits<char>::eof(); c = log.sbumpc()) {
        if (c == '\n')
            break;
        if (c == '\r') {
            if (log.sgetc() == '\n')
                log.sbumpc();
            break;
        }
        if (line.size() < MaxLogLineBytes)
            line += static_cast<char>(c);
        else
            tooLong = true;
    }
    if (tooLong)
        std::string().swap(line);
    return true;
}

} // namespace

bool ServerLogFrag(std::string_view line, std::string& killer, std::string& victim)
{
    const std::size_t first = line.size() > 1 ? line.find('\\', 1) : std::string_view::npos;
    if (first == std::string_view::npos)
        return false;
    const std::size_t second = line.find('\\', first + 1);
    if (second == std::string_view::npos)
        return false;
    killer = std::string(line.substr(1, first - 1));
    victim = std::string(line.substr(first + 1, second - first - 1));
    return true;
}

LogImportResult ServerAnalyseLogFile(ImportContext& context, const std::string& gameName, const fs::path& path)
{
    LogImportResult result;
    shared::UserInterface& ui = context.Ui;
    ui.StatusText("Preparing log ...");
    ui.Progress(0, 0);
    ui.ProcessEvents();
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const long long length = ec ? 0 : static_cast<long long>(size);
    ui.Progress(0, length + 10);

    auto fail = [&](const std::string& text) {
        result.Messages.push_back(text);
        ui.Message(text);
        ui.StatusText(StdLogText::Ready);
        ui.Progress(0, 0);
        return result;
    };

    std::filebuf log;
    if (log.open(path, std::ios::in | std::ios::binary) == nullptr)
        return fail("Korvalo could not open the log file " + path.string());
    const fs::path tempLog = shared::ProgramFolder() / std::string(StdLogTempFileName);
    std::ofstream out(tempLog, std::ios::binary | std::ios::trunc);
    if (!out)
        return fail("Korvalo could not write the file " + tempLog.string());
    out << "\t\tStdLog\t1.22\r\n"
        << "\t\tMap\t" << shared::Utf8ToCp1252(gameName) << "\r\n"
        << "\t\tPatchName\t" << kServerLogPatch << "\r\n"
        << "\t\tGameStart\t0\r\n";

    const long long step = length / 10;
    long long steps = 0;
    bool fragWritten = false;
    std::string line;
    std::string killer;
    std::string victim;
    bool tooLong = false;
    shared::Index lineNumber = 0;
    std::vector<LogLineWarning> overlong;
    while (NextLine(log, line, tooLong)) {
        ++lineNumber;
        if (tooLong)
            overlong.push_back({path.string(), lineNumber, StdLogText::LineTooLong});
        else if (ServerLogFrag(CleanUpLogZeile(line), killer, victim)) {
            if (killer != victim)
                out << killer << '\t' << victim << "\tKill\t\t1\t0\r\n";
            else
                out << killer << "\t\tSuicide\t\t-1\t0\r\n";
            fragWritten = true;
        }
        const long long done = static_cast<long long>(log.pubseekoff(0, std::ios::cur, std::ios::in)) / 128 * 128;
        if (done > steps * step) {
            ui.Progress(done, length + 10);
            ++steps;
            ui.ProcessEvents();
            if (ui.AbortRequested()) {
                result.Aborted = true;
                result.Messages.push_back(StdLogText::Aborted);
                if (!context.Settings.AutoExecRunning)
                    ui.Message(StdLogText::Aborted);
                ui.StatusText(StdLogText::Ready);
                ui.Progress(0, 0);
                return result;
            }
        }
    }
    log.close();
    out.close();
    if (!out)
        return fail("Korvalo could not write the file " + tempLog.string());

    if (fragWritten) {
        result = AnalyseStandardLog(context, gameName, tempLog, 1);
        // The log's own over-long lines first: they were met before the converted log was read.
        result.Warnings.insert(result.Warnings.begin(), overlong.begin(), overlong.end());
    } else {
        result.Warnings = overlong;
        result.Messages.push_back(ClientLogText::NoData);
        if (!context.Settings.AutoExecRunning)
            ui.Message(ClientLogText::NoData);
    }
    ui.StatusText(StdLogText::Ready);
    ui.Progress(0, 0);
    return result;
}

} // namespace logimport
