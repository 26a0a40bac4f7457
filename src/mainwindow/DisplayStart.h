#pragma once
// The display a start opens, chosen before the QApplication is made. Where a display is named that
// may not open (another user's, as with runuser in a desktop session; a forwarded one that is
// gone; a platform the user or the desktop set in QT_QPA_PLATFORM that does not work here), Qt is
// given the offscreen platform to fall back on, where it would otherwise end the program. What the
// display's own libraries write to stderr while Qt opens it (Xlib's "Authorization required, but
// no authorization protocol specified") is held meanwhile: a start with its windows writes it,
// a run and a start that cannot open its display drop it, so that a run that did its work leaves
// stderr empty.

#include <string>

namespace mainwindow {

class DisplayStart
{
public:
    // Sets QT_QPA_PLATFORM for the QApplication about to be made and, where the display may not
    // open, holds stderr.
    DisplayStart();
    ~DisplayStart();
    DisplayStart(const DisplayStart&) = delete;
    DisplayStart& operator=(const DisplayStart&) = delete;

    // Once the QApplication is made: QT_QPA_PLATFORM is what it was before (the programs the windows
    // start, the browser for the help, choose their own), and stderr is the program's again.
    void Opened();

    // The display named in the environment, "" when none is.
    const std::string& Named() const { return named_; }
    // True when a display is named and Qt fell back on the offscreen platform (screen false).
    bool Failed(bool screen) const { return fallback_ && !screen && !named_.empty(); }

    // What the libraries wrote while the display opened, written to stderr now (a start with its
    // windows); never written otherwise.
    void PassOnNotes();

private:
    bool fallback_ = false;
    bool restore_ = false;
    bool hadPlatform_ = false;
    std::string platform_;
    std::string named_;
    std::string notes_;
};

} // namespace mainwindow
