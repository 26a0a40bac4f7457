// Reads one input as the program's INI file.

#include "FuzzSupport.h"
#include "shared/ProgramIni.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::WriteFile(std::string(shared::ProgramIniFileName), fuzzsupport::View(data, size));
    shared::ProgramIni ini;
    shared::KorvaloIniLoad(fuzzsupport::Home(), ini);
    return 0;
}
