#include "views/GridExports.h"

#include "shared/FileReplacing.h"
#include "site/HtmlText.h"
#include "site/PageFrame.h"

#include <ctime>
#include <fstream>
#include <system_error>

namespace views {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Eol = "\r\n";
constexpr std::string_view CopyFailedText = "Some file could not be copied to the html dir!";

// A folder option as a path; an empty option is the program folder.
fs::path FolderOf(const std::string& option, const fs::path& programFolder)
{
    return option.empty() ? programFolder : fs::path(option);
}

GridExportResult Write(const fs::path& file, std::string_view text, shared::UserInterface& ui)
{
    GridExportResult result;
    result.File = file;
    const shared::FileResult written = shared::WriteFileReplacing(file, text);
    if (written) {
        result.Written = true;
        return result;
    }
    result.Message = "Could not write " + file.string() + ": " + written.Reason;
    ui.Message(result.Message);
    return result;
}

std::string WithTrailingSeparator(const fs::path& folder)
{
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

} // namespace

void MakeHTMLDir(store::KVOptions& options, const fs::path& programFolder, shared::UserInterface& ui)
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

std::string GridAsHtmlTable(const GridModel& grid)
{
    std::string out;
    for (Index r = 0; r < grid.Rows(); ++r) {
        out += "<TR>";
        for (Index k = 0; k < grid.Cols(); ++k) {
            out += "<TD align=right>";
            const std::string text = site::EscapeHtml(grid.TextMatrix(r, k));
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

std::string GridAsTabTable(const GridModel& grid, std::string_view gameText, std::string_view mapText)
{
    std::string out;
    out += "Game: ";
    out += gameText;
    out += Eol;
    out += "Map: ";
    out += mapText;
    out += Eol;
    for (Index r = 0; r < grid.Rows(); ++r) {
        for (Index k = 0; k < grid.Cols(); ++k) {
            out += grid.TextMatrix(r, k);
            out += '\t';
        }
        out += Eol;
    }
    return out;
}

GridExportResult MnHTML_Click(const GridModel& grid, store::KVOptions& options, const site::PageStyle& style,
                              const fs::path& programFolder, shared::UserInterface& ui)
{
    MakeHTMLDir(options, programFolder, ui);
    const std::time_t now = std::time(nullptr);
    std::tm created{};
    localtime_r(&now, &created);
    // The logos only when a site export has put them into the folder's "images".
    site::PageStyle pageStyle = style;
    pageStyle.ShowTopLogo = style.ShowTopLogo && site::DecorationInPlace(options, options.TopLogo);
    pageStyle.ShowBotLogo = style.ShowBotLogo && site::DecorationInPlace(options, options.BotLogo);
    std::string page = site::PageHead(options, pageStyle, "Results");
    page += GridAsHtmlTable(grid);
    page += site::PageFoot(options, pageStyle, "", "", created);
    return Write(fs::path(options.HTMLDir) / "qresult.html", page, ui);
}

GridExportResult MnTab_Click(const GridModel& grid, const store::KVOptions& options, const fs::path& programFolder,
                             std::string_view gameText, std::string_view mapText, shared::UserInterface& ui)
{
    return Write(FolderOf(options.DataDir, programFolder) / "qresults.xls", GridAsTabTable(grid, gameText, mapText),
                 ui);
}

} // namespace views
