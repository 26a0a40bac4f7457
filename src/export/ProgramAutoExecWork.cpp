#include "export/ProgramAutoExecWork.h"

#include "export/AutoExecExport.h"

namespace exporting {

namespace {
std::string NotAvailable(const std::string& what)
{
    return what + " is not available yet.";
}
} // namespace

ProgramAutoExecWork::ProgramAutoExecWork(StatusSink& status) : status_(status)
{
    handles_.KVOptions = store::StartupKVOptions();
}

StepResult ProgramAutoExecWork::OpenDataBase(const std::string& path)
{
    handles_.DataBaseFileName = path;
    return {NotAvailable("Opening the database " + path)};
}

StepResult ProgramAutoExecWork::NewDataBase()
{
    return {NotAvailable("Creating a new database")};
}

void ProgramAutoExecWork::SetMinKillsPerMap(int minKills)
{
    handles_.KVOptions.MinKillsPerMap = static_cast<std::int16_t>(minKills);
}

LogReadResult ProgramAutoExecWork::ImportLog(const std::string& path, const AutoExecSettings&)
{
    return {false, NotAvailable("Importing the log " + path)};
}

StepResult ProgramAutoExecWork::ExportHtml(const AutoExecSettings& settings)
{
    return ExportHtmlForAutoExec(settings);
}

StepResult ProgramAutoExecWork::SaveDataBase()
{
    return {NotAvailable("Saving the database")};
}

} // namespace exporting
