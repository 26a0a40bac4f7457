/*
 * Stands in for the program's user interface in tests. Messages, questions and status texts are
 * appended to their lists in call order, and questions take answers from nextAnswers front first.
 * Progress keeps only its latest pair, AbortRequested reports abort, and ProcessEvents only counts
 * its calls.
 */
#pragma once
// A UserInterface for tests: records what the program said and answers from a queue.

#include "shared/UserInterface.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

class RecordingUserInterface : public shared::UserInterface
{
public:
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> statusTexts;
    std::deque<shared::Answer> nextAnswers; // empty: the question's default
    long long lastProgress = 0;
    long long lastProgressMax = 0;
    bool abort = false;
    int processEventsCalls = 0;

    void Message(const std::string& text, const std::string&) override { messages.push_back(text); }
    shared::Answer Ask(const std::string& text, shared::QuestionButtons, shared::Answer defaultAnswer) override
    {
        // Recorded before any answer is chosen, so a question answered by its default still shows
        // in questions.
        questions.push_back(text);
        if (nextAnswers.empty())
            return defaultAnswer;
        shared::Answer answer = nextAnswers.front();
        nextAnswers.pop_front();
        return answer;
    }
    void StatusText(const std::string& text) override { statusTexts.push_back(text); }
    // Each call overwrites both fields, so a test sees only the last value and maximum reported.
    void Progress(long long value, long long max) override
    {
        lastProgress = value;
        lastProgressMax = max;
    }
    bool AbortRequested() override { return abort; }
    void ProcessEvents() override { ++processEventsCalls; }
};

} // namespace testsupport
