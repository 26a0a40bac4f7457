/*
 * Every dialog call runs through Over, which makes owner_ the dialog owner for as long as the call
 * lasts. When the call ends, Over puts back whatever owner SetDialogOwner returned. Message and
 * Ask pass on to the forwarded user interface, and the file, folder, input and colour dialogs pass
 * on to dialogs_.
 */
#include "widgets/OwnedDialogs.h"

namespace widgets {

template <typename Call>
auto OwnedDialogs::Over(Call call)
{
    // The initializer calls SetDialogOwner before the call, so before holds the earlier owner.
    // Restore's destructor puts that owner back on every way out of Over, whether the call returns
    // or throws.
    struct Restore
    {
        Dialogs& dialogs;
        QWidget* before;
        ~Restore() { dialogs.SetDialogOwner(before); }
    } restore{dialogs_, dialogs_.SetDialogOwner(&owner_)};
    return call();
}

void OwnedDialogs::Message(const std::string& text, const std::string& title)
{
    Over([&] { ForwardingUserInterface::Message(text, title); });
}

shared::Answer OwnedDialogs::Ask(const std::string& text, shared::QuestionButtons buttons, shared::Answer defaultAnswer)
{
    return Over([&] { return ForwardingUserInterface::Ask(text, buttons, defaultAnswer); });
}

std::optional<std::string> OwnedDialogs::OpenFile(const FileRequest& request)
{
    return Over([&] { return dialogs_.OpenFile(request); });
}

std::optional<std::string> OwnedDialogs::SaveFile(const FileRequest& request)
{
    return Over([&] { return dialogs_.SaveFile(request); });
}

std::vector<std::string> OwnedDialogs::OpenFiles(const FileRequest& request)
{
    return Over([&] { return dialogs_.OpenFiles(request); });
}

std::optional<std::string> OwnedDialogs::ChooseFolder(const std::string& title, const std::string& initialFolder)
{
    return Over([&] { return dialogs_.ChooseFolder(title, initialFolder); });
}

std::optional<std::string> OwnedDialogs::InputBox(const std::string& prompt, const std::string& title,
                                                  const std::string& text)
{
    return Over([&] { return dialogs_.InputBox(prompt, title, text); });
}

std::optional<QColor> OwnedDialogs::ChooseColour(const std::string& title, const QColor& initial)
{
    return Over([&] { return dialogs_.ChooseColour(title, initial); });
}

} // namespace widgets
