/*
 * Sets Qt's application-wide wait cursor when built and restores it exactly once, either at
 * Release or at destruction.
 */
#include "widgets/BusyCursor.h"

#include <QApplication>

namespace widgets {

BusyCursor::BusyCursor(Shown shown)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (shown == Shown::AtOnce)
        QApplication::processEvents();
}

BusyCursor::~BusyCursor() { Release(); }

void BusyCursor::Release()
{
    if (!busy_)
        return;
    busy_ = false;
    QApplication::restoreOverrideCursor();
}

} // namespace widgets
