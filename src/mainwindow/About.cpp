/*
 * The start-up form as a Qt dialog. The constructor builds the icon, the versioned title, the
 * text, the "OK" button and a single-shot timer. ShowAsSplash hides "OK", centres the form and
 * starts the timer; then whichever comes first, MainWindowLoaded or the timer's timeout (or Escape
 * while it runs), shows and enables the main window and hides the form. Only MainWindowLoaded
 * shows "OK" again, for later use as the About box.
 */
#include "mainwindow/About.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#ifndef KORVALO_VERSION
// A build without the version define shows the title "Korvalo 0".
#define KORVALO_VERSION "0"
#endif

namespace mainwindow {

namespace {

constexpr int SplashMilliseconds = 5000;

} // namespace

About::About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About Korvalo"));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("Korvalo %1").arg(QStringLiteral(KORVALO_VERSION)), this);
    title->setObjectName(QStringLiteral("Title"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    auto* text = new QLabel(QStringLiteral("Statistics for the logs of Quake-family games:\n"
                                           "rankings, player and clan tables, graphs and web pages."),
                            this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("Command1"));
    connect(ok_, &QPushButton::clicked, this, &About::Command1_Click);

    auto* head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(title, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(head);
    layout->addWidget(text);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    // The dialog keeps its layout's size hint, so hiding "OK" in ShowAsSplash shrinks it once
    // adjustSize runs.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &About::Timer1_Timer);
}

void About::ShowAsSplash()
{
    ok_->hide();
    adjustSize();
    // Puts the form's centre on the centre of the primary screen's free area; with no primary
    // screen it stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    timer_->start(SplashMilliseconds);
    show();
    // Lets the splash paint before the caller's load keeps the event loop busy.
    QApplication::processEvents();
}

void About::StopTimer() { timer_->stop(); }

void About::MainWindowLoaded()
{
    StopTimer();
    if (mainWindow_) {
        mainWindow_->show();
        mainWindow_->setEnabled(true);
    }
    QApplication::processEvents();
    hide();
    ok_->show();
}

void About::Timer1_Timer()
{
    StopTimer();
    if (mainWindow_) {
        mainWindow_->show();
        mainWindow_->setEnabled(true);
    }
    hide();
}

void About::Command1_Click()
{
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    hide();
}

// Escape skips the wait only while the splash timer runs; otherwise the dialog's own Escape
// handling applies.
void About::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && timer_->isActive()) {
        Timer1_Timer();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace mainwindow
