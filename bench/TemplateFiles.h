#pragma once
// Bare template files for the template-site benchmarks: every page kind's top and bottom, so the
// pages are written whole and the figures measure the pages, not the templates.

#include "templatesite/TemplateFrame.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline void WriteBareTemplates(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (int kind = 1; kind <= 15; ++kind)
        if (const auto files = templatesite::TemplateFilesOfKind(kind)) {
            std::ofstream(folder / std::string(files->Top), std::ios::binary) << "<html><body>\r\n";
            std::ofstream(folder / std::string(files->Bottom), std::ios::binary) << "</body></html>\r\n";
        }
}

} // namespace bench
