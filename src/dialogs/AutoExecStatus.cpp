/*
 * Shows the state of the exporting::StatusSink it derives from. Each text override first lets the
 * sink record and write the text, then Refresh copies the sink's caption, current task and cancel
 * visibility into the widgets, while Progress goes straight to the bar. Escape reaches
 * Form_KeyDown through keyPressEvent and is handed to the sink. The Cancle button calls
 * endProgram_. Both constructors run Build, so the widgets exist before any override calls
 * Refresh.
 */
#include "dialogs/AutoExecStatus.h"

#include "shared/CommandLine.h"
#include "widgets/Conversions.h"
#include "widgets/ProgressBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace dialogs {

namespace {

// The window's layout in pixels.
constexpr QSize ClientSize(322, 110);
// Positions inside ClientSize: the bar, for example, spans x 8 to 313 of the 322 pixels.
constexpr QRect TaskRect(16, 8, 289, 33);
constexpr QRect BarRect(8, 56, 305, 17);
constexpr QRect CancelRect(88, 80, 129, 25);

const char* const EscapeTip = "Press ESC to abort.";

} // namespace

// The account goes to std::cerr.
AutoExecStatus::AutoExecStatus(QWidget* parent) : QWidget(parent), StatusSink(std::cerr) { Build(); }

AutoExecStatus::AutoExecStatus(std::ostream& out, QWidget* parent) : QWidget(parent), StatusSink(out) { Build(); }

void AutoExecStatus::Build()
{
    setObjectName(QStringLiteral("AutoExecStatus"));
    // A tool window without a close, minimise or maximise button, kept out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ClientSize);
    setFocusPolicy(Qt::StrongFocus);

    curTask_ = new QLabel(this);
    curTask_->setObjectName(QStringLiteral("CurTask"));
    curTask_->setGeometry(TaskRect);
    curTask_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    curTask_->setToolTip(QString::fromLatin1(EscapeTip));

    progBar_ = new QProgressBar(this);
    progBar_->setObjectName(QStringLiteral("ProgBar"));
    progBar_->setGeometry(BarRect);
    progBar_->setTextVisible(false);
    progBar_->setRange(0, 100);
    progBar_->setValue(0);
    progBar_->setToolTip(QString::fromLatin1(EscapeTip));

    cancel_ = new QPushButton(QStringLiteral("Cancle"), this);
    cancel_->setObjectName(QStringLiteral("CancleAutoExec"));
    cancel_->setGeometry(CancelRect);
    // Keys stay with the window, so that Enter or Space never ends the program by accident.
    cancel_->setFocusPolicy(Qt::NoFocus);
    connect(cancel_, &QPushButton::clicked, this, [this] { CancleAutoExec_Click(); });

    // std::_Exit runs no destructors and no stream flushing, so stderr is flushed first, or the
    // last lines of the account could be lost.
    endProgram_ = [] {
        std::cerr.flush();
        std::_Exit(shared::FailureExitStatus);
    };
    // The widgets show the sink's state from the start, including the default caption.
    Refresh();
}

void AutoExecStatus::Refresh()
{
    const QString caption = widgets::FromUtf8(Caption());
    // An empty caption falls back to StatusCaptionAutoExec, read with its explicit size rather
    // than up to a terminating zero.
    setWindowTitle(caption.isEmpty() ? QString::fromLatin1(exporting::StatusCaptionAutoExec.data(),
                                                           static_cast<int>(exporting::StatusCaptionAutoExec.size()))
                                     : caption);
    curTask_->setText(widgets::FromUtf8(CurTask()));
    cancel_->setVisible(CancelVisible());
}

void AutoExecStatus::ShowCaption(const std::string& caption)
{
    SetCaption(caption);
    Refresh();
}

void AutoExecStatus::ShowCancel(bool visible)
{
    SetCancelVisible(visible);
    Refresh();
}

void AutoExecStatus::Write(const std::string& text)
{
    StatusSink::Write(text);
    Refresh();
}

void AutoExecStatus::StatusText(const std::string& text)
{
    StatusSink::StatusText(text);
    Refresh();
}

void AutoExecStatus::Progress(long long value, long long max)
{
    StatusSink::Progress(value, max);
    // The bar alone is updated here: Refresh is not called, so the label and caption keep their
    // text.
    widgets::ShowProgress(*progBar_, value, max, widgets::IdleBar::Empty);
}

// While the work holds the GUI thread, this pass lets the window repaint and receive Escape and
// clicks.
void AutoExecStatus::ProcessEvents() { QCoreApplication::processEvents(); }

void AutoExecStatus::Form_KeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return;
    // repaint paints the label at once instead of queueing an update that would wait for the next
    // event pass.
    EscapePressed();
    // The text is shown at once, whatever the work does next.
    Refresh();
    curTask_->repaint();
}

void AutoExecStatus::CancleAutoExec_Click()
{
    Note("Cancle: the program ends at once.");
    // SetEndProgram may have stored an empty function, in which case the click only records the
    // note.
    if (endProgram_)
        endProgram_();
}

void AutoExecStatus::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed here; every other key takes QWidget's default handling.
    if (event->key() == Qt::Key_Escape) {
        Form_KeyDown(event->key());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AutoExecStatus::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred on the screen each time it is shown.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    }
    // The window takes the focus so that Escape reaches keyPressEvent, as the button never takes
    // it.
    activateWindow();
    setFocus();
}

} // namespace dialogs
