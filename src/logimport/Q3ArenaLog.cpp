#include "logimport/Q3ArenaLog.h"

#include "logimport/StdLogReader.h"
#include "shared/Text.h"
#include "store/Collection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace logimport {

const std::array<const char*, Q3NamedMeansOfDeath> Q3MeansOfDeathNames = {
    "Unknown",      "Shotgun",          "Gauntlet",       "MACHINEGUN",  "Grenade Launcher", "Grenade Launcher",
    "Rocket Launcher", "Rocket Splash", "Plasma Gun",     "Plasma Gun",  "Railgun",          "Lightning Gun",
    "BFG10K",       "BFG10K",           "WATER",          "SLIME",       "LAVA",             "Crushed",
    "TELEFRAG",     "Fell",             "Unknown",        "Target Laser", "Trigger Hurt",    "Grappling Hook"};

namespace {

constexpr std::size_t ChunkBytes = 1 << 16;
// How many lines pass between two looks at the abort request and the window events.
constexpr std::int64_t PollLines = 4096;

struct Pickup
{
    std::string_view Item;
    bool Armor;
    std::int32_t Score;
};

constexpr std::array<Pickup, 7> Pickups = {{
    {"item_armor_shard", true, 5},
    {"item_armor_combat", true, 50},
    {"item_armor_body", true, 100},
    {"item_health_small", false, 5},
    {"item_health", false, 25},
    {"item_health_large", false, 50},
    {"item_health_mega", false, 100},
}};

// Positions of the import's category names that the rows of a Quake III map use.
constexpr std::int32_t KillTypeNumber = 0;
constexpr std::int32_t SuicideTypeNumber = 1;
constexpr std::int32_t ArmorTypeNumber = 2;
constexpr std::int32_t HealthTypeNumber = 3;

// A whole number read from the start of a text, or nothing when it does not fit 32 bits.
bool WholeNumber(std::string_view text, std::int32_t& value)
{
    const std::int64_t rounded = shared::RoundHalfEven(shared::LeadingNumber(text));
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(rounded);
    return true;
}

bool ClientInRange(std::int32_t client) { return client >= 0 && client <= Q3MaxClientNumber; }

// The slot a client acts with in the open map. A client announced in an earlier map but not in this
// one gets a slot of this map under its last known name; a client never announced has slot 0.
std::int32_t SlotOfClient(Q3ArenaLogState& state, std::int32_t client)
{
    const auto c = static_cast<std::size_t>(client);
    if (!state.Q3ClientAnnounced[c])
        return 0;
    if (state.Q3ClientSlotMap[c] != state.Q3MapNumber) {
        state.Q3Players.push_back(Q3Player{state.Q3ClientName[c], 0});
        state.Q3ClientSlot[c] = static_cast<std::int32_t>(state.Q3PlayerCount());
        state.Q3ClientSlotMap[c] = state.Q3MapNumber;
    }
    return state.Q3ClientSlot[c];
}

} // namespace

Q3LineParts Q3SplitLogLine(std::string_view line)
{
    Q3LineParts parts;
    const double minutes = shared::LeadingNumber(line.substr(0, 3));
    const double seconds = line.size() > 4 ? shared::LeadingNumber(line.substr(4, 2)) : 0.0;
    // Three columns of minutes and two of seconds cannot leave the 32-bit range.
    parts.Time = static_cast<std::int32_t>(shared::RoundHalfEven(minutes * 60 + seconds));
    if (line.size() < 8)
        return parts;
    const std::size_t colon = line.find(':', 7);
    if (colon == std::string_view::npos)
        return parts;
    const std::size_t separator = line.find(": ", 7);
    if (separator == std::string_view::npos)
        return parts;
    parts.Keyword = line.substr(7, colon - 7);
    parts.Arguments = line.substr(separator + 2);
    return parts;
}

std::string_view Q3GetInfoValue(std::string_view key, std::string_view info)
{
    if (key.empty())
        return {};
    for (std::size_t at = info.find(key); at != std::string_view::npos; at = info.find(key, at + 1)) {
        const std::size_t valueStart = at + key.size() + 1;
        if (valueStart - 1 >= info.size() || info[valueStart - 1] != '\\')
            continue;
        const std::size_t valueEnd = info.find('\\', valueStart);
        return info.substr(valueStart, valueEnd == std::string_view::npos ? std::string_view::npos : valueEnd - valueStart);
    }
    return {};
}

std::string Q3RemoveColourCodes(std::string_view name)
{
    std::string plain;
    plain.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '^')
            ++i; // the code's character goes with it
        else
            plain += name[i];
    }
    return plain;
}

Q3HeaderSearch FindQ3Header(const std::filesystem::path& path)
{
    Q3HeaderSearch search;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        search.Error = std::strerror(errno);
        return search;
    }
    search.Opened = true;
    // Each chunk is searched together with the tail of the one before, so a header cut by a chunk
    // border is found too.
    const std::size_t keep = Q3HeaderLine.size() - 1;
    std::vector<char> buffer(keep + ChunkBytes);
    std::size_t held = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data() + held, 1, ChunkBytes, file.get());
        if (got == 0) {
            if (std::ferror(file.get()))
                search.Error = std::strerror(errno);
            return search;
        }
        held += got;
        if (std::string_view(buffer.data(), held).find(Q3HeaderLine) != std::string_view::npos) {
            search.Found = true;
            return search;
        }
        const std::size_t tail = std::min(keep, held);
        std::memmove(buffer.data(), buffer.data() + held - tail, tail);
        held = tail;
    }
}

bool IsQ3ArenaLog(const std::filesystem::path& path) { return FindQ3Header(path).Found; }

std::string Q3LogFile::Open(const std::filesystem::path& path)
{
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_)
        return std::strerror(errno);
    length_ = 0;
    if (std::fseek(file_.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file_.get());
        length_ = size > 0 ? size : 0;
    }
    std::rewind(file_.get());
    read_ = position_ = 0;
    buffer_.assign(ChunkBytes, '\0');
    begin_ = end_ = 0;
    return {};
}

bool Q3LogFile::Q3GetNextLineInLog(std::string_view& line)
{
    if (!file_)
        return false;
    std::size_t searchFrom = begin_;
    for (;;) {
        const void* found = end_ > searchFrom ? std::memchr(buffer_.data() + searchFrom, '\n', end_ - searchFrom) : nullptr;
        std::size_t lineEnd = 0;
        std::size_t next = 0;
        if (found != nullptr) {
            lineEnd = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
            next = lineEnd + 1;
        } else if (read_ >= length_) {
            if (begin_ == end_)
                return false;
            lineEnd = next = end_;
        } else {
            // Make room behind the unfinished line and read on.
            const std::size_t pending = end_ - begin_;
            std::memmove(buffer_.data(), buffer_.data() + begin_, pending);
            begin_ = 0;
            end_ = pending;
            searchFrom = pending;
            if (end_ == buffer_.size())
                buffer_.resize(buffer_.size() * 2);
            const auto room = static_cast<std::int64_t>(buffer_.size() - end_);
            const auto want = static_cast<std::size_t>(std::min(room, length_ - read_));
            const std::size_t got = std::fread(buffer_.data() + end_, 1, want, file_.get());
            // A read that fails ends the file here; what was read so far still counts.
            read_ = got == 0 ? length_ : read_ + static_cast<std::int64_t>(got);
            end_ += got;
            continue;
        }
        line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        position_ += static_cast<std::int64_t>(next - begin_);
        begin_ = next;
        return true;
    }
}

std::string_view Q3LogClientUserinfoChanged(Q3ArenaLogState& state, std::string_view arguments, std::int32_t time)
{
    std::int32_t client = 0;
    if (!WholeNumber(arguments.substr(0, arguments.find(' ')), client) || client < 0 || client > Q3MaxAnnouncedClient)
        return "client number outside 0 to 99";
    const auto c = static_cast<std::size_t>(client);
    state.Q3Players.push_back(Q3Player{shared::Cp1252ToUtf8(Q3RemoveColourCodes(Q3GetInfoValue("n", arguments))), 0});
    const auto slot = static_cast<std::int32_t>(state.Q3PlayerCount());
    state.Q3ClientSlot[c] = slot;
    state.Q3ClientSlotMap[c] = state.Q3MapNumber;
    state.Q3ClientName[c] = state.Q3Players.back().Name;
    state.Q3ClientAnnounced[c] = true;
    state.Q3Events.push_back(Q3Event{slot, 0, shared::EventCode::PlayerConnected, std::max(time, 1), 0, 0});
    return {};
}

std::string_view Q3LogKill(Q3ArenaLogState& state, std::string_view arguments, std::int32_t time)
{
    const std::size_t first = arguments.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : arguments.find(' ', first + 1);
    if (second == std::string_view::npos)
        return "kill line without killer, victim and means of death";
    std::int32_t killer = 0;
    std::int32_t victim = 0;
    std::int32_t meansOfDeath = 0;
    if (!WholeNumber(arguments.substr(0, first), killer) || !WholeNumber(arguments.substr(first + 1, second - first - 1), victim) ||
        !WholeNumber(arguments.substr(second + 1), meansOfDeath))
        return "number out of range in a kill line";
    if (!ClientInRange(killer) || !ClientInRange(victim))
        return "client number outside 0 to 2000";
    if (meansOfDeath < 0 || meansOfDeath > Q3MaxMeansOfDeath)
        return "means of death outside 0 to 99";

    Q3Event event{0, 0, shared::FragKind::Kill, time, meansOfDeath, 1};
    if (killer == Q3WorldClient) {
        // Killed by the world: a suicide of the victim.
        event.KillerSlot = SlotOfClient(state, victim);
        event.Art = shared::FragKind::Suicide;
    } else {
        event.KillerSlot = SlotOfClient(state, killer);
        event.TargetSlot = SlotOfClient(state, victim);
        if (event.KillerSlot == event.TargetSlot)
            event.Art = shared::FragKind::Suicide;
    }
    if (event.Art == shared::FragKind::Suicide)
        event.Score = -1;
    else
        ++state.Q3MapKills;
    state.Q3Events.push_back(event);
    return {};
}

std::string_view Q3LogItem(Q3ArenaLogState& state, std::string_view arguments, std::int32_t time)
{
    const std::size_t itemBlank = arguments.find(' ', 1);
    if (itemBlank == std::string_view::npos)
        return {};
    const std::string_view item = arguments.substr(itemBlank + 1);
    const auto pickup = std::find_if(Pickups.begin(), Pickups.end(), [&](const Pickup& p) { return p.Item == item; });
    if (pickup == Pickups.end())
        return {};
    std::int32_t client = 0;
    if (!WholeNumber(arguments.substr(0, arguments.find(' ')), client) || !ClientInRange(client))
        return "client number outside 0 to 2000";
    const std::int32_t art = pickup->Armor ? shared::TypeOfScoreId::Armor : shared::TypeOfScoreId::Health;
    state.Q3Events.push_back(Q3Event{SlotOfClient(state, client), 0, art, time, 0, pickup->Score});
    return {};
}

void Q3MapChange(Q3ArenaLogState& state, std::string_view arguments, const Q3StoreMap& storeMap)
{
    if (state.Q3MapKills > state.MinKillsPerMap && storeMap)
        storeMap(state);
    state.Q3MapName = std::string(Q3GetInfoValue("mapname", arguments));
    state.Q3MapKills = 0;
    state.Q3Events.clear();
    state.Q3Players.resize(1);
    ++state.Q3MapNumber;
}

std::string_view Q3HandleLogLine(Q3ArenaLogState& state, std::string_view line, const Q3StoreMap& storeMap)
{
    const Q3LineParts parts = Q3SplitLogLine(line);
    if (parts.Keyword.empty() || parts.Arguments.empty())
        return {};
    if (parts.Keyword == "Item")
        return Q3LogItem(state, parts.Arguments, parts.Time);
    if (parts.Keyword == "Kill")
        return Q3LogKill(state, parts.Arguments, parts.Time);
    if (parts.Keyword == "ClientUserinfoChanged")
        return Q3LogClientUserinfoChanged(state, parts.Arguments, parts.Time);
    if (parts.Keyword == "InitGame" || parts.Keyword == "Exit")
        Q3MapChange(state, parts.Arguments, storeMap);
    return {};
}

void Q3LoadWeapons(Q3ArenaLogState& q3, ImportContext& context)
{
    store::Collection& collection = context.Collection;
    ImportState& state = context.State;
    if (state.LogWeaponNames.size() < Q3NamedMeansOfDeath + 1)
        state.LogWeaponNames.resize(Q3NamedMeansOfDeath + 1);
    for (std::size_t m = 0; m < q3.Q3MeansOfDeath.size(); ++m)
        q3.Q3MeansOfDeath[m] = Q3WeaponEntry{};
    for (std::size_t m = 0; m < Q3NamedMeansOfDeath; ++m) {
        Q3WeaponEntry& entry = q3.Q3MeansOfDeath[m + 1];
        entry.Name = Q3MeansOfDeathNames[m];
        for (shared::Index id = 1; id <= collection.WeaponCount; ++id) {
            if (shared::EqualsCaseBlind(collection.WeaponNames[static_cast<std::size_t>(id)], entry.Name)) {
                entry.WeaponID = static_cast<shared::Id>(id);
                break;
            }
        }
        if (entry.WeaponID == 0)
            entry.WeaponID = context.Store.AddWeaponToWeaponDataBase(collection, entry.Name);
        state.LogWeaponNames[m + 1] = entry.Name;
    }
    state.LogWeaponCount = static_cast<shared::Index>(Q3NamedMeansOfDeath + 1);
}

Q3PlayerLookup::Q3PlayerLookup(const store::Collection& collection)
{
    for (shared::Index id = 1; id <= collection.PlayerCount && static_cast<std::size_t>(id) < collection.PlayerNames.size(); ++id) {
        const std::string& name = collection.PlayerNames[static_cast<std::size_t>(id)];
        if (!name.empty())
            ids_.try_emplace(name, static_cast<shared::Id>(id)); // the first id of a name wins
    }
}

shared::Id Q3PlayerLookup::Find(const std::string& name, ImportContext& context)
{
    if (name.empty())
        return 0;
    if (const auto found = ids_.find(name); found != ids_.end())
        return found->second;
    const shared::Id id = context.Store.AddPlayerToPlayerDataBase(context.Collection, name);
    if (id > 0)
        ids_.emplace(name, id);
    return id;
}

void Q3FindPlayerIDs(Q3ArenaLogState& q3, Q3PlayerLookup& players, ImportContext& context)
{
    for (std::size_t slot = 1; slot < q3.Q3Players.size(); ++slot)
        q3.Q3Players[slot].PlayerID = players.Find(q3.Q3Players[slot].Name, context);
}

void Q3GameNameToDataBase(ImportContext& context)
{
    context.Store.GameNameToDataBase(context.Collection, context.State, Q3GameName);
}

void Q3MapNameToDataBase(const Q3ArenaLogState& q3, ImportState& state)
{
    state.LogMapName = q3.Q3MapName.empty() ? std::string(Q3UnknownMapName) : q3.Q3MapName;
    state.LogPatchName = Q3PatchName;
    state.LogTeamCount = 0;
    for (std::string& members : state.LogTeamMembers)
        members.clear();
}

void Q3SaveMapToDataBase(Q3ArenaLogState& q3, Q3PlayerLookup& players, ImportContext& context)
{
    ImportState& state = context.State;
    Q3FindPlayerIDs(q3, players, context);
    Q3MapNameToDataBase(q3, state);
    const auto count = static_cast<std::size_t>(q3.Q3EventCount());
    if (state.TempFragList.size() < count)
        state.TempFragList.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Q3Event& event = q3.Q3Events[i];
        TempFragRow& row = state.TempFragList[i];
        row.Killer = q3.Q3Players[static_cast<std::size_t>(event.KillerSlot)].PlayerID;
        row.Target = q3.Q3Players[static_cast<std::size_t>(event.TargetSlot)].PlayerID;
        // The import's weapon number m + 1 is the means-of-death entry m; beyond the named ones: none.
        row.Weapon = static_cast<std::size_t>(event.MeansOfDeath) < Q3NamedMeansOfDeath ? event.MeansOfDeath + 1 : 0;
        switch (event.Art) {
        case shared::FragKind::Kill:
            row.Art = KillTypeNumber;
            break;
        case shared::FragKind::Suicide:
            row.Art = SuicideTypeNumber;
            break;
        case shared::TypeOfScoreId::Armor:
            row.Art = ArmorTypeNumber;
            break;
        case shared::TypeOfScoreId::Health:
            row.Art = HealthTypeNumber;
            break;
        default:
            row.Art = event.Art; // an event code
        }
        row.Score = event.Score;
        row.Time = event.Time;
    }
    state.TempFragCount = static_cast<shared::Index>(count);
    context.Store.TransferMapToDataBase(context.Collection, state);
    ++state.LogMapsSavedCount;
    state.LogMapsSaved = true;
}

LogImportResult AnalyseQ3ArenaLog(ImportContext& context, const std::string&, const std::filesystem::path& path)
{
    LogImportResult result;
    const Q3HeaderSearch header = FindQ3Header(path);
    if (!header.Found) {
        std::string text = "The file " + path.string();
        if (!header.Opened || !header.Error.empty())
            text = "Could not read the log " + path.string() + ": " + header.Error + ". Nothing was imported.";
        else
            text += Q3LogText::NotAQ3Log;
        result.Messages.push_back(text);
        context.Ui.Message(text);
        result.EndProgram = context.Settings.AutoExecRunning;
        return result;
    }

    Q3LogFile log;
    if (const std::string error = log.Open(path); !error.empty()) {
        result.Messages.push_back("Could not read the log " + path.string() + ": " + error + ". Nothing was imported.");
        context.Ui.Message(result.Messages.back());
        result.EndProgram = context.Settings.AutoExecRunning;
        return result;
    }
    result.HeaderFound = true;

    ImportState& state = context.State;
    ResetImportState(state);
    state.LogPath = path.string();
    state.LogLength = log.Length();
    state.LogTypeNames[KillTypeNumber] = shared::BuiltInTypeOfScoreNames[shared::TypeOfScoreId::Kill - 1];
    state.LogTypeNames[SuicideTypeNumber] = shared::BuiltInTypeOfScoreNames[shared::TypeOfScoreId::Suicide - 1];
    state.LogTypeNames[ArmorTypeNumber] = shared::BuiltInTypeOfScoreNames[shared::TypeOfScoreId::Armor - 1];
    state.LogTypeNames[HealthTypeNumber] = shared::BuiltInTypeOfScoreNames[shared::TypeOfScoreId::Health - 1];
    state.LogTypeCount = 4;

    auto q3 = std::make_unique<Q3ArenaLogState>();
    q3->MinKillsPerMap = context.Settings.MinKillsPerMap;
    Q3GameNameToDataBase(context);
    Q3LoadWeapons(*q3, context);
    Q3PlayerLookup players(context.Collection);
    const Q3StoreMap storeMap = [&](Q3ArenaLogState& finished) { Q3SaveMapToDataBase(finished, players, context); };

    const std::int64_t length = log.Length();
    const std::int64_t step =
        std::max<std::int64_t>(1, shared::RoundHalfEven(static_cast<double>(length) / (length <= 100000 ? 10 : 100)));
    std::int64_t progressMark = 0;
    context.Ui.Progress(0, length);
    context.Ui.ProcessEvents();

    std::string_view line;
    std::int64_t nextPoll = PollLines;
    while (log.Q3GetNextLineInLog(line)) {
        ++state.LogLineNumber;
        state.LogReadPosition = log.Position();
        const std::string_view problem = Q3HandleLogLine(*q3, line, storeMap);
        if (!problem.empty())
            state.Warnings.push_back({state.LogPath, state.LogLineNumber, std::string(problem) + ": " + shared::Cp1252ToUtf8(line)});
        const bool progressDue = log.Position() > progressMark;
        if (progressDue) {
            context.Ui.Progress(log.Position(), length);
            progressMark += step;
        }
        if (progressDue || state.LogLineNumber >= nextPoll) {
            nextPoll = state.LogLineNumber + PollLines;
            context.Ui.ProcessEvents();
            if (context.Ui.AbortRequested()) {
                result.Aborted = true;
                break;
            }
        }
    }
    // The end of the file ends the last map; an aborted import leaves it out.
    Q3MapChange(*q3, {}, result.Aborted ? Q3StoreMap{} : storeMap);
    context.Ui.Progress(0, 0);

    result.LinesRead = state.LogLineNumber;
    result.MapsStored = state.LogMapsSavedCount;
    result.Warnings = state.Warnings;
    if (result.Aborted) {
        result.Messages.push_back(Q3LogText::Aborted);
        if (!context.Settings.AutoExecRunning)
            context.Ui.Message(Q3LogText::Aborted);
    }
    return result;
}

} // namespace logimport
