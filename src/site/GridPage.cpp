#include "site/GridPage.h"

#include "site/HtmlText.h"
#include "site/PageFrame.h"

#include "shared/FileReplacing.h"
#include "shared/FolderWay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>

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

std::string MakeGridHTMLDir(store::KVOptions& options, const fs::path& programFolder, shared::UserInterface& ui)
{
    if (options.HTMLDir.empty())
        options.HTMLDir = WithTrailingSeparator(FolderOf(options.DataDir, programFolder) / "HTML");
    const fs::path folder(options.HTMLDir);
    // A folder that takes no file is told once, with the reason: every copy and the page would
    // fail after it for the same one.
    const auto refuse = [&](const std::string& why) {
        const std::string message = std::string(CopyFailedText) + "\rThe HTML folder " + folder.string() + " " + why;
        ui.Message(message);
        return message;
    };
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        // A file where the folder should be is named as what it is, not as "File exists".
        const fs::path named = folder.has_filename() ? folder : folder.parent_path();
        if (std::error_code look; fs::exists(named, look) && !fs::is_directory(named, look))
            ec = std::make_error_code(std::errc::not_a_directory);
        else if (!ec && !fs::is_directory(folder, look))
            ec = std::make_error_code(std::errc::not_a_directory);
        if (ec)
            return refuse("could not be made: " + ec.message() + ".");
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return refuse("cannot be written: " + std::string(std::strerror(errno)) + ".");
    std::string failed;
    const auto fail = [&](const char* name, const std::string& why) {
        failed += std::string(failed.empty() ? "" : ", ") + name + " (" + why + ")";
    };
    for (const char* name : {"main.html", "velm.jpg", "game.jpg", "map.jpg", "wall.jpg"}) {
        const fs::path target = folder / name;
        // A site's own front page is never replaced by the program folder's, nor is a link there.
        const bool isFrontPage = std::string_view(name) == "main.html";
        if (isFrontPage && fs::exists(fs::symlink_status(target, ec)))
            continue;
        // Read from the program folder as the site export reads its decorations: through the links
        // of this user and root only.
        const fs::path source = programFolder / name;
        const shared::ReadOnOwnWay in = shared::ReadFileOnOwnWay(source);
        if (in.Refused) {
            fail(name, shared::LinkNotFollowedText(source, *in.Refused));
            continue;
        }
        if (in.Missing)
            continue;
        if (!in.Read()) {
            fail(name, shared::CannotReadText(source, in.Error));
            continue;
        }
        // Put in place whole and as a new file: a link in the folder under the name is replaced,
        // never written through, and the copy is readable as the umask lets new files be.
        if (const shared::FileResult written = shared::WriteFileReplacing(target, in.Bytes); !written)
            fail(name, written.Reason);
    }
    if (!failed.empty())
        ui.Message(std::string(CopyFailedText) + "\rInto " + folder.string() + ": " + failed + ".");
    return {};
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
    if (std::string refused = MakeGridHTMLDir(options, programFolder, ui); !refused.empty()) {
        views::GridExportResult result;
        result.File = fs::path(options.HTMLDir) / "qresult.html";
        result.Message = std::move(refused);
        return result;
    }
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
