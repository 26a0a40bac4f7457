// Loads one input as a death-message file of the program folder.

#include "FuzzSupport.h"
#include "logimport/DeathMessages.h"
#include "support/RecordingUserInterface.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::WriteFile("Fuzz.kvl", fuzzsupport::View(data, size));
    testsupport::RecordingUserInterface ui;
    logimport::DeathMessageData messages;
    logimport::LoadDeathString(messages, "Fuzz.kvl", ui);
    return 0;
}
