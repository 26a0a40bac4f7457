#pragma once
// A template-site run over a small collection, writing into a fresh HTML folder with one-line
// templates, for the tests of the single page writers.

#include "export/ExportDriver.h"
#include "stats/StatsFixture.h"
#include "stats/StatisticsResults.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"
#include "templatesite/TemplateExport.h"
#include "views/DisplayState.h"

#include <filesystem>
#include <string>

namespace testsupport {

struct TemplatePagesRun
{
    TempHome home;
    std::filesystem::path templates = home.path() / "templates";
    std::filesystem::path html = home.path() / "html";
    // The built-in categories, all displayed, three weapons; no player, map or game yet.
    statstest::CollectionBuilder builder;
    store::Collection& collection = builder.c;
    shared::SelectionState selection;
    RecordingUserInterface ui;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    views::ViewContext view{collection, selection, results, display, controls, ui};
    exporting::ExportRequest request{exporting::ExportRunMode::Unattended, collection.KVOptions, collection, selection,
                                     ui};
    exporting::ExportSession session{request, collection.KVOptions,       collection, selection, ui, {},
                                     {},      site::PageWriting(ui, true)};

    TemplatePagesRun()
    {
        std::filesystem::create_directories(templates);
        std::filesystem::create_directories(html);
        collection.KVOptions.HTMLDir = html.string() + "/";
        collection.KVOptions.DefaultTemplate = 1;
    }

    // Every kind gets the top "TOP" and the bottom "BOTTOM".
    void WriteTemplates() const
    {
        for (int kind = 1; kind <= 15; ++kind)
            if (const auto files = templatesite::TemplateFilesOfKind(kind)) {
                home.Write("templates/" + std::string(files->Top), "TOP\r\n");
                home.Write("templates/" + std::string(files->Bottom), "BOTTOM\r\n");
            }
    }

    templatesite::TemplateSiteRun Run(templatesite::TemplateSiteSwitches switches = {})
    {
        return templatesite::TemplateSiteRun(session, view, templates, switches, {});
    }

    std::string Page(const std::string& name) const { return ReadFileBytes(html / name); }
};

// The page between the "TOP" and "BOTTOM" template lines, CR LF line ends as written.
inline std::string BodyOf(const std::string& page)
{
    const std::string top = "TOP\r\n";
    const auto begin = page.find(top);
    const auto end = page.rfind("BOTTOM\r\n");
    if (begin == std::string::npos || end == std::string::npos || end < begin + top.size())
        return "(no frame)";
    return page.substr(begin + top.size(), end - begin - top.size());
}

} // namespace testsupport
