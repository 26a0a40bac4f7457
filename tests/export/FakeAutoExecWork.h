#pragma once
// A stand-in for the store, the import and the export of an unattended run: records each call
// and answers as a test sets it up.

#include "export/AutoExecRun.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakeAutoExecWork : public exporting::AutoExecWork
{
public:
    std::vector<std::string> calls;
    std::string openMessage, newMessage, exportMessage, saveMessage;
    std::map<std::string, std::string> importFailures;          // log path -> message
    std::set<std::string> storedInPart;                         // logs of which only some maps were stored
    std::map<std::string, std::int64_t> storedNoMap;            // log path -> its maps, none of which was stored
    std::map<std::string, std::vector<long long>> skippedLines; // log path -> lines its reader left out
    std::function<void()> onSave;                               // runs as the save does
    std::function<void()> onExport;                             // runs as the export does
    bool exportEndsRun = false;
    // The failed export published nothing.
    bool exportSiteUnchanged = false;
    long long playerCount = 5;
    exporting::ImportCounts perLog{1, 1, 3, 4}; // what each log that is read adds
    int logsRead = 0;
    long long linesSkipped = 0; // over the logs read
    std::string fileName;
    // The file the Save As dialog gives an untitled database; empty: the dialog is cancelled.
    std::string saveAsName;
    int minKills = -1;
    // The records the open database holds, and those the run gave it for its save.
    std::vector<store::ReadLogRecord> records, recording;
    std::string recordsMessage, recordMessage; // failures of loading and of recording them

    exporting::StepResult OpenDataBase(const std::string& path) override
    {
        calls.push_back("open " + path);
        if (openMessage.empty())
            fileName = path;
        return {openMessage};
    }
    exporting::StepResult NewDataBase() override
    {
        calls.push_back("new");
        fileName = "/data/[Untitled].kvd";
        return {newMessage};
    }
    std::string DataBaseFileName() const override { return fileName; }
    void SetMinKillsPerMap(int value) override { minKills = value; }
    exporting::LogReadResult ImportLog(const std::string& path, const exporting::AutoExecSettings& settings) override
    {
        calls.push_back("import " + path + " " + std::to_string(settings.LogType) + " " + settings.PatchName);
        if (storedInPart.count(path)) {
            exporting::LogReadResult partial{false, "The log " + path + " was stored only in part."};
            partial.StoredInPart = true;
            return partial;
        }
        if (const auto none = storedNoMap.find(path); none != storedNoMap.end()) {
            exporting::LogReadResult read{true, {}};
            read.StoredNoMap = true;
            read.MapsFound = none->second;
            return read;
        }
        const auto failure = importFailures.find(path);
        if (failure == importFailures.end()) {
            ++logsRead;
            exporting::LogReadResult read{true, {}};
            if (const auto skipped = skippedLines.find(path); skipped != skippedLines.end()) {
                read.SkippedLines = skipped->second;
                linesSkipped += static_cast<long long>(skipped->second.size());
            }
            return read;
        }
        return {false, failure->second};
    }
    exporting::ImportCounts Imported() const override
    {
        return {perLog.Games * logsRead, perLog.Maps * logsRead, perLog.Players * logsRead, perLog.FragRows * logsRead,
                linesSkipped};
    }
    long long PlayerCount() const override { return playerCount; }
    exporting::StepResult ExportHtml(const exporting::AutoExecSettings&) override
    {
        calls.push_back("export");
        if (onExport)
            onExport();
        return {exportMessage, exportEndsRun, exportSiteUnchanged};
    }
    exporting::StepResult SaveDataBase() override
    {
        calls.push_back("save " + fileName);
        if (onSave)
            onSave();
        return {saveMessage};
    }
    exporting::StepResult LoadLogRecords(std::vector<store::ReadLogRecord>& out) override
    {
        out = records;
        return {recordsMessage};
    }
    exporting::StepResult RecordLogs(const std::vector<store::ReadLogRecord>& added) override
    {
        if (!recordMessage.empty())
            return {recordMessage};
        recording = added;
        return {};
    }
    exporting::StepResult SaveDataBaseAs() override
    {
        calls.push_back("save as");
        if (saveAsName.empty())
            return {"cancelled"};
        fileName = saveAsName;
        return SaveDataBase();
    }
};

} // namespace testsupport
