// Loads one input as a death-message file of the program folder.

#include "FuzzSupport.h"
#include "logimport/DeathMessages.h"
#include "shared/UserInterface.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::WriteFile("Fuzz.kvl", fuzzsupport::View(data, size));
    shared::SilentUserInterface ui; // what the reader says is not looked at
    logimport::DeathMessageData messages;
    logimport::LoadDeathString(messages, "Fuzz.kvl", ui);
    return 0;
}
