#include "logimport/ConvertedLog.h"

#include "shared/Descriptor.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace logimport {

namespace {

// Once the text has gone to the file, it is written in pieces of about this size.
constexpr std::size_t SpilledPieceBytes = std::size_t{1} << 16;
constexpr std::size_t InitialBytes = 1024;

} // namespace

int OpenOwnFileAnew(const std::string& path, int extraFlags, bool devicesWritten)
{
    int fd = ::open(path.c_str(), O_WRONLY | extraFlags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 &&
        (::fstat(fd, &status) != 0 ||
         (S_ISREG(status.st_mode) ? status.st_uid != ::geteuid() || status.st_nlink != 1 : !devicesWritten))) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0)
        return fd;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return -1;
    return ::open(path.c_str(), O_WRONLY | extraFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

ConvertedLogWriter::ConvertedLogWriter(std::string path, std::size_t memoryBytes)
    : path_(std::move(path)), memoryBytes_(memoryBytes)
{
}

ConvertedLogWriter::~ConvertedLogWriter()
{
    // Nothing of an older file stays behind what was written.
    if (fd_.get() >= 0) {
        [[maybe_unused]] const int cut = ::ftruncate(fd_.get(), static_cast<off_t>(written_));
    }
}

bool ConvertedLogWriter::Open()
{
    // Room for a short log from the start instead of growing to it step by step.
    text_.clear();
    text_.reserve(InitialBytes);
    spilled_ = false;
    written_ = 0;
    error_ = 0;
    // An old file of our own is written over and cut to the new length when closed: emptying it
    // here would give back every page of it only to take them again, on every conversion.
    // (A device named as the path itself is written as it is.)
    fd_.Reset(OpenOwnFileAnew(path_, 0, true));
    if (fd_.get() < 0)
        error_ = errno;
    ok_ = fd_.get() >= 0;
    return ok_;
}

void ConvertedLogWriter::Write(std::string_view text)
{
    text_.append(text);
    if (spilled_) {
        if (text_.size() >= SpilledPieceBytes)
            WriteOut();
    } else if (text_.size() > memoryBytes_) {
        spilled_ = true;
        WriteOut();
        std::string().swap(text_);
        text_.reserve(SpilledPieceBytes);
    }
}

bool ConvertedLogWriter::WriteOut()
{
    if (ok_ && fd_.get() >= 0) {
        ok_ = shared::WriteAll(fd_.get(), text_);
        written_ += text_.size();
    }
    if (spilled_)
        text_.clear();
    return ok_;
}

bool ConvertedLogWriter::Close()
{
    if (fd_.get() < 0)
        return false;
    WriteOut();
    // A device or a pipe has no length to cut (EINVAL).
    if (::ftruncate(fd_.get(), static_cast<off_t>(written_)) != 0 && errno != EINVAL)
        ok_ = false;
    if (fd_.Close() != 0)
        ok_ = false;
    return ok_;
}

} // namespace logimport
