#pragma once
// The frame every page of the template site shares: the user's top template, the body a page
// writer prints, and the user's bottom template with its creation stamp and credit line.
//
// Pages are UTF-8. A template file that is valid UTF-8 is used as it is; any other is text in the
// Windows code page 1252 (as templates written on Windows are) and is converted to UTF-8.
// A page is collected in memory and put on disk by EndTemplatePage through the plain site's
// page writing, so a locked page is retried a bounded number of times and then reported.

#include "shared/SelectionState.h"
#include "site/PageFrame.h"
#include "store/Collection.h"
#include "store/KVOptions.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace templatesite {

// The top and bottom file names of a page kind (1 .. 15, no 12).
struct TemplateFileNames
{
    std::string_view Top;
    std::string_view Bottom;
};

// The file names of a kind; none for a number that names no kind.
std::optional<TemplateFileNames> TemplateFilesOfKind(int kind);

// The lines of a template file: a line ends at CR or CR LF; a lone LF stays inside its line.
// A last line without an end is a line; an empty file has none.
std::vector<std::string> SplitTemplateLines(std::string_view bytes);

// "MM-DD-YYYY [hh:mm:ss]" of a local time.
std::string TemplateTimeStamp(const std::tm& local);

// The line with its first "DateTime" (exact case) replaced by the stamp; other lines unchanged.
std::string StampDateTime(std::string_view line, const std::tm& local);

// The credit line written before every bottom line that holds "</body>" in any case.
std::string CreditLine();

// The message of a template file that is not there.
std::string TemplateNotFoundMessage(const std::filesystem::path& file);

class TemplateFrame
{
public:
    // programFolder is where the default templates are (DefaultTemplate 1); otherwise they are
    // read from the HTML folder of the options.
    TemplateFrame(const store::KVOptions& options, site::PageWriting& writing, std::filesystem::path programFolder);

    // Replaces the loaded pair with the pair of a kind. A file that is missing, or there but not
    // read (another user's link, no permission, replaced at every try, a loop of links), is told
    // once: to the person when interactive, on the status output when unattended or while the
    // pages are staged (the export then publishes nothing: see MissingTemplates); that half stays
    // empty.
    // Bottom lines are stamped with the local time of now.
    void LoadTemplate(int kind, std::time_t now);
    void LoadTemplate(int kind);

    // Starts the page of that name in the HTML folder with the top lines.
    void BeginTemplatePage(std::string pageName);
    // One body line; CR LF follows it.
    void Line(std::string_view text);
    // Body text that continues the current line.
    void Text(std::string_view text);
    // Adds the bottom lines with the credit line and writes the page. False when it could not
    // be written (reported through the page writing); the page is not in WrittenPages then.
    bool EndTemplatePage();

    // Every template file this frame was asked for and did not read, each once.
    const std::set<std::string>& MissingTemplates() const { return missing_; }
    // Of those, the ones that are not there.
    const std::set<std::string>& TemplatesNotFound() const { return notFound_; }
    // And the others: why each was not read, and what to do.
    const std::vector<std::string>& TemplatesNotRead() const { return notRead_; }

    const std::vector<std::string>& TopTemplateLines() const { return top_; }
    const std::vector<std::string>& BottomTemplateLines() const { return bottom_; }
    const std::string& PageContent() const { return content_; }

private:
    std::vector<std::string> ReadTemplate(const std::filesystem::path& file);

    const store::KVOptions& options_;
    site::PageWriting& writing_;
    std::filesystem::path programFolder_;
    std::vector<std::string> top_;
    std::vector<std::string> bottom_;
    std::set<std::string> missing_;
    std::set<std::string> notFound_;
    std::vector<std::string> notRead_;
    std::string pageName_;
    std::string content_;
    bool open_ = false;
};

// The page-safe form of every player row (see site::ConvertPlayerNamesToHTMLPlayerNames):
// names from logs are fully escaped wherever they reach a page.
std::vector<std::string> EscapeNamesForHTML(const store::PlayerTable& players, const store::ClanTable& clans);

// All weapons, clans not as players, and the game and map selection of the export range.
void SetExportRange(const store::KVOptions& options, const store::GameTable& games, const store::MapTable& maps,
                    shared::SelectionState& selection);

} // namespace templatesite
