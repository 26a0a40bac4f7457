#include "mainwindow/DisplayStart.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace mainwindow {

namespace {

// The platforms that draw into memory only: they open nothing that could fail.
bool OpensNothing(const std::string& platforms)
{
    const std::string first = platforms.substr(0, platforms.find_first_of(";:"));
    return first == "offscreen" || first == "minimal";
}

// The held stderr and the program's own, while the display opens; kept outside the class for the
// abort handler, which reaches nothing but variables of the file.
int held = -1;
int saved = -1;
struct sigaction abortBefore
{
};

// Qt ends the program with abort() when no platform at all opens (a broken installation): what
// was held, the reason among it, goes where stderr went before the program ends.
extern "C" void GiveBackOnAbort(int signal)
{
    if (held >= 0 && saved >= 0) {
        char buffer[4096];
        ::lseek(held, 0, SEEK_SET);
        for (ssize_t n = ::read(held, buffer, sizeof buffer); n > 0; n = ::read(held, buffer, sizeof buffer)) {
            if (::write(saved, buffer, static_cast<std::size_t>(n)) != n)
                break;
        }
        ::dup2(saved, STDERR_FILENO);
    }
    ::sigaction(SIGABRT, &abortBefore, nullptr);
    ::raise(signal);
}

// stderr into a file in memory: the display's libraries write to the descriptor, not through Qt.
void HoldStandardError()
{
    std::fflush(stderr);
    held = ::memfd_create("korvalo-display-notes", MFD_CLOEXEC);
    if (held < 0)
        return;
    saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || ::dup2(held, STDERR_FILENO) < 0) {
        if (saved >= 0)
            ::close(saved);
        ::close(held);
        held = saved = -1;
        return;
    }
    struct sigaction action
    {
    };
    action.sa_handler = &GiveBackOnAbort;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, &abortBefore);
}

// stderr back to the program; what was written meanwhile (its first 64 KiB).
std::string GiveBackStandardError()
{
    if (held < 0)
        return {};
    std::fflush(stderr);
    ::sigaction(SIGABRT, &abortBefore, nullptr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    char buffer[4096];
    ::lseek(held, 0, SEEK_SET);
    for (ssize_t n = ::read(held, buffer, sizeof buffer); n > 0 && text.size() < 65536;
         n = ::read(held, buffer, sizeof buffer))
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(held);
    held = saved = -1;
    return text;
}

} // namespace

DisplayStart::DisplayStart()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    for (const char* value : {x, wayland}) {
        if (named_.empty() && value != nullptr)
            named_ = value;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    hadPlatform_ = platform != nullptr;
    platform_ = hadPlatform_ ? platform : "";
    std::string asked;
    if (!platform_.empty()) {
        if (OpensNothing(platform_))
            return;
        // The platform the user or the desktop chose comes first.
        asked = platform_ + ";offscreen";
    } else if (x == nullptr && wayland == nullptr) {
        // Nothing to open: the windows cannot start, and a run needs none.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    } else {
        // The one Qt would take for the display named.
        asked = std::string(wayland != nullptr ? "wayland;" : "") + "xcb;offscreen";
    }
    setenv("QT_QPA_PLATFORM", asked.c_str(), 1);
    fallback_ = true;
    restore_ = true;
    HoldStandardError();
}

DisplayStart::~DisplayStart() { GiveBackStandardError(); }

void DisplayStart::Opened()
{
    notes_ = GiveBackStandardError();
    if (!restore_)
        return;
    if (hadPlatform_)
        setenv("QT_QPA_PLATFORM", platform_.c_str(), 1);
    else
        unsetenv("QT_QPA_PLATFORM");
    restore_ = false;
}

void DisplayStart::PassOnNotes()
{
    if (notes_.empty())
        return;
    std::fwrite(notes_.data(), 1, notes_.size(), stderr);
    std::fflush(stderr);
    notes_.clear();
}

} // namespace mainwindow
