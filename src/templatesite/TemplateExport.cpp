/*
 * Drives the whole template site export and the cleanup around it. ExportHTMLWithTemplates begins
 * a staged write and runs the enabled section writers in a fixed order through one
 * TemplateSiteRun. It then writes the front page, legend and style sheet and checks the frame's
 * record of templates. Only when nothing was aborted or failed does it publish the staged pages
 * and delete old site pages and unlinked graph images. The run's DebriefRows and ExportIndexTable
 * and the session's WrittenPages carry state between sections, so later pages link only what
 * earlier ones wrote.
 */
#include "templatesite/TemplateExport.h"

#include "shared/FileReplacing.h"
#include "shared/FolderWay.h"
#include "shared/OpenDocument.h"
#include "shared/Text.h"
#include "templatesite/TemplateDbInfo.h"
#include "templatesite/TemplateDebriefs.h"
#include "templatesite/TemplateFrontPage.h"
#include "templatesite/TemplateHighScores.h"
#include "templatesite/TemplateLegend.h"
#include "templatesite/TemplateMaps.h"
#include "templatesite/TemplateRanking.h"

#include <array>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

namespace templatesite {
namespace {

using site::ResetForSection;

// One optional section. Writer points into the TemplateSections slots, On is its option, Kind the
// template pair loaded before it, and Name its label in reports. Rows are the front-page index
// entries it adds when their file was written.
struct SectionSpec
{
    const TemplateSectionWriter* Writer;
    bool On;
    int Kind;
    std::string_view Name;
    std::vector<ExportIndexRow> Rows;
};

// A fault of the export. An unattended run records it as a message, which reaches its account
// whether or not anybody watches its progress (a run from cron); the real-time window's timed
// export shows it on the status line, where it does not stop the run to be answered.
void Tell(TemplateSiteRun& run, const std::string& text)
{
    // Real-time runs use the status line; every other mode gets a message.
    if (run.Session.Request.Mode == site::ExportRunMode::RealTime)
        run.Ui().StatusText(text);
    else
        run.Ui().Message(text);
}

// Reports a switched-on section whose writer slot is empty; the export carries on with the rest.
void RecordNotBuilt(TemplateSiteRun& run, std::string_view name)
{
    run.Ui().StatusText(std::string(name) + ": not available in this version; no pages were written for it.");
}

// A name made of prefix, digits and suffix ("rank" 12 ".html"); with rest, whatever follows the
// digits goes there instead of being matched against suffix. The digits may follow a '-' where
// negative is set.
bool IsNumbered(std::string_view name, std::string_view prefix, std::string_view suffix,
                std::string_view* rest = nullptr, bool negative = false)
{
    // For example, "rank12.html" with prefix "rank" leaves digits "12" and rest ".html", which
    // equals the suffix: true. "rank.html" has no digits: false. "highw3.html" fails for "high"
    // because 'w' is no digit. The size check also rejects a name that is only the prefix.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return false;
    name.remove_prefix(prefix.size());
    // With negative set, "GRAPH-1" is accepted for prefix "GRAPH"; a lone '-' still needs digits
    // after it.
    if (negative && !name.empty() && name.front() == '-')
        name.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    if (digits == 0)
        return false;
    name.remove_prefix(digits);
    if (rest != nullptr) {
        *rest = name;
        return true;
    }
    // An empty suffix accepts only a name that ends with the digits.
    return name == suffix;
}

// Copies the style sheet from the template folder to the site. A sheet that is missing, or reached
// through a link that is not followed, is only reported and counts as success. A read or write
// failure marks the writing as failed and returns false.
bool CopyStyleSheet(TemplateSiteRun& run)
{
    const auto source = run.TemplateFolder / std::filesystem::path(StyleSheetName);
    // Read as the templates beside it (see TemplateFrame::ReadTemplate).
    const shared::ReadOnOwnWay in = shared::ReadFileOnOwnWay(source);
    if (in.Refused) {
        run.Ui().StatusText("The style sheet " + shared::LinkNotFollowedText(source, *in.Refused) +
                            "; it was not copied.");
        return true;
    }
    if (in.Missing) {
        run.Ui().StatusText("The style sheet " + source.string() + " was not found; it was not copied.");
        return true;
    }
    const auto published = std::filesystem::path(run.Options().HTMLDir) / std::filesystem::path(StyleSheetName);
    // site::PageTarget gives where the file goes during this run; when that differs from the
    // published path, the copy is staged.
    const auto target = site::PageTarget(run.Writing(), published);
    std::string why;
    if (!in.Read())
        why = shared::CannotReadText(source, in.Error);
    else if (const shared::FileResult written = shared::WriteFileReplacing(target, in.Bytes); !written)
        why = written.Reason;
    if (!why.empty()) {
        // An export that publishes nothing says why once, at its end.
        const std::string failure = "The style sheet could not be copied to " + published.string() + ": " + why + ".";
        // An unstaged copy is reported now. A staged one records its reason only if no failure was
        // recorded before, so the end message names the first.
        if (target == published)
            Tell(run, failure);
        else if (run.Writing().FirstFailure.empty())
            run.Writing().FirstFailure = failure;
        run.Writing().WriteFailed = true;
        return false;
    }
    // A staged copy is listed with the staged pages, so publishing moves it along with them.
    if (target != published)
        run.Writing().StagedPages.insert(std::string(StyleSheetName));
    return true;
}

} // namespace

TemplateSiteRun::TemplateSiteRun(site::ExportSession& session, views::ViewContext& view,
                                 std::filesystem::path templateFolder, TemplateSiteSwitches switches, ExportAbort abort)
    : Session(session), View(view), TemplateFolder(std::move(templateFolder)),
      Frame(session.Options, session.Writing, TemplateFolder), Switches(switches), Abort(std::move(abort))
{
}

// Exact, case-sensitive lookup in the session's WrittenPages; sections and the front page use it
// to link only pages that were written.
bool TemplateSiteRun::PageWritten(std::string_view pageName) const
{
    return Session.Writing.WrittenPages.count(std::string(pageName)) > 0;
}

// Puts the export's sort category into both sort fields and switches the current view before
// SetExportRange, which then applies the export range to collection and selection.
void SelectExportTable(TemplateSiteRun& run, shared::TableView table)
{
    store::Collection& collection = run.Collection();
    collection.SortTypeID = run.Options().SortBy;
    collection.SortByTypeOfScore = run.Options().SortBy;
    run.Selection().CurrentView = table;
    SetExportRange(run.Options(), collection, collection, run.Selection());
}

// An empty slot would be reported by the export as not available; this fills all eight with
// forwarding lambdas.
void SetTemplateSections(TemplateSections& sections)
{
    sections.WriteHighscorePages = [](TemplateSiteRun& run) { return WriteHighscorePages(run); };
    sections.WriteRankingPages = [](TemplateSiteRun& run) { return WriteRankingPages(run); };
    sections.WriteGameAndMapPages = [](TemplateSiteRun& run) { return WriteGameAndMapPages(run); };
    sections.WritePlayerDebriefs = [](TemplateSiteRun& run) { return WritePlayerDebriefs(run); };
    sections.WriteRankingByMapNamePages = [](TemplateSiteRun& run) { return WriteRankingByMapNamePages(run); };
    sections.WriteDatabaseInfoPage = [](TemplateSiteRun& run) { return WriteDatabaseInfoPage(run); };
    sections.WriteFrontPage = [](TemplateSiteRun& run) { return WriteFrontPage(run); };
    sections.WriteLegendPage = [](TemplateSiteRun& run) { return WriteLegendPage(run); };
}

std::filesystem::path DefaultTemplateFolder(const std::filesystem::path& programFolder)
{
    return programFolder / "templates";
}

// Decides which files of the HTML folder are this site's pages, for the cleanup after publishing.
// It accepts twelve fixed names and numbered families such as "rank3.html", "debrief12.html" and
// "rankmn4-2.html". "rank.html" and "rankmn4.html" are not matched.
bool IsTemplateSitePageName(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> Fixed{
        "indmain.html", "legend.html",  "dbinfo.html",  "indmbn.html",   "indhigh.html",  "highpl.html",
        "indmap.html",  "indmap2.html", "gameall.html", "selboxga.html", "selboxag.html", "inddeb.html"};
    for (const auto fixed : Fixed)
        if (name == fixed)
            return true;
    static constexpr std::array<std::string_view, 7> Numbered{"rank", "high",    "highw",  "game",
                                                              "map",  "selboxm", "debrief"};
    for (const auto prefix : Numbered)
        if (IsNumbered(name, prefix, ".html"))
            return true;
    // "rankmn<node>-<page>.html"
    std::string_view rest;
    // The first call stops after the node digits and hands over the rest, such as "-2.html"; the
    // second needs '-', then digits, then ".html".
    return IsNumbered(name, "rankmn", {}, &rest) && IsNumbered(rest, "-", ".html");
}

namespace {

// Deletes the files of folder that belong (by their name) but are not kept.
void DeleteOldFiles(const std::filesystem::path& folder, shared::UserInterface& ui,
                    const std::function<bool(const std::string&)>& belongs, const std::set<std::string>& keep,
                    std::string_view what)
{
    // Paths are collected first and removed only after the listing ends, so the folder does not
    // change while it is iterated. A listing error stops the scan and is reported, but files found
    // before it are still removed. An entry whose type cannot be read counts as not a regular file
    // and stays.
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(typeError) && belongs(name) && !keep.contains(name))
            files.push_back(it->path());
    }
    if (error)
        ui.StatusText("The old " + std::string(what) + "s of " + folder.string() +
                      " could not be listed: " + error.message());
    for (const auto& file : files) {
        std::error_code removeError;
        // remove returns false without an error when the file is already gone; only an actual
        // error is reported.
        if (!std::filesystem::remove(file, removeError) && removeError)
            ui.StatusText("The old " + std::string(what) + " " + file.string() +
                          " could not be deleted: " + removeError.message());
    }
}

} // namespace

// keep holds the names just published, so only old pages this export did not write are deleted.
void DeleteTemplateSitePages(const std::filesystem::path& htmlFolder, shared::UserInterface& ui,
                             const std::set<std::string>& keep)
{
    DeleteOldFiles(
        htmlFolder, ui, [](const std::string& name) { return IsTemplateSitePageName(name); }, keep, "page");
}

// "DEBRIEF1-1.PNG" and "GRAPH3M-1.PNG" match; "GRAPH3M-1.png" does not, because the extension must
// already be in capitals. A name without a dot is never a graph image.
bool IsTemplateSiteGraphImageName(std::string_view name)
{
    // The extension: one of the graph formats, in capitals as the writers name them.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    if (!site::IsGraphImageFormat(shared::AsciiLower(extension)) || shared::AsciiUpper(extension) != extension)
        return false;
    name = name.substr(0, dot);
    if (name == "DEBRIEF1-1")
        return true;
    // "GRAPH" <game> "M" <map>, each a number or -1.
    std::string_view map;
    // For "GRAPH12M-1" the prefix is GRAPH with digits 12, leaving "M-1"; the second call needs
    // 'M', an optional '-', digits and nothing after.
    return IsNumbered(name, "GRAPH", {}, &map, true) && IsNumbered(map, "M", {}, nullptr, true);
}

// Returns, by their real names, the graph images in the images folder that some .html or .htm page
// of the HTML folder references. Any listing or reading failure returns nullopt, which the caller
// takes as "keep every image".
std::optional<std::set<std::string>> ImagesLinkedByPages(const std::filesystem::path& htmlFolder,
                                                         shared::UserInterface& ui)
{
    namespace fs = std::filesystem;
    std::set<std::string> linked;
    std::error_code error;
    std::vector<fs::path> pages;
    for (fs::directory_iterator it(htmlFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string extension = shared::AsciiLower(it->path().extension().string());
        if (it->is_regular_file(typeError) && (extension == ".html" || extension == ".htm"))
            pages.push_back(it->path());
    }
    // Unsure what the pages link, the export keeps every graph image.
    const auto unlisted = [&](const fs::path& folder, const std::error_code& listError) {
        ui.StatusText("The files of " + folder.string() + " could not be listed (" + listError.message() +
                      "): no old graph image is deleted.");
    };
    if (error) {
        unlisted(htmlFolder, error);
        return std::nullopt;
    }
    std::vector<fs::path> images;
    const fs::path imagesFolder = htmlFolder / site::ImagesFolderName;
    for (fs::directory_iterator it(imagesFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsTemplateSiteGraphImageName(it->path().filename().string()))
            images.push_back(it->path().filename());
    }
    if (error) {
        unlisted(imagesFolder, error);
        return std::nullopt;
    }
    // The graph images' names are in capitals, so no two are alike in lower case.
    std::map<std::string, std::string> byLowerName;
    for (const auto& image : images)
        byLowerName.emplace(shared::AsciiLower(image.string()), image.string());
    const std::string prefix = shared::AsciiLower(std::string(site::ImagesFolderName)) + "/";
    for (const auto& page : pages) {
        std::ifstream in(page, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // After a read to the end, eof is set and the read counts as good. A page that could not
        // be opened, or broke off, sets neither, and the whole scan gives up.
        if (!in.good() && !in.eof()) {
            ui.StatusText("The page " + page.string() + " could not be read: no old graph image is deleted.");
            return std::nullopt;
        }
        // "images/GRAPH1M2.PNG", in any case, as an address ends: a quote, a blank, '>' or '?'.
        // One pass over the page, not one per image: a site of many maps has as many of each.
        const std::string lower = shared::AsciiLower(text);
        // Each match of the lower-cased folder prefix is followed by a run of letters, digits,
        // '-', '.' and '_'. That run, looked up in byLowerName, gives the file's real name for the
        // keep set.
        for (auto at = lower.find(prefix); at != std::string::npos; at = lower.find(prefix, at + 1)) {
            const std::size_t start = at + prefix.size();
            std::size_t end = start;
            while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' ||
                                          lower[end] == '.' || lower[end] == '_'))
                ++end;
            const auto image = byLowerName.find(lower.substr(start, end - start));
            if (image != byLowerName.end())
                linked.insert(image->second);
        }
    }
    return linked;
}

// Deletes graph-named files in the images folder that keep does not list; the caller passes the
// linked images merged with those just published.
void DeleteTemplateSiteGraphImages(const std::filesystem::path& htmlFolder, shared::UserInterface& ui,
                                   const std::set<std::string>& keep)
{
    DeleteOldFiles(
        htmlFolder / site::ImagesFolderName, ui,
        [](const std::string& name) { return IsTemplateSiteGraphImageName(name); }, keep, "graph image");
}

bool ExportHTMLWithTemplates(site::ExportSession& session, TemplateSiteSettings& settings)
{
    site::ExportRequest& request = session.Request;
    store::KVOptions& options = session.Options;
    // The driver has checked the HTML folder; without a view no table can be calculated.
    if (settings.View == nullptr) {
        session.Ui.Message("The template site could not be written: no table to calculate it from.");
        return false;
    }
    // Escape pressed before this export (during an import) does not stop it.
    if (settings.Abort.Clear)
        settings.Abort.Clear();

    // The driver has made "images" beside the pages.
    const std::filesystem::path htmlFolder(options.HTMLDir);

    // The status window hooks are optional; each is called only when set.
    if (settings.Status.SetCaption)
        settings.Status.SetCaption(std::string(TemplateExportCaption));
    if (settings.Status.SetCancelVisible)
        settings.Status.SetCancelVisible(false);

    const TemplateSections& s = settings.Sections;
    TemplateSiteRun run(session, *settings.View, settings.TemplateFolder, settings.Switches, settings.Abort);
    // The pages are written beside the published site and replace it only once all are written.
    if (!site::BeginStagedPages(htmlFolder, session.Writing))
        return false;
    session.Ui.ProcessEvents();

    // Player names are escaped once for all sections and kept on the session.
    session.HTMLPlayerNames = EscapeNamesForHTML(session.Collection, session.Collection);
    session.Selection.ClansAsPlayers = false;
    // The sections before the debriefs link the pages the debriefs will write.
    if ((options.ExDebrief == 1 || options.LongDebriefs == 1) && s.WritePlayerDebriefs) {
        ResetForSection(session.Selection);
        run.DebriefRows = PlannedDebriefRows(run);
    }

    // Sections run in this order. Kind is the template pair loaded before the writer. Rows are
    // front-page index entries that count only when the named file was written. The debrief
    // section's On test is the same one used above when planning its rows.
    const SectionSpec sections[] = {
        {&s.WriteHighscorePages,
         options.ExHighScore == 1,
         2,
         "High scores",
         {{"Index of Highscores", "indhigh.html",
           "Highscores are listed by type of score (frag, death, suicide, etc), by weapon and by players."}}},
        {&s.WriteRankingPages,
         options.ExRanking == 1,
         1,
         "Ranking",
         {{"Ranking", "rank0.html", "The over all ranking of players."}}},
        {&s.WriteGameAndMapPages,
         options.ExMap == 1 || options.ExTableAsRanking == 1,
         4,
         "Scores by games and maps",
         {{"Scores by Games and Maps", "indmap.html", "Ranking of players for each game and map played."},
          {"Scores by Games and Maps", "indmap2.html",
           "Ranking of players for each game and map playered (java script)."}}},
        {&s.WritePlayerDebriefs,
         options.ExDebrief == 1 || options.LongDebriefs == 1,
         3,
         "Player debriefs",
         {{"Player Debriefs", "inddeb.html",
           "A detailed report on the individual scores of players, including ranking, targets, killers, weapon "
           "usage, best/ worst maps played, etc."}}},
        {&s.WriteRankingByMapNamePages,
         settings.Switches.ExRankingByMapName == 1,
         13,
         "Ranking by map name",
         {{"Player Ranking by Map Name", "indmbn.html",
           "Ranking of Players calculated where by socres of the same map name are added."}}},
        {&s.WriteDatabaseInfoPage,
         settings.Switches.ExDatabaseInfo == 1,
         15,
         "Database information",
         {{"Database Info", "dbinfo.html",
           "Information about which maps have been played, how many times, number of players, etc."}}},
    };

    // ok gathers every failure; a failing section does not stop the ones after it.
    bool ok = true;
    // Runs one writer from the plain selection, in the template pair of kind (0: the writer loads
    // its own). A switched-on writer that is not built is reported.
    const auto writePage = [&](const TemplateSectionWriter& writer, std::string_view name, int kind) {
        // An empty writer slot for a switched-on section is reported and counts as a failure.
        if (!writer) {
            RecordNotBuilt(run, name);
            ok = false;
            return;
        }
        // Resetting the selection before and after the writer keeps one section's selection
        // changes from reaching the next.
        ResetForSection(session.Selection);
        if (kind != 0)
            run.Frame.LoadTemplate(kind);
        if (!writer(run))
            ok = false;
        ResetForSection(session.Selection);
    };
    // Once Escape is pressed the remaining sections are skipped. A section's index rows are added
    // only for files that were written.
    for (const auto& section : sections) {
        if (!section.On || run.Aborted())
            continue;
        writePage(*section.Writer, section.Name, section.Kind);
        // The front page links only pages this export has written.
        for (const auto& row : section.Rows)
            if (run.PageWritten(row.File))
                run.ExportIndexTable.push_back(row);
    }

    // The front page follows all sections, so ExportIndexTable is complete by then; it and the
    // legend load their own templates (kind 0).
    if (!run.Aborted())
        writePage(s.WriteFrontPage, "Front page", 0);
    if (settings.Switches.ExLegend == 1 && !run.Aborted())
        writePage(s.WriteLegendPage, "Legend", 0);
    // Only with DefaultTemplate 1 is the style sheet copied; a failed copy turns ok false.
    if (!run.Aborted() && options.DefaultTemplate == 1 && !CopyStyleSheet(run))
        ok = false;
    // Pages without their top or bottom have no head, frame or style sheet: nothing of such an
    // export replaces the site.
    const auto& missing = run.Frame.MissingTemplates();
    const auto& notFound = run.Frame.TemplatesNotFound();
    // Missing templates fail the whole export even when every page was written. Names not found
    // are grouped by their folder, as in "in A: x, y; in B: z".
    if (!missing.empty()) {
        // Named by folder: all of them come from one as a rule.
        std::map<std::string, std::string> byFolder;
        for (const auto& file : notFound) {
            const std::filesystem::path path(file);
            std::string& names = byFolder[path.parent_path().string()];
            names += (names.empty() ? "" : ", ") + path.filename().string();
        }
        std::string where;
        for (const auto& [folder, names] : byFolder)
            where += (where.empty() ? "" : "; ") + ("in " + folder + ": " + names);
        std::string reason;
        if (!notFound.empty())
            reason = "The template site needs template files that were not found " + where + "." +
                     (options.DefaultTemplate == 1
                          ? " They come with Korvalo, which copies them into " + run.TemplateFolder.string() +
                                " when it starts (its message at the start says why it could not)."
                          : " Put them in the HTML folder, or let the export use the default templates.");
        else
            reason = "The template site needs template files that Korvalo could not read.";
        for (const std::string& notRead : run.Frame.TemplatesNotRead())
            reason += " " + notRead;
        session.Writing.WriteFailed = true;
        // This reason goes in front of any earlier failure, so the end message leads with it.
        session.Writing.FirstFailure =
            session.Writing.FirstFailure.empty() ? reason : reason + " " + session.Writing.FirstFailure;
        ok = false;
    }
    // The graphs still encoding belong to the pages already written.
    if (!site::FinishGraphImages(session))
        ok = false;
    // Escape or any write failure discards everything staged, so the published site stays as it
    // was. The status names one cause, checked in this order: abort, templates not found,
    // templates unreadable, page failure.
    if (run.Aborted() || session.Writing.WriteFailed) {
        if (run.Aborted() && session.Writing.FirstFailure.empty())
            session.Writing.FirstFailure = "The HTML export was stopped (Escape).";
        site::DiscardStagedPages(session.Writing);
        session.Ui.StatusText(site::NonePublishedMessage(run.Aborted()       ? "The HTML export was stopped (Escape)"
                                                         : !notFound.empty() ? "The template site lacks template files"
                                                         : !missing.empty()
                                                             ? "The template site could not read its template files"
                                                             : "Some pages of the HTML export could not be written",
                                                         htmlFolder.string()));
        ok = false;
    } else {
        // The staged names are copied before publishing, so the cleanup below knows which pages
        // and images this export put in place.
        const std::set<std::string> published = session.Writing.StagedPages;
        const std::set<std::string> publishedImages = session.Writing.StagedImages;
        const bool publishedAll = site::PublishStagedPages(session.Writing);
        if (!publishedAll) {
            // The driver says so, once, with the file that stopped it; there is no site to look at.
            ok = false;
        } else {
            // Old files are deleted only after a full publish; a partial one leaves the folder's
            // other files as they are.
            DeleteTemplateSitePages(htmlFolder, session.Ui, published);
            // Another site may share the folder and name its graphs alike: what a page there
            // still links stays.
            if (auto keptImages = ImagesLinkedByPages(htmlFolder, session.Ui)) {
                // merge gets a temporary copy, so publishedImages stays intact. The kept set is
                // every linked image plus every image just published.
                keptImages->merge(std::set<std::string>(publishedImages));
                DeleteTemplateSiteGraphImages(htmlFolder, session.Ui, *keptImages);
            }
        }
        // The offer to open the front page comes only in an interactive run, or an unattended one
        // whose close option is 0. It also needs a full publish that includes the front page, and
        // its default answer is No.
        const bool mayAsk = request.Mode == site::ExportRunMode::Interactive ||
                            (request.Mode == site::ExportRunMode::Unattended && options.ExCloseKorvalo == 0);
        if (publishedAll && mayAsk && run.PageWritten(FrontPageName) &&
            session.Ui.Ask(std::string(site::LoadPagesQuestion), shared::QuestionButtons::YesNo, shared::Answer::No) ==
                shared::Answer::Yes)
            shared::OpenDocument((htmlFolder / std::filesystem::path(FrontPageName)).string());
    }

    // Closing steps, after an abort too.
    if (settings.Abort.Clear)
        settings.Abort.Clear();
    // Leaves the session with a plain selection, the Ranking view current and the sort on the
    // display's column 1, for whatever runs next.
    if (request.Windows.HideGraphs)
        request.Windows.HideGraphs();
    ResetForSection(session.Selection);
    session.Selection.CurrentView = shared::TableView::Ranking;
    session.Collection.SortTypeID = run.View.Display.ColumnType(1);
    return ok;
}

// Wires the template site into request. The settings, with every section writer set, are moved
// into the TemplateSite callback. At each call, that callback sets the template folder from the
// session's program folder and then exports.
void PlugTemplateSite(site::ExportRequest& request, views::ViewContext& view, TemplateSiteSwitches switches,
                      ExportAbort abort, ExportStatusWindow status)
{
    TemplateSiteSettings settings;
    settings.View = &view;
    settings.Switches = switches;
    settings.Abort = std::move(abort);
    settings.Status = std::move(status);
    SetTemplateSections(settings.Sections);
    // mutable because ExportHTMLWithTemplates takes the stored settings by non-const reference.
    request.TemplateSite = [settings = std::move(settings)](site::ExportSession& session) mutable {
        settings.TemplateFolder = DefaultTemplateFolder(session.Request.ProgramFolder);
        return ExportHTMLWithTemplates(session, settings);
    };
}

} // namespace templatesite
