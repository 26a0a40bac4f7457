#pragma once
// Quake III Arena server logs ("games.log"). Every line has fixed columns: minutes right-aligned in
// columns 1-3, ":" in 4, seconds in 5-6, a blank, then "Keyword: arguments". From minute 1000 on
// the stamp is wider and the game writes the message from column 8 all the same, over the blank
// (and from minute 10,000 over the seconds' units as well). The reader collects the events of one
// map at a time in its own tables and hands every finished map that has more kills than the
// minimum to the import store; it writes no temporary standard log.
//
// Texts from the log (names, map names, info strings) are code page 1252 bytes; player names are
// turned into UTF-8 when a slot is made.

#include "logimport/ImportContext.h"
#include "logimport/Q3ArenaLogReader.h"
#include "shared/Types.h"
#include "store/MapWriter.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace logimport {

// The line that marks a Quake III Arena server log: "0:00", a blank and 60 hyphens.
inline constexpr std::string_view Q3HeaderLine = "0:00 ------------------------------------------------------------";
inline constexpr const char* Q3GameName = "Q3A Server Log";
inline constexpr const char* Q3PatchName = "Quake III Arena";

// Client numbers of Kill and Item lines run 0 .. Q3MaxClientNumber; a line with another number is
// skipped as bad. ClientUserinfoChanged only announces clients 0 .. Q3MaxAnnouncedClient.
inline constexpr std::int32_t Q3MaxClientNumber = 2000;
inline constexpr std::int32_t Q3MaxAnnouncedClient = 99;
// The killer number of a death by the world (falling, lava, trigger_hurt).
inline constexpr std::int32_t Q3WorldClient = 1022;
// Means of death run 0 .. Q3MaxMeansOfDeath; the first Q3NamedMeansOfDeath have a weapon name.
inline constexpr std::int32_t Q3MaxMeansOfDeath = 99;
inline constexpr std::size_t Q3NamedMeansOfDeath = 24;

// The weapon name of each means-of-death number 0 .. 23 as the game numbers them.
extern const std::array<const char*, Q3NamedMeansOfDeath> Q3MeansOfDeathNames;
// The names the game itself writes after " by " in a Kill line, by number (MOD_UNKNOWN ..
// MOD_GRAPPLE). A mod numbers its means of death its own way and writes names of its own
// ("UT_MOD_LR300"): a Kill line whose last " by " is followed by a name not in this list names its
// weapon by that name, every other Kill line by its number.
extern const std::array<std::string_view, Q3NamedMeansOfDeath> Q3MeansOfDeathLogNames;

struct Q3LineParts
{
    std::int32_t Time = 0; // seconds
    std::string_view Keyword;
    std::string_view Arguments;
};

// Time, keyword and arguments of a line. The keyword runs from column 8 to the first ":" at or
// after it, the arguments follow the first ": " at or after column 8. Without a ":" there, or
// without a ": " (a bare "ShutdownGame:"), keyword and arguments are empty. A stamp of four to six
// digits of minutes gives the minutes whole and the seconds the game left of it ("1101:10Kill:"
// 1101:10, "10001:3Kill:" 10001:30, its units lost); the keyword then begins after the stamp,
// with or without the stamp's blank ("1101:10 Kill:"). The views point into `line`.
Q3LineParts Q3SplitLogLine(std::string_view line);

// Whether the line is a Kill line, whose kill, suicide or death by the world is a frag row of its
// map.
bool Q3LineIsKill(std::string_view line);

// Whether the line may end the open map (InitGame, Exit; ShutdownGame too, which the reader
// passes over): what follows it belongs to no frag row of that map.
bool Q3LineMayEndMap(std::string_view line);

// The value of `key` in an info string of backslash-separated key and value pairs (one leading
// backslash skipped): the value of the first pair whose key is exactly `key` (case matters), up to
// the next "\" or the end; empty when no pair has that key. A key or value that merely ends in
// `key` is not it.
std::string_view Q3GetInfoValue(std::string_view key, std::string_view info);

// The name without colour codes: each "^" goes together with the character after it.
std::string Q3RemoveColourCodes(std::string_view name);

// True when the text holds the header line. Used on a whole file by IsQ3ArenaLog.
struct Q3HeaderSearch
{
    bool Opened = false;
    bool Found = false;
    std::string Error; // why the file could not be read
};
// Looks for the header line anywhere in the file (a rotated log often starts in the middle of a
// game, so it need not be at the start): at a line's start, or within a line the next game's start
// overwrote, right before its InitGame line; never within a line of talk. The separator line that
// starts a game, right before its InitGame line, is a header line too whatever its stamp: after a
// map_restart the game stamps it with the map's running clock (" 20:53" and the hyphens), past
// minute 999 over the stamp's blank ("1101:10" and the hyphens) or with the blank kept.
Q3HeaderSearch FindQ3Header(const std::filesystem::path& path);
bool IsQ3ArenaLog(const std::filesystem::path& path);
// True when the start of the file holds the header's row of hyphens stamped in seconds with a
// tenth ("13.6 ---...", the tenth sometimes a stray character), as some server mods write their
// logs: a log of the game that this reader cannot read.
bool IsStampedInTenths(const std::filesystem::path& path);

// Reads a log line by line, no further than the length the file had when it was opened (a log
// that grows while it is read is read to that length).
class Q3LogFile
{
public:
    // Empty on success, otherwise why the file could not be opened.
    std::string Open(const std::filesystem::path& path);
    // The next line without its line feed and without one carriage return before it; false at the
    // end. The view stays valid until the next call. A last line without a line feed is whole.
    // A line past MaxLogLineBytes is read to its end without being kept: it comes out empty and
    // LastLineTooLong() tells it; the buffer never holds much more than the cap.
    bool Q3GetNextLineInLog(std::string_view& line);
    bool LastLineTooLong() const { return tooLong_; }
    // The errno of a read that failed (the lines end there), 0 while reads succeed.
    int ReadError() const { return readError_; }
    // Bytes consumed so far (the position after the last line) and the file length.
    std::int64_t Position() const { return position_; }
    std::int64_t Length() const { return length_; }

private:
    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::int64_t length_ = 0;
    std::int64_t read_ = 0;     // bytes taken from the file
    std::int64_t position_ = 0; // bytes handed out as lines
    std::vector<char> buffer_;
    std::size_t begin_ = 0; // first unread byte in buffer_
    std::size_t end_ = 0;   // one past the last valid byte in buffer_
    bool tooLong_ = false;  // the line being read (or the last one handed out) passed the cap
    int readError_ = 0;
};

// One event of the open map.
struct Q3Event
{
    std::int32_t KillerSlot = 0; // index into Q3Players; 0 = none
    std::int32_t TargetSlot = 0;
    std::int32_t Art = 0;  // 1 kill, 2 suicide, the armour or health category, 10004 connected
    std::int32_t Time = 0; // seconds
    // The line's number, or the place of the game's own name the line ends with; 0 for events that
    // are not kills.
    std::int32_t MeansOfDeath = 0;
    std::int32_t Score = 0;
    // The weapon a mod's Kill line names: entry NamedWeapon - 1 of Q3ArenaLogState::Q3NamedWeapons;
    // 0: the means of death gives the weapon.
    std::int32_t NamedWeapon = 0;
    friend bool operator==(const Q3Event&, const Q3Event&) = default;
};

// One player slot of the open map.
struct Q3Player
{
    std::string Name;        // UTF-8, colour codes removed; empty = the slot is nobody
    shared::Id PlayerID = 0; // set when the map is stored
};

struct Q3WeaponEntry
{
    std::string Name;
    shared::Id WeaponID = 0; // 0 = no weapon
};

struct Q3Client
{
    std::int32_t Slot = 0;
    std::int64_t SlotMap = -1;
    std::string Name;
};

// What the reader keeps while one log is read.
struct Q3ArenaLogState
{
    // A map is stored only when it has more kills than this.
    long long MinKillsPerMap = 1;

    std::string Q3MapName;       // log bytes; empty until an InitGame line names the map
    std::int64_t Q3MapKills = 0; // kill events (Art 1) of the open map
    std::vector<Q3Event> Q3Events;
    // Slot 0 stands for "nobody"; the open map's slots are 1 .. size() - 1.
    std::vector<Q3Player> Q3Players{Q3Player{}};

    // Per announced client number (0 .. Q3MaxAnnouncedClient, up to the highest one announced so
    // far): the slot it was last given, the map in which it was given (a slot belongs to one map
    // only) and the last name announced for it. A client number past the end was never announced.
    std::vector<Q3Client> Q3Clients;
    std::int64_t Q3MapNumber = 0; // counts the maps of this import
    // The InitGame lines of this import, and the lines before the first when they hold a frag.
    std::int64_t Q3MapsFound = 0;
    // Whether a line before the first map change is one the game writes (a connect, a user info,
    // an item, a talk, a kill, an Exit, a disconnect, a ShutdownGame): the end of a game that a
    // log's rotation cut off, which is a map found when the log holds no other.
    bool Q3GameLineBeforeFirstMap = false;
    // The line that gave the open map its first frag row (a kill, a suicide, a death by the world);
    // 0 while it has none. A player's connect or item is no part of a game another day cannot
    // open with the same bytes.
    std::int64_t Q3FirstFragLine = 0;
    // The line that gave the open map its last row (an event of Q3Events); 0 while it has none.
    std::int64_t Q3LastRowLine = 0;

    // Entry m + 1 belongs to means of death m; entries beyond the named ones have no weapon.
    std::array<Q3WeaponEntry, Q3MaxMeansOfDeath + 2> Q3MeansOfDeath;
    // The weapons mods' Kill lines name, in the order first met (UTF-8, cut to the name field),
    // each with its WeaponID once it is found or added (0 until then); by the log's bytes of the
    // name, the 1-based entry.
    std::vector<Q3WeaponEntry> Q3NamedWeapons;
    TextMap<std::int32_t> Q3NamedWeaponByLogName;
    // The collection's weapons by case-folded name, each name with its lowest id; the first
    // Q3WeaponsKnown weapons of the collection are in it.
    TextMap<shared::Id> Q3WeaponsByFoldedName;
    shared::Index Q3WeaponsKnown = 0;

    std::int64_t Q3PlayerCount() const { return static_cast<std::int64_t>(Q3Players.size()) - 1; }
    std::int64_t Q3EventCount() const { return static_cast<std::int64_t>(Q3Events.size()); }
};

// Called with the state of a finished map that has more kills than the minimum.
using Q3StoreMap = std::function<void(Q3ArenaLogState&)>;

// The line handlers. Each returns why the line was skipped, or an empty text when it was used (a
// line the handler has no use for, such as an item that is no armour or health, is not bad).
std::string_view Q3LogClientUserinfoChanged(Q3ArenaLogState& state, std::string_view arguments, std::int32_t time);
std::string_view Q3LogKill(Q3ArenaLogState& state, std::string_view arguments, std::int32_t time);
std::string_view Q3LogItem(Q3ArenaLogState& state, std::string_view arguments, std::int32_t time);
// Ends the open map (storing it through storeMap when it has enough kills) and opens the next,
// named by the "mapname" of the arguments.
void Q3MapChange(Q3ArenaLogState& state, std::string_view arguments, const Q3StoreMap& storeMap);
// Splits a line and hands it to its handler; returns why it was skipped (empty when used or of no
// interest).
std::string_view Q3HandleLogLine(Q3ArenaLogState& state, std::string_view line, const Q3StoreMap& storeMap);

// Fills the means-of-death table and gives each named entry its WeaponID, adding the weapons the
// collection lacks (names compared without regard to case). Returns why a weapon could not be added.
std::string Q3LoadWeapons(Q3ArenaLogState& q3, ImportContext& context);
// Gives every weapon named by a mod's Kill line that has no WeaponID yet the id of the first weapon
// of that name (case aside), adding the weapon when there is none. Returns why one could not be
// added; those left keep WeaponID 0.
std::string Q3FindNamedWeapons(Q3ArenaLogState& q3, ImportContext& context);

// Finds players by their exact names (cut to the name field), adding the ones the collection lacks.
// Built once per import and kept up to date with the players it adds.
class Q3PlayerLookup
{
public:
    explicit Q3PlayerLookup(const store::Collection& collection);
    // The PlayerID of the name (0 for an empty name), or why the player could not be added.
    StoreOutcome Find(const std::string& name, ImportContext& context);

private:
    TextMap<shared::Id> ids_;
};

// Gives every slot of the open map its PlayerID; returns why a player could not be added.
std::string Q3FindPlayerIDs(Q3ArenaLogState& q3, Q3PlayerLookup& players, ImportContext& context);

// The writers of one import. Each returns why it failed (empty when it did not).
// The game every import creates, also when one of that name exists.
std::string Q3GameNameToDataBase(ImportContext& context);
// The map record of the open map: its name (UTF-8, cut like every map name; "Unknown Map Name"
// when it has none), the patch "Quake III Arena" and no teams.
store::NewMap Q3MapNameToDataBase(const Q3ArenaLogState& q3, shared::Id gameId);
// Stores the open map whole, one frag per event, under the import's game.
std::string Q3SaveMapToDataBase(Q3ArenaLogState& q3, Q3PlayerLookup& players, ImportContext& context);

// The messages of the reader.
namespace Q3LogText {
inline constexpr const char* NotAQ3Log =
    " is not read as a Quake III Arena server log: it holds no line that starts a game (a row of hyphens "
    "stamped \"0:00\", or one right before an InitGame line). Nothing was imported. If it holds the end of a "
    "game that a log's rotation cut off, put the line \"  0:00 "
    "------------------------------------------------------------\" first in it and it is read.";
inline constexpr const char* StampedInTenths =
    " is a Quake III Arena server log whose lines are stamped in seconds with tenths, which this "
    "program does not read (it reads logs stamped in minutes and seconds, \"0:00\"). Nothing was imported.";
inline constexpr const char* Aborted = "The import was stopped. The maps stored before remain.";
} // namespace Q3LogText

} // namespace logimport
