#pragma once
// The unattended run on the owner of the program's state: what the run's steps need of the
// store, the import and the export, done through a Program.

#include "export/AutoExecRun.h"
#include "export/StatusSink.h"
#include "program/Program.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace program {

// A file a run made, as it made it.
struct MadeFile
{
    std::filesystem::path Path;
    struct stat Made
    {
    };
};

// Removes the file unless it is no longer the one made, as made: another file in its place, or
// written since (a save into it replaces it). Returns whether it went.
bool RemoveIfAsMade(const MadeFile& made);

class ProgramAutoExecWork : public exporting::AutoExecWork
{
public:
    // Works on program; status is the run's status sink, which program reports to meanwhile;
    // windowAvailable: a display can show the program's window after the run.
    ProgramAutoExecWork(Program& program, exporting::StatusSink& status, bool windowAvailable)
        : program_(program), status_(status), windowAvailable_(windowAvailable)
    {
    }

    exporting::StepResult OpenDataBase(const std::string& path) override;
    exporting::StepResult NewDataBase() override;
    std::string DataBaseFileName() const override { return program_.Collection().DataBaseFileName; }
    void SetMinKillsPerMap(int minKills) override;
    exporting::LogReadResult ImportLog(const std::string& path, const exporting::AutoExecSettings& settings) override;
    exporting::ImportCounts Imported() const override;
    long long PlayerCount() const override { return program_.Collection().PlayerCount; }
    exporting::StepResult ExportHtml(const exporting::AutoExecSettings& settings) override;
    exporting::StepResult SaveDataBase() override;
    // The windows' Save As dialog (Hooks().ChooseSaveFile) names the collection; without one the
    // run refuses as it does without a display.
    exporting::StepResult SaveDataBaseAs() override;
    exporting::StepResult LoadLogRecords(std::vector<store::ReadLogRecord>& records) override;
    exporting::StepResult RecordLogs(const std::vector<store::ReadLogRecord>& records) override;

    // The file of the new untitled collection the run made where no file was; nothing when it
    // made none.
    const std::optional<MadeFile>& MadeUntitled() const { return madeUntitled_; }

private:
    Program& program_;
    exporting::StatusSink& status_;
    bool windowAvailable_;
    // The maps from this index on came in by this run's imports.
    shared::Index firstImportedMap_ = 0;
    long long skippedLines_ = 0;
    std::optional<MadeFile> madeUntitled_;
};

} // namespace program
