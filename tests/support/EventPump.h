#pragma once
// Letting a test's event loop run while it waits for sockets, timers and windows.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace testsupport {

constexpr int PumpWaitMs = 5000;

// Lets the event loop run until cond holds or the time is up; false when the time ran out.
inline bool PumpUntil(const std::function<bool()>& cond, int ms = PumpWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace testsupport
