/*
 * Fills the export's options and page style in two ways that share the sort and index helpers.
 * SetHTMLSpecificVarsAccordingToOps starts from options already held: it builds the font tags, the
 * sort name, the slash-ended HTML folder and its images folder, then the game and patch names for
 * the export range. SetHTMLOpsAccordingToAutoExec overwrites the options with an autoexec file's
 * values and rebuilds TypeDisplay. It then looks up the sort category by its name, and it alone
 * can refuse, before the sort name and the player limits are set.
 */
#include "export/ExportOptions.h"

#include <cstddef>

namespace exporting {
namespace {

constexpr std::string_view AllGamesName = "All Games";

template <typename Vector>
bool HasIndex(const Vector& v, shared::Index i)
{
    // The sign is tested before the cast, so -1 (SortBy not found, or an empty table's last index)
    // is rejected instead of wrapping to a huge size_t. For example, i=-1 gives false, and i=3
    // with size 3 gives false.
    return i >= 0 && static_cast<std::size_t>(i) < v.size();
}

void SetSortCategory(const store::KVOptions& options, const store::Collection& collection, site::PageStyle& style)
{
    // The ID is copied even when it is out of range; only the name falls back to empty.
    style.ExportSortID = options.SortBy;
    style.ExportSortName =
        HasIndex(collection.TypeOfScoreNames, options.SortBy) ? collection.TypeOfScoreNames[options.SortBy] : "";
}

} // namespace

std::string WithTrailingSlash(std::string folder)
{
    // "site" becomes "site/", while "site/" and "" are returned unchanged.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void MakeFontTags(std::string_view font, std::string& open, std::string& close)
{
    // With no font, both tags are cleared, so stale tags from an earlier call never survive.
    if (font.empty()) {
        open.clear();
        close.clear();
        return;
    }
    open = "<FONT FACE=\"" + std::string(font) + "\">";
    close = "</FONT>";
}

void SetHTMLSpecificVarsAccordingToOps(store::KVOptions& options, const store::Collection& collection,
                                       std::string_view firstPatchName, site::PageStyle& style)
{
    MakeFontTags(options.GenFont, style.GenFontOpen, style.GenFontClose);
    MakeFontTags(options.FontSpe, style.SpecFontOpen, style.SpecFontClose);
    SetSortCategory(options, collection, style);
    // The slash is added first so the images folder joins cleanly: "site" gives "site/images/".
    options.HTMLDir = WithTrailingSlash(options.HTMLDir);
    style.ImagesDir = options.HTMLDir + "images/";

    // With no games or maps these are -1, so HasIndex skips the assignments and the names stay as
    // they were.
    const shared::Index lastGame = collection.GameCount - 1;
    const shared::Index lastMap = collection.MapCount - 1;
    switch (static_cast<shared::ExportRange>(options.ExRange)) {
    case shared::ExportRange::All:
        options.GameName = AllGamesName;
        options.PatchName = firstPatchName;
        break;
    // The game name comes from the last game, but the patch comes from the last map.
    case shared::ExportRange::LastGame:
        if (HasIndex(collection.GameNames, lastGame) && lastGame < collection.GameCount)
            options.GameName = collection.GameNames[static_cast<std::size_t>(lastGame)];
        if (HasIndex(collection.MapPatchNames, lastMap) && lastMap < collection.MapCount)
            options.PatchName = collection.MapPatchNames[static_cast<std::size_t>(lastMap)];
        break;
    case shared::ExportRange::LastMapOfLastGame:
        // This range uses the last map's own name as the game name.
        if (HasIndex(collection.MapNames, lastMap) && lastMap < collection.MapCount)
            options.GameName = collection.MapNames[static_cast<std::size_t>(lastMap)];
        if (HasIndex(collection.MapPatchNames, lastMap) && lastMap < collection.MapCount)
            options.PatchName = collection.MapPatchNames[static_cast<std::size_t>(lastMap)];
        break;
    default: break;
    }
}

bool SetHTMLOpsAccordingToAutoExec(const AutoExecSettings& settings, store::KVOptions& options,
                                   store::Collection& collection, site::PageStyle& style, shared::UserInterface& ui)
{
    options.GenFontSize = settings.GeneralHTMLFontSize;
    options.GenFont = settings.GeneralHTMLFont;
    options.FontSpe = settings.SpecialHTMLFont;
    options.FontSpeSize = settings.SpecialHTMLFontSize;
    options.TextCol = settings.TextCol;
    options.BackCol = settings.BackColour;
    options.LinkCol = settings.LinkCol;
    options.VLinkCol = settings.VLinkCol;
    options.TopText = settings.TopText;
    options.TopLogo = settings.TopLogo;
    options.BotLogo = settings.BotLogo;
    options.WallPaper = settings.WallPaper;

    options.HTMLDir = WithTrailingSlash(settings.HTMLDir);
    style.ImagesDir = options.HTMLDir + "images/";

    options.ExIndvPlayer = settings.IndividualPlayerTable;
    options.ExHighScore = settings.HighScoreTable;
    options.ExRanking = settings.RankingTable;
    options.ExMap = settings.NormalMapTable;
    options.ExTableAsRanking = settings.MapTablesAsRanking;
    options.OnlyUpdate = settings.OnlyUpDate;
    options.ExCTF = settings.ExportCTF;
    options.ExGraph = settings.ExportGraphs;
    options.ExDebrief = settings.ExportPlayerDebrief;
    options.LongDebriefs = settings.ExportPlayerDebriefLong;
    options.TeamDebrief = settings.TeamDebriefs;

    options.PatchName = settings.PatchName;
    options.ExRange = settings.ExportMapsGamesRange;
    options.GraphWidth = settings.GraphWidth;
    options.GraphHeight = settings.GraphHeight;
    options.GraphFormat = settings.GraphFormat;
    options.MaxGraphPlayer = settings.MaxGraphPlayers;
    options.Quake1Or2Log = settings.Quake1Or2Log;
    options.GraphWallPaper = settings.GraphWallPaper;

    // Categories beyond the file's flags have no say in it and stay exported.
    const shared::Id lastType = collection.LastTypeOfScoreID;
    // TypeDisplay is indexed by category ID from 1, so it needs lastType+1 slots; new slots start
    // false until the loop sets them.
    if (collection.TypeDisplay.size() < static_cast<std::size_t>(lastType) + 1)
        collection.TypeDisplay.resize(static_cast<std::size_t>(lastType) + 1, false);
    for (shared::Id i = 1; i <= lastType; ++i) {
        const auto flag = static_cast<std::size_t>(i - 1);
        // The file's flags are 0-based against 1-based IDs. With lastType 5 and three flags, IDs 4
        // and 5 have no flag and are set true.
        collection.TypeDisplay[static_cast<std::size_t>(i)] =
            flag >= settings.TypeOfScoreExport.size() || settings.TypeOfScoreExport[flag] == 1;
    }

    // The file's parameter k lands in the options' slot k+1.
    for (std::size_t k = 0; k < settings.MissionParameters.size(); ++k)
        options.MissionParameters[k + 1] = settings.MissionParameters[k];

    const shared::Index lastGame = collection.GameCount - 1;
    const shared::Index lastMap = collection.MapCount - 1;
    switch (static_cast<shared::ExportRange>(options.ExRange)) {
    // Unlike the saved-options path, the All range takes the file's game name, not "All Games".
    case shared::ExportRange::All: options.GameName = settings.GameName; break;
    case shared::ExportRange::LastGame:
        if (HasIndex(collection.GameNames, lastGame) && lastGame < collection.GameCount)
            options.GameName = collection.GameNames[static_cast<std::size_t>(lastGame)];
        break;
    case shared::ExportRange::LastMapOfLastGame:
        // Here range 2 names the game that holds the last map, found through that map's game ID,
        // not the map itself.
        if (HasIndex(collection.MapGameIDs, lastMap) && lastMap < collection.MapCount) {
            const shared::Index game =
                store::FindGameIndex(collection, collection.MapGameIDs[static_cast<std::size_t>(lastMap)]);
            if (HasIndex(collection.GameNames, game))
                options.GameName = collection.GameNames[static_cast<std::size_t>(game)];
        }
        break;
    default: break;
    }

    MakeFontTags(settings.GeneralHTMLFont, style.GenFontOpen, style.GenFontClose);
    MakeFontTags(settings.SpecialHTMLFont, style.SpecFontOpen, style.SpecFontClose);

    // -1 marks "not found". The loop goes on after a match, so when two IDs share the name, the
    // later one wins. It stops at the first ID that TypeOfScoreNames does not cover.
    options.SortBy = -1;
    for (shared::Id i = 1; i <= lastType && HasIndex(collection.TypeOfScoreNames, i); ++i)
        if (const auto& name = collection.TypeOfScoreNames[static_cast<std::size_t>(i)];
            !name.empty() && name == settings.SortTableBy) // an empty name is an unused slot
            options.SortBy = static_cast<std::int16_t>(i);
    if (options.SortBy == -1) {
        ui.Message(std::string(InvalidSortCategoryMessage));
        return false;
    }
    // This runs only after SortBy is known to be valid, so the sort name is always found.
    SetSortCategory(options, collection, style);

    // Any value below 1 means no player minimum, stored as 0.
    options.PlayerFragLimit = settings.MinKillsOfPlayer >= 1 ? settings.MinKillsOfPlayer : 0;
    if (settings.OnlyShowTopXPlayer >= 1) {
        options.OnlyTopXPlayer = 1;
        options.TopXPlayer = settings.OnlyShowTopXPlayer;
    } else {
        // TopXPlayer keeps its earlier value; only the switch is turned off.
        options.OnlyTopXPlayer = 0;
    }
    // 0 in the file means the collection keeps its own minimum, as the run's import did.
    if (settings.MinKillofMap >= 1)
        options.MinKillsPerMap = settings.MinKillofMap;
    options.ExCloseKorvalo = settings.CloseKorvalo;
    return true;
}

} // namespace exporting
