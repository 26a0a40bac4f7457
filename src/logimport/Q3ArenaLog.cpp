#include "logimport/Q3ArenaLog.h"

#include "logimport/MapTransfer.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"
#include "shared/Text.h"
#include "store/Collection.h"
#include "store/MapWriter.h"
#include "store/NameFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <sys/stat.h>

namespace logimport {

const std::array<const char*, Q3NamedMeansOfDeath> Q3MeansOfDeathNames = {"Unknown",
                                                                          "Shotgun",
                                                                          "Gauntlet",
                                                                          "MACHINEGUN",
                                                                          "Grenade Launcher",
                                                                          "Grenade Launcher",
                                                                          "Rocket Launcher",
                                                                          "Rocket Splash",
                                                                          "Plasma Gun",
                                                                          "Plasma Gun",
                                                                          "Railgun",
                                                                          "Lightning Gun",
                                                                          "BFG10K",
                                                                          "BFG10K",
                                                                          "WATER",
                                                                          "SLIME",
                                                                          "LAVA",
                                                                          "Crushed",
                                                                          "TELEFRAG",
                                                                          "Fell",
                                                                          "Unknown",
                                                                          "Target Laser",
                                                                          "Trigger Hurt",
                                                                          "Grappling Hook"};

const std::array<std::string_view, Q3NamedMeansOfDeath> Q3MeansOfDeathLogNames = {
    "MOD_UNKNOWN",  "MOD_SHOTGUN",       "MOD_GAUNTLET", "MOD_MACHINEGUN",    "MOD_GRENADE",      "MOD_GRENADE_SPLASH",
    "MOD_ROCKET",   "MOD_ROCKET_SPLASH", "MOD_PLASMA",   "MOD_PLASMA_SPLASH", "MOD_RAILGUN",      "MOD_LIGHTNING",
    "MOD_BFG",      "MOD_BFG_SPLASH",    "MOD_WATER",    "MOD_SLIME",         "MOD_LAVA",         "MOD_CRUSH",
    "MOD_TELEFRAG", "MOD_FALLING",       "MOD_SUICIDE",  "MOD_TARGET_LASER",  "MOD_TRIGGER_HURT", "MOD_GRAPPLE"};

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

// The weapon a Kill line names after its last " by ", which wins over its number: mods number
// their means of death their own way (Urban Terror's MOD_FALLING is 6, the game's rocket) but keep
// the names. A name of the game's own table gives its place there in meansOfDeath; any other name
// the 1-based entry of state.Q3NamedWeapons in namedWeapon, made when the name is new. False for a
// line that names none, whose number alone gives the weapon.
bool WeaponOfName(Q3ArenaLogState& state, std::string_view arguments, std::int32_t& meansOfDeath,
                  std::int32_t& namedWeapon)
{
    constexpr std::string_view by = " by ";
    const std::size_t at = arguments.rfind(by);
    if (at == std::string_view::npos)
        return false;
    const std::string_view name = arguments.substr(at + by.size());
    if (name.empty())
        return false;
    if (const auto own = std::find(Q3MeansOfDeathLogNames.begin(), Q3MeansOfDeathLogNames.end(), name);
        own != Q3MeansOfDeathLogNames.end()) {
        meansOfDeath = static_cast<std::int32_t>(own - Q3MeansOfDeathLogNames.begin());
        return true;
    }
    if (const auto known = state.Q3NamedWeaponByLogName.find(name); known != state.Q3NamedWeaponByLogName.end()) {
        namedWeapon = known->second;
        return true;
    }
    state.Q3NamedWeapons.push_back(
        Q3WeaponEntry{store::CutToField(shared::Cp1252ToUtf8(name), store::NameFieldLength), 0});
    namedWeapon = static_cast<std::int32_t>(state.Q3NamedWeapons.size());
    state.Q3NamedWeaponByLogName.emplace(std::string(name), namedWeapon);
    return true;
}

// The id of the first weapon of the collection named `name` (case aside), the weapon added when
// there is none. The lookup learns the weapons the collection gained since it last looked.
StoreOutcome FindOrAddWeapon(Q3ArenaLogState& q3, const std::string& name, const std::string& folded,
                             ImportContext& context)
{
    const store::Collection& collection = context.Collection;
    while (q3.Q3WeaponsKnown < collection.WeaponCount &&
           static_cast<std::size_t>(q3.Q3WeaponsKnown) + 1 < collection.WeaponNames.size()) {
        ++q3.Q3WeaponsKnown;
        q3.Q3WeaponsByFoldedName.try_emplace(
            shared::CaseFold(collection.WeaponNames[static_cast<std::size_t>(q3.Q3WeaponsKnown)]),
            static_cast<shared::Id>(q3.Q3WeaponsKnown));
    }
    if (const auto hit = q3.Q3WeaponsByFoldedName.find(folded); hit != q3.Q3WeaponsByFoldedName.end())
        return {hit->second, ""};
    return context.Store.AddWeaponToWeaponDataBase(context.Collection, name);
}

// The slot a client acts with in the open map. A client announced in an earlier map but not in this
// one gets a slot of this map under its last known name; a client never announced has slot 0.
std::int32_t SlotOfClient(Q3ArenaLogState& state, std::int32_t client)
{
    const auto c = static_cast<std::size_t>(client);
    if (c >= state.Q3Clients.size() || state.Q3Clients[c].SlotMap < 0)
        return 0;
    Q3Client& known = state.Q3Clients[c];
    if (known.SlotMap != state.Q3MapNumber) {
        state.Q3Players.push_back(Q3Player{known.Name, 0});
        known.Slot = static_cast<std::int32_t>(state.Q3PlayerCount());
        known.SlotMap = state.Q3MapNumber;
    }
    return known.Slot;
}

bool IsStampDigit(char c) { return c >= '0' && c <= '9'; }

// A time stamp of four to six digits of minutes. The game writes "%3i:%i%i " and then the message
// from column 8 on, so a wider stamp loses what it has beyond column 7: from minute 1000 the blank
// ("1101:10Kill:"), from minute 10,000 the units of the seconds ("10001:3Kill:", 10001:30 to
// 10001:39), from minute 100,000 both digits of the seconds. Some games of the same engine write
// the whole stamp and its blank ("1101:10 Kill:"). Stamps of seven digits of minutes (almost two
// years of one map) are beyond this.
struct Q3WideStamp
{
    bool Found = false;
    std::int32_t Time = 0;     // seconds; the start of the ten seconds when the units were lost
    std::size_t MessageAt = 0; // where the keyword (or the separator's hyphens) begins
};

Q3WideStamp ReadWideStamp(std::string_view line)
{
    constexpr std::size_t gameMessageAt = 7;
    Q3WideStamp stamp;
    std::size_t colon = 0;
    while (colon < line.size() && colon <= 6 && IsStampDigit(line[colon]))
        ++colon;
    if (colon < 4 || colon > 6 || colon >= line.size() || line[colon] != ':')
        return stamp;
    std::int32_t minutes = 0;
    for (std::size_t i = 0; i < colon; ++i)
        minutes = minutes * 10 + (line[i] - '0');
    const auto digitAt = [&](std::size_t i) { return i < line.size() && IsStampDigit(line[i]); };
    std::int32_t seconds = 0;
    if (digitAt(colon + 1) && digitAt(colon + 2) && colon + 3 < line.size() && line[colon + 3] == ' ') {
        // The whole stamp and its blank.
        seconds = (line[colon + 1] - '0') * 10 + (line[colon + 2] - '0');
        stamp.MessageAt = colon + 4;
    } else {
        // As the game writes it: the digits of the seconds that are left run up to column 7.
        for (std::size_t i = colon + 1; i < gameMessageAt; ++i) {
            if (!digitAt(i))
                return stamp;
            seconds = seconds * 10 + (line[i] - '0');
        }
        if (colon == 5)
            seconds *= 10; // the tens alone
        stamp.MessageAt = gameMessageAt;
    }
    stamp.Found = true;
    stamp.Time = minutes * 60 + seconds;
    return stamp;
}

} // namespace

Q3LineParts Q3SplitLogLine(std::string_view line)
{
    Q3LineParts parts;
    std::size_t keywordAt = 7;
    // The common stamp of three columns of minutes has its colon in column 4; only a line whose
    // fourth character is a digit may have a wider one.
    const Q3WideStamp wide = line.size() > 4 && IsStampDigit(line[3]) ? ReadWideStamp(line) : Q3WideStamp{};
    if (wide.Found) {
        parts.Time = wide.Time;
        keywordAt = wide.MessageAt;
    } else {
        const double minutes = shared::LeadingNumber(line.substr(0, 3));
        const double seconds = line.size() > 4 ? shared::LeadingNumber(line.substr(4, 2)) : 0.0;
        // Three columns of minutes and two of seconds cannot leave the 32-bit range.
        parts.Time = static_cast<std::int32_t>(shared::RoundHalfEven(minutes * 60 + seconds));
    }
    if (line.size() <= keywordAt)
        return parts;
    const std::size_t colon = line.find(':', keywordAt);
    if (colon == std::string_view::npos)
        return parts;
    const std::size_t separator = line.find(": ", keywordAt);
    if (separator == std::string_view::npos)
        return parts;
    parts.Keyword = line.substr(keywordAt, colon - keywordAt);
    parts.Arguments = line.substr(separator + 2);
    return parts;
}

std::string_view Q3GetInfoValue(std::string_view key, std::string_view info)
{
    if (key.empty())
        return {};
    if (!info.empty() && info.front() == '\\')
        info.remove_prefix(1);
    while (!info.empty()) {
        const std::size_t keyEnd = info.find('\\');
        if (keyEnd == std::string_view::npos)
            return {};
        const std::string_view name = info.substr(0, keyEnd);
        info.remove_prefix(keyEnd + 1);
        const std::size_t valueEnd = info.find('\\');
        const std::string_view value = info.substr(0, valueEnd);
        if (name == key)
            return value;
        if (valueEnd == std::string_view::npos)
            return {};
        info.remove_prefix(valueEnd + 1);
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

namespace {

// How many bytes to read at a time from an open file: its size and one more (so that the end
// shows at once) when that is less than a chunk. The file's own buffer is then left out: every
// read asks for at least what it would hold.
std::size_t ChunkFor(std::FILE* file)
{
    struct stat status;
    std::size_t chunk = ChunkBytes;
    if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
        static_cast<std::uint64_t>(status.st_size) < ChunkBytes)
        chunk = static_cast<std::size_t>(status.st_size) + 1;
    std::setvbuf(file, nullptr, _IONBF, 0);
    return chunk;
}

constexpr std::string_view Q3Hyphens = Q3HeaderLine.substr(Q3HeaderLine.find('-'));
// A line break, the widest stamp, a separator's hyphens and line end, and the next line's stamp and
// keyword, with room to spare.
constexpr std::size_t SeparatorBytes = 128;

// Where the message begins after the stamp that begins `line`, 0 when it begins with no stamp. The
// game writes up to three digits of minutes right-aligned in three columns ("  0:41 ", " 20:53 ",
// "999:59 "; written without the leading blanks too), a wider stamp as ReadWideStamp reads it.
std::size_t MessageAfterStamp(std::string_view line)
{
    const std::size_t digits = line.find_first_not_of(' ');
    if (digits == 0) {
        if (const Q3WideStamp wide = ReadWideStamp(line); wide.Found)
            return wide.MessageAt;
    }
    if (digits == std::string_view::npos || digits > 2)
        return 0;
    std::size_t colon = digits;
    while (colon < line.size() && IsStampDigit(line[colon]))
        ++colon;
    if (colon == digits || colon > 3 || (digits > 0 && colon != 3))
        return 0;
    if (line.size() < colon + 4 || line[colon] != ':' || !IsStampDigit(line[colon + 1]) ||
        !IsStampDigit(line[colon + 2]) || line[colon + 3] != ' ')
        return 0;
    return colon + 4;
}

// Whether the line after the one that holds `at` is an InitGame line. The next line may be cut by
// the end of the text: the caller looks again with more.
bool NextLineIsInitGame(std::string_view text, std::size_t at)
{
    const std::size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string_view::npos)
        return false;
    const std::string_view next = text.substr(lineEnd + 1);
    return Q3SplitLogLine(next.substr(0, next.find('\n'))).Keyword == "InitGame";
}

// Whether the text holds the start of a game: a separator line (a stamp and the row of hyphens)
// right before an InitGame line. The game writes one whatever its clock says: at 0:00 for a new map,
// at the map's running clock after a map_restart (every match after the first in tournament mode,
// the end of a warm-up) and past minute 999. Its stamp begins a line, or the text when the text is
// the start of the file. The separator that ends a game (after ShutdownGame) starts nothing: the end
// of a game cut off by a log's rotation is no log of its own.
bool HoldsGameStart(std::string_view text, bool fileStart)
{
    for (std::size_t at = text.find(Q3Hyphens); at != std::string_view::npos; at = text.find(Q3Hyphens, at + 1)) {
        if (at > 0 && text[at - 1] == '-')
            continue; // within a longer row
        // The stamp is four to ten characters: the line break comes within the eleven before.
        const std::size_t from = at > 11 ? at - 11 : 0;
        const std::size_t lineBreak = text.substr(from, at - from).rfind('\n');
        if (lineBreak == std::string_view::npos && (from > 0 || !fileStart))
            continue;
        const std::size_t lineStart = lineBreak == std::string_view::npos ? 0 : from + lineBreak + 1;
        if (at - lineStart < 4 || MessageAfterStamp(text.substr(lineStart)) != at - lineStart)
            continue;
        if (NextLineIsInitGame(text, at))
            return true;
    }
    return false;
}

// Whether the text holds a separator stamped "0:00": one that begins a line (as the game writes
// it, or as an operator puts it first in a log), or one within a line that the next game's start
// overwrote, right before its InitGame line. One inside a player's talk is neither.
bool HoldsZeroSeparator(std::string_view text, bool fileStart)
{
    for (std::size_t at = text.find(Q3HeaderLine); at != std::string_view::npos; at = text.find(Q3HeaderLine, at + 1)) {
        const std::size_t from = at > 2 ? at - 2 : 0;
        const std::size_t lineBreak = text.substr(from, at - from).rfind('\n');
        const std::size_t lineStart = lineBreak != std::string_view::npos ? from + lineBreak + 1
                                      : from == 0 && fileStart            ? 0
                                                                          : std::string_view::npos;
        if (lineStart != std::string_view::npos &&
            text.substr(lineStart, at - lineStart).find_first_not_of(' ') == std::string_view::npos)
            return true;
        if (NextLineIsInitGame(text, at))
            return true;
    }
    return false;
}

// The keywords the game and the common mods write after a line's stamp ("Kill:", "ShutdownGame:"),
// InitGame aside: that line starts a map.
constexpr std::array<std::string_view, 21> Q3GameKeywords = {"ClientBegin",
                                                             "ClientConnect",
                                                             "ClientDisconnect",
                                                             "ClientUserinfo",
                                                             "ClientUserinfoChanged",
                                                             "Exit",
                                                             "Game_End",
                                                             "Game_Start",
                                                             "InitRound",
                                                             "Item",
                                                             "Kill",
                                                             "red",
                                                             "say",
                                                             "sayteam",
                                                             "score",
                                                             "ServerTime",
                                                             "ShutdownGame",
                                                             "tell",
                                                             "vsay",
                                                             "Warmup",
                                                             "Weapon_Stats"};

// Whether the line is one the game writes: a stamp, then one of its keywords and a colon ("red:8").
bool IsQ3GameLine(std::string_view line)
{
    const std::size_t at = MessageAfterStamp(line);
    if (at == 0)
        return false;
    const std::string_view message = line.substr(at);
    const std::size_t colon = message.find(':');
    if (colon == std::string_view::npos)
        return false;
    return std::find(Q3GameKeywords.begin(), Q3GameKeywords.end(), message.substr(0, colon)) != Q3GameKeywords.end();
}

} // namespace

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
    // border is found too, and so is the line start before a separator. A file shorter than a chunk
    // is read whole into a buffer of its size.
    const std::size_t keep = SeparatorBytes;
    const std::size_t chunk = ChunkFor(file.get());
    std::vector<char> buffer(keep + chunk);
    std::size_t held = 0;
    for (bool fileStart = true;; fileStart = false) {
        const std::size_t got = std::fread(buffer.data() + held, 1, chunk, file.get());
        if (got == 0) {
            if (std::ferror(file.get()))
                search.Error = std::strerror(errno);
            return search;
        }
        held += got;
        const std::string_view text(buffer.data(), held);
        if (HoldsZeroSeparator(text, fileStart) || HoldsGameStart(text, fileStart)) {
            search.Found = true;
            return search;
        }
        const std::size_t tail = std::min(keep, held);
        std::memmove(buffer.data(), buffer.data() + held - tail, tail);
        held = tail;
    }
}

bool IsQ3ArenaLog(const std::filesystem::path& path) { return FindQ3Header(path).Found; }

bool IsStampedInTenths(const std::filesystem::path& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    std::string head(4096, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    const std::string_view text(head);
    const std::string_view rule = Q3HeaderLine.substr(Q3HeaderLine.find(' '));
    for (std::size_t at = text.find(rule); at != std::string_view::npos; at = text.find(rule, at + 1)) {
        const std::size_t lineStart = at == 0 ? 0 : text.find_last_of('\n', at - 1) + 1;
        std::string_view stamp = text.substr(lineStart, at - lineStart);
        stamp.remove_prefix(std::min(stamp.find_first_not_of(' '), stamp.size()));
        // Whole seconds, a point and one character.
        const std::size_t point = stamp.find('.');
        if (point != std::string_view::npos && point > 0 && stamp.size() == point + 2 &&
            stamp.substr(0, point).find_first_not_of("0123456789") == std::string_view::npos)
            return true;
    }
    return false;
}

std::string Q3LogFile::Open(const std::filesystem::path& path)
{
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_)
        return std::strerror(errno);
    // Every read asks for at least a buffer's worth: the file's own buffer is left out.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    length_ = 0;
    if (std::fseek(file_.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file_.get());
        length_ = size > 0 ? size : 0;
    }
    std::rewind(file_.get());
    read_ = position_ = 0;
    // The buffer grows when a line outgrows it; a short file needs no more than its own size.
    buffer_.assign(std::min<std::size_t>(ChunkBytes, static_cast<std::size_t>(length_) + 1), '\0');
    begin_ = end_ = 0;
    return {};
}

bool Q3LogFile::Q3GetNextLineInLog(std::string_view& line)
{
    if (!file_)
        return false;
    tooLong_ = false;
    std::size_t searchFrom = begin_;
    for (;;) {
        const void* found =
            end_ > searchFrom ? std::memchr(buffer_.data() + searchFrom, '\n', end_ - searchFrom) : nullptr;
        std::size_t lineEnd = 0;
        std::size_t next = 0;
        if (found != nullptr) {
            lineEnd = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
            next = lineEnd + 1;
        } else if (read_ >= length_) {
            if (begin_ == end_ && !tooLong_)
                return false;
            lineEnd = next = end_;
        } else {
            // Make room behind the unfinished line and read on; a line that can no longer pass is
            // dropped as it goes (one byte over the cap may be the CR before its line feed).
            std::size_t pending = end_ - begin_;
            if (pending > MaxLogLineBytes + 1) {
                tooLong_ = true;
                position_ += static_cast<std::int64_t>(pending);
                begin_ = end_;
                pending = 0;
            }
            std::memmove(buffer_.data(), buffer_.data() + begin_, pending);
            begin_ = 0;
            end_ = pending;
            searchFrom = pending;
            if (end_ == buffer_.size())
                buffer_.resize(buffer_.size() * 2);
            const auto room = static_cast<std::int64_t>(buffer_.size() - end_);
            const auto want = static_cast<std::size_t>(std::min(room, length_ - read_));
            const std::size_t got = std::fread(buffer_.data() + end_, 1, want, file_.get());
            if (got == 0 && std::ferror(file_.get())) {
                // A read that fails ends the file here and is told apart from its end; the line it
                // cut is not handed out as if it were whole.
                readError_ = errno != 0 ? errno : EIO;
                begin_ = end_ = 0;
                read_ = length_;
                return false;
            }
            // A file cut shorter while it is read ends where it now ends.
            read_ = got == 0 ? length_ : read_ + static_cast<std::int64_t>(got);
            end_ += got;
            continue;
        }
        line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (tooLong_ || line.size() > MaxLogLineBytes) {
            tooLong_ = true;
            line = {};
        }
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
    const std::size_t blank = arguments.find(' ');
    const std::string_view info = blank == std::string_view::npos ? std::string_view() : arguments.substr(blank + 1);
    state.Q3Players.push_back(Q3Player{shared::Cp1252ToUtf8(Q3RemoveColourCodes(Q3GetInfoValue("n", info))), 0});
    const auto slot = static_cast<std::int32_t>(state.Q3PlayerCount());
    if (c >= state.Q3Clients.size())
        state.Q3Clients.resize(c + 1);
    Q3Client& announced = state.Q3Clients[c];
    announced.Slot = slot;
    announced.SlotMap = state.Q3MapNumber;
    announced.Name = state.Q3Players.back().Name;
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
    if (!WholeNumber(arguments.substr(0, first), killer) ||
        !WholeNumber(arguments.substr(first + 1, second - first - 1), victim) ||
        !WholeNumber(arguments.substr(second + 1), meansOfDeath))
        return "number out of range in a kill line";
    if (!ClientInRange(killer) || !ClientInRange(victim))
        return "client number outside 0 to 2000";
    std::int32_t namedWeapon = 0;
    if (!WeaponOfName(state, arguments, meansOfDeath, namedWeapon) &&
        (meansOfDeath < 0 || meansOfDeath > Q3MaxMeansOfDeath))
        return "means of death outside 0 to 99";

    Q3Event event{0, 0, shared::FragKind::Kill, time, meansOfDeath, 1, namedWeapon};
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
    // The lines before the first game start (the end of a game that a log's rotation cut off) are
    // read as a map of their own: with a frag in them they count among the maps the log holds.
    if (state.Q3MapNumber == 0 && std::any_of(state.Q3Events.begin(), state.Q3Events.end(), [](const Q3Event& e) {
            return e.Art == shared::FragKind::Kill || e.Art == shared::FragKind::Suicide;
        }))
        ++state.Q3MapsFound;
    if (state.Q3MapKills > state.MinKillsPerMap && storeMap)
        storeMap(state);
    state.Q3MapName = std::string(Q3GetInfoValue("mapname", arguments));
    state.Q3MapKills = 0;
    state.Q3Events.clear();
    state.Q3FirstFragLine = 0;
    state.Q3LastRowLine = 0;
    state.Q3Players.resize(1);
    ++state.Q3MapNumber;
}

bool Q3LineIsKill(std::string_view line)
{
    const Q3LineParts parts = Q3SplitLogLine(line);
    return parts.Keyword == "Kill" && !parts.Arguments.empty();
}

bool Q3LineMayEndMap(std::string_view line)
{
    const std::string_view keyword = Q3SplitLogLine(line).Keyword;
    return keyword == "InitGame" || keyword == "Exit" || keyword == "ShutdownGame";
}

std::string_view Q3HandleLogLine(Q3ArenaLogState& state, std::string_view line, const Q3StoreMap& storeMap)
{
    if (state.Q3MapNumber == 0 && !state.Q3GameLineBeforeFirstMap && IsQ3GameLine(line))
        state.Q3GameLineBeforeFirstMap = true;
    const Q3LineParts parts = Q3SplitLogLine(line);
    if (parts.Keyword.empty() || parts.Arguments.empty())
        return {};
    if (parts.Keyword == "Item")
        return Q3LogItem(state, parts.Arguments, parts.Time);
    if (parts.Keyword == "Kill")
        return Q3LogKill(state, parts.Arguments, parts.Time);
    if (parts.Keyword == "ClientUserinfoChanged")
        return Q3LogClientUserinfoChanged(state, parts.Arguments, parts.Time);
    if (parts.Keyword == "InitGame")
        ++state.Q3MapsFound;
    if (parts.Keyword == "InitGame" || parts.Keyword == "Exit")
        Q3MapChange(state, parts.Arguments, storeMap);
    return {};
}

std::string Q3LoadWeapons(Q3ArenaLogState& q3, ImportContext& context)
{
    for (Q3WeaponEntry& entry : q3.Q3MeansOfDeath)
        entry = Q3WeaponEntry{};
    // The collection's weapons are looked up by case-folded name, each name folded once; the
    // weapons added below join before the next entry is looked up, so a name met twice is added
    // once.
    q3.Q3WeaponsByFoldedName.clear();
    q3.Q3WeaponsKnown = 0;
    q3.Q3WeaponsByFoldedName.reserve(
        static_cast<std::size_t>(std::max<shared::Index>(context.Collection.WeaponCount, 0)) + Q3NamedMeansOfDeath);
    // The names of the means of death, folded once for every import.
    static const std::array<std::string, Q3NamedMeansOfDeath> foldedNames = [] {
        std::array<std::string, Q3NamedMeansOfDeath> folded;
        for (std::size_t m = 0; m < Q3NamedMeansOfDeath; ++m)
            folded[m] = shared::CaseFold(Q3MeansOfDeathNames[m]);
        return folded;
    }();
    for (std::size_t m = 0; m < Q3NamedMeansOfDeath; ++m) {
        Q3WeaponEntry& entry = q3.Q3MeansOfDeath[m + 1];
        entry.Name = Q3MeansOfDeathNames[m];
        const StoreOutcome found = FindOrAddWeapon(q3, entry.Name, foldedNames[m], context);
        if (!found.Ok())
            return "the weapon \"" + entry.Name + "\" could not be added: " + found.Error;
        entry.WeaponID = found.Id;
    }
    return {};
}

std::string Q3FindNamedWeapons(Q3ArenaLogState& q3, ImportContext& context)
{
    for (Q3WeaponEntry& entry : q3.Q3NamedWeapons) {
        if (entry.WeaponID != 0)
            continue;
        const StoreOutcome found = FindOrAddWeapon(q3, entry.Name, shared::CaseFold(entry.Name), context);
        if (!found.Ok())
            return "the weapon \"" + entry.Name + "\" could not be added: " + found.Error;
        entry.WeaponID = found.Id;
    }
    return {};
}

Q3PlayerLookup::Q3PlayerLookup(const store::Collection& collection)
{
    for (shared::Index id = 1;
         id <= collection.PlayerCount && static_cast<std::size_t>(id) < collection.PlayerNames.size(); ++id) {
        const std::string& name = collection.PlayerNames[static_cast<std::size_t>(id)];
        if (!name.empty())
            ids_.try_emplace(name, static_cast<shared::Id>(id)); // the first id of a name wins
    }
}

StoreOutcome Q3PlayerLookup::Find(const std::string& name, ImportContext& context)
{
    if (name.empty())
        return {};
    // The store keeps names cut to their field; a long name must find the player it became.
    const std::string stored = store::CutToField(name, store::NameFieldLength);
    if (const auto found = ids_.find(stored); found != ids_.end())
        return {found->second, ""};
    StoreOutcome added = context.Store.AddPlayerToPlayerDataBase(context.Collection, stored);
    if (added.Ok())
        ids_.emplace(stored, added.Id);
    return added;
}

std::string Q3FindPlayerIDs(Q3ArenaLogState& q3, Q3PlayerLookup& players, ImportContext& context)
{
    for (std::size_t slot = 1; slot < q3.Q3Players.size(); ++slot) {
        const StoreOutcome found = players.Find(q3.Q3Players[slot].Name, context);
        if (!found.Ok())
            return "the player \"" + q3.Q3Players[slot].Name + "\" could not be added: " + found.Error;
        q3.Q3Players[slot].PlayerID = found.Id;
    }
    return {};
}

std::string Q3GameNameToDataBase(ImportContext& context)
{
    const StoreOutcome added = context.Store.GameNameToDataBase(context.Collection, context.State, Q3GameName);
    return added.Ok() ? std::string()
                      : "the game \"" + std::string(Q3GameName) + "\" could not be added: " + added.Error;
}

store::NewMap Q3MapNameToDataBase(const Q3ArenaLogState& q3, shared::Id gameId)
{
    store::NewMap map;
    map.GameID = gameId;
    map.MapName = q3.Q3MapName.empty()
                      ? std::string(store::UnknownMapName)
                      : store::CutToField(shared::Cp1252ToUtf8(q3.Q3MapName), store::MapNameStoredLength);
    map.PatchName = Q3PatchName;
    return map;
}

std::string Q3SaveMapToDataBase(Q3ArenaLogState& q3, Q3PlayerLookup& players, ImportContext& context)
{
    const store::NewMap map = Q3MapNameToDataBase(q3, context.State.ImportGameID);
    if (std::string error = Q3FindPlayerIDs(q3, players, context); !error.empty())
        return "The map \"" + map.MapName + "\" was not stored: " + error;
    // A weapon that could not be added when its line was read has one more chance; without it
    // the map is not stored rather than stored with frags of no weapon.
    if (std::string error = Q3FindNamedWeapons(q3, context); !error.empty())
        return "The map \"" + map.MapName + "\" was not stored: " + error;
    std::vector<shared::FragRecord> frags;
    frags.reserve(q3.Q3Events.size());
    for (const Q3Event& event : q3.Q3Events) {
        shared::FragRecord frag;
        frag.Killer = q3.Q3Players[static_cast<std::size_t>(event.KillerSlot)].PlayerID;
        frag.Target = q3.Q3Players[static_cast<std::size_t>(event.TargetSlot)].PlayerID;
        frag.Art = event.Art;
        frag.Weapon = event.NamedWeapon > 0
                          ? q3.Q3NamedWeapons[static_cast<std::size_t>(event.NamedWeapon) - 1].WeaponID
                          : q3.Q3MeansOfDeath[static_cast<std::size_t>(event.MeansOfDeath) + 1].WeaponID;
        frag.Score = event.Score;
        frag.Time = event.Time;
        frags.push_back(frag);
    }
    const StoreOutcome stored = context.Store.StoreMap(context.Collection, map, frags);
    if (!stored.Ok())
        return "The map \"" + map.MapName + "\" was not stored: " + stored.Error;
    ++context.State.LogMapsSavedCount;
    context.State.LogMapsSaved = true;
    if (context.State.FirstStoredMapLine == 0) {
        context.State.FirstStoredMapLine = q3.Q3FirstFragLine;
        context.State.FirstStoredMapLastLine = q3.Q3LastRowLine;
    }
    SelectStoredMap(context.State, context.Collection, stored.Id);
    return {};
}

LogImportResult AnalyseQ3ArenaLog(ImportContext& context, const std::string&, const std::filesystem::path& path)
{
    LogImportResult result;
    // In an unattended run messages go into the result only; the run reports them itself.
    const auto show = [&](const std::string& text) {
        result.Messages.push_back(text);
        if (!context.Settings.AutoExecRunning)
            context.Ui.Message(text);
    };
    const auto refuse = [&](const std::string& text) {
        result.Messages.push_back(text);
        context.Ui.Message(text);
        result.EndProgram = context.Settings.AutoExecRunning;
        return result;
    };

    const Q3HeaderSearch header = FindQ3Header(path);
    if (!header.Opened || !header.Error.empty())
        return refuse("Could not read the log " + path.string() + ": " + header.Error + ". Nothing was imported.");
    if (!header.Found)
        return refuse("The file " + path.string() +
                      (IsStampedInTenths(path) ? Q3LogText::StampedInTenths : Q3LogText::NotAQ3Log));
    Q3LogFile log;
    if (const std::string error = log.Open(path); !error.empty())
        return refuse("Could not read the log " + path.string() + ": " + error + ". Nothing was imported.");
    result.HeaderFound = true;

    ImportState& state = context.State;
    ResetImportState(state);
    state.LogPath = path.string();
    state.LogLength = log.Length();

    auto q3 = std::make_unique<Q3ArenaLogState>();
    q3->MinKillsPerMap = context.Settings.MinKillsPerMap;
    std::string setUpError = Q3GameNameToDataBase(context);
    if (setUpError.empty())
        setUpError = Q3LoadWeapons(*q3, context);
    if (!setUpError.empty()) {
        result.StoreFailures = 1;
        show("The log " + path.string() + " could not be imported: " + setUpError);
        return result;
    }
    Q3PlayerLookup players(context.Collection);
    std::vector<std::string> storeFailures;
    const Q3StoreMap storeMap = [&](Q3ArenaLogState& finished) {
        if (std::string failure = Q3SaveMapToDataBase(finished, players, context); !failure.empty())
            storeFailures.push_back(std::move(failure));
    };

    const std::int64_t length = log.Length();
    const std::int64_t step =
        std::max<std::int64_t>(1, shared::RoundHalfEven(static_cast<double>(length) / (length <= 100000 ? 10 : 100)));
    std::int64_t progressMark = 0;
    context.Ui.Progress(0, length);
    context.Ui.ProcessEvents();

    std::string_view line;
    std::int64_t nextPoll = PollLines;
    std::size_t namedWeaponsSought = 0;
    while (log.Q3GetNextLineInLog(line)) {
        ++state.LogLineNumber;
        state.LogReadPosition = log.Position();
        const std::size_t rows = q3->Q3Events.size();
        const std::string_view problem =
            log.LastLineTooLong() ? std::string_view() : Q3HandleLogLine(*q3, line, storeMap);
        if (q3->Q3Events.size() > rows)
            q3->Q3LastRowLine = state.LogLineNumber;
        if (q3->Q3FirstFragLine == 0 && !q3->Q3Events.empty() &&
            (q3->Q3Events.back().Art == shared::FragKind::Kill || q3->Q3Events.back().Art == shared::FragKind::Suicide))
            q3->Q3FirstFragLine = state.LogLineNumber;
        if (log.LastLineTooLong())
            state.Warnings.push_back({state.LogPath, state.LogLineNumber, StdLogText::LineTooLong});
        else if (!problem.empty())
            state.Warnings.push_back(
                {state.LogPath, state.LogLineNumber, std::string(problem) + ": " + shared::Cp1252ToUtf8(line)});
        // A weapon a mod's Kill line names is added as its line is read, as the game's own are
        // before the first line: it is there even when its map is not stored.
        if (q3->Q3NamedWeapons.size() > namedWeaponsSought) {
            namedWeaponsSought = q3->Q3NamedWeapons.size();
            if (std::string error = Q3FindNamedWeapons(*q3, context); !error.empty())
                state.Warnings.push_back({state.LogPath, state.LogLineNumber, std::move(error)});
        }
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
    // The end of the file ends the last map; an aborted import, or a read that failed, leaves it
    // out, and a failed read counts as a failure of the import (the maps before it stay).
    Q3MapChange(*q3, {}, result.Aborted || log.ReadError() != 0 ? Q3StoreMap{} : storeMap);
    context.Ui.Progress(0, 0);

    result.LinesRead = state.LogLineNumber;
    result.MapsStored = state.LogMapsSavedCount;
    // A log that holds only the end of a game (whose first line says where a game started) holds
    // that game: with no frag in it, it is a map found all the same, which stores nothing. A log
    // none of whose lines the game writes holds no map.
    result.MapsFound = q3->Q3MapsFound == 0 && q3->Q3GameLineBeforeFirstMap ? 1 : q3->Q3MapsFound;
    result.FirstStoredLine = state.FirstStoredMapLine;
    result.FirstStoredMapLastLine = state.FirstStoredMapLastLine;
    result.FirstStoredLineFile = state.LogPath;
    result.StoreFailures = static_cast<shared::Index>(storeFailures.size()) + (log.ReadError() != 0 ? 1 : 0);
    // Handed over, not copied: the next import starts them afresh.
    result.Warnings = std::exchange(state.Warnings, {});
    if (log.ReadError() != 0)
        show("Could not read the log " + path.string() + " past byte " + std::to_string(log.Position()) + ": " +
             std::strerror(log.ReadError()) + ". The maps read before are stored.");
    if (!storeFailures.empty()) {
        std::string text = storeFailures.front();
        if (storeFailures.size() > 1)
            text += "\n" + std::to_string(storeFailures.size() - 1) + " more maps of the log were not stored either.";
        show(text);
    }
    if (result.Aborted)
        show(Q3LogText::Aborted);
    return result;
}

} // namespace logimport
