#include "mainwindow/QtUserInterface.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>

namespace mainwindow {

namespace {
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

void QtUserInterface::Message(const std::string& text, const std::string& title)
{
    QMessageBox::information(parent_, FromUtf8(title.empty() ? std::string("Korvalo") : title), FromUtf8(text));
}

shared::Answer QtUserInterface::Ask(const std::string& text, shared::QuestionButtons buttons,
                                    shared::Answer defaultAnswer)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case shared::QuestionButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case shared::QuestionButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case shared::QuestionButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    auto toButton = [](shared::Answer a) {
        switch (a) {
        case shared::Answer::Yes: return QMessageBox::Yes;
        case shared::Answer::No: return QMessageBox::No;
        case shared::Answer::Cancel: return QMessageBox::Cancel;
        case shared::Answer::Ok: return QMessageBox::Ok;
        }
        return QMessageBox::NoButton;
    };
    const auto pressed =
        QMessageBox::question(parent_, QStringLiteral("Korvalo"), FromUtf8(text), set, toButton(defaultAnswer));
    switch (pressed) {
    case QMessageBox::Yes: return shared::Answer::Yes;
    case QMessageBox::No: return shared::Answer::No;
    case QMessageBox::Ok: return shared::Answer::Ok;
    default: return shared::Answer::Cancel;
    }
}

void QtUserInterface::StatusText(const std::string& text)
{
    if (statusBar_)
        statusBar_->showMessage(FromUtf8(text));
}

void QtUserInterface::Progress(long long value, long long max)
{
    if (!progressBar_)
        return;
    progressBar_->setVisible(max > 0);
    if (max > 0) {
        // QProgressBar takes int; scale long work down to keep within range.
        const long long scale = max > 1000000 ? max / 1000000 + 1 : 1;
        progressBar_->setMaximum(static_cast<int>(max / scale));
        progressBar_->setValue(static_cast<int>(std::min(value, max) / scale));
    }
}

void QtUserInterface::ProcessEvents() { QApplication::processEvents(); }

} // namespace mainwindow
