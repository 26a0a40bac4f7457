// Reads and checks one input as an autoexec file.

#include "FuzzSupport.h"
#include "export/AutoExecFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    exporting::ParseAutoExecFile(std::string(fuzzsupport::View(data, size)), fuzzsupport::Home());
    return 0;
}
