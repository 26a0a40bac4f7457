#include "mainwindow/QtUserInterface.h"

#include "widgets/Conversions.h"
#include "widgets/ProgressBar.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

namespace mainwindow {

using widgets::FromUtf8;
using widgets::ToUtf8;

namespace {

// The core ends lines with a carriage return, as message boxes of old did.
QString MessageText(const std::string& text)
{
    QString shown = FromUtf8(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString FilterText(const std::string& pattern)
{
    if (pattern.empty())
        return {};
    return FromUtf8(pattern) + QStringLiteral(";;") + QObject::tr("All files (*)");
}

// The proposed file in the initial folder; a pattern proposes no name.
QString ProposedPath(const widgets::FileRequest& request)
{
    QString folder = FromUtf8(request.InitialFolder);
    const bool named = !request.FileName.empty() && request.FileName.find('*') == std::string::npos;
    if (!named)
        return folder;
    const QString name = FromUtf8(request.FileName);
    if (QFileInfo(name).isAbsolute() || folder.isEmpty())
        return name;
    return QDir(folder).filePath(name);
}

} // namespace

void QtUserInterface::Message(const std::string& text, const std::string& title)
{
    seam_.Messages.push_back(text);
    if (seam_.On)
        return;
    QMessageBox::information(parent_, title.empty() ? QStringLiteral("Korvalo") : FromUtf8(title), MessageText(text));
}

void QtUserInterface::Notice(const std::string& text)
{
    seam_.Messages.push_back(text);
    if (notice_ && notice_->text() == MessageText(text)) {
        notice_->raise();
        notice_->activateWindow();
        return;
    }
    if (notice_)
        notice_->close();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Korvalo"), MessageText(text), QMessageBox::Ok,
                                parent_);
    box->setObjectName(QStringLiteral("Notice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    notice_ = box;
    box->show();
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const std::string& text, shared::QuestionButtons buttons,
                                             shared::Answer defaultAnswer)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case shared::QuestionButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case shared::QuestionButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case shared::QuestionButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Korvalo"), MessageText(text), set, parent);
    switch (defaultAnswer) {
    case shared::Answer::Yes: box->setDefaultButton(QMessageBox::Yes); break;
    case shared::Answer::No: box->setDefaultButton(QMessageBox::No); break;
    case shared::Answer::Cancel: box->setDefaultButton(QMessageBox::Cancel); break;
    case shared::Answer::Ok: box->setDefaultButton(QMessageBox::Ok); break;
    }
    // Left to itself the box would take "No" for Escape and the close box.
    QAbstractButton* none = box->button(QMessageBox::Cancel);
    if (none == nullptr) {
        none = box->addButton(QMessageBox::Cancel);
        none->hide();
    }
    box->setEscapeButton(none);
    return box;
}

shared::Answer AnswerOf(const QMessageBox& box)
{
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return shared::Answer::Yes;
    case QMessageBox::No: return shared::Answer::No;
    case QMessageBox::Ok: return shared::Answer::Ok;
    default: return shared::Answer::Cancel;
    }
}

shared::Answer QtUserInterface::Ask(const std::string& text, shared::QuestionButtons buttons,
                                    shared::Answer defaultAnswer)
{
    seam_.QuestionsAsked.push_back(text);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Questions).value_or(defaultAnswer);
    const std::unique_ptr<QMessageBox> box = MakeQuestionBox(parent_, text, buttons, defaultAnswer);
    box->exec();
    return AnswerOf(*box);
}

void QtUserInterface::StatusText(const std::string& text)
{
    if (statusBar_)
        statusBar_->showMessage(FromUtf8(text));
}

void QtUserInterface::Progress(long long value, long long max)
{
    if (progressBar_)
        widgets::ShowProgress(*progressBar_, value, max, widgets::IdleBar::Hidden);
}

void QtUserInterface::ProcessEvents()
{
    if (beforeProcessEvents_)
        beforeProcessEvents_();
    QApplication::processEvents();
}

std::optional<std::string> QtUserInterface::OpenFile(const widgets::FileRequest& request)
{
    seam_.FileDialogTitles.push_back(request.Title);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Files).value_or(std::nullopt);
    const QString chosen = QFileDialog::getOpenFileName(parent_, FromUtf8(request.Title), ProposedPath(request),
                                                        FilterText(request.Filter));
    if (chosen.isEmpty())
        return std::nullopt;
    return ToUtf8(chosen);
}

std::vector<std::string> QtUserInterface::OpenFiles(const widgets::FileRequest& request)
{
    if (seam_.On && seam_.FileLists.empty())
        return widgets::Dialogs::OpenFiles(request);
    seam_.FileDialogTitles.push_back(request.Title);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.FileLists).value_or(std::vector<std::string>{});
    const QStringList chosen = QFileDialog::getOpenFileNames(parent_, FromUtf8(request.Title), ProposedPath(request),
                                                             FilterText(request.Filter));
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(ToUtf8(path));
    return paths;
}

std::optional<std::string> QtUserInterface::SaveFile(const widgets::FileRequest& request)
{
    seam_.FileDialogTitles.push_back(request.Title);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Files).value_or(std::nullopt);
    QFileDialog dialog(parent_, FromUtf8(request.Title), ProposedPath(request), FilterText(request.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(FromUtf8(request.DefaultSuffix));
    // The program asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ToUtf8(dialog.selectedFiles().front());
}

std::optional<std::string> QtUserInterface::ChooseFolder(const std::string& title, const std::string& initialFolder)
{
    seam_.FolderChooserTitles.push_back(title);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Folders).value_or(std::nullopt);
    const QString chosen = QFileDialog::getExistingDirectory(parent_, FromUtf8(title), FromUtf8(initialFolder));
    if (chosen.isEmpty())
        return std::nullopt;
    return ToUtf8(chosen);
}

std::optional<std::string> QtUserInterface::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& text)
{
    seam_.InputPrompts.push_back(prompt);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Inputs).value_or(std::nullopt);
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, title.empty() ? QStringLiteral("Korvalo") : FromUtf8(title),
                                                 MessageText(prompt), QLineEdit::Normal, FromUtf8(text), &ok);
    if (!ok)
        return std::nullopt;
    return ToUtf8(answer);
}

std::optional<QColor> QtUserInterface::ChooseColour(const std::string& title, const QColor& initial)
{
    seam_.ColourChooserTitles.push_back(title);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Colours).value_or(std::nullopt);
    const QColor chosen = QColorDialog::getColor(initial, parent_, FromUtf8(title));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

} // namespace mainwindow
