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

// A dialog made on the heap for the window it is shown over. That window may go while the dialog
// waits (work that lets events run meanwhile can close it), taking the dialog with it: the guard
// then finds nothing left to delete.
template <typename D>
class Guarded
{
public:
    explicit Guarded(D* dialog) : dialog_(dialog) {}
    ~Guarded() { delete dialog_.data(); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    D* operator->() const { return dialog_.data(); }
    D& operator*() const { return *dialog_; }
    // Shown and waited for; false when it was not accepted or went with its window.
    bool Accepted(int& waiting)
    {
        ++waiting;
        const int result = dialog_->exec();
        --waiting;
        return result == QDialog::Accepted && !dialog_.isNull();
    }
    bool There() const { return !dialog_.isNull(); }

private:
    QPointer<D> dialog_;
};

// The answer of a question that nobody is there to give: nothing is done that a person did not ask.
shared::Answer SafeAnswer(shared::QuestionButtons buttons)
{
    return buttons == shared::QuestionButtons::YesNo ? shared::Answer::No : shared::Answer::Cancel;
}

QFileDialog* FileDialog(QWidget* parent, const widgets::FileRequest& request)
{
    return new QFileDialog(parent, FromUtf8(request.Title), ProposedPath(request), FilterText(request.Filter));
}

} // namespace

QWidget* QtUserInterface::SetDialogOwner(QWidget* owner)
{
    QWidget* before = owner_.data();
    owner_ = owner;
    return before;
}

QWidget* QtUserInterface::DialogParent()
{
    QWidget* active = QApplication::activeWindow();
    // A window asking about itself is the one the person works in, also where the desktop has
    // not (yet) made it the active one: a tool window shares its activation with the main window.
    if (owner_ && owner_->isVisible())
        active = owner_->window();
    // Outside the program's windows (the desktop has the focus) a modal dialog still holds them.
    if (active == nullptr)
        active = QApplication::activeModalWidget();
    // A notice gives way to the next one: what is shown over it goes over the window beneath.
    if (active != nullptr && active == notice_)
        active = notice_->parentWidget();
    QWidget* parent = active != nullptr ? active->window() : parent_;
    // A dialog over a disabled window would be disabled with it: the window waits for its own
    // work then, and the main window takes the dialog.
    if (parent != nullptr && !parent->isEnabled())
        parent = parent_;
    seam_.DialogParents.push_back(parent != nullptr ? ToUtf8(parent->objectName()) : std::string());
    return parent;
}

void QtUserInterface::Message(const std::string& text, const std::string& title)
{
    seam_.Messages.push_back(text);
    QWidget* parent = DialogParent();
    if (seam_.On || nobody_)
        return;
    Guarded<QMessageBox> box(new QMessageBox(QMessageBox::Information,
                                             title.empty() ? QStringLiteral("Korvalo") : FromUtf8(title),
                                             MessageText(text), QMessageBox::Ok, parent));
    ++waiting_;
    box->exec();
    --waiting_;
}

void QtUserInterface::CloseModalWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowModality() == Qt::NonModal)
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }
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
                                DialogParent());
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
    QWidget* parent = DialogParent();
    if (nobody_)
        return SafeAnswer(buttons);
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Questions).value_or(defaultAnswer);
    Guarded<QMessageBox> box(MakeQuestionBox(parent, text, buttons, defaultAnswer).release());
    ++waiting_;
    box->exec();
    --waiting_;
    // A box that went with its window was closed without an answer.
    return box.There() ? AnswerOf(*box) : shared::Answer::Cancel;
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
    seam_.FileDialogFolders.push_back(request.InitialFolder);
    QWidget* parent = DialogParent();
    if (nobody_)
        return std::nullopt;
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Files).value_or(std::nullopt);
    Guarded<QFileDialog> dialog(FileDialog(parent, request));
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!dialog.Accepted(waiting_) || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return ToUtf8(dialog->selectedFiles().front());
}

std::vector<std::string> QtUserInterface::OpenFiles(const widgets::FileRequest& request)
{
    if (seam_.On && seam_.FileLists.empty())
        return widgets::Dialogs::OpenFiles(request);
    seam_.FileDialogTitles.push_back(request.Title);
    seam_.FileDialogFolders.push_back(request.InitialFolder);
    QWidget* parent = DialogParent();
    if (nobody_)
        return {};
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.FileLists).value_or(std::vector<std::string>{});
    Guarded<QFileDialog> dialog(FileDialog(parent, request));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> paths;
    if (!dialog.Accepted(waiting_))
        return paths;
    for (const QString& path : dialog->selectedFiles())
        paths.push_back(ToUtf8(path));
    return paths;
}

std::optional<std::string> QtUserInterface::SaveFile(const widgets::FileRequest& request)
{
    seam_.FileDialogTitles.push_back(request.Title);
    seam_.FileDialogFolders.push_back(request.InitialFolder);
    QWidget* parent = DialogParent();
    if (nobody_)
        return std::nullopt;
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Files).value_or(std::nullopt);
    Guarded<QFileDialog> dialog(FileDialog(parent, request));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(FromUtf8(request.DefaultSuffix));
    // The program asks about an existing file itself.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (!dialog.Accepted(waiting_) || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return ToUtf8(dialog->selectedFiles().front());
}

std::optional<std::string> QtUserInterface::ChooseFolder(const std::string& title, const std::string& initialFolder)
{
    seam_.FolderChooserTitles.push_back(title);
    QWidget* parent = DialogParent();
    if (nobody_)
        return std::nullopt;
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Folders).value_or(std::nullopt);
    Guarded<QFileDialog> dialog(new QFileDialog(parent, FromUtf8(title), FromUtf8(initialFolder)));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!dialog.Accepted(waiting_) || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return ToUtf8(dialog->selectedFiles().front());
}

std::optional<std::string> QtUserInterface::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& text)
{
    seam_.InputPrompts.push_back(prompt);
    QWidget* parent = DialogParent();
    if (nobody_)
        return std::nullopt;
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Inputs).value_or(std::nullopt);
    bool ok = false;
    // Qt's own input box survives its window going while it waits.
    ++waiting_;
    const QString answer = QInputDialog::getText(parent, title.empty() ? QStringLiteral("Korvalo") : FromUtf8(title),
                                                 MessageText(prompt), QLineEdit::Normal, FromUtf8(text), &ok);
    --waiting_;
    if (!ok)
        return std::nullopt;
    return ToUtf8(answer);
}

std::optional<QColor> QtUserInterface::ChooseColour(const std::string& title, const QColor& initial)
{
    seam_.ColourChooserTitles.push_back(title);
    QWidget* parent = DialogParent();
    if (nobody_)
        return std::nullopt;
    if (seam_.On)
        return widgets::AnswerSeam::Take(seam_.Colours).value_or(std::nullopt);
    Guarded<QColorDialog> dialog(new QColorDialog(initial, parent));
    dialog->setWindowTitle(FromUtf8(title));
    if (!dialog.Accepted(waiting_) || !dialog->selectedColor().isValid())
        return std::nullopt;
    return dialog->selectedColor();
}

} // namespace mainwindow
