#pragma once
// SIGTERM (a shutdown, kill) and SIGHUP (a log-out) reach the windows as a call in their event
// loop: the handler only notes the signal, which a timer of the loop picks up, so the windows can
// end as a close does. While several live, the newest takes the signals; the handlers are installed
// while any lives.

#include <functional>

namespace mainwindow {

class EndingSignals
{
public:
    explicit EndingSignals(std::function<void()> onSignal);
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

private:
    std::function<void()> onSignal_;
};

} // namespace mainwindow
