#include "mainwindow/EndingSignals.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <csignal>
#include <memory>
#include <vector>

namespace mainwindow {

namespace {

constexpr std::array<int, 2> Ending = {SIGTERM, SIGHUP};

// The handler's way to the event loop: a signal handler reaches nothing but variables of the file.
volatile std::sig_atomic_t signalled = 0;

extern "C" void NoteSignal(int) { signalled = 1; }

// The handlers and the watch, while any instance lives; the instances, newest last.
struct Installed
{
    std::array<struct sigaction, Ending.size()> Before{};
    std::array<bool, Ending.size()> Taken{};
    std::unique_ptr<QTimer> Watch;
    std::vector<std::function<void()>*> Calls;
};
Installed installed;

void Install()
{
    signalled = 0;
    // A look every tenth of a second: the loop runs whatever the windows are doing.
    installed.Watch = std::make_unique<QTimer>();
    QObject::connect(installed.Watch.get(), &QTimer::timeout, [] {
        if (signalled == 0 || installed.Calls.empty())
            return;
        signalled = 0;
        if (*installed.Calls.back())
            (*installed.Calls.back())();
    });
    installed.Watch->start(100);
    struct sigaction action
    {
    };
    action.sa_handler = &NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal the program was started to ignore (nohup) stays ignored.
    for (std::size_t k = 0; k < Ending.size(); ++k)
        installed.Taken[k] = ::sigaction(Ending[k], nullptr, &installed.Before[k]) == 0 &&
                             installed.Before[k].sa_handler != SIG_IGN && ::sigaction(Ending[k], &action, nullptr) == 0;
}

void Uninstall()
{
    for (std::size_t k = 0; k < Ending.size(); ++k) {
        if (installed.Taken[k])
            ::sigaction(Ending[k], &installed.Before[k], nullptr);
        installed.Taken[k] = false;
    }
    installed.Watch.reset();
}

} // namespace

EndingSignals::EndingSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    if (installed.Calls.empty())
        Install();
    installed.Calls.push_back(&onSignal_);
}

EndingSignals::~EndingSignals()
{
    auto& calls = installed.Calls;
    calls.erase(std::remove(calls.begin(), calls.end(), &onSignal_), calls.end());
    if (calls.empty())
        Uninstall();
}

} // namespace mainwindow
