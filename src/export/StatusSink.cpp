/*
 * Writes the status of a windowless run to text streams. Task lines and messages go to out_, and
 * report lines go to report_. Every line passes through the virtual Write, so a subclass that
 * overrides it sees each one. When progress writing is off, WriteProgress sets holdingLine_ for
 * one call, and the base Write then drops that line from the stream.
 */
#include "export/StatusSink.h"

#include <iostream>

namespace exporting {

std::string StatusLines(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both a lone CR and a CR LF pair become one "\n". For example, "a\r\nb\rc" gives
        // "a\nb\nc".
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

StatusSink::StatusSink(std::ostream& out) : out_(&out), report_(&out) {}

StatusSink::StatusSink() : out_(&std::cerr), report_(&std::cerr) {}

void StatusSink::Write(const std::string& text)
{
    if (holdingLine_)
        return;
    *out_ << text << '\n';
    out_->flush();
}

void StatusSink::WriteProgress(const std::string& text)
{
    // holdingLine_ is reset after the call, so later messages and notes still reach the stream.
    holdingLine_ = !progressWritten_;
    Write(text);
    holdingLine_ = false;
}

void StatusSink::AppendTaskLine(const std::string& line)
{
    curTask_ += '\n';
    curTask_ += StatusLines(line);
    WriteProgress(StatusLines(line));
}

void StatusSink::Note(const std::string& text) { Write(StatusLines(text)); }

void StatusSink::Report(const std::string& text)
{
    reports_.push_back(StatusLines(text));
    // When reports share the message stream, the line goes through Write, so an override sees it
    // too.
    if (report_ == out_) {
        Write(reports_.back());
        return;
    }
    *report_ << reports_.back() << '\n';
    report_->flush();
}

void StatusSink::EscapePressed()
{
    abortExport_ = true;
    curTask_ = std::string(StatusEscapeText);
    Write(curTask_);
}

void StatusSink::Message(const std::string& text, const std::string& title)
{
    messages_.push_back(StatusLines(text));
    Write(title.empty() ? messages_.back() : title + ": " + messages_.back());
}

shared::Answer StatusSink::Ask(const std::string& text, shared::QuestionButtons buttons, shared::Answer)
{
    // The default answer passed in is ignored: YesNo gives No, and any other set of buttons gives
    // Cancel.
    const shared::Answer answer =
        buttons == shared::QuestionButtons::YesNo ? shared::Answer::No : shared::Answer::Cancel;
    // The safe answer needs nobody: it goes with the report. What it leaves undone, its caller says.
    Report(StatusLines(text) + (answer == shared::Answer::No ? " - answered No: nobody is there to answer."
                                                             : " - cancelled: nobody is there to answer."));
    return answer;
}

void StatusSink::StatusText(const std::string& text)
{
    curTask_ = StatusLines(text);
    WriteProgress(curTask_);
}

void StatusSink::Progress(long long value, long long max)
{
    // The values are only stored for a window to read. Nothing is written to a stream.
    progress_ = value;
    progressMax_ = max;
}

} // namespace exporting
