#pragma once
// View > "&Graphs": opens the graphs window over the main window's program, registers it to be
// closed when another collection is opened or an import starts, and binds the export's hooks of
// the graphs window.

#include "graphs/GraphsKept.h"

#include <QObject>
#include <QPointer>

namespace graphs {
class FPG;
}

namespace mainwindow {

class Korvalo;

class GraphsOpener : public QObject
{
public:
    explicit GraphsOpener(Korvalo& window);
    void MnGraph_Click();
    // The open graphs window; nullptr when it is not open.
    graphs::FPG* Window() const;

private:
    Korvalo& window_;
    QPointer<graphs::FPG> fpg_;
    // What the graphs window keeps from one opening to the next.
    graphs::GraphsKept kept_;
};

} // namespace mainwindow
