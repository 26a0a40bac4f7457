#include "logimport/ServerLogReader.h"

#include "logimport/ClientLogReader.h"
#include "logimport/ConvertedLog.h"
#include "logimport/LogKinds.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"
#include "shared/Descriptor.h"
#include "shared/ProgramFolder.h"
#include "shared/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace logimport {

namespace {

constexpr const char* kServerLogPatch = "Server Log";
// The log is read in pieces of this size; a log smaller than that in one piece of its own size.
// A piece holds a whole line that is not too long, with its line end.
constexpr std::size_t kPieceBytes = MaxLogLineBytes + 2;

// Reads the lines of a frag log; lines end at LF, CR LF or CR. A line past MaxLogLineBytes is
// read to its end without being kept: it comes out empty, with tooLong set.
class FragLogLines
{
public:
    FragLogLines(int fd, std::size_t length)
        : fd_(fd), capacity_(length > 0 && length < kPieceBytes ? length + 1 : kPieceBytes),
          buffer_(new char[capacity_])
    {
    }

    // The next line, valid until the next call; false at the end of the log.
    bool Next(std::string_view& line, bool& tooLong)
    {
        for (;;) {
            const std::string_view data(buffer_.get() + begin_, end_ - begin_);
            const std::size_t cut = LineEnd();
            if (cut != std::string_view::npos) {
                // A CR at the end of what is read may be followed by the LF of the same line end.
                if (data[cut] == '\r' && cut + 1 == data.size() && !atEnd_) {
                    Fill();
                    continue;
                }
                std::size_t after = cut + 1;
                if (data[cut] == '\r' && after < data.size() && data[after] == '\n')
                    ++after;
                return HandOut(data.substr(0, cut), after, line, tooLong);
            }
            if (atEnd_) {
                if (data.empty() && !dropping_)
                    return false;
                return HandOut(data, data.size(), line, tooLong);
            }
            if (data.size() > MaxLogLineBytes)
                dropping_ = true;
            // What is read of a line being skipped is not kept.
            if (dropping_)
                Consume(data.size());
            Fill();
        }
    }

    // Bytes of the log taken by the lines handed out so far.
    long long Position() const { return consumed_; }

private:
    bool HandOut(std::string_view text, std::size_t bytes, std::string_view& line, bool& tooLong)
    {
        tooLong = dropping_ || text.size() > MaxLogLineBytes;
        line = tooLong ? std::string_view() : text;
        dropping_ = false;
        Consume(bytes);
        return true;
    }

    // Where the first line end after begin_ is, counted from begin_ (npos when none is read yet).
    // The next LF and the next CR are each looked for once and kept until a line passes them.
    std::size_t LineEnd()
    {
        if (!found_ || nextLf_ < begin_)
            nextLf_ = Find('\n');
        if (!found_ || nextCr_ < begin_)
            nextCr_ = Find('\r');
        found_ = true;
        const std::size_t cut = std::min(nextLf_, nextCr_);
        return cut == NotFound ? std::string_view::npos : cut - begin_;
    }

    std::size_t Find(char c) const
    {
        const void* hit = std::memchr(buffer_.get() + begin_, c, end_ - begin_);
        return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.get()) : NotFound;
    }

    void Consume(std::size_t bytes)
    {
        begin_ += bytes;
        consumed_ += static_cast<long long>(bytes);
    }

    // Moves what is left to the front and reads more behind it.
    void Fill()
    {
        if (begin_ > 0) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == capacity_) {
            // Full: a log that grew past the size it had when it was opened, or a CR that ends
            // a full buffer and may be followed by its LF.
            const std::size_t larger = capacity_ + kPieceBytes;
            std::unique_ptr<char[]> moved(new char[larger]);
            std::memcpy(moved.get(), buffer_.get(), end_);
            buffer_ = std::move(moved);
            capacity_ = larger;
        }
        found_ = false;
        const ssize_t got = shared::ReadSome(fd_, buffer_.get() + end_, capacity_ - end_);
        if (got <= 0)
            atEnd_ = true;
        else
            end_ += static_cast<std::size_t>(got);
    }

    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    int fd_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t nextLf_ = NotFound;
    std::size_t nextCr_ = NotFound;
    bool found_ = false; // nextLf_ and nextCr_ belong to what the buffer holds now
    long long consumed_ = 0;
    bool atEnd_ = false;
    bool dropping_ = false;
};

} // namespace

bool ServerLogFrag(std::string_view line, std::string& killer, std::string& victim)
{
    const std::size_t first = line.size() > 1 ? line.find('\\', 1) : std::string_view::npos;
    if (first == std::string_view::npos)
        return false;
    const std::size_t second = line.find('\\', first + 1);
    if (second == std::string_view::npos)
        return false;
    killer.assign(line.substr(1, first - 1));
    victim.assign(line.substr(first + 1, second - first - 1));
    return true;
}

LogImportResult ServerAnalyseLogFile(ImportContext& context, const std::string& gameName, const fs::path& path)
{
    LogImportResult result;
    shared::UserInterface& ui = context.Ui;
    ui.StatusText("Preparing log ...");
    ui.Progress(0, 0);
    ui.ProcessEvents();
    const shared::Descriptor log(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    long long length = 0;
    if (log.get() >= 0 && ::fstat(log.get(), &status) == 0 && S_ISREG(status.st_mode)) {
        length = static_cast<long long>(status.st_size);
    } else {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        length = ec ? 0 : static_cast<long long>(size);
    }
    ui.Progress(0, length + 10);

    auto fail = [&](const std::string& text) {
        result.Messages.push_back(text);
        ui.Message(text);
        ui.StatusText(StdLogText::Ready);
        ui.Progress(0, 0);
        return result;
    };

    if (log.get() < 0)
        return fail("Korvalo could not open the log file " + path.string());
    ConvertedLogWriter out(shared::FileInFolder(shared::ProgramFolderText(), StdLogTempFileName));
    if (!out.Open())
        return fail("Korvalo could not write the file " + out.Path());
    out << "\t\tStdLog\t1.22\r\n"
        << "\t\tMap\t" << shared::Utf8ToCp1252(gameName) << "\r\n"
        << "\t\tPatchName\t" << kServerLogPatch << "\r\n"
        << "\t\tGameStart\t0\r\n";

    const long long step = length / 10;
    long long steps = 0;
    bool fragWritten = false;
    FragLogLines lines(log.get(), static_cast<std::size_t>(length));
    std::string_view line;
    std::string cleaned;
    std::string killer;
    std::string victim;
    bool tooLong = false;
    shared::Index lineNumber = 0;
    std::vector<LogLineWarning> overlong;
    while (lines.Next(line, tooLong)) {
        ++lineNumber;
        if (tooLong) {
            overlong.push_back({path.string(), lineNumber, StdLogText::LineTooLong});
        } else if (ServerLogFrag(CleanUpLogZeile(line, cleaned), killer, victim)) {
            if (killer != victim)
                out << killer << '\t' << victim << "\tKill\t\t1\t0\r\n";
            else
                out << killer << "\t\tSuicide\t\t-1\t0\r\n";
            fragWritten = true;
        }
        const long long done = lines.Position() / 128 * 128;
        if (done > steps * step) {
            ui.Progress(done, length + 10);
            ++steps;
            ui.ProcessEvents();
            if (ui.AbortRequested()) {
                out.Close();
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
    if (!out.Close())
        return fail("Korvalo could not write the file " + out.Path());

    if (fragWritten) {
        result = AnalyseConvertedLog(context, gameName, out, LogKindCode(shared::LogType::Standard));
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
