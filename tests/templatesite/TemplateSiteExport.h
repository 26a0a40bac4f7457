#pragma once
// A template export of a collection built in memory into home/site, through the export driver,
// with the template site's own writers and a recording graph-image service. Every template
// kind is one line: "<html><body>" on top, "</body></html>" below.

#include "export/ExportDriver.h"
#include "stats/StatsFixture.h"
#include "support/RecordingGraphImages.h"
#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"
#include "templatesite/TemplateExport.h"
#include "templatesite/TemplateFrame.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace templatetest {

namespace fs = std::filesystem;

struct SiteExport
{
    statstest::CollectionBuilder b;
    testsupport::TempHome home;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    testsupport::RecordingUserInterface ui;
    testsupport::RecordingGraphImages images;
    fs::path site = home.path() / "site";
    fs::path programFolder = home.path() / "program";
    // Only the sections under test write: the front page is left out unless asked for.
    bool realFrontPage = false;
    // The patch name of the export (the first patch of the collection as the tree lists it).
    std::string firstPatchName;
    // How pages reach the disk (empty: the ordinary write).
    std::function<std::error_code(const fs::path&, const std::string&)> writePageFile;

    SiteExport()
    {
        fs::create_directories(site);
        auto& options = b.c.KVOptions;
        options.HTMLDir = site.string() + "/";
        options.UseTemplate = 1;
        options.DefaultTemplate = 1;
        options.ExRange = 0;
        options.SortBy = shared::TypeOfScoreId::Frags;
        options.ExRanking = 0;
        for (int kind = 1; kind <= 15; ++kind)
            if (const auto files = templatesite::TemplateFilesOfKind(kind)) {
                home.Write("program/templates/" + std::string(files->Top), "<html><body>\r\n");
                home.Write("program/templates/" + std::string(files->Bottom), "</body></html>\r\n");
            }
    }

    // A game of the game table; its id is 10 + its index.
    shared::Id AddGame(const std::string& name)
    {
        auto& c = b.c;
        const auto id = static_cast<shared::Id>(10 + c.GameCount);
        c.GameIDs.push_back(id);
        c.GameNames.push_back(name);
        ++c.GameCount;
        c.GameCapacity = c.GameCount;
        return id;
    }

    exporting::ExportOutcome Run(templatesite::TemplateSiteSwitches switches = {}, templatesite::ExportAbort abort = {})
    {
        views::ViewContext view{b.c, selection, results, display, controls, ui};
        exporting::ExportRequest request(exporting::ExportRunMode::RealTime, b.c.KVOptions, b.c, selection, ui);
        request.ProgramFolder = programFolder;
        request.GraphImages = &images;
        request.FirstPatchName = firstPatchName;
        request.WritePageFile = writePageFile;
        templatesite::TemplateSiteSettings settings;
        settings.View = &view;
        settings.Switches = switches;
        settings.Abort = std::move(abort);
        settings.TemplateFolder = templatesite::DefaultTemplateFolder(request.ProgramFolder);
        templatesite::SetTemplateSections(settings.Sections);
        if (!realFrontPage)
            settings.Sections.WriteFrontPage = [](templatesite::TemplateSiteRun&) { return true; };
        request.TemplateSite = [&settings](exporting::ExportSession& session) {
            return templatesite::ExportHTMLWithTemplates(session, settings);
        };
        return exporting::ExportHtml(request);
    }

    // The pages and graph images this run has written so far (into the staging folder), in the
    // order written, and where they went; a test's Escape can watch them.
    std::vector<std::string> written;
    std::vector<fs::path> writtenTo;
    void RecordWrittenPages()
    {
        writePageFile = [this](const fs::path& file, const std::string& bytes) {
            std::ofstream(file, std::ios::binary) << bytes;
            written.push_back(file.filename().string());
            writtenTo.push_back(file);
            return std::error_code();
        };
    }
    bool Wrote(const std::string& page) const
    {
        return std::find(written.begin(), written.end(), page) != written.end();
    }

    // Where the pages of a run wait until all of them are written: beside the site, or inside it
    // when beside it cannot be.
    fs::path Staging() const { return site::BesideStagingFolder(site); }
    fs::path InsideStaging() const { return site / std::string(site::InsideStagingFolderName); }

    // Every file of the site, images included, with what it holds.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> contents;
        for (const auto& entry : fs::recursive_directory_iterator(site))
            if (entry.is_regular_file())
                contents[entry.path().lexically_relative(site).generic_string()] =
                    testsupport::ReadFileBytes(entry.path());
        return contents;
    }

    std::set<std::string> Pages() const
    {
        std::set<std::string> pages;
        for (const auto& e : fs::directory_iterator(site))
            if (e.path().extension() == ".html")
                pages.insert(e.path().filename().string());
        return pages;
    }
    std::string Read(const std::string& page) const { return testsupport::ReadFileBytes(site / page); }
    // The page between the template lines and the credit line.
    std::string Body(const std::string& page) const
    {
        const std::string html = Read(page);
        const std::string top = "<html><body>\r\n";
        const std::string bottom = templatesite::CreditLine() + "\r\n</body></html>\r\n";
        if (!html.starts_with(top) || !html.ends_with(bottom))
            return "(no frame) " + html;
        return html.substr(top.size(), html.size() - top.size() - bottom.size());
    }
    std::string Said() const
    {
        std::string text;
        for (const auto* list : {&ui.messages, &ui.statusTexts})
            for (const auto& line : *list)
                text += line + "\n";
        return text;
    }
};

} // namespace templatetest
