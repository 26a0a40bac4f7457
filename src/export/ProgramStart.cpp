/*
 * Sets up an unattended autoexec run. The program INI is loaded into a run context, the work
 * object's options are pulled back into usable ranges, and the autoexec file is then run with that
 * context, that work and the status sink. CheckIniStartOptions has to run before RunAutoExec,
 * because the run reads those options when it opens or creates its database.
 */
#include "export/ProgramStart.h"

#include "export/ProgramAutoExecWork.h"
#include "shared/ProgramIni.h"

#include <system_error>

namespace fs = std::filesystem;

namespace exporting {

void CheckIniStartOptions(store::KVOptions& o)
{
    // Each value out of its range is replaced by a fixed default, and a value in range is kept.
    // For example, 0 or 101 becomes 25, while 40 stays 40.
    if (o.LineThickness < 1 || o.LineThickness > 100)
        o.LineThickness = 25;
    if (o.MinKillsPerMap < 0)
        o.MinKillsPerMap = 1;
    if (o.ColWidth < 10 || o.ColWidth > 3000)
        o.ColWidth = 1000;
    if (o.GraphRes < 0 || o.GraphRes > 20000)
        o.GraphRes = 400;
    std::error_code ec;
    // ec only keeps is_directory from throwing. An error is read as "not a folder", so the
    // application folder is taken instead.
    if (!fs::is_directory(o.DataDir, ec))
        o.DataDir = store::AppDir();
    if (!fs::is_directory(o.LogDir, ec))
        o.LogDir = store::AppDir();
    if (o.OnlyTopXPlayer != 0 && o.OnlyTopXPlayer != 1)
        o.OnlyTopXPlayer = 0;
}

AutoExecRunResult RunUnattended(const std::string& autoExecFile, const fs::path& programFolder, StatusSink& status,
                                bool windowAvailable)
{
    AutoExecRunContext context;
    context.ProgramFolder = programFolder;
    context.WindowAvailable = windowAvailable;
    // A damaged INI file is deleted and its defaults taken; the run's database comes from the
    // autoexec file in any case.
    shared::KorvaloIniLoad(programFolder, context.Ini);

    ProgramAutoExecWork work(status);
    CheckIniStartOptions(work.Options());
    return RunAutoExec(autoExecFile, context, work, status);
}

} // namespace exporting
