#pragma once
// The frame every page of the plain site shares: the head with its inline style sheet, the
// body tag, the top logo and headings, an open table for the page to fill, and the foot with
// the back link, the bottom logo, the legend and front-page links and the creation stamp.
//
// A page is collected in memory and put on disk by End, so a page that cannot be written
// leaves no half-written file behind. Every line ends in CR LF. Pages are UTF-8 and say so.

#include "shared/SelectionState.h"
#include "shared/UserInterface.h"
#include "site/PageStyle.h"
#include "store/Collection.h"
#include "store/KVOptions.h"

#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace site {

// The address of the program's home page in the credit line.
inline constexpr std::string_view KorvaloHomePage = "https://korvalo.org/";
// Where comments, suggestions and bug reports go (Help > "Mail").
inline constexpr std::string_view KorvaloMailLink = "mailto:feedback@korvalo.org";

// The message shown while another program holds a page open.
inline constexpr std::string_view PageAccessDeniedMessage =
    "Access of file denied! Close file (browser + page still open?) and press ok!";

// "MM-DD-YYYY" and "HH:MM:SS" of a local time, whatever the locale.
std::string PageDateText(const std::tm& local);
std::string PageTimeText(const std::tm& local);

// The head of a page up to and including the open table. pageTitle is page text: names from a
// log in it must already be escaped. Option texts are written as they stand.
std::string PageHead(const store::KVOptions& options, const PageStyle& style, std::string_view pageTitle);
// The foot from the back link (none when linkText is empty) to the end of the document.
std::string PageFoot(const store::KVOptions& options, const PageStyle& style, std::string_view linkText,
                     std::string_view link, const std::tm& created);

// How pages reach the disk.
struct PageWriting
{
    explicit PageWriting(shared::UserInterface& ui, bool unattended = false) : Ui(ui), Unattended(unattended) {}

    shared::UserInterface& Ui;
    // An unattended run shows nothing it would wait on: it pauses between attempts instead.
    bool Unattended = false;
    int MaxAttempts = 5;
    std::chrono::milliseconds UnattendedPause{500};
    // Puts the bytes into the file, replacing it; the error of the attempt. Tests replace it.
    std::function<std::error_code(const std::filesystem::path&, const std::string&)> WriteFile;
    // The page names HtmlPage::End has written in this export, so pages link only what exists.
    std::set<std::string> WrittenPages;
    // While StagingFolder is set, a page meant for PublishFolder (or a graph image meant for its
    // "images") is written into StagingFolder (or its "images") under its own name;
    // PublishStagedPages moves them all into place at the end of the export.
    std::filesystem::path PublishFolder;
    std::filesystem::path StagingFolder;
    std::set<std::string> StagedPages;
    std::set<std::string> StagedImages;
    // Set when a page could not be written: the export must not publish what it has.
    bool WriteFailed = false;
    // While pages are staged, the first file that could not be written and why ("Could not write
    // the page <file>: <reason>."). It is not shown as it happens: the export that publishes
    // nothing says it once, at its end, and writes no further file (a full disk would fail them
    // all).
    std::string FirstFailure;
    // Set when this export ends without putting anything of it in the site (its staged files
    // were thrown away, or staging could not begin): the site is as the export found it.
    bool Withdrawn = false;
    // Set when publishing stopped at a file that could not be moved into place (FirstFailure says
    // which and why) after others had been: the site holds PublishedFiles of this export's
    // StagedFiles new files, and old ones beside them.
    bool PublishedInPart = false;
    std::size_t PublishedFiles = 0;
    std::size_t StagedFiles = 0;
};

// The folder of the site's pictures, inside the HTML folder; the graph images are staged in a
// folder of the same name inside the staging folder.
inline constexpr std::string_view ImagesFolderName = "images";

// The staging folder lies beside the HTML folder, so that a web server serving the site never
// sees half of an export, and a run that is killed leaves nothing inside the site. Its name is
// made from the HTML folder's: "/srv/www/stats" stages in "/srv/www/.stats.korvalo-new". When
// the parent folder cannot hold it (no write permission, another file system), the export
// stages inside the HTML folder in InsideStagingFolderName instead.
inline constexpr std::string_view StagingFolderSuffix = ".korvalo-new";
inline constexpr std::string_view InsideStagingFolderName = ".korvalo-pages";

// Where an export of htmlFolder stages beside it.
std::filesystem::path BesideStagingFolder(const std::filesystem::path& htmlFolder);

// Removes what a killed export left in either staging place of htmlFolder, makes an empty staging
// folder (beside the HTML folder where it can, else inside, which the status line says) with its
// "images", and points writing at it. False, after a message, when it cannot be made.
bool BeginStagedPages(const std::filesystem::path& htmlFolder, PageWriting& writing);
// Moves every staged graph image over the image of the same name in the HTML folder's "images",
// then every staged page over the page of the same name, each in one step, and removes the
// staging folder. The images go first, so a new page never links an image that is not there yet.
// False when a file could not be moved, with FirstFailure naming it for the export's one message:
// when something other than a file stands where one goes, nothing is moved (Withdrawn); a move
// that fails later leaves the files moved before it published (PublishedInPart).
bool PublishStagedPages(PageWriting& writing);
// Removes the staging folder with the files of an export that will not be published; the HTML
// folder stays as it was.
void DiscardStagedPages(PageWriting& writing);
// What an export that published nothing says: "<what>: none of its pages were published, and the
// site in <htmlFolder> is <siteState>."
std::string NonePublishedMessage(std::string_view what, const std::string& htmlFolder,
                                 std::string_view siteState = "as it was");
// Where the page (or graph image) of that name is written in this export: in the staging folder
// while pages are staged, else where it is published.
std::filesystem::path PageTarget(const PageWriting& writing, const std::filesystem::path& page);

// Writes bytes to file (to its place in the staging folder while pages are staged), replacing
// it. A page another program holds busy is retried up to MaxAttempts times, after the access
// message when interactive and after a pause when unattended; any other failure (a missing
// permission among them) is reported at once. False, with a text naming the file, when it could
// not be written; WriteFailed is set then. The text is a message, or, while pages are staged,
// FirstFailure (the first only: a staged export tries no file after a failure). what names the
// file in the text.
bool WritePageFile(const std::filesystem::path& file, const std::string& bytes, PageWriting& writing,
                   std::string_view what = "page");

// One page of the plain site: construct (the head), add the content, End (the foot, then disk).
class HtmlPage
{
public:
    HtmlPage(const store::KVOptions& options, const PageStyle& style, std::string pageName, std::string_view pageTitle);

    // One line of content; CR LF follows it.
    void Line(std::string_view text);
    // Content that continues the current line.
    void Text(std::string_view text);

    // Appends the foot and writes the page into the HTML folder. False when it could not be
    // written (the person has been told).
    bool End(std::string_view linkText, std::string_view link, PageWriting& writing);

    const std::string& Content() const { return content_; }
    const std::string& PageName() const { return pageName_; }
    // The creation time the foot shows; the time of construction unless set.
    void SetCreated(std::time_t created) { created_ = created; }

private:
    const store::KVOptions& options_;
    const PageStyle& style_;
    std::string pageName_;
    std::string content_;
    std::time_t created_;
};

// The page file of a page name: the HTML folder joined with the name.
std::filesystem::path PagePath(const store::KVOptions& options, std::string_view pageName);

// True when the HTML folder holds a file of that name.
bool HTMLFileExists(const store::KVOptions& options, std::string_view fileName);

// True when a decoration (TopLogo, WallPaper or BotLogo) is a bare file name that the HTML
// folder's "images" holds, so a page may show it. An empty name is no decoration.
bool DecorationInPlace(const store::KVOptions& options, std::string_view name);

// The safe page form of each player row, indexed like PlayerNames, 0 .. ClanCount + PlayerCount
// + 10: the players 1 .. PlayerCount and the clan rows after them (when the table holds them)
// escaped, everything else empty. Deleted players stay empty.
std::vector<std::string> ConvertPlayerNamesToHTMLPlayerNames(const store::PlayerTable& players,
                                                             const store::ClanTable& clans);
// The safe page form of each clan's name, 0 .. ClanCount (entry 0 empty).
std::vector<std::string> ConvertClanNamesToHTMLClanNames(const store::ClanTable& clans);

// Points the selection at the export range: all games and maps, the last game, or the last
// loaded map together with the game that holds it. An empty table or an unknown range leaves
// the selection as it was.
void SetCurGameAndCurMap(const store::KVOptions& options, const store::GameTable& games, const store::MapTable& maps,
                         shared::SelectionState& selection);

} // namespace site
