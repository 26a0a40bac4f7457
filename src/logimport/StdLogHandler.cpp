/*
 * Applies standard-log lines one at a time to the shared ImportState. WriteStdLogLineToDataBase
 * splits a line and classifies field 2 as a keyword or as a category name (a frag). It then
 * gathers rows for the open map in TempFragList through AddRow. A Map or GameEnd line first offers
 * the open map to the store through EndMapIfItQualifies, and RecordMapOutcome books a settled
 * outcome. StdLogLineAddsFragRow and StdLogLineMayEndMap make the same classification on a private
 * field array, leaving the state untouched.
 */
#include "logimport/StdLogHandler.h"

#include "logimport/ConvertName.h"
#include "logimport/MapTransfer.h"
#include "logimport/NameLookup.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"
#include "shared/TeamMembers.h"
#include "shared/Text.h"
#include "store/Collection.h"
#include "store/MapWriter.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

namespace logimport {

namespace {

// Frag covers every field-2 text that is no keyword; that text is then used as the frag's category
// name.
enum class Keyword {
    Map,
    Player,
    PlayerLeft,
    GameStart,
    GameEnd,
    PlayerRename,
    PlayerStartedAsTeam,
    PatchName,
    PlayerTeamChange,
    Capture,
    CaptureTeamScore,
    Ignored,
    Frag,
};

struct KeywordEntry
{
    std::string_view text;
    Keyword keyword;
};

// Entries are lower case, since the field is lowered before it is compared; three texts all mean
// Player.
constexpr std::array<KeywordEntry, 16> Keywords = {{
    {"map", Keyword::Map},
    {"player", Keyword::Player},
    {"playerconnect", Keyword::Player},
    {"playerteamconnect", Keyword::Player},
    {"playerleft", Keyword::PlayerLeft},
    {"gamestart", Keyword::GameStart},
    {"gameend", Keyword::GameEnd},
    {"playerrename", Keyword::PlayerRename},
    {"playerstartedasteam", Keyword::PlayerStartedAsTeam},
    {"stdlog", Keyword::Ignored},
    {"patchname", Keyword::PatchName},
    {"logtime", Keyword::Ignored},
    {"logdate", Keyword::Ignored},
    {"playerteamchange", Keyword::PlayerTeamChange},
    {"kvf. capture", Keyword::Capture},
    {"kvcaptureteamscore", Keyword::CaptureTeamScore},
}};

Keyword ClassifyKeyword(std::string_view field)
{
    // The longest keyword has 19 letters; anything longer is a category name.
    constexpr std::size_t longest = 19;
    if (field.size() > longest)
        return Keyword::Frag;
    // The buffer holds exactly the longest keyword; the size check above keeps the loop inside it.
    // For example, "Kill" becomes "kill", is found nowhere and so is a Frag.
    char lowered[longest];
    for (std::size_t i = 0; i < field.size(); ++i)
        lowered[i] = shared::AsciiLower(field[i]);
    const std::string_view key(lowered, field.size());
    for (const KeywordEntry& entry : Keywords) {
        if (entry.text == key)
            return entry.keyword;
    }
    if (key == "logdeathflags")
        return Keyword::Ignored;
    return Keyword::Frag;
}

// Saturates instead of wrapping, so 3000000000 becomes 2147483647.
std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Nearly every number in a log is a plain whole number ("12", "-3"): it is read here directly.
// Anything else (a fraction, blanks, text after the digits, more digits than a double holds
// exactly) is read by LeadingNumber, which gives a plain number the same value.
std::optional<std::int64_t> PlainWholeNumber(std::string_view field)
{
    // A sign alone or an empty field gives nullopt. Fifteen digits at most keep the value well
    // inside int64 and exactly representable as a double.
    const std::size_t first = !field.empty() && (field[0] == '-' || field[0] == '+') ? 1 : 0;
    if (first == field.size() || field.size() - first > 15)
        return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = first; i < field.size(); ++i) {
        // Characters below '0' wrap to a large unsigned value, so this one comparison rejects
        // bytes on both sides of the digits.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(field[i])) - '0';
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // The field is known to be non-empty here; for "-12" the loop read 12 from index 1, and the
    // result is -12.
    return field[0] == '-' ? -value : value;
}

double LogNumber(std::string_view field)
{
    if (const auto plain = PlainWholeNumber(field))
        return static_cast<double>(*plain);
    return shared::LeadingNumber(field);
}

// Text that is not plain is rounded with RoundHalfEven and then clamped, so the result always fits
// an int32 row field.
std::int32_t WholeNumber(std::string_view field)
{
    if (const auto plain = PlainWholeNumber(field))
        return ClampToInt32(*plain);
    return ClampToInt32(shared::RoundHalfEven(shared::LeadingNumber(field)));
}

// The rows a line of this keyword may add to the open map.
shared::Index RowsAdded(Keyword keyword)
{
    // The row limit is checked against this count before the line is handled. A capture writes a
    // capture row and a TeamScore row.
    switch (keyword) {
    case Keyword::Player:
    case Keyword::PlayerLeft:
    case Keyword::PlayerTeamChange:
    case Keyword::CaptureTeamScore:
    case Keyword::Frag: return 1;
    case Keyword::Capture: return 2;
    default: return 0;
    }
}

std::string_view TrimTrailingBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The row goes to index TempFragCount. After a reset to 0, a new map overwrites the old rows in
// place instead of freeing them.
void AddRow(ImportState& state, shared::Id killer, shared::Id target, shared::Index weapon, shared::Index art,
            double score, long long time)
{
    LogScoreToTempList(state, state.TempFragCount, killer, target, weapon, art, score, time, 0);
    ++state.TempFragCount;
    state.OpenMapLastRowLine = state.LogLineNumber;
}

// Counts a frag or capture row of the open map, noting the line of its first.
void CountFragRow(ImportState& state)
{
    if (state.LogMapFragCount == 0)
        state.OpenMapFirstFragLine = state.LogLineNumber;
    ++state.LogMapFragCount;
}

void Warn(ImportState& state, std::string text)
{
    state.Warnings.push_back({state.LogPath, state.LogLineNumber, std::move(text)});
}

// Matches case exactly; any other text gives 0, meaning no team.
shared::Id TeamCode(std::string_view field)
{
    if (field == "Blue")
        return static_cast<shared::Id>(shared::TeamCode::Blue);
    if (field == "Red")
        return static_cast<shared::Id>(shared::TeamCode::Red);
    return 0;
}

// A real-time run only flags that a new map arrived and sets no progress.
void ReportMapProgress(ImportContext& context)
{
    ImportState& state = context.State;
    if (state.RealTimeRunning) {
        state.RealTimeNewMap = true;
        return;
    }
    if (state.LogLength <= 0)
        return;
    // The value is rounded down to whole 128-byte blocks, less one block. For example, position
    // 1000 gives 7 blocks and thus 768; positions below 128 clamp to 0.
    const shared::Index blocks = state.LogReadPosition / 128;
    const shared::Index value = std::clamp<shared::Index>((blocks - 1) * 128, 0, state.LogLength);
    context.Ui.Progress(value, state.LogLength);
}

} // namespace

// A negative row is ignored, and each stored value is clamped to int32, with the score rounded
// first; the ping is not kept.
void LogScoreToTempList(ImportState& state, shared::Index row, shared::Id killer, shared::Id target,
                        shared::Index weapon, shared::Index art, double score, long long time, double /*ping*/)
{
    if (row < 0)
        return;
    const auto index = static_cast<std::size_t>(row);
    // The list grows to at least twice its size, so appending row by row stays cheap. For example,
    // size 8 and row 8 resize it to 16.
    if (state.TempFragList.size() <= index)
        state.TempFragList.resize(std::max<std::size_t>(index + 1, state.TempFragList.size() * 2));
    TempFragRow& r = state.TempFragList[index];
    r.Killer = killer;
    r.Target = target;
    r.Weapon = ClampToInt32(weapon);
    r.Art = ClampToInt32(art);
    r.Score = ClampToInt32(shared::RoundHalfEven(score));
    r.Time = ClampToInt32(time);
}

// Does nothing for an empty new name or a negative old id; otherwise the new name is passed to
// FindPlayerID.
void PlayerRename(ImportContext& context, shared::Id oldPlayerId, std::string& newName)
{
    if (newName.empty() || oldPlayerId < 0)
        return;
    FindPlayerID(context, newName);
}

// A map is stored only when its frag rows outnumber MinKillsPerMap, at least one exists, and rows
// are held; otherwise nothing changes and the result is false.
bool EndMapIfItQualifies(ImportContext& context)
{
    ImportState& state = context.State;
    if (state.LogMapFragCount > context.Settings.MinKillsPerMap && state.LogMapFragCount > 0 &&
        state.TempFragCount > 0) {
        // These are copied before the transfer, which is handed the whole state, so the outcome is
        // booked with this map's own name and lines.
        const std::string mapName = state.LogMapName;
        const shared::Index line = state.LogLineNumber;
        const shared::Index firstFragLine = state.OpenMapFirstFragLine;
        const shared::Index lastRowLine = state.OpenMapLastRowLine;
        const StoreOutcome outcome = context.Store.TransferMapToDataBase(context.Collection, state);
        // A map whose rows are still being written counts as stored: should it fail, the import
        // is not a whole one.
        if ((outcome.Pending || outcome.Ok()) && state.FirstStoredMapLine == 0) {
            // Zero means that no map has been stored yet, so only the first stored or pending map
            // sets these.
            state.FirstStoredMapLine = firstFragLine;
            state.FirstStoredMapLastLine = lastRowLine;
        }
        // A pending outcome is not booked here; true means the map counts as stored for now.
        if (outcome.Pending)
            return true;
        RecordMapOutcome(state, context.Collection, mapName, outcome, line);
        return outcome.Ok();
    }
    return false;
}

// On success the saved counters rise and the stored map is selected. On failure a store error is
// added, and a warning is placed in line order among this log's warnings.
void RecordMapOutcome(ImportState& state, const store::Collection& collection, std::string_view mapName,
                      const StoreOutcome& outcome, shared::Index line)
{
    if (outcome.Ok()) {
        state.LogMapsSaved = true;
        ++state.LogMapsSavedCount;
        SelectStoredMap(state, collection, outcome.Id);
        return;
    }
    state.StoreErrors.push_back("The map " + ConvertName(mapName) + " could not be stored: " + outcome.Error);
    // A map settled after later lines were read still takes its place in line order.
    auto at = state.Warnings.end();
    while (at != state.Warnings.begin() && std::prev(at)->File == state.LogPath && std::prev(at)->Line > line)
        --at;
    state.Warnings.insert(at, LogLineWarning{state.LogPath, line, state.StoreErrors.back(), false});
}

// Uses the same tests as the Capture and Frag cases below, without touching state; a ten-field
// line never counts.
bool StdLogLineAddsFragRow(std::string_view line)
{
    LogFieldArray f;
    if (LogReadEntries(line, f).errorLine || f[2].empty())
        return false;
    const Keyword keyword = ClassifyKeyword(f[2]);
    return keyword == Keyword::Capture || (keyword == Keyword::Frag && !f[0].empty() && !f[4].empty() && !f[5].empty());
}

// True for every line that may close or restart the open map, whether or not the map then
// qualifies.
bool StdLogLineMayEndMap(std::string_view line)
{
    LogFieldArray f;
    if (LogReadEntries(line, f).errorLine || f[2].empty())
        return false;
    const Keyword keyword = ClassifyKeyword(f[2]);
    return keyword == Keyword::Map || keyword == Keyword::GameStart || keyword == Keyword::GameEnd;
}

void WriteStdLogLineToDataBase(ImportContext& context, std::string_view line)
{
    ImportState& state = context.State;
    auto& f = state.LogFields;
    // LogFields is reused for every line; LogReadEntries needs room for 11 fields. Fields 8 to 10
    // may still hold an earlier line's text, but only fields 0 to 5 are read here.
    if (f.size() < MaxLogFields)
        f.resize(MaxLogFields);

    const LogSplit split = LogReadEntries(line, f);
    if (split.errorLine) {
        std::string text = shared::Cp1252ToUtf8(split.errorText);
        // The error log is opened at the first broken line. ErrorLogWanted is cleared first, so a
        // failed open is not retried for this log.
        if (state.ErrorLog == nullptr && state.ErrorLogWanted) {
            state.ErrorLogWanted = false; // one try per log
            state.ErrorLog = OpenErrorLog(context.Settings);
        }
        if (state.ErrorLog != nullptr)
            std::fprintf(state.ErrorLog, "Error: %s\n", text.c_str());
        Warn(state, "A line with 10 fields was skipped: " + text);
        return;
    }
    if (f[2].empty())
        return;

    const Keyword keyword = ClassifyKeyword(f[2]);
    // A line that ends or restarts the map always passes: the map is stored with what it holds.
    const shared::Index rows = RowsAdded(keyword);
    // A limit of 0 means no limit. For example, with a limit of 100 and 99 rows held, a capture (2
    // rows) is dropped and counted.
    if (rows > 0 && context.Settings.MaxOpenMapRows > 0 &&
        state.TempFragCount + rows > context.Settings.MaxOpenMapRows) {
        ++state.OpenMapLinesDropped;
        return;
    }
    switch (keyword) {
    case Keyword::Map: {
        ++state.LogMapsFound;
        ReportMapProgress(context);
        EndMapIfItQualifies(context);
        // An empty map name becomes store::UnknownMapName, and the flag records that this
        // happened.
        if (f[3].empty()) {
            f[3] = store::UnknownMapName;
            state.UnknownMapNameFound = true;
        }
        state.LogInMap = true;
        state.LogMapName = f[3];
        state.LogMapFragCount = 0;
        state.TempFragCount = 0;
        ++state.TempFragRestarts;
        // Clears the member lists of teams 1 up to LogTeamCount, never past the end of the list.
        for (shared::Index t = 1;
             t <= state.LogTeamCount && t < static_cast<shared::Index>(state.LogTeamMembers.size()); ++t)
            state.LogTeamMembers[t].clear();
        state.LogTeamCount = 0;
        break;
    }
    // With a Blue or Red team in field 4 the team code goes into the row's score field; field 5 is
    // the time.
    case Keyword::Player: {
        const shared::Id player = FindLogPlayer(context, f[3]);
        const shared::Id team = TeamCode(f[4]);
        if (team != 0)
            AddRow(state, player, 0, 0, shared::EventCode::PlayerConnectedWithTeam, team, WholeNumber(f[5]));
        else
            AddRow(state, player, 0, 0, shared::EventCode::PlayerConnected, 0, WholeNumber(f[5]));
        break;
    }
    case Keyword::PlayerLeft:
        AddRow(state, FindLogPlayer(context, f[3]), 0, 0, shared::EventCode::PlayerLeft, 0, WholeNumber(f[5]));
        break;
    // Restarts the row list but keeps the map name, and offers nothing to the store, so rows
    // gathered before the restart are lost.
    case Keyword::GameStart:
        state.LogMapFragCount = 0;
        state.LogInMap = true;
        state.TempFragCount = 0;
        ++state.TempFragRestarts;
        AddRow(state, 0, 0, 0, shared::EventCode::GameStart, 0, WholeNumber(f[5]));
        break;
    // Until the next Map or GameStart line, LogInMap stays false, so frag lines are skipped with a
    // warning.
    case Keyword::GameEnd:
        EndMapIfItQualifies(context);
        state.LogInMap = false;
        state.LogMapFragCount = 0;
        state.LogPatchName.clear();
        state.TempFragCount = 0;
        ++state.TempFragRestarts;
        break;
    case Keyword::PlayerRename: {
        const shared::Id oldPlayer = FindLogPlayer(context, f[3]);
        std::string newName = f[4];
        PlayerRename(context, oldPlayer, newName);
        break;
    }
    // The team names and a team count of 2 are set on every such line. The member is added only
    // for an exact "Blue" or "Red", with trailing blanks trimmed from the name.
    case Keyword::PlayerStartedAsTeam: {
        state.LogTeamNames[1] = "Blue";
        state.LogTeamNames[2] = "Red";
        state.LogTeamCount = 2;
        const shared::Id team = TeamCode(f[4]);
        if (team != 0)
            shared::AddTeamMember(state.LogTeamMembers[team], TrimTrailingBlanks(f[3]));
        break;
    }
    case Keyword::PatchName: state.LogPatchName = shared::Cp1252ToUtf8(f[3]); break;
    // Matches case-insensitively, unlike TeamCode above; any other team leaves no row.
    case Keyword::PlayerTeamChange: {
        const shared::Id player = FindLogPlayer(context, f[3]);
        const std::string folded = shared::CaseFold(f[4]);
        const shared::Id team = folded == "blue" ? 1 : folded == "red" ? 2 : 0;
        if (team != 0)
            AddRow(state, player, 0, 0, shared::EventCode::TeamChange, team, WholeNumber(f[5]));
        break;
    }
    // The capturing player is in field 0. A negative category index means no further category name
    // fits in one import.
    case Keyword::Capture: {
        const shared::Id player = FindLogPlayer(context, f[0]);
        const double score = LogNumber(f[4]);
        const std::int32_t time = WholeNumber(f[5]);
        const shared::Index capture = FindLogTypeofScore(state, "F. Capture");
        if (capture < 0) {
            Warn(state, "A capture line with one category name too many for one import was skipped.");
            break;
        }
        AddRow(state, player, 0, 0, capture, score, time);
        CountFragRow(state);
        // The TeamScore row is written with EventCode::TeamScore, whatever this lookup returns.
        FindLogTypeofScore(state, "TeamScore");
        AddRow(state, player, 0, 0, shared::EventCode::TeamScore, score, time);
        CountFragRow(state);
        break;
    }
    // Field 3 is read as a number and stored as the row's killer; this row is not counted as a
    // frag.
    case Keyword::CaptureTeamScore: AddRow(state, WholeNumber(f[3]), 0, 0, shared::EventCode::TeamScore, 0, 0); break;
    case Keyword::Ignored: break;
    case Keyword::Frag: {
        // A frag needs an open map, a killer, a score and a time; LogBadLine marks that at least
        // one line failed this.
        if (f[0].empty() || !state.LogInMap || f[4].empty() || f[5].empty()) {
            state.LogBadLine = true;
            Warn(state, !state.LogInMap ? "A frag line outside a map was skipped."
                                        : "A frag line without killer, score or time was skipped.");
            break;
        }
        const shared::Id killer = FindLogPlayer(context, f[0]);
        // An empty victim field gives target 0 instead of a player lookup.
        const shared::Id target = f[1].empty() ? 0 : FindLogPlayer(context, f[1]);
        const shared::Index weapon = FindLogWeapon(state, f[3]);
        const shared::Index category = FindLogTypeofScore(state, f[2]);
        if (category < 0) {
            Warn(state, "A frag line with one category name too many for one import was skipped.");
            break;
        }
        AddRow(state, killer, target, weapon, category, LogNumber(f[4]), WholeNumber(f[5]));
        CountFragRow(state);
        break;
    }
    }
}

} // namespace logimport
