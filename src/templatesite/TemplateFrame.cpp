/*
 * Loads the top and bottom template pair of a page kind, frames a page body between them and
 * writes the page. A TemplateFrame is used in order: LoadTemplate reads the kind's two files from
 * the program folder or the HTML folder through ReadTemplate and stamps DateTime into the bottom
 * lines; BeginTemplatePage starts the page with the top lines; Line and Text append the body;
 * EndTemplatePage appends the bottom lines, writes the file and records its name in the shared
 * PageWriting. Templates that cannot be read are reported once per file, and in a staged export
 * they mark the whole write as failed.
 */
#include "templatesite/TemplateFrame.h"

#include "shared/FileKind.h"
#include "shared/FolderWay.h"
#include "shared/ProgramFolder.h"
#include "shared/Text.h"
#include "shared/TextFile.h"

#include <algorithm>
#include <cstdint>
#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace templatesite {

namespace {

// Generous for pages written on one line; a template past them is damaged or hostile.
constexpr std::size_t TemplateMaxLineBytes = 1024 * 1024;
// The over-size message divides by 1024 * 1024, so this cap is reported as "16 MB".
constexpr std::uintmax_t TemplateMaxFileBytes = 16 * 1024 * 1024;

// Pairs a kind number with the names of its top and bottom template files.
struct KindFiles
{
    int Kind;
    TemplateFileNames Files;
};

// There is no kind 12, so TemplateFilesOfKind returns nullopt for 12 and for any number outside 1
// to 15.
constexpr std::array<KindFiles, 14> Kinds{{
    {1, {"ranktop.tpl", "rankbot.tpl"}},
    {2, {"hightop.tpl", "highbot.tpl"}},
    {3, {"debtop.tpl", "debbot.tpl"}},
    {4, {"maptop.tpl", "mapbot.tpl"}},
    {5, {"inddebtop.tpl", "inddebbot.tpl"}},
    {6, {"indhightop.tpl", "indhighbot.tpl"}},
    {7, {"indmaptop.tpl", "indmapbot.tpl"}},
    {8, {"selboxtop1.tpl", "selboxbot1.tpl"}},
    {9, {"selboxtop2.tpl", "selboxbot2.tpl"}},
    {10, {"indmaintop.tpl", "indmainbot.tpl"}},
    {11, {"legendtop.tpl", "legendbot.tpl"}},
    {13, {"mbntop.tpl", "mbnbot.tpl"}},
    {14, {"indmbntop.tpl", "indmbnbot.tpl"}},
    {15, {"dbinfotop.tpl", "dbinfobot.tpl"}},
}};

// StampDateTime replaces only the first occurrence in a line; any later ones stay literal.
constexpr std::string_view DateTimeToken = "DateTime";

// Whether the line holds "</body>" in any case.
bool HoldsBodyEnd(std::string_view line)
{
    constexpr std::string_view BodyEnd = "</body>";
    // Each '<' is tried in turn, and the tag is compared case-insensitively, so "</BODY>" matches.
    // Once fewer than 7 bytes follow a '<', no later '<' can fit the tag either, so the scan
    // stops.
    for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
        if (line.size() - at < BodyEnd.size())
            return false;
        if (std::equal(BodyEnd.begin(), BodyEnd.end(), line.begin() + static_cast<std::ptrdiff_t>(at),
                       [](char want, char c) {
                           return want == static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                       }))
            return true;
    }
    return false;
}

std::tm LocalTime(std::time_t when)
{
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&when, &local);
    return local;
}

} // namespace

std::optional<TemplateFileNames> TemplateFilesOfKind(int kind)
{
    for (const auto& entry : Kinds)
        if (entry.Kind == kind)
            return entry.Files;
    return std::nullopt;
}

std::vector<std::string> SplitTemplateLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    // Lines end at CR or CRLF, and a lone LF stays inside its line. For example, "a\r\nb\rc" gives
    // "a", "b", "c", and "a\r" gives only "a". Empty input gives no lines.
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r')) + 1);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find('\r', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        // Skipping the LF right after a CR makes CRLF a single break instead of two.
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

std::string TemplateTimeStamp(const std::tm& local)
{
    // The result is the date, a space, then the time in brackets.
    return site::PageDateText(local) + " [" + site::PageTimeText(local) + "]";
}

std::string StampDateTime(std::string_view line, const std::tm& local)
{
    const auto at = line.find(DateTimeToken);
    if (at == std::string_view::npos)
        return std::string(line);
    // For example, "Updated DateTime." becomes "Updated " + the stamp + ".".
    std::string stamped(line.substr(0, at));
    stamped += TemplateTimeStamp(local);
    stamped += line.substr(at + DateTimeToken.size());
    return stamped;
}

std::string CreditLine()
{
    return "<BR><p align='right'><SMALL>Page created by <A HREF=\"" + std::string(site::KorvaloHomePage) +
           "\">Korvalo</A></SMALL></p>";
}

std::string TemplateNotFoundMessage(const std::filesystem::path& file)
{
    return "Template file not found: " + file.string();
}

TemplateFrame::TemplateFrame(const store::KVOptions& options, site::PageWriting& writing,
                             std::filesystem::path programFolder)
    : options_(options), writing_(writing), programFolder_(std::move(programFolder))
{
}

std::vector<std::string> TemplateFrame::ReadTemplate(const std::filesystem::path& file)
{
    // Templates are read through the links of this user and root only, each judged as it is
    // followed, those of the HTML folder as well: root's run for an account (its program folder, or
    // the site folder it names) would publish whatever file of root's that account's link names.
    const shared::OpenedOnOwnWay opened = shared::OpenOnOwnWay(file);
    std::string notRead;
    shared::CappedTextRead read;
    if (opened.Refused) {
        notRead = "Template file not read: " + shared::LinkNotFollowedText(file, *opened.Refused) + ".";
    } else if (!opened.Kind.empty()) {
        notRead = "Template file not read: " + file.string() + " is " + opened.Kind + ", no file.";
    } else if (opened.Fd.get() < 0) {
        // ENOENT and ENOTDIR both count as "not found", so these files are kept apart from other
        // read errors in notFound_.
        notRead = opened.Error == ENOENT || opened.Error == ENOTDIR
                      ? TemplateNotFoundMessage(file)
                      : "Template file " + shared::CannotReadText(file, opened.Error) + ".";
    } else {
        // Lines past the cap are left out (each one reported); the pages are written without them.
        read = shared::ReadCappedText(opened.Fd.get(), TemplateMaxLineBytes, TemplateMaxFileBytes,
                                      /*dropOverlong=*/true);
        // errno is taken straight after the read, before building the messages, which could change
        // it.
        const int readError = errno;
        if (read.Result == shared::CappedTextRead::Outcome::FileTooLarge)
            notRead = "Template file not read: " + file.string() + " is larger than " +
                      std::to_string(TemplateMaxFileBytes / (1024 * 1024)) + " MB, which no template is.";
        else if (!read.Ok())
            notRead = "Template file " + shared::CannotReadText(file, readError) + ".";
    }
    const auto tell = [this](const std::string& message) {
        if (writing_.Unattended)
            writing_.Ui.StatusText(message);
        else
            writing_.Ui.Message(message);
    };
    if (!notRead.empty()) {
        // missing_ makes each failing file count once per frame: only its first failure is
        // recorded and told.
        const bool first = missing_.insert(file.string()).second;
        // A not-found file is only collected in notFound_. Every other failure message is kept in
        // notRead_.
        const bool notFound = notRead == TemplateNotFoundMessage(file);
        if (first && notFound)
            notFound_.insert(file.string());
        if (first && !notFound)
            notRead_.push_back(notRead);
        // A page without its frame is no page of the site: an export that stages its pages writes
        // no further one and names every file it lacks once, at its end.
        if (!writing_.StagingFolder.empty()) {
            // When staging, the export is marked failed and the message goes to the status output
            // instead of a dialog, which keeps the run going so it can name every missing file.
            writing_.WriteFailed = true;
            if (first)
                writing_.Ui.StatusText(notRead);
            return {};
        }
        if (first)
            tell(notRead);
        return {};
    }
    // Dropped lines are reported on each read of the file, not only the first, since missing_
    // covers only unread files.
    for (const std::int64_t line : read.Dropped)
        tell("Line " + std::to_string(line) + " of the template " + file.string() + " is longer than " +
             std::to_string(TemplateMaxLineBytes) + " bytes and was left out.");
    const std::string& bytes = read.Bytes;
    // Pages are UTF-8. A template that is not UTF-8 was written in the Windows code page 1252.
    if (!shared::IsUtf8(bytes))
        return SplitTemplateLines(shared::Cp1252ToUtf8(bytes));
    return SplitTemplateLines(bytes);
}

void TemplateFrame::LoadTemplate(int kind, std::time_t now)
{
    // Both halves are cleared first, so an unknown kind or an unreadable file leaves an empty
    // frame instead of the previous kind's.
    top_.clear();
    bottom_.clear();
    const auto files = TemplateFilesOfKind(kind);
    if (!files)
        return;
    // With DefaultTemplate 1 the shipped templates in the program folder are used; any other value
    // reads them from the HTML folder.
    const std::string& folder = options_.DefaultTemplate == 1 ? programFolder_.native() : options_.HTMLDir;
    top_ = ReadTemplate(shared::FileInFolder(folder, files->Top));
    bottom_ = ReadTemplate(shared::FileInFolder(folder, files->Bottom));
    const auto local = LocalTime(now);
    // Only the bottom lines are stamped, so DateTime in a top template stays as written.
    for (auto& line : bottom_)
        if (line.find(DateTimeToken) != std::string::npos)
            line = StampDateTime(line, local);
}

void TemplateFrame::LoadTemplate(int kind) { LoadTemplate(kind, std::time(nullptr)); }

void TemplateFrame::BeginTemplatePage(std::string pageName)
{
    pageName_ = std::move(pageName);
    content_.clear();
    // Room for both templates and a body of some size, instead of growing to it step by step.
    std::size_t frame = 1024;
    // Each template line is counted with 2 more bytes for its CRLF, plus 1024 for the body.
    for (const auto* lines : {&top_, &bottom_})
        for (const auto& line : *lines)
            frame += line.size() + 2;
    content_.reserve(frame);
    open_ = true;
    for (const auto& line : top_)
        Line(line);
}

void TemplateFrame::Line(std::string_view text)
{
    content_ += text;
    content_ += "\r\n";
}

void TemplateFrame::Text(std::string_view text) { content_ += text; }

bool TemplateFrame::EndTemplatePage()
{
    // Without a BeginTemplatePage this writes nothing. Clearing open_ before the write means a
    // failed page cannot be ended a second time.
    if (!open_)
        return false;
    open_ = false;
    // The credit is built once and goes right before every bottom line that holds "</body>".
    static const std::string credit = CreditLine();
    for (const auto& line : bottom_) {
        if (HoldsBodyEnd(line))
            Line(credit);
        Line(line);
    }
    // A page that fails to write is not entered in WrittenPages, so PageWritten reports false for
    // it.
    if (!site::WritePageFile(site::PagePath(options_, pageName_), content_, writing_))
        return false;
    writing_.WrittenPages.insert(pageName_);
    return true;
}

std::vector<std::string> EscapeNamesForHTML(const store::PlayerTable& players, const store::ClanTable& clans)
{
    return site::ConvertPlayerNamesToHTMLPlayerNames(players, clans);
}

void SetExportRange(const store::KVOptions& options, const store::GameTable& games, const store::MapTable& maps,
                    shared::SelectionState& selection)
{
    // The weapon filter and the clan grouping are reset before the current game and map are set
    // from the options.
    selection.WeaponFilter = 0;
    selection.ClansAsPlayers = false;
    site::SetCurGameAndCurMap(options, games, maps, selection);
}

} // namespace templatesite
