#include "logimport/StdLogReader.h"

#include "logimport/ConvertedLog.h"
#include "logimport/NameLookup.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogHandler.h"
#include "shared/ProgramFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace logimport {

namespace {

constexpr std::size_t ChunkBytes = 1 << 16;
// How many lines pass between two looks at the abort request.
constexpr shared::Index AbortPollLines = 4096;

struct FileCloser
{
    void operator()(std::FILE* file) const
    {
        if (file != nullptr)
            std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string ProgramFolderOrEmpty()
{
    try {
        return shared::ProgramFolderText();
    } catch (const std::exception&) {
        return {};
    }
}

// A run that found a header moves an existing "stdtemplog.log" aside as "stdtemplog.bak".
void KeepOldTempLog()
{
    const std::string folder = ProgramFolderOrEmpty();
    if (folder.empty())
        return;
    // No file to move is no error.
    std::rename(shared::FileInFolder(folder, "stdtemplog.log").c_str(),
                shared::FileInFolder(folder, "stdtemplog.bak").c_str());
}

void Show(ImportContext& context, LogImportResult& result, const std::string& text)
{
    result.Messages.push_back(text);
    if (!context.Settings.AutoExecRunning && !context.State.RealTimeRunning)
        context.Ui.Message(text);
}

} // namespace

namespace {

// The error log grows from import to import while it is this user's own file. Another user's file
// there (root's, from a run tried once as root), a link somebody put in its place, or a file of
// several names is deleted and the file made anew: the lines go neither into another's file nor
// through a link, nor are they lost because the old file cannot be opened.
std::FILE* OpenAppending(const std::string& path)
{
    const int fd = OpenOwnFileAnew(path, O_APPEND, false);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "ab");
    if (file == nullptr)
        ::close(fd);
    return file;
}

} // namespace

std::FILE* OpenErrorLog(const ImportSettings& settings)
{
    if (!settings.DataDir.empty())
        return OpenAppending(shared::FileInFolder(settings.DataDir, "logout.tmp"));
    const std::string folder = ProgramFolderOrEmpty();
    if (folder.empty())
        return nullptr;
    return OpenAppending(shared::FileInFolder(folder, "logout.tmp"));
}

void ResetImportState(ImportState& state)
{
    // The tables start empty and grow as the log needs rows and names, so a reset costs what the
    // last import used and a short log is read without first clearing tables sized for a long
    // one. The row list and the field and weapon lists keep their memory (their entries are
    // emptied); the rows past TempFragCount are never read.
    ImportState fresh;
    fresh.TempFragList = std::move(state.TempFragList);
    fresh.TempFragList.clear();
    fresh.LogFields = std::move(state.LogFields);
    fresh.LogFields.assign(MaxLogFields, std::string());
    fresh.LogWeaponNames = std::move(state.LogWeaponNames);
    fresh.LogWeaponNames.assign(1, std::string());
    // Kept on purpose:
    // - TempFragRestarts only ever goes up: a reader of the rows (the real-time window's live
    //   table) tells a restart by a count it has not seen yet, so it must not start again at 0.
    // - ImportGameID stays the game the last import stored under until this import registers its
    //   own; the real-time window selects it after it has started a run.
    // - RealTimeRunning belongs to the real-time window, which sets and clears it around its run;
    //   a reset inside the run does not end it.
    // - Selection belongs to the owner of the import state.
    // - ClientLog belongs to the client-log reader, which loads its death messages afresh at the
    //   start of every client log and has converted the log before the standard-log reader it
    //   hands it to resets here.
    // The team names and member strings are reset with the rest: the member strings of a last
    // map that was not stored would otherwise join the teams of the next log's first map.
    fresh.TempFragRestarts = state.TempFragRestarts;
    fresh.ImportGameID = state.ImportGameID;
    fresh.RealTimeRunning = state.RealTimeRunning;
    fresh.Selection = state.Selection;
    fresh.ClientLog = std::move(state.ClientLog);
    state = std::move(fresh);
}

namespace {

// Reads the standard log whose bytes `nextChunk` hands out, a chunk at a time (an empty view at
// the end). `readError` is the errno of a log that could not be opened or read: set before the
// call when the file could not be opened, set by `nextChunk` (which then hands out an empty view)
// when a read fails; `length` is the log's size in bytes, 0 when unknown.
template <typename NextChunk>
LogImportResult ReadStandardLog(ImportContext& context, const std::string& gameName, const std::string& path,
                                const int& readError, shared::Index length, NextChunk&& nextChunk)
{
    LogImportResult result;
    ImportState& state = context.State;
    ResetImportState(state);
    // A map's rows may be written while the next map is read; every map is settled before the
    // results below are made, and on any way out.
    struct BackgroundWrites
    {
        ImportStore& store;
        explicit BackgroundWrites(ImportStore& s) : store(s) { store.WriteMapsInBackground(true); }
        ~BackgroundWrites() { store.WriteMapsInBackground(false); }
        BackgroundWrites(const BackgroundWrites&) = delete;
        BackgroundWrites& operator=(const BackgroundWrites&) = delete;
    } backgroundWrites(context.Store);
    SortPlayersForLogAnalysis(context.Collection, state);
    context.Ui.StatusText(StdLogText::AnalysingLog);

    // The error log is opened at the first error line (see ImportState::ErrorLogWanted) and closed
    // on every way out.
    struct ErrorLogCloser
    {
        ImportState& state;
        ~ErrorLogCloser()
        {
            if (state.ErrorLog != nullptr)
                std::fclose(state.ErrorLog);
            state.ErrorLog = nullptr;
            state.ErrorLogWanted = false;
        }
    } errorLogCloser{state};
    state.ErrorLogWanted = true;
    state.LogPath = path;
    state.LogLength = length;

    // Whatever kind was chosen, a line ends at CR LF, CR or LF: a log whose line ends change on the
    // way (logs of a server moved between systems, joined into one) loses no line to them.
    LogLineSplitter splitter = LogLineSplitter::AnyLineEnd();
    LogFieldArray headerFields;
    shared::Index bytesRead = 0;
    bool gameFailed = false;

    const auto onLine = [&](std::string_view line) {
        ++state.LogLineNumber;
        if (!result.HeaderFound) {
            LogReadEntries(line, headerFields);
            if (!IsStdLogHeader(headerFields))
                return;
            result.HeaderFound = true;
            const StoreOutcome game = context.Store.GameNameToDataBase(context.Collection, state, gameName);
            if (!game.Ok()) {
                gameFailed = true;
                state.StoreErrors.push_back("The game " + gameName + " could not be added: " + game.Error);
                return;
            }
            context.Ui.StatusText(StdLogText::AnalysingLog);
            context.Ui.Progress(0, state.LogLength);
            context.Ui.ProcessEvents();
            return;
        }
        if (!line.empty() && !gameFailed)
            WriteStdLogLineToDataBase(context, line);
    };
    // An over-long line counts as a line: the numbers of the lines after it stay right.
    const auto onOverlong = [&] {
        ++state.LogLineNumber;
        state.Warnings.push_back({state.LogPath, state.LogLineNumber, StdLogText::LineTooLong});
    };

    const bool opened = readError == 0;
    if (opened) {
        shared::Index nextAbortPoll = AbortPollLines;
        for (;;) {
            const std::string_view chunk = nextChunk();
            if (chunk.empty())
                break;
            bytesRead += static_cast<shared::Index>(chunk.size());
            state.LogReadPosition = bytesRead;
            splitter.Feed(chunk, onLine, onOverlong);
            if (gameFailed)
                break;
            if (state.LogLineNumber >= nextAbortPoll) {
                nextAbortPoll = state.LogLineNumber + AbortPollLines;
                if (context.Ui.AbortRequested()) {
                    result.Aborted = true;
                    break;
                }
            }
        }
        // A read that failed cut the last line: it is not handed on as if the log ended there.
        if (!result.Aborted && !gameFailed && readError == 0)
            splitter.Finish(onLine);
    }
    result.LinesRead = state.LogLineNumber;

    if (!result.HeaderFound) {
        result.Warnings = std::exchange(state.Warnings, {});
        // A log that could not be read says why; its kind was never looked at.
        const std::string text =
            readError == 0
                ? (context.Settings.AutoExecRunning ? StdLogText::NoHeaderUnattended : StdLogText::NoHeader)
                : "Could not read the log " + path + ": " + std::strerror(readError) + ". Nothing was imported.";
        if (context.Settings.AutoExecRunning) {
            result.Messages.push_back(text);
            context.Ui.Message(text);
            result.EndProgram = true;
        } else {
            Show(context, result, text);
        }
        return result;
    }

    // A read that failed after the header leaves the log read only in part: the maps before it
    // stay, the map it cut is not stored, and the import is not a whole one.
    if (readError != 0)
        state.StoreErrors.push_back("Could not read the log " + path + " past byte " + std::to_string(bytesRead) +
                                    ": " + std::strerror(readError) + ". The maps read before are stored.");
    else if (!result.Aborted && !gameFailed)
        EndMapIfItQualifies(context);
    context.Store.SettleMaps();
    result.MapsStored = state.LogMapsSavedCount;
    result.MapsFound = state.LogMapsFound;
    result.FirstStoredLine = state.FirstStoredMapLine;
    result.FirstStoredMapLastLine = state.FirstStoredMapLastLine;
    result.FirstStoredLineFile = state.LogPath;
    result.StoreFailures = static_cast<shared::Index>(state.StoreErrors.size());
    // Handed over, not copied: the next import starts them afresh.
    result.Warnings = std::exchange(state.Warnings, {});

    for (const std::string& error : state.StoreErrors)
        Show(context, result, error);
    if (result.Aborted)
        Show(context, result, StdLogText::Aborted);
    if (state.UnknownMapNameFound) {
        result.Notes.push_back(StdLogText::UnknownMapNames);
        if (!context.Settings.AutoExecRunning && !context.State.RealTimeRunning)
            context.Ui.Message(StdLogText::UnknownMapNames);
    }
    if (!state.LogMapsSaved) {
        if (state.LogBadLine)
            Show(context, result, StdLogText::InvalidLines);
        Show(context, result, StdLogText::NothingSaved);
    }

    context.Ui.StatusText(StdLogText::Ready);
    context.Ui.Progress(0, 0);
    KeepOldTempLog();
    return result;
}

} // namespace

LogImportResult AnalyseStandardLog(ImportContext& context, const std::string& gameName,
                                   const std::filesystem::path& path, int)
{
    File log(std::fopen(path.c_str(), "rb"));
    int readError = log ? 0 : errno;
    // The size of the file opened (0 when unknown: no file, or not a regular one).
    struct stat status;
    const bool lengthKnown = log && ::fstat(::fileno(log.get()), &status) == 0 && S_ISREG(status.st_mode);
    const shared::Index length = lengthKnown ? static_cast<shared::Index>(status.st_size) : 0;
    if (!log)
        return ReadStandardLog(context, gameName, path, readError, 0, [] { return std::string_view(); });

    // A log shorter than a chunk is read whole in one go, into a buffer of its own size and
    // without the stream's buffer besides.
    const std::size_t bufferBytes = lengthKnown && static_cast<std::size_t>(length) < ChunkBytes
                                        ? static_cast<std::size_t>(length) + 1
                                        : ChunkBytes;
    std::setvbuf(log.get(), nullptr, _IONBF, 0);
    std::unique_ptr<char[]> buffer(new char[bufferBytes]);
    return ReadStandardLog(context, gameName, path.string(), readError, length, [&] {
        const std::size_t got = std::fread(buffer.get(), 1, bufferBytes, log.get());
        // A failed read ends the log here, and says so; what it may have half read is not used.
        if (got < bufferBytes && std::ferror(log.get())) {
            readError = errno != 0 ? errno : EIO;
            return std::string_view();
        }
        return std::string_view(buffer.get(), got);
    });
}

LogImportResult AnalyseStandardLogText(ImportContext& context, const std::string& gameName, const std::string& path,
                                       std::string_view text, int)
{
    // Handed out in the pieces a file of the same bytes is read in, so that progress and the
    // looks at the abort request come at the same lines.
    std::string_view rest = text;
    const int noError = 0;
    return ReadStandardLog(context, gameName, path, noError, static_cast<shared::Index>(text.size()), [&] {
        const std::string_view chunk = rest.substr(0, ChunkBytes);
        rest.remove_prefix(chunk.size());
        return chunk;
    });
}

LogImportResult AnalyseStandardLogChunks(ImportContext& context, const std::string& gameName, const std::string& path,
                                         int, const LogChunkSource& nextChunk)
{
    int readError = 0;
    return ReadStandardLog(context, gameName, path, readError, 0, [&] { return nextChunk(readError); });
}

LogImportResult AnalyseConvertedLog(ImportContext& context, const std::string& gameName, const ConvertedLogWriter& log,
                                    int logType)
{
    if (log.InMemory())
        return AnalyseStandardLogText(context, gameName, log.Path(), log.Text(), logType);
    return AnalyseStandardLog(context, gameName, log.Path(), logType);
}

} // namespace logimport
