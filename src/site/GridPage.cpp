#include "site/GridPage.h"

#include "site/HtmlText.h"
#include "site/PageFrame.h"

#include <ctime>
#include <string_view>
#include <system_error>

namespace site {

namespace fs = std::filesystem;
using shared::Index;

namespace {

constexpr std::string_view Eol = "\r\n";
constexpr std::string_view CopyFailedText = "Some file could not be copied to the html dir!";

// A folder option as a path; an empty option is the program folder.
fs::path FolderOf(const std::string& option, const fs::path& programFolder)
{
    return option.empty() ? programFolder : fs::path(option);
}

std::string WithTrailingSeparator(const fs::path& folder)
{
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

} // namespace

void MakeGridHTMLDir(store::KVOptions& options, const fs::path& programFolder, shared::UserInterface& ui)
{
    if (options.HTMLDir.empty())
        options.HTMLDir = WithTrailingSeparator(FolderOf(options.DataDir, programFolder) / "HTML");
    const fs::path folder(options.HTMLDir);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder, ec))
            ui.Message(std::string(CopyFailedText));
    }
    for (const char* name : {"main.html", "velm.jpg", "game.jpg", "map.jpg", "wall.jpg"}) {
        const fs::path source = programFolder / name;
        if (!fs::is_regular_file(source, ec))
            continue;
        const fs::path target = folder / name;
        // A site's own front page is never replaced by the program folder's.
        const bool isFrontPage = std::string_view(name) == "main.html";
        if (isFrontPage && fs::exists(target, ec))
            continue;
        std::error_code copyError;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, copyError);
        if (copyError)
            ui.Message(std::string(CopyFailedText));
    }
}

std::string GridAsHtmlTable(const views::GridModel& grid)
{
    std::string out;
    for (Index r = 0; r < grid.Rows(); ++r) {
        out += "<TR>";
        for (Index k = 0; k < grid.Cols(); ++k) {
            out += "<TD align=right>";
            const std::string text = EscapeHtml(grid.TextMatrix(r, k));
            if (r != 0 && k != 0) {
                out += text;
                out += "</TD>";
            } else {
                out += "<LEFT>";
                out += text;
                out += "</LEFT>";
            }
        }
        out += "</TR>";
        out += Eol;
        out += Eol;
    }
    out += "</TABLE>";
    out += Eol;
    return out;
}

views::GridExportResult MnHTML_Click(const views::GridModel& grid, store::KVOptions& options, const PageStyle& style,
                                     const fs::path& programFolder, shared::UserInterface& ui)
{
    MakeGridHTMLDir(options, programFolder, ui);
    const std::time_t now = std::time(nullptr);
    std::tm created{};
    localtime_r(&now, &created);
    // The logos only when a site export has put them into the folder's "images".
    PageStyle pageStyle = style;
    pageStyle.ShowTopLogo = style.ShowTopLogo && DecorationInPlace(options, options.TopLogo);
    pageStyle.ShowBotLogo = style.ShowBotLogo && DecorationInPlace(options, options.BotLogo);
    std::string page = PageHead(options, pageStyle, "Results");
    page += GridAsHtmlTable(grid);
    page += PageFoot(options, pageStyle, "", "", created);
    return views::WriteGridExportFile(fs::path(options.HTMLDir) / "qresult.html", page, ui);
}

} // namespace site
