#pragma once
// Answers that a test gives in advance to the questions, input boxes, file dialogs and colour
// choosers a window would show, and the record of what was shown. While the seam is on, no modal
// dialog opens: a question with no answer queued takes its default, an input box, file dialog or
// colour chooser with none is cancelled.

#include "shared/UserInterface.h"

#include <QColor>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace widgets {

struct AnswerSeam
{
    bool On = false;

    // Next answers, taken in order.
    std::deque<shared::Answer> Questions;
    std::deque<std::optional<std::string>> Inputs;  // nullopt = cancelled
    std::deque<std::optional<std::string>> Files;   // nullopt = cancelled
    std::deque<std::optional<std::string>> Folders; // nullopt = closed without a choice
    // Answers of the dialogs that take several files (empty = cancelled); with none queued they
    // take one from Files.
    std::deque<std::vector<std::string>> FileLists;
    std::deque<std::optional<QColor>> Colours; // nullopt = cancelled

    // What was shown, seam on or off: message texts, question texts, input prompts, file dialog
    // and colour chooser titles.
    std::vector<std::string> Messages;
    std::vector<std::string> QuestionsAsked;
    std::vector<std::string> InputPrompts;
    std::vector<std::string> FileDialogTitles;
    std::vector<std::string> FileDialogFolders; // the folder each file dialog opened in
    std::vector<std::string> FolderChooserTitles;
    std::vector<std::string> ColourChooserTitles;
    // The object name of the window each message, question and dialog was shown over, in order.
    std::vector<std::string> DialogParents;

    template <typename T>
    static std::optional<T> Take(std::deque<T>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

} // namespace widgets
