#pragma once
// The messages, questions and dialogs of one window, asked through the program's interfaces and
// shown over that window: a window that asks about what it shows (an editor) keeps its answers in
// front of itself, also when the desktop reports another window active or none.

#include "shared/UserInterface.h"
#include "widgets/Dialogs.h"

class QWidget;

namespace widgets {

class OwnedDialogs final : public shared::ForwardingUserInterface, public Dialogs
{
public:
    OwnedDialogs(shared::UserInterface& ui, Dialogs& dialogs, QWidget& owner)
        : ForwardingUserInterface(ui), dialogs_(dialogs), owner_(owner)
    {
    }

    void Message(const std::string& text, const std::string& title = {}) override;
    shared::Answer Ask(const std::string& text, shared::QuestionButtons buttons, shared::Answer defaultAnswer) override;

    std::optional<std::string> OpenFile(const FileRequest& request) override;
    std::optional<std::string> SaveFile(const FileRequest& request) override;
    std::vector<std::string> OpenFiles(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialFolder) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& text) override;
    std::optional<QColor> ChooseColour(const std::string& title, const QColor& initial) override;
    QWidget* SetDialogOwner(QWidget* owner) override { return dialogs_.SetDialogOwner(owner); }

private:
    Dialogs& dialogs_;
    QWidget& owner_;

    template <typename Call>
    auto Over(Call call);
};

} // namespace widgets
