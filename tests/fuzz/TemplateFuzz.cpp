// Loads one input as a pair of page templates (the top template, a separator line "--8<--",
// the bottom template) and writes a page with them.

#include "FuzzSupport.h"
#include "site/PageFrame.h"
#include "store/Collection.h"
#include "shared/UserInterface.h"
#include "templatesite/TemplateFrame.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int Kind = 15; // any kind reads its pair the same way
    const auto files = templatesite::TemplateFilesOfKind(Kind);
    const auto [top, bottom] = fuzzsupport::CutInTwo(fuzzsupport::View(data, size));
    fuzzsupport::WriteFile(std::string(files->Top), top);
    fuzzsupport::WriteFile(std::string(files->Bottom), bottom);

    store::KVOptions options;
    options.HTMLDir = fuzzsupport::Home().string() + "/";
    shared::SilentUserInterface ui; // what the page writing says is not looked at
    site::PageWriting writing{ui};
    templatesite::TemplateFrame frame{options, writing, fuzzsupport::Home()};
    frame.LoadTemplate(Kind, 958053839);
    frame.BeginTemplatePage("fuzz.html");
    frame.Line("<p>body</p>");
    frame.EndTemplatePage();
    return 0;
}
