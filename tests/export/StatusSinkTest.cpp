#include "export/StatusSink.h"

#include <gtest/gtest.h>

#include <sstream>

using shared::Answer;
using shared::QuestionButtons;

TEST(StatusSink, WritesTaskLinesAndMessagesAndNeverWaits)
{
    std::ostringstream out;
    exporting::StatusSink sink(out);
    sink.StatusText("Read variables of autoexec config file.\rOK!");
    sink.StatusText("Loading database!");
    sink.AppendTaskLine("OK");
    EXPECT_EQ(sink.CurTask(), "Loading database!\nOK");
    sink.Message("Database not found! Check autoexec file!");
    EXPECT_EQ(sink.Messages(), std::vector<std::string>{"Database not found! Check autoexec file!"});

    // The safe answer: nothing is overwritten, deleted or opened.
    EXPECT_EQ(sink.Ask("This file exists. Overwrite it?", QuestionButtons::YesNo, Answer::Yes), Answer::No);
    EXPECT_EQ(sink.Ask("Go on?", QuestionButtons::OkCancel, Answer::Ok), Answer::Cancel);

    EXPECT_EQ(out.str(), "Read variables of autoexec config file.\nOK!\n"
                         "Loading database!\nOK\n"
                         "Database not found! Check autoexec file!\n"
                         "This file exists. Overwrite it? - answered No: nobody is there to answer.\n"
                         "Go on? - cancelled: nobody is there to answer.\n");
}

TEST(StatusSink, EscapeAsksOnlyTheExportToStop)
{
    std::ostringstream out;
    exporting::StatusSink sink(out);
    sink.EscapePressed();
    EXPECT_TRUE(sink.AbortExport());
    EXPECT_FALSE(sink.AbortRequested());
    EXPECT_EQ(sink.CurTask(), "Escape has been pressed: Aborting ... ");
    sink.ClearAbortExport();
    EXPECT_FALSE(sink.AbortExport());
}

// A run nobody watches keeps its stream to what must be read: the task lines (the progress) stay on
// the sink for a window to show, while messages, answers and notes are written as ever.
TEST(StatusSink, WithoutProgressOnlyMessagesAnswersAndNotesAreWritten)
{
    std::ostringstream out;
    exporting::StatusSink sink(out);
    sink.SetProgressWritten(false);
    sink.StatusText("Loading database!");
    sink.AppendTaskLine("OK");
    sink.StatusText("Calculating...");
    EXPECT_EQ(sink.CurTask(), "Calculating...");
    sink.Message("Could not read the log /logs/a.log");
    sink.Ask("Overwrite?", QuestionButtons::YesNo, Answer::Yes);
    sink.Note("Summary: no collection was opened");
    sink.StatusText("Ready");
    EXPECT_EQ(out.str(), "Could not read the log /logs/a.log\n"
                         "Overwrite? - answered No: nobody is there to answer.\n"
                         "Summary: no collection was opened\n");
}

// The program writes the report of a run (its summary, the answers nobody gave, what needs nobody)
// to stdout and keeps stderr for what needs a person, so that cron mails only what does.
TEST(StatusSink, TheReportHasAStreamOfItsOwn)
{
    std::ostringstream errors;
    std::ostringstream report;
    exporting::StatusSink sink(errors);
    sink.SetReportStream(report);
    sink.StatusText("Loading database!");
    sink.Message("Could not read the log /logs/a.log");
    sink.Note("Looked for: /logs/a.log");
    sink.Ask("Overwrite?", QuestionButtons::YesNo, Answer::Yes);
    sink.Report("Nothing to import: /logs/b.log is empty.\rSummary: no collection was opened");
    EXPECT_EQ(errors.str(), "Loading database!\nCould not read the log /logs/a.log\nLooked for: /logs/a.log\n");
    EXPECT_EQ(report.str(), "Overwrite? - answered No: nobody is there to answer.\n"
                            "Nothing to import: /logs/b.log is empty.\nSummary: no collection was opened\n");
    EXPECT_EQ(sink.Messages(), std::vector<std::string>{"Could not read the log /logs/a.log"});
}
