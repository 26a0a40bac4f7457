#pragma once
// A small collection with everything a section of the plain site needs around it: the
// table views' state, a page style, safe names and a folder for the pages.

#include "site/PageFrame.h"
#include "site/PageStyle.h"
#include "stats/StatisticsResults.h"
#include "stats/StatsFixture.h"
#include "views/DisplayState.h"

#include "support/RecordingUserInterface.h"
#include "support/SiteLinks.h"
#include "support/TempHome.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace sitetest {

struct Sections
{
    testsupport::TempHome home;
    statstest::CollectionBuilder b;
    shared::SelectionState selection;
    stats::StatisticsResults results;
    views::DisplayState display;
    views::MainControls controls;
    testsupport::RecordingUserInterface ui;
    views::ViewContext view{b.c, selection, results, display, controls, ui};
    site::PageStyle style;
    site::PageWriting writing{ui};
    std::vector<std::string> names;

    explicit Sections(shared::Index weapons = 3) : b(weapons)
    {
        b.c.KVOptions.HTMLDir = home.path().string() + "/";
        b.c.KVOptions.ExIndvPlayer = 1;
        style.ExportSortID = shared::TypeOfScoreId::Frags;
        style.ExportSortName = "Frags";
        style.PageTableStart = "<center><TABLE BORDER=1>";
    }

    store::KVOptions& Options() { return b.c.KVOptions; }
    // The safe names, as the driver builds them before the first section.
    void MakeNames() { names = site::ConvertPlayerNamesToHTMLPlayerNames(b.c, b.c); }
    // Writing fails for the pages named.
    void RefusePages(std::set<std::string> refused)
    {
        writing.MaxAttempts = 1;
        writing.WriteFile = [refused](const std::filesystem::path& file, const std::string& bytes) {
            if (refused.contains(file.filename().string()))
                return std::make_error_code(std::errc::io_error);
            std::ofstream(file, std::ios::binary) << bytes;
            return std::error_code();
        };
    }

    std::set<std::string> Pages() const
    {
        std::set<std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            pages.insert(entry.path().filename().string());
        return pages;
    }
    std::string Read(const std::string& page) const { return testsupport::ReadFileBytes(home.path() / page); }
};

} // namespace sitetest
