#pragma once
// The start-up form: the splash while the main window loads, and afterwards the About box that
// Help > "About" shows. As a splash its "OK" is hidden and a 5-second timer (or Escape) shows the
// main window early, should its load still be running.

#include <QDialog>

class QPushButton;
class QTimer;

namespace mainwindow {

class About : public QDialog
{
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);

    // The window the splash hands over to.
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    // Shows the form as the splash: centred, "OK" hidden, the timer running; lets it paint.
    void ShowAsSplash();
    // The main window's load is over: the timer stops, the main window is shown and enabled,
    // the splash hides and its "OK" appears for the About box from now on.
    void MainWindowLoaded();
    // Stops the timer (a database that could not be opened shows its message first).
    void StopTimer();

    // The timer fired, or Escape on the splash: the main window now, its load going on.
    void Timer1_Timer();
    // The About box's "OK".
    void Command1_Click();

    QTimer& Timer1() { return *timer_; }
    QPushButton& Command1() { return *ok_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* mainWindow_ = nullptr;
    QTimer* timer_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace mainwindow
