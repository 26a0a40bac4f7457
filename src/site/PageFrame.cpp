/*
 * Frames and writes the site's pages. PageHead and PageFoot give each page the same styled head
 * and footer, and HtmlPage collects a page between them and hands the finished bytes to
 * WritePageFile. Writes can be staged: BeginStagedPages picks a staging folder beside the site or
 * inside it. WritePageFile then redirects files there through PageTarget and records them in the
 * shared PageWriting. PublishStagedPages renames them into the site, images first, and
 * DiscardStagedPages drops them. The rest builds page paths, checks files in place, escapes the
 * name tables and sets the selection for an export range.
 */
#include "site/PageFrame.h"

#include "shared/Descriptor.h"
#include "shared/FileKind.h"
#include "shared/NumberFormat.h"
#include "shared/ProgramFolder.h"
#include "shared/Text.h"
#include "site/HtmlText.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {
namespace {

constexpr std::string_view Crlf = "\r\n";

void AddLine(std::string& out, std::string_view text)
{
    out += text;
    out += Crlf;
}

// A computed font size: its number text, with one blank before it when it is not negative.
std::string SizeText(double size)
{
    // With n 12, n + 8 gives " 20"; with n 0, n - 2 gives "-2".
    std::string text = shared::PlainNumberText(size);
    return size < 0 ? text : " " + text;
}

std::tm LocalTime(std::time_t t)
{
    // localtime_r fills this local struct, not the C library's shared static one.
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// Written with plain system calls: a stream would take and give back a buffer of its own for
// every page. An older page is written over and cut to the new length.
std::error_code WriteWholeFile(const std::filesystem::path& file, const std::string& bytes)
{
    // errno is cleared first, so a failing call that sets no errno is reported as EIO.
    const auto failure = [] { return std::error_code(errno != 0 ? errno : EIO, std::generic_category()); };
    errno = 0;
    // O_CREAT without O_TRUNC opens an existing file as it is. The truncate after the write cuts
    // any longer old content, so a shorter page leaves no tail from the last one.
    shared::Descriptor out(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (out.get() < 0 || !shared::WriteAll(out.get(), bytes))
        return failure();
    // A device has no length to cut (EINVAL).
    if (::ftruncate(out.get(), static_cast<off_t>(bytes.size())) != 0 && errno != EINVAL)
        return failure();
    // An error that shows up only when the file is closed also counts as a failed write.
    if (out.Close() != 0)
        return failure();
    return {};
}

// Whether two spellings name the same folder ("site/" and "site", "a/./b" and "a/b").
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // The comparison is textual only: "site/" normalizes to an empty file name, and its parent
    // "site" then matches. A link and its target do not compare equal.
    const auto plain = [](const std::filesystem::path& p) {
        auto normal = p.lexically_normal();
        return normal.has_filename() ? normal : normal.parent_path();
    };
    return plain(a) == plain(b);
}

// A page another program holds busy may be free a moment later; a folder or a file without
// permission stays so, and is reported at once.
bool IsPassing(const std::error_code& error)
{
    // Only busy, try-again and interrupted errors are retried; any other error ends the write
    // after its first attempt.
    return error == std::errc::text_file_busy || error == std::errc::device_or_resource_busy ||
           error == std::errc::resource_unavailable_try_again || error == std::errc::interrupted;
}

} // namespace

std::string PageDateText(const std::tm& local)
{
    char buffer[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900. The text is month, day,
    // year.
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return buffer;
}

std::string PageTimeText(const std::tm& local)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string PageHead(const store::KVOptions& options, const PageStyle& style, std::string_view pageTitle)
{
    const std::string& q = style.PageQuote;
    // The number drives the computed heading sizes, while the setting text itself goes into BODY,
    // TD and TH.
    const double n = shared::LeadingNumber(options.GenFontSize);
    std::string out;
    AddLine(out, "<HTML>");
    AddLine(out, "<HEAD>");
    AddLine(out, "<META http-equiv=" + q + "Content-Type" + q + " content=" + q + "text/html; charset=utf-8" + q + ">");
    AddLine(out, "<STYLE TYPE='text/css'>");
    AddLine(out, "<!--");
    // FontSpe styles the body, headings, captions and SMALL; GenFont styles only table cells.
    AddLine(out, "BODY { font-family:" + options.FontSpe + "; font-size: " + options.GenFontSize + "px}");
    AddLine(out, "H1 { font-family:" + options.FontSpe + "; font-size: " + SizeText(n + 8) + "px}");
    AddLine(out, "H2 { font-family:" + options.FontSpe + "; font-size: " + SizeText(n + 4) + "px}");
    AddLine(out, "CAPTION { font-family:" + options.FontSpe + "; font-size: " + SizeText(n + 4) + "px}");
    AddLine(out, "TD { font-family:" + options.GenFont + "; font-size: " + options.GenFontSize + "px}");
    AddLine(out, "TH { font-family:" + options.GenFont + "; font-size: " + options.GenFontSize + "px}");
    AddLine(out, "SMALL { font-family:" + options.FontSpe + "; font-size: " + SizeText(n - 2) + "px}");
    AddLine(out, "-->");
    AddLine(out, "</STYLE>");
    AddLine(out, "<TITLE>Korvalo: The ultimate analysis/ stats tool for Quake</TITLE>");
    AddLine(out, "</HEAD>");
    AddLine(out, style.PageBodyTag);
    AddLine(out, "<center>");
    // The top logo needs both a file name and the style's consent. The top text and title are
    // printed as given, so callers escape them; the map pages do.
    if (!options.TopLogo.empty() && style.ShowTopLogo)
        AddLine(out, "<IMG SRC=" + q + "images/" + options.TopLogo + q + ">");
    if (!options.TopText.empty())
        AddLine(out, "<br><h1>" + style.SpecFontOpen + options.TopText + style.SpecFontClose + "</h1>");
    if (!pageTitle.empty())
        AddLine(out, "<br><h2>" + style.SpecFontOpen + std::string(pageTitle) + style.SpecFontClose + "</h2>");
    AddLine(out, "<br><br><br></center>");
    // The head ends with an open table for the body to fill; the table printers close it.
    AddLine(out, "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle>");
    return out;
}

std::string PageFoot(const store::KVOptions& options, const PageStyle& style, std::string_view linkText,
                     std::string_view link, const std::tm& created)
{
    const std::string& q = style.PageQuote;
    std::string out;
    // The link line appears only when there is link text; link itself is not checked.
    if (!linkText.empty())
        AddLine(out, "<br><br><small><center><A HREF=" + q + std::string(link) + q + ">" + std::string(linkText) +
                         "</A></center></small>");
    if (!options.BotLogo.empty() && style.ShowBotLogo)
        AddLine(out, "<br><br><center><IMG SRC=" + q + "images/" + options.BotLogo + q + "></center>");
    AddLine(out, "<BR><CENTER><A href=" + q + "legend.html" + q + " target=" + q + "_top" + q +
                     "><SMALL>Legend</SMALL></A></CENTER>");
    AddLine(out, "<center><br><br><small>Page created on " + PageDateText(created) + " at " + PageTimeText(created));
    AddLine(out, "<br>by <a href=" + q + std::string(KorvaloHomePage) + q + ">Korvalo</a></small>");
    AddLine(out,
            "<BR><A href=" + q + "main.html" + q + " target=" + q + "_top" + q + "><SMALL>Back To Main</SMALL></A>");
    AddLine(out, "</center></BODY></HTML>");
    return out;
}

std::filesystem::path PageTarget(const PageWriting& writing, const std::filesystem::path& page)
{
    // Without a staging folder every file is written in place. Only files directly in the site
    // folder or its images folder are redirected, keeping their file name; any other path is
    // written where it points.
    if (writing.StagingFolder.empty())
        return page;
    if (SameFolder(page.parent_path(), writing.PublishFolder))
        return writing.StagingFolder / page.filename();
    if (SameFolder(page.parent_path(), writing.PublishFolder / ImagesFolderName))
        return writing.StagingFolder / ImagesFolderName / page.filename();
    return page;
}

std::filesystem::path BesideStagingFolder(const std::filesystem::path& htmlFolder)
{
    std::error_code error;
    // The real folder: a site reached through a link stages beside the folder it names.
    auto folder = std::filesystem::weakly_canonical(htmlFolder, error);
    if (error)
        folder = std::filesystem::absolute(htmlFolder, error).lexically_normal();
    // A trailing separator leaves an empty file name; the parent is then the folder itself.
    if (!folder.has_filename())
        folder = folder.parent_path();
    // For a site folder /srv/www, the staging folder is /srv/.www followed by StagingFolderSuffix.
    return folder.parent_path() / ("." + folder.filename().string() + std::string(StagingFolderSuffix));
}

bool BeginStagedPages(const std::filesystem::path& htmlFolder, PageWriting& writing)
{
    namespace fs = std::filesystem;
    // Withdrawn stays true on every early return and is cleared only once staging is fully set up.
    writing.Withdrawn = true;
    const fs::path inside = htmlFolder / InsideStagingFolderName;
    const fs::path beside = BesideStagingFolder(htmlFolder);
    std::error_code error;
    // What a killed export left behind, in either place.
    fs::remove_all(inside, error);
    if (error) {
        writing.Ui.Message("The folder " + inside.string() + " that an earlier export left in the site could not be " +
                           "removed: " + error.message() + ". No pages were written.");
        return false;
    }
    std::error_code besideError;
    fs::remove_all(beside, besideError);
    if (!besideError)
        fs::create_directory(beside, besideError);
    // The pages can be moved from beside into the site only on the same mount: a site folder that
    // is a mount point of its own stages inside. The empty folder is moved in and back to find out.
    fs::path staging = beside;
    // The empty beside folder is renamed to the inside place and back. If the first rename fails,
    // the beside folder is removed and staging falls back inside. If only the move back fails, the
    // folder already sits inside and is used there.
    if (!besideError) {
        fs::rename(beside, inside, besideError);
        if (!besideError) {
            std::error_code backError;
            fs::rename(inside, beside, backError);
            if (backError)
                staging = inside;
        } else {
            fs::remove(beside, error);
        }
    }
    if (besideError) {
        staging = inside;
        fs::create_directory(inside, error);
        if (error) {
            writing.Ui.Message("The folder for the new pages " + inside.string() +
                               " could not be made: " + error.message() + ". No pages were written.");
            return false;
        }
        // This fallback is reported as status text only, since the export goes on.
        writing.Ui.StatusText("The new pages could not be made beside the site, in " + beside.string() + " (" +
                              besideError.message() + "): they are made in " + inside.string() +
                              " until they are published.");
    }
    // Without its images folder the staging folder is removed again, and no staging state has been
    // set yet.
    fs::create_directory(staging / ImagesFolderName, error);
    if (error) {
        fs::remove_all(staging, error);
        writing.Ui.Message("The folder for the new graph images " + (staging / ImagesFolderName).string() +
                           " could not be made. No pages were written.");
        return false;
    }
    // The state for the new export is reset only after the folders exist. PublishFolder is the
    // folder that PageTarget compares against.
    writing.PublishFolder = htmlFolder;
    writing.StagingFolder = staging;
    writing.StagedPages.clear();
    writing.StagedImages.clear();
    writing.WriteFailed = false;
    writing.FirstFailure.clear();
    writing.Withdrawn = false;
    writing.PublishedInPart = false;
    writing.PublishedFiles = 0;
    writing.StagedFiles = 0;
    return true;
}

namespace {

// Errors while removing are ignored. The staging fields are cleared either way, so later writes go
// straight to the site.
void RemoveStagingFolder(PageWriting& writing)
{
    std::error_code error;
    std::filesystem::remove_all(writing.StagingFolder, error);
    writing.StagingFolder.clear();
    writing.StagedPages.clear();
    writing.StagedImages.clear();
}

} // namespace

bool PublishStagedPages(PageWriting& writing)
{
    // Nothing is staged, so there is nothing to publish and it counts as success.
    if (writing.StagingFolder.empty())
        return true;
    namespace fs = std::filesystem;
    // Each staged file with its place in the site, the images first.
    std::vector<std::pair<fs::path, fs::path>> moves;
    // Images are moved before pages, so if the moves stop partway no newly published page refers
    // to a staged image that was not moved.
    for (const auto& name : writing.StagedImages)
        moves.emplace_back(writing.StagingFolder / ImagesFolderName / name,
                           writing.PublishFolder / ImagesFolderName / name);
    for (const auto& name : writing.StagedPages)
        moves.emplace_back(writing.StagingFolder / name, writing.PublishFolder / name);
    // Something other than a file where a file goes (a folder of that name) would stop the moves
    // halfway: it is found before anything moves.
    for (const auto& [from, to] : moves) {
        std::error_code error;
        // symlink_status looks at the entry itself, so a link in the target's place counts as not
        // a file. A target that does not exist is fine.
        const auto status = fs::symlink_status(to, error);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            // Said once by the export, with what it means for the site.
            writing.FirstFailure =
                "The file " + to.string() + " could not be put in place: something that is not a file is in its way.";
            // Nothing has moved yet, so the whole staged set is dropped and the site stays as it
            // was.
            DiscardStagedPages(writing);
            return false;
        }
    }
    bool ok = true;
    writing.StagedFiles = moves.size();
    writing.PublishedFiles = 0;
    for (const auto& [from, to] : moves) {
        std::error_code error;
        // rename replaces a regular file already at the target.
        fs::rename(from, to, error);
        if (error) {
            writing.FirstFailure = "The file " + to.string() + " could not be put in place: " + error.message() + ".";
            // A folder another user made (root's export tried once) is said to be theirs.
            struct stat folder
            {
            };
            // The ownership hint is added only for a permission error on a folder whose owner is
            // not the effective user.
            if (error == std::errc::permission_denied && ::stat(to.parent_path().c_str(), &folder) == 0 &&
                folder.st_uid != ::geteuid())
                writing.FirstFailure += " The folder " + to.parent_path().string() + " is " +
                                        shared::OwnerName(folder.st_uid) +
                                        "'s, and this user may not write in it: give it to this user (chown), or "
                                        "remove it, and the next export writes it anew.";
            // Stops at the first failed move. Files moved before it are already in the site, the
            // rest go with the staging folder, and PublishedFiles tells how many went in.
            writing.PublishedInPart = true;
            ok = false;
            break;
        }
        ++writing.PublishedFiles;
    }
    RemoveStagingFolder(writing);
    return ok;
}

void DiscardStagedPages(PageWriting& writing)
{
    // Withdrawn is set only when something was staged to drop.
    if (writing.StagingFolder.empty())
        return;
    RemoveStagingFolder(writing);
    writing.Withdrawn = true;
}

std::string NonePublishedMessage(std::string_view what, const std::string& htmlFolder, std::string_view siteState)
{
    return std::string(what) + ": none of its pages were published, and the site in " + htmlFolder + " is " +
           std::string(siteState) + ".";
}

bool WritePageFile(const std::filesystem::path& file, const std::string& bytes, PageWriting& writing,
                   std::string_view what)
{
    const std::filesystem::path target = PageTarget(writing, file);
    // A file counts as staged when PageTarget sent it elsewhere.
    const bool staged = target != file;
    // A staged export that failed once publishes nothing: the rest is not worth a try.
    if (staged && writing.WriteFailed)
        return false;
    // PageWriting can supply its own writer; without one, WriteWholeFile is used.
    const auto write = writing.WriteFile ? writing.WriteFile : WriteWholeFile;
    // A MaxAttempts below 1 still allows one attempt.
    const int attempts = writing.MaxAttempts < 1 ? 1 : writing.MaxAttempts;
    std::error_code error;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        error = write(target, bytes);
        if (!error) {
            if (staged) {
                // PageTarget redirects only into the staging folder or its images folder, so a
                // file not directly in the staging folder is an image. Only its bare name is
                // recorded for publishing.
                const bool image = target.parent_path() != writing.StagingFolder;
                (image ? writing.StagedImages : writing.StagedPages).insert(file.filename().string());
            }
            return true;
        }
        // With MaxAttempts 3 and a busy file, attempts 1 and 2 pause or ask the user, and the
        // third failure is reported without a pause. Other errors break at once.
        if (!IsPassing(error) || attempt == attempts)
            break;
        // Unattended, it sleeps for UnattendedPause; otherwise the user is shown
        // PageAccessDeniedMessage before the next try.
        if (writing.Unattended)
            std::this_thread::sleep_for(writing.UnattendedPause);
        else
            writing.Ui.Message(std::string(PageAccessDeniedMessage));
    }
    const std::string failure =
        "Could not write the " + std::string(what) + " " + file.string() + ": " + error.message() + ".";
    // WriteFailed is set for in-place writes too, but only staged writes are skipped once it is
    // set.
    writing.WriteFailed = true;
    // A staged failure is kept, first one only, for the export to report once; an in-place failure
    // is shown at once.
    if (staged) {
        if (writing.FirstFailure.empty())
            writing.FirstFailure = failure;
    } else {
        writing.Ui.Message(failure);
    }
    return false;
}

// The head is built and the time taken at construction, so the footer shows when the page was
// begun, not when it was written.
HtmlPage::HtmlPage(const store::KVOptions& options, const PageStyle& style, std::string pageName,
                   std::string_view pageTitle)
    : options_(options), style_(style), pageName_(std::move(pageName)), content_(PageHead(options, style, pageTitle)),
      created_(std::time(nullptr))
{
}

void HtmlPage::Line(std::string_view text) { AddLine(content_, text); }

// Appends without a line end, so several calls share one line.
void HtmlPage::Text(std::string_view text) { content_ += text; }

// Each call appends another footer to content_. The name enters WrittenPages only after a
// successful write, staged or not.
bool HtmlPage::End(std::string_view linkText, std::string_view link, PageWriting& writing)
{
    content_ += PageFoot(options_, style_, linkText, link, LocalTime(created_));
    if (!WritePageFile(PagePath(options_, pageName_), content_, writing))
        return false;
    writing.WrittenPages.insert(pageName_);
    return true;
}

std::filesystem::path PagePath(const store::KVOptions& options, std::string_view pageName)
{
    return std::filesystem::path(shared::FileInFolder(options.HTMLDir, pageName));
}

bool HTMLFileExists(const store::KVOptions& options, std::string_view fileName)
{
    std::error_code error;
    return std::filesystem::is_regular_file(PagePath(options, fileName), error);
}

bool DecorationInPlace(const store::KVOptions& options, std::string_view name)
{
    // A name that is not a bare file name is reported as not in place without looking.
    if (!shared::IsBareFileName(name))
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(options.HTMLDir) / "images" / name, error);
}

std::vector<std::string> ConvertPlayerNamesToHTMLPlayerNames(const store::PlayerTable& players,
                                                             const store::ClanTable& clans)
{
    // Rows 1 to PlayerCount plus ClanCount are filled where PlayerNames has them. Row 0 and every
    // row past that stay empty, and the list has 11 entries past top.
    const auto top = players.PlayerCount + clans.ClanCount;
    std::vector<std::string> safe(static_cast<std::size_t>(top + 11));
    for (shared::Index row = 1; row <= top && row < static_cast<shared::Index>(players.PlayerNames.size()); ++row)
        safe[static_cast<std::size_t>(row)] = EscapeHtml(players.PlayerNames[static_cast<std::size_t>(row)]);
    return safe;
}

std::vector<std::string> ConvertClanNamesToHTMLClanNames(const store::ClanTable& clans)
{
    // Clans are numbered from 1, so entry 0 stays empty, as do clans missing from ClanNames.
    std::vector<std::string> safe(static_cast<std::size_t>(clans.ClanCount + 1));
    for (shared::Index clan = 1; clan <= clans.ClanCount && clan < static_cast<shared::Index>(clans.ClanNames.size());
         ++clan)
        safe[static_cast<std::size_t>(clan)] = EscapeHtml(clans.ClanNames[static_cast<std::size_t>(clan)].Name);
    return safe;
}

void SetCurGameAndCurMap(const store::KVOptions& options, const store::GameTable& games, const store::MapTable& maps,
                         shared::SelectionState& selection)
{
    // All clears the selection to -1, LastGame picks the last game with no map, and
    // LastMapOfLastGame picks the last map and its game. When a count does not fit its ID lists,
    // or the range is any other value, the selection is left as it was.
    switch (static_cast<shared::ExportRange>(options.ExRange)) {
    case shared::ExportRange::All:
        selection.SelectedGameID = -1;
        selection.SelectedMapID = -1;
        selection.SelectedMapIndex = -1;
        break;
    case shared::ExportRange::LastGame:
        if (games.GameCount < 1 || static_cast<std::size_t>(games.GameCount) > games.GameIDs.size())
            return;
        selection.SelectedGameID = games.GameIDs[static_cast<std::size_t>(games.GameCount - 1)];
        selection.SelectedMapID = -1;
        selection.SelectedMapIndex = -1;
        break;
    case shared::ExportRange::LastMapOfLastGame: {
        if (maps.MapCount < 1 || static_cast<std::size_t>(maps.MapCount) > maps.MapIDs.size() ||
            static_cast<std::size_t>(maps.MapCount) > maps.MapGameIDs.size())
            return;
        const auto last = static_cast<std::size_t>(maps.MapCount - 1);
        selection.SelectedGameID = maps.MapGameIDs[last];
        selection.SelectedMapID = maps.MapIDs[last];
        selection.SelectedMapIndex = maps.MapCount - 1;
        break;
    }
    default: break;
    }
}

} // namespace site
