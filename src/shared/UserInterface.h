#pragma once
// What the core needs of a person: messages, questions, progress and an abort request.
// The main window, the unattended run's status window and the tests each implement it.

#include <string>

namespace shared {

enum class Answer { Yes, No, Cancel, Ok };

enum class QuestionButtons { YesNo, YesNoCancel, OkCancel };

class UserInterface
{
public:
    virtual ~UserInterface() = default;

    // A modal message; an unattended run shows it on its status window without waiting.
    virtual void Message(const std::string& text, const std::string& title = {}) = 0;
    // A message that needs nobody (a repair the program made): the windows show it as a message,
    // an unattended run puts it in its report.
    virtual void Remark(const std::string& text) { Message(text); }
    // A question; an unattended run answers with the given default.
    virtual Answer Ask(const std::string& text, QuestionButtons buttons, Answer defaultAnswer) = 0;
    // The status bar text (or the status window's current line).
    virtual void StatusText(const std::string& text) = 0;
    // Progress of long work, 0..max; max 0 hides the bar.
    virtual void Progress(long long value, long long max) = 0;
    // True once the person asked to stop the current long work (Escape).
    virtual bool AbortRequested() = 0;
    // Lets pending window events run during long work.
    virtual void ProcessEvents() = 0;
};

// Passes every call on to another interface. A decorator derives from it and overrides only
// what it changes (a window's own progress bar, its own abort flag); the owner object points it at
// whichever interface is in front now.
class ForwardingUserInterface : public UserInterface
{
public:
    explicit ForwardingUserInterface(UserInterface& target) : target_(&target) {}
    void SetTarget(UserInterface& target) { target_ = &target; }
    UserInterface& Target() const { return *target_; }

    void Message(const std::string& text, const std::string& title = {}) override { target_->Message(text, title); }
    void Remark(const std::string& text) override { target_->Remark(text); }
    Answer Ask(const std::string& text, QuestionButtons buttons, Answer defaultAnswer) override
    {
        return target_->Ask(text, buttons, defaultAnswer);
    }
    void StatusText(const std::string& text) override { target_->StatusText(text); }
    void Progress(long long value, long long max) override { target_->Progress(value, max); }
    bool AbortRequested() override { return target_->AbortRequested(); }
    void ProcessEvents() override { target_->ProcessEvents(); }

private:
    UserInterface* target_;
};

// Answers every question with its default, shows nothing: for code paths that must not block.
class SilentUserInterface : public UserInterface
{
public:
    void Message(const std::string&, const std::string&) override {}
    Answer Ask(const std::string&, QuestionButtons, Answer defaultAnswer) override { return defaultAnswer; }
    void StatusText(const std::string&) override {}
    void Progress(long long, long long) override {}
    bool AbortRequested() override { return false; }
    void ProcessEvents() override {}
};

} // namespace shared
