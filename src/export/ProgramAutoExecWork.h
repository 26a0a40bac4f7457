#pragma once
// The unattended run on the program's own collection: the database store, the log import and
// the HTML export.

#include "export/AutoExecRun.h"
#include "logimport/DataBaseImportStore.h"
#include "logimport/ImportState.h"
#include "shared/Types.h"
#include "store/Collection.h"
#include "store/DataBaseFile.h"

namespace exporting {

class ProgramAutoExecWork : public AutoExecWork
{
public:
    explicit ProgramAutoExecWork(StatusSink& status);

    store::KVOptions& Options() { return collection_.KVOptions; }

    StepResult OpenDataBase(const std::string& path) override;
    StepResult NewDataBase() override;
    std::string DataBaseFileName() const override { return collection_.DataBaseFileName; }
    void SetMinKillsPerMap(int minKills) override;
    LogReadResult ImportLog(const std::string& path, const AutoExecSettings& settings) override;
    ImportCounts Imported() const override;
    long long PlayerCount() const override { return collection_.PlayerCount; }
    StepResult ExportHtml(const AutoExecSettings& settings) override;
    StepResult SaveDataBase() override;

private:
    StatusSink& status_;
    store::Collection collection_;
    logimport::ImportState importState_;
    logimport::DataBaseImportStore importStore_;
    shared::TableView currentView_ = shared::TableView::Ranking;
    store::DataBaseHooks hooks_;
    // The maps from this index on came in by this run's imports.
    shared::Index firstImportedMap_ = 0;
};

} // namespace exporting
