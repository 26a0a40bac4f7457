#pragma once
// The unattended run on the program's own collection: the database store, the log import and
// the HTML export.

#include "export/AutoExecRun.h"
#include "store/Collection.h"
#include "store/DataBaseHandles.h"
#include "logimport/ImportState.h"

namespace exporting {

class ProgramAutoExecWork : public AutoExecWork
{
public:
    explicit ProgramAutoExecWork(StatusSink& status);

    store::KVOptions& Options() { return handles_.KVOptions; }

    StepResult OpenDataBase(const std::string& path) override;
    StepResult NewDataBase() override;
    std::string DataBaseFileName() const override { return handles_.DataBaseFileName; }
    void SetMinKillsPerMap(int minKills) override;
    LogReadResult ImportLog(const std::string& path, const AutoExecSettings& settings) override;
    long long PlayerCount() const override { return collection_.PlayerCount; }
    StepResult ExportHtml(const AutoExecSettings& settings) override;
    StepResult SaveDataBase() override;

private:
    StatusSink& status_;
    store::DataBaseHandles handles_;
    store::Collection collection_;
    logimport::ImportState importState_;
};

} // namespace exporting
