/*
 * Checks and carries over the values of the export and autoexec dialog. The two check routines
 * return the message of the first failed rule or an empty string. TransferOpsToVars reuses the
 * graph-size parse before writing anything, so a refused size leaves the options, categories and
 * switches as they were. Numbers pass through Held so out-of-range entries saturate instead of
 * wrapping.
 */
#include "export/ExportDialogValues.h"

#include "logimport/LogKinds.h"
#include "shared/NumberBox.h"
#include "shared/Text.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace exporting {

namespace {

// Clamps a 64-bit number to Field's range before narrowing, e.g. Held<std::int16_t>(40000) gives
// 32767 rather than a wrapped negative value.
template <typename Field>
Field Held(std::int64_t number)
{
    return static_cast<Field>(
        std::clamp<std::int64_t>(number, std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max()));
}

std::int16_t Box(bool ticked) { return ticked ? 1 : 0; }

bool NamesFolder(const std::string& text)
{
    // The error_code overload makes a failing filesystem query count as "not a folder" instead of
    // throwing.
    std::error_code ec;
    return !text.empty() && fs::is_directory(text, ec);
}

// Holds a value only when the text is a whole number that NumberBoxWholeInRange accepts within
// MinGraphSize .. MaxGraphSize.
std::optional<std::int64_t> GraphSize(const std::string& text)
{
    return shared::NumberBoxWholeInRange(text, MinGraphSize, MaxGraphSize);
}

} // namespace

int DialogLogTypeCode(std::string_view text)
{
    const logimport::LogKind* kind = logimport::FindLogKindOfListEntry(text);
    return kind != nullptr ? kind->Code() : -1;
}

std::string CheckExportSettings(const ExportDialogValues& values, bool emptyFolderNamesNone)
{
    const AutoExecDialogValues& v = values.AutoExec;
    if (v.HTMLDir.empty() && v.ExportHTML)
        return "You have to select a dir for HTML!";
    // With emptyFolderNamesNone false, an empty folder skips this check; with it true, NamesFolder
    // returns false for empty text, so HTMLDir "" gives "HTML directory is invalid ()".
    if ((emptyFolderNamesNone || !v.HTMLDir.empty()) && !NamesFolder(v.HTMLDir))
        return "HTML directory is invalid (" + v.HTMLDir + ")";
    if (v.GenFont.empty() || v.SpecFont.empty())
        return "You have to specify the fonts!";
    return {};
}

std::string CheckGraphSizes(const ExportDialogValues& values)
{
    const auto refused = [](std::string_view name, const std::string& text) {
        return std::string(name) + " (pixel) must be a number from " + std::to_string(MinGraphSize) + " to " +
               std::to_string(MaxGraphSize) + "; \"" + text + "\" is not.";
    };
    // Width is checked first, so when both sizes are bad only the width message is returned.
    if (!GraphSize(values.AutoExec.GraphWidth))
        return refused("Width", values.AutoExec.GraphWidth);
    if (!GraphSize(values.AutoExec.GraphHeight))
        return refused("Height", values.AutoExec.GraphHeight);
    return {};
}

std::string TransferOpsToVars(const ExportDialogValues& values, store::KVOptions& o,
                              store::TypeOfScoreTable& categories, templatesite::TemplateSiteSwitches& switches)
{
    const auto width = GraphSize(values.AutoExec.GraphWidth);
    const auto height = GraphSize(values.AutoExec.GraphHeight);
    // Both sizes are parsed before any assignment, so a refusal returns the CheckGraphSizes
    // message with all three outputs untouched.
    if (!width || !height)
        return CheckGraphSizes(values);

    const AutoExecDialogValues& v = values.AutoExec;
    // The flag and the count come from the same box: "5" sets OnlyTopXPlayer 1 and TopXPlayer 5,
    // while "0" or a negative value clears the flag.
    o.OnlyTopXPlayer = shared::NumberBoxValue(v.OnlyTopXPlayer) > 0 ? 1 : 0;
    o.TopXPlayer = Held<std::int32_t>(shared::NumberBoxWholeValue(v.OnlyTopXPlayer));
    o.HTMLDir = v.HTMLDir;
    o.PlayerFragLimit = Held<std::int32_t>(shared::NumberBoxWholeValue(v.MinKillsOfPlayer));
    o.MinKillsPerMap = Held<std::int16_t>(shared::NumberBoxWholeValue(v.MinKillsPerMap));
    o.GameName = v.GameName;
    o.PatchName = v.PatchName;
    o.DBName = v.DatabaseName;
    o.ExHTML = Box(v.ExportHTML);
    o.OnlyUpdate = Box(v.OnlyUpdate);
    o.ExRange = Held<std::int16_t>(v.ExportRange);
    // The sort list holds ids from 1, so position 0 becomes id 1 and the "none" position -1
    // becomes 0.
    o.SortBy = Held<std::int16_t>(values.SortPosition + 1);
    // A list text that is not a known log kind gives -1.
    o.LogType = Held<std::int16_t>(DialogLogTypeCode(v.LogTypeText));
    o.FileLogName = v.LogName;
    o.DelLog = Box(v.DeleteLog);
    o.GenFont = v.GenFont;
    o.GenFontSize = v.GenFontSize;
    o.FontSpe = v.SpecFont;
    o.FontSpeSize = v.SpecFontSize;
    o.ExGraph = Box(v.Graphs);
    o.GraphFormat = v.GraphFormat;
    o.GraphHeight = static_cast<std::int16_t>(*height);
    o.GraphWidth = static_cast<std::int16_t>(*width);
    o.TopLogo = v.TopLogo;
    o.BotLogo = v.BotLogo;
    o.TopText = v.TopText;
    o.TextCol = v.TextCol;
    o.LinkCol = v.LinkCol;
    o.VLinkCol = v.VLinkCol;
    o.BackCol = v.BackCol;
    o.WallPaper = v.WallPaper;
    o.ExRanking = Box(v.Ranking);
    o.ExHighScore = Box(v.HighScores);
    o.ExMap = Box(v.NormalMap);
    o.ExTableAsRanking = Box(v.MapTablesAsRanking);
    o.ClanTeamTables = Box(values.ClanTeamTables);
    o.ExDebrief = Box(v.PlayerDebriefs);
    o.LongDebriefs = Box(v.LongDebriefs);
    switches.ExRankingByMapName = values.RankingByMapName ? 1 : 0;
    switches.ExDatabaseInfo = values.DatabaseInfo ? 1 : 0;
    switches.ExLegend = values.Legend ? 1 : 0;
    o.MaxGraphPlayer = Held<std::int16_t>(shared::NumberBoxWholeValue(v.MaxGraphPlayer));
    o.ExSaveDatabase = Box(v.SaveDatabase);
    o.ExCloseKorvalo = Box(v.CloseKorvalo);
    o.ExCTF = Box(v.CTF);
    o.TeamDebrief = Box(v.TeamDebriefs);
    // Only the exact text "Quake I" gives 0; any other text, including empty, gives 1.
    o.Quake1Or2Log = v.Quake1Or2 == "Quake I" ? 0 : 1;
    o.GraphWallPaper = Box(v.GraphWallpaper);
    // The options' mission parameters start at index 1, so dialog entry 0 goes to index 1.
    for (std::size_t i = 0; i < v.MissionParameters.size(); ++i)
        o.MissionParameters[i + 1] = v.MissionParameters[i];
    // Only the categories with a box change; the rest keep what they show.
    const std::size_t boxed =
        std::min({static_cast<std::size_t>(std::max(values.CategoryBoxes, 0)), v.TypeOfScoreToExport.size(),
                  static_cast<std::size_t>(std::max<shared::Id>(categories.LastTypeOfScoreID, 0))});
    // Ids are used as indexes and slot 0 is unused, so the table must hold boxed + 1 entries. For
    // example, 10 boxes, 46 flags and LastTypeOfScoreID 8 give boxed 8 and a size of at least 9.
    if (categories.TypeDisplay.size() <= boxed)
        categories.TypeDisplay.resize(boxed + 1, false);
    for (std::size_t k = 0; k < boxed; ++k)
        categories.TypeDisplay[k + 1] = v.TypeOfScoreToExport[k];
    o.GamesMapsLegend = Box(v.GamesMapsLegend);
    o.UseTemplate = Box(v.UseTemplate);
    o.DefaultTemplate = Box(v.DefaultTemplate);
    return {};
}

std::string AutoExecFileName(std::string chosen)
{
    constexpr std::string_view extension = ".kvc";
    // The comparison ignores case, so "Run.KVC" stays as it is, while "run" or a name shorter than
    // four characters gets ".kvc" appended.
    if (chosen.size() < extension.size() ||
        !shared::EqualsCaseBlind(std::string_view(chosen).substr(chosen.size() - extension.size()), extension))
        chosen += extension;
    return chosen;
}

} // namespace exporting
