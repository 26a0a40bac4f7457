#pragma once
// The look of one export's pages, built by the export driver from the options before the first
// page is written and only read by the page writers.

#include "shared/Types.h"

#include <string>

namespace site {

struct PageStyle
{
    std::string PageQuote = "\""; // put around attribute values
    std::string PageTableStart;   // table start tag plus the general font tag
    std::string PageBodyTag;      // the body tag with colours and wallpaper
    bool ShowTopLogo = true;      // false when the export could not put TopLogo into "images"
    bool ShowBotLogo = true;      // the same for BotLogo
    shared::Id ExportSortID = 0;  // the category the exported tables are sorted by
    std::string ExportSortName;
    std::string GenFontOpen; // "<FONT FACE=\"...\">" for the general font, "" without one
    std::string GenFontClose;
    std::string SpecFontOpen; // the same for the special font
    std::string SpecFontClose;
    std::string ImagesDir; // the HTML folder + "images/"
};

} // namespace site
