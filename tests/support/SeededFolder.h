#pragma once
// The test's program folder (KORVALO_HOME) with the files Korvalo ships brought into it, as the
// start brings them.

#include "shared/ProgramFolder.h"

#include <filesystem>

namespace testsupport {

inline std::filesystem::path SeededProgramFolder()
{
    const std::filesystem::path folder = shared::MakeProgramFolder();
    shared::SeedProgramFolder(folder);
    return folder;
}

} // namespace testsupport
