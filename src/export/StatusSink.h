#pragma once
// The status of work that runs without the main window in front (an unattended run, a template
// export): a caption, the line of the current task, a progress bar, and Escape to ask the template
// writer to stop. Every message and task line is also written to a text stream (stderr by
// default), so a run without any window leaves its account there; the report of a run (its
// summary and its plain notes) goes to a stream of its own (stdout for the program). Nothing here
// ever waits for a person: a question is answered at once with its safe answer and the answer is
// written down. The status window of the window layer shows the same state.

#include "shared/UserInterface.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace exporting {

inline constexpr std::string_view StatusCaptionAutoExec = "Korvalo Autoexec Status";
inline constexpr std::string_view StatusEscapeText = "Escape has been pressed: Aborting ... ";

// A text as the status window shows it: a carriage return (or CR LF) inside it is a line break.
std::string StatusLines(std::string text);

class StatusSink : public shared::UserInterface
{
public:
    explicit StatusSink(std::ostream& out);
    // Writes to stderr.
    StatusSink();

    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    const std::string& Caption() const { return caption_; }
    // The button that ends the program at once.
    void SetCancelVisible(bool visible) { cancelVisible_ = visible; }
    bool CancelVisible() const { return cancelVisible_; }

    // The task text; lines are separated by "\n".
    const std::string& CurTask() const { return curTask_; }
    // Adds a line to the task text ("OK" after "Loading database!").
    void AppendTaskLine(const std::string& line);

    // Whether the task lines (the progress of the work) reach the stream as well; they do unless
    // this is turned off. Messages, answers and notes always do. A run that nobody watches (its
    // stream is no terminal, as under cron) keeps its account to the errors and the summary.
    void SetProgressWritten(bool written) { progressWritten_ = written; }
    bool ProgressWritten() const { return progressWritten_; }

    // Escape on the status window: asks the template writer to stop. The log import, the plain
    // page writers and the database load do not look at it.
    void EscapePressed();
    bool AbortExport() const { return abortExport_; }
    void ClearAbortExport() { abortExport_ = false; }

    const std::vector<std::string>& Messages() const { return messages_; }
    const std::vector<std::string>& Reports() const { return reports_; }
    long long ProgressValue() const { return progress_; }
    long long ProgressMax() const { return progressMax_; }

    // A line for the record only (the paths a message looked for): written to the stream, never
    // shown as a message.
    void Note(const std::string& text);

    // Where the report goes; by default the stream of the messages. The program sends it to
    // stdout, so that the messages stream (stderr) holds only what needs a person.
    void SetReportStream(std::ostream& report) { report_ = &report; }
    // A line of the report of a run: its summary, and what it did that needs nobody (a log left
    // for a later run, a log with nothing to import). Never shown as a message.
    void Report(const std::string& text);

    void Message(const std::string& text, const std::string& title = {}) override;
    // Goes to the report.
    void Remark(const std::string& text) override { Report(text); }
    // Never waits: answers No to a yes/no question and Cancel otherwise, so nothing is
    // overwritten, deleted or opened without a person. The question and its answer go to the report.
    shared::Answer Ask(const std::string& text, shared::QuestionButtons buttons, shared::Answer defaultAnswer) override;
    void StatusText(const std::string& text) override;
    void Progress(long long value, long long max) override;
    // Escape here never aborts a database load or a recalculation (see AbortExport).
    bool AbortRequested() override { return false; }
    void ProcessEvents() override {}

protected:
    // Every line the sink writes or shows goes through here; a task line that is not written
    // (SetProgressWritten) still passes, so that a window can show it.
    virtual void Write(const std::string& text);

private:
    void WriteProgress(const std::string& text);

    std::ostream* out_;
    std::ostream* report_;
    std::string caption_;
    std::string curTask_;
    std::vector<std::string> messages_;
    std::vector<std::string> reports_;
    long long progress_ = 0;
    long long progressMax_ = 0;
    bool cancelVisible_ = false;
    bool abortExport_ = false;
    bool progressWritten_ = true;
    // A task line is passing through Write without reaching the stream.
    bool holdingLine_ = false;
};

} // namespace exporting
