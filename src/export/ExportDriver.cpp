#include "export/ExportDriver.h"

#include "export/ExportOptions.h"
#include "shared/OpenDocument.h"
#include "site/ClanPages.h"
#include "site/DebriefPages.h"
#include "site/FrontPage.h"
#include "site/HighScorePages.h"
#include "site/MapPages.h"
#include "site/PlayerPages.h"
#include "site/RankingPages.h"
#include "site/SiteFolderLock.h"
#include "site/TeamDebriefPages.h"
#include "views/Choosers.h"

#include <set>

namespace exporting {
namespace {

void Call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// The one message of an export that publishes nothing: to the caller that asked for it, else on
// the status line of a real-time export, else in a box.
void TellNotPublished(ExportRequest& request, const std::string& message)
{
    if (request.NotPublishedMessage != nullptr)
        *request.NotPublishedMessage = message;
    else if (request.Mode == ExportRunMode::RealTime)
        request.Ui.StatusText(message);
    else
        request.Ui.Message(message);
}

// The selection, view and sort an export leaves behind.
void CleanUp(ExportRequest& request)
{
    auto& selection = request.Selection;
    selection.CurrentView = shared::TableView::Ranking;
    request.Collection.SortTypeID = 0;
    if (request.Mode != ExportRunMode::RealTime) {
        selection.SelectedGameID = -1;
        selection.SelectedMapID = -1;
        selection.SelectedMapIndex = -1;
        selection.WeaponFilter = 0;
        ResetForSection(selection);
        // The sections leave the results of their last map or name, and the template site's
        // ranking by map name leaves the tree holding the map-name list: where a person goes on
        // with the windows, the tree and the choosers show All Games chosen again and the results
        // are marked stale, so that the Ranking view recalculates them once and draws the table
        // the tree and the choosers say.
        const bool windowsGoOn = request.Mode == ExportRunMode::Interactive || request.Options.ExCloseKorvalo == 0;
        if (request.View != nullptr && windowsGoOn) {
            views::ChooseAllGames(*request.View);
            request.View->Display.ResultsStale = true;
        }
        Call(request.Windows.ShowRankingView);
    }
    if (request.Windows.EnableWindows)
        request.Windows.EnableWindows(true);
    request.Collection.DataBaseChanged = true;
}

bool RunPlainSite(ExportSession& session)
{
    ExportRequest& request = session.Request;
    const store::KVOptions& options = session.Options;
    if (request.Mode == ExportRunMode::Unattended)
        Call(request.Windows.HideGraphs);
    Call(request.Windows.GraphsSinglePlayerOff);
    Call(request.Windows.ApplyGraphWallPaper);
    session.Style.PageTableStart = MakePageTableStart(options, session.Style.PageQuote);
    session.HTMLPlayerNames = site::ConvertPlayerNamesToHTMLPlayerNames(session.Collection, session.Collection);

    // The pages, and the decorations with them, are written beside the published site and
    // replace it only once all are written.
    const std::filesystem::path htmlFolder(options.HTMLDir);
    if (!site::BeginStagedPages(htmlFolder, session.Writing)) {
        Call(request.Windows.HideGraphs);
        return false;
    }
    OldSiteFiles oldFiles;
    bool ok = MakeHTMLDir(options, request.ProgramFolder, request.Mode, session.Ui, oldFiles, session.Writing);
    // The pages show only the decorations that are in "images" or go there with them (the person
    // has been told about the others).
    const auto shown = [&](const std::string& name) {
        return site::DecorationInPlace(options, name) || session.Writing.StagedImages.contains(name);
    };
    session.Style.PageBodyTag = MakePageBodyTag(options, session.Style.PageQuote, shown(options.WallPaper));
    session.Style.ShowTopLogo = shown(options.TopLogo);
    session.Style.ShowBotLogo = shown(options.BotLogo);

    const auto& s = request.Sections;
    const std::pair<const SectionWriter*, bool> sections[] = {
        {&s.PlayersToHTML, options.ExIndvPlayer == 1},
        {&s.HTMLHighScores, options.ExHighScore == 1},
        {&s.RankingToHTML, options.ExRanking == 1},
        {&s.ClanTeamTablesToHTML, options.ClanTeamTables == 1},
        {&s.MapsAndGamesToHTML, options.ExMap == 1},
        {&s.PlayerDebriefToHTML, options.ExDebrief == 1},
        {&s.TeamDebriefToHTML, options.TeamDebrief == 1},
        {&s.FrontPageToHTML, true},
        {&s.LegendToHTML, true},
    };
    for (const auto& [writer, on] : sections) {
        if (!on || !*writer)
            continue;
        ResetForSection(session.Selection);
        if (!(*writer)(session))
            ok = false;
    }
    ResetForSection(session.Selection);
    if (!site::FinishGraphImages(session))
        ok = false;
    if (session.Writing.WriteFailed) {
        site::DiscardStagedPages(session.Writing);
        // The caller says that nothing was published, once; this line keeps the reason.
        session.Ui.StatusText(
            site::NonePublishedMessage("Some pages of the HTML export could not be written", htmlFolder.string()));
        Call(request.Windows.HideGraphs);
        return false;
    }
    const std::set<std::string> published = session.Writing.StagedPages;
    const std::set<std::string> publishedImages = session.Writing.StagedImages;
    if (!site::PublishStagedPages(session.Writing)) {
        // The caller says so, once, with the file that stopped it; there is no site to look at.
        Call(request.Windows.HideGraphs);
        return false;
    }
    ClearOldSiteFiles(options, oldFiles, published, publishedImages, session.Ui);

    const bool mayAsk = request.Mode == ExportRunMode::Interactive ||
                        (request.Mode == ExportRunMode::Unattended && options.ExCloseKorvalo == 0);
    if (mayAsk && session.Ui.Ask(std::string(LoadPagesQuestion), shared::QuestionButtons::YesNo, shared::Answer::No) ==
                      shared::Answer::Yes)
        shared::OpenDocument((std::filesystem::path(options.HTMLDir) / "main.html").string());
    Call(request.Windows.HideGraphs);
    return ok;
}

} // namespace

std::string SiteNotPublishedMessage(const std::string& htmlFolder, const std::string& reason)
{
    const std::string text = site::NonePublishedMessage("The new site was not published", htmlFolder, "unchanged");
    return reason.empty() ? text : reason + " " + text;
}

std::string SiteIncompleteMessage(const std::string& htmlFolder, const std::string& reason, std::size_t published,
                                  std::size_t total)
{
    return reason + " The site in " + htmlFolder + " is incomplete: " + std::to_string(published) + " of the " +
           std::to_string(total) +
           " new files of this export were put in place before it stopped, and old files stand beside them. "
           "Export again once that file can be replaced.";
}

std::string MakePageBodyTag(const store::KVOptions& options, std::string_view quote, bool withWallPaper)
{
    const std::string q(quote);
    std::string tag = "<body";
    if (!options.TextCol.empty())
        tag += " text=" + q + options.TextCol + q;
    if (!options.LinkCol.empty())
        tag += " link=" + q + options.LinkCol + q;
    if (!options.VLinkCol.empty())
        tag += " vlink=" + q + options.VLinkCol + q;
    if (!options.WallPaper.empty() && withWallPaper)
        tag += " BACKGROUND=" + q + "images/" + options.WallPaper + q;
    if (!options.BackCol.empty())
        tag += " BGCOLOR=" + options.BackCol;
    return tag + ">";
}

std::string MakePageTableStart(const store::KVOptions& options, std::string_view quote)
{
    const std::string q(quote);
    return "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle><FONT SIZE=" + q + options.GenFontSize +
           q + " FACE=" + q + options.GenFont + q + ">";
}

void SetBuiltInSections(PlainSiteSections& sections, views::ViewContext& view)
{
    sections.PlayersToHTML = [&view](ExportSession& session) {
        return site::PlayersToHTML(session.Options, session.Style, session.HTMLPlayerNames, view, session.Writing);
    };
    sections.HTMLHighScores = [&view](ExportSession& session) {
        return site::HTMLHighScores(session.Options, session.Style, session.HTMLPlayerNames, view, session.Writing);
    };
    sections.RankingToHTML = [&view](ExportSession& session) {
        return site::RankingToHTML(session.Options, session.Style, session.HTMLPlayerNames, view, session.Writing);
    };
    sections.ClanTeamTablesToHTML = [&view](ExportSession& session) {
        return site::ClanTeamTablesToHTML(session.Options, session.Style, session.HTMLPlayerNames, view,
                                          session.Writing);
    };
    sections.MapsAndGamesToHTML = [&view](ExportSession& session) { return site::MapsAndGamesToHTML(session, view); };
    sections.PlayerDebriefToHTML = [&view](ExportSession& session) { return site::PlayerDebriefToHTML(session, view); };
    sections.TeamDebriefToHTML = [&view](ExportSession& session) { return site::TeamDebriefToHTML(session, view); };
    sections.FrontPageToHTML = [&view](ExportSession& session) {
        const auto totals = site::CalcFrontPageTotals(session.Options, view);
        return site::FrontPageToHTML(session.Options, session.Style, totals, session.Writing);
    };
    sections.LegendToHTML = [](ExportSession& session) {
        return site::LegendToHTML(session.Options, session.Style, session.Writing);
    };
}

ExportOutcome ExportHtml(ExportRequest& request, const AutoExecSettings* autoExec)
{
    struct RunningScope
    {
        bool* flag;
        explicit RunningScope(bool* running) : flag(running)
        {
            if (flag != nullptr)
                *flag = true;
        }
        ~RunningScope()
        {
            if (flag != nullptr)
                *flag = false;
        }
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;
    } running(request.ExportRunning);
    if (request.Windows.EnableWindows && request.Mode != ExportRunMode::Unattended)
        request.Windows.EnableWindows(false);

    ExportSession session{request,
                          request.Options,
                          request.Collection,
                          request.Selection,
                          request.Ui,
                          {},
                          {},
                          site::PageWriting(request.Ui, request.Mode == ExportRunMode::Unattended)};
    session.Writing.WriteFile = request.WritePageFile;
    if (request.Mode == ExportRunMode::Unattended) {
        if (autoExec == nullptr ||
            !SetHTMLOpsAccordingToAutoExec(*autoExec, request.Options, request.Collection, session.Style, request.Ui)) {
            if (request.Windows.EnableWindows)
                request.Windows.EnableWindows(true);
            return ExportOutcome::InvalidSortCategory;
        }
    } else {
        SetHTMLSpecificVarsAccordingToOps(request.Options, request.Collection, request.FirstPatchName, session.Style);
    }
    // An export that goes no further still hands on the fonts and sort it settled.
    if (request.BuiltStyle != nullptr)
        *request.BuiltStyle = session.Style;

    std::error_code error;
    if (!IsUsableHtmlFolder(request.Options.HTMLDir) ||
        !std::filesystem::is_directory(request.Options.HTMLDir, error)) {
        request.Ui.Message(std::string(HtmlFolderNotFoundMessage));
        if (request.Windows.EnableWindows)
            request.Windows.EnableWindows(true);
        return ExportOutcome::FolderNotFound;
    }
    if (request.Options.UseTemplate == 1 && !request.TemplateSite) {
        request.Ui.Message(std::string(TemplateSiteNotAvailableMessage));
        if (request.Windows.EnableWindows)
            request.Windows.EnableWindows(true);
        return ExportOutcome::TemplateSiteNotAvailable;
    }
    // Held until the export has published and cleared what it replaces.
    const site::SiteFolderLock lock = site::SiteFolderLock::Take(request.Options.HTMLDir);
    if (!lock.Held()) {
        TellNotPublished(request, lock.Refusal());
        if (request.Windows.EnableWindows)
            request.Windows.EnableWindows(true);
        return ExportOutcome::SiteInUse;
    }
    if (!lock.Note().empty())
        request.Ui.StatusText(lock.Note());
    std::filesystem::create_directory(std::filesystem::path(request.Options.HTMLDir) / site::ImagesFolderName, error);

    bool ok = true;
    if (request.Options.UseTemplate == 1) {
        ok = request.TemplateSite(session);
    } else {
        ok = RunPlainSite(session);
    }
    // The body tag and the table start are built with the folder: the style is complete only now.
    if (request.BuiltStyle != nullptr)
        *request.BuiltStyle = session.Style;
    CleanUp(request);
    if (ok)
        return session.GraphImagesNotWritten.empty() ? ExportOutcome::Done : ExportOutcome::DoneWithoutGraphs;
    if (session.Writing.PublishedInPart) {
        TellNotPublished(request, SiteIncompleteMessage(request.Options.HTMLDir, session.Writing.FirstFailure,
                                                        session.Writing.PublishedFiles, session.Writing.StagedFiles));
        return ExportOutcome::PublishedInPart;
    }
    if (!session.Writing.Withdrawn)
        return ExportOutcome::DoneWithFailures;
    // One message for the whole export, however many files the cause (a full disk) failed.
    TellNotPublished(request, SiteNotPublishedMessage(request.Options.HTMLDir, session.Writing.FirstFailure));
    return ExportOutcome::NotPublished;
}

} // namespace exporting
