#pragma once
// The start of the program without its windows: the start values of the options, and the
// unattended run on the program's own store, import and export.

#include "export/AutoExecRun.h"
#include "store/KVOptions.h"

#include <filesystem>
#include <string>

namespace exporting {

// Repairs the start values of the options before any database is opened, so that a database
// created at the start takes valid ones.
void CheckIniStartOptions(store::KVOptions& options);

// Reads the program INI file and runs the autoexec file on the program's own collection.
AutoExecRunResult RunUnattended(const std::string& autoExecFile, const std::filesystem::path& programFolder,
                                StatusSink& status, bool windowAvailable);

} // namespace exporting
