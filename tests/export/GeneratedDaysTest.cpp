// A deleting run from cron over the rotated logs of a generated server, day after day, with the
// copies people and scripts leave beside them. Whatever the days hold, every game is stored once,
// and a log is refused only when it is a copy of a recorded log cut shorter or grown since, with a
// message that says so.

#include "export/AutoExecFixture.h"
#include "export/StoredLogs.h"
#include "program/Program.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Days per seed; KORVALO_GENERATED_DAYS raises it for a long soak by hand.
int DaysPerSeed()
{
    constexpr int Days = 30;
    const char* asked = std::getenv("KORVALO_GENERATED_DAYS");
    return asked != nullptr ? std::max(Days, std::atoi(asked)) : Days;
}

// The runs store a map of more kills than this.
constexpr int MinKillsOfMap = 4;

// How a server runs: its log kind, its rotation, and who is there as it starts.
struct ServerSetup
{
    int logType = 5;    // 1 a standard log, 5 a Quake III Arena server log
    bool create = true; // logrotate's create with a restart each morning; else copytruncate
    int bots = 0;       // bots added as the server starts, on every map
    bool host = false;  // a listen server's own player, there from 0:00
    // The records each run writes are turned into what the previous version wrote (without where
    // the first stored map ends), as after an upgrade from it.
    bool previousRecords = false;
    std::string Describe() const
    {
        return std::string(logType == 5 ? "Quake III" : "standard") + (create ? ", create" : ", copytruncate") +
               ", bots " + std::to_string(bots) + (host ? ", host" : "") +
               (previousRecords ? ", the previous version's records" : "");
    }
};

// The log lines of a server of one setup. A game is a map a player of its own ("Player" and a serial
// number) plays, with kills enough to be stored; nobody else's frags are in it.
class Server
{
public:
    Server(const ServerSetup& setup, std::mt19937& random) : s(setup), rng(random) {}

    // The log of one day: what a create rotation renames, or copytruncate copies, at its end.
    // Adds the day's games to games.
    std::string Day(std::vector<std::string>& games)
    {
        std::string log;
        if (s.create) {
            // Restarted on the same map each morning: the same lines, byte for byte, up to the
            // first thing that happens.
            map = 0;
            log += Header() + MapStart();
        } else {
            log += NextMap();
        }
        const int idle = s.create && Pick(0, 3) == 0 ? Pick(1, 45) : 0;
        const int played = Pick(0, 6) == 0 ? 0 : Pick(1, 3); // a quiet day now and then
        // Those there from the start kill one another (or the world kills one) before anyone
        // else comes, at the same second every morning: the first kill is an earlier day's too.
        if (s.create && idle == 0 && played > 0 && Pick(0, 1) == 0)
            log += SameFirstKill();
        for (int i = 0; i < idle; ++i)
            log += MapEnd(false) + NextMap();
        for (int g = 0; g < played; ++g) {
            if (g > 0 || !s.create)
                log += MapEnd(false) + NextMap();
            log += Game(games);
        }
        if (!s.create && Pick(0, 2) == 0)
            log += MapEnd(false) + NextMap(); // an idle map before the rotation
        return log + MapEnd(true);
    }

    // Games of their own that a copy grown since holds after the log's bytes: the server wrote on,
    // and a standard log has its header line at its top alone.
    std::string MoreGames(std::vector<std::string>& games)
    {
        std::string more = NextMap();
        more += Game(games);
        return more + MapEnd(true);
    }

private:
    const ServerSetup s;
    std::mt19937& rng;
    int map = 0;
    int players = 0;
    const std::vector<std::string> maps = {"dm17", "dm6", "tourney2", "dm13", "ctf1"};
    const std::vector<std::string> bots = {"Sarge", "Anarki", "Visor", "Doom"};

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    bool Q3() const { return s.logType == 5; }
    std::string Nl() const { return Q3() ? "\n" : "\r\n"; }

    static std::string Clock(int seconds)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%3d:%02d ", seconds / 60, seconds % 60);
        return text;
    }

    // A standard log's header line: at the top of a day, and at each map of a copytruncate
    // server's (a mod that writes it with every map), whose logs begin anywhere.
    std::string Header() const { return Q3() ? std::string() : "\t\tStdLog\t1.22" + Nl(); }

    // Those who are there from the map's start: the bots and the host, the same lines each time.
    std::string MapStart() const
    {
        const std::string name = "q3" + maps[static_cast<std::size_t>(map) % maps.size()];
        std::string lines;
        if (Q3())
            lines = "  0:00 ------------------------------------------------------------\n  0:00 InitGame: "
                    "\\sv_hostname\\Generated\\g_gametype\\0\\mapname\\" +
                    name + "\n";
        else
            lines = "\t\tMap\t" + name + "\r\n\t\tGameStart\t\t\t0\r\n";
        for (int b = 0; b < s.bots + (s.host ? 1 : 0); ++b) {
            const std::string who = b < s.bots ? bots[static_cast<std::size_t>(b)] : "Host";
            if (Q3())
                lines += "  0:00 ClientConnect: " + std::to_string(b) +
                         "\n  0:00 ClientUserinfoChanged: " + std::to_string(b) + " n\\" + who +
                         "\\t\\0\\model\\sarge\n  0:00 ClientBegin: " + std::to_string(b) + "\n";
            else
                lines += "\t\tPlayerConnect\t" + who + "\t\t0\r\n";
        }
        return lines;
    }

    std::string SameFirstKill() const
    {
        const int there = s.bots + (s.host ? 1 : 0);
        const auto who = [&](int b) { return b < s.bots ? bots[static_cast<std::size_t>(b)] : std::string("Host"); };
        if (there >= 2)
            return Q3() ? "  0:03 Kill: 0 1 10: " + who(0) + " killed " + who(1) + " by MOD_RAILGUN\n"
                        : who(0) + "\t" + who(1) + "\tKill\tRailgun\t1\t3\t50\r\n";
        if (there == 1)
            return Q3() ? "  0:03 Kill: 1022 0 22: <world> killed " + who(0) + " by MOD_FALLING\n"
                        : who(0) + "\t\tSuicide\tLava\t-1\t3\t45\r\n";
        return {};
    }

    std::string NextMap()
    {
        ++map;
        return (s.create ? std::string() : Header()) + MapStart();
    }

    std::string MapEnd(bool last) const
    {
        if (!Q3())
            return "\t\tGameEnd" + Nl();
        return " 15:00 Exit: Timelimit hit.\n 15:00 ShutdownGame:\n" +
               std::string(last ? "  0:00 ------------------------------------------------------------\n" : "");
    }

    // A player of its own joins the map and plays: kills, deaths, suicides and deaths by the world,
    // pickups between them; now and then after a warm-up (kills, but too few to be stored: the runs
    // store a map of more than MinKillsOfMap) that the map's restart ends.
    std::string Game(std::vector<std::string>& games)
    {
        const std::string player = "Player" + std::to_string(++players) + "x" + std::to_string(Pick(100, 999));
        // The bots and the host play against the player; on a server without them, a rival
        // joins with the player.
        const int there = s.bots + (s.host ? 1 : 0);
        const bool rival = there == 0;
        const int slot = there + (rival ? 1 : 0);
        const int others = rival ? 1 : there;
        std::string lines;
        int t = Pick(5, 50);
        const auto join = [&] {
            std::string joined;
            for (int who = rival ? 0 : slot; who <= slot; ++who) {
                const std::string name = who == slot ? player : "Rival";
                if (Q3())
                    joined += Clock(t) + "ClientConnect: " + std::to_string(who) + "\n" + Clock(t) +
                              "ClientUserinfoChanged: " + std::to_string(who) + " n\\" + name +
                              "\\t\\0\\model\\visor\n" + Clock(t) + "ClientBegin: " + std::to_string(who) + "\n";
                else
                    joined += "\t\tPlayerConnect\t" + name + "\t\t" + std::to_string(t) + "\r\n";
            }
            return joined;
        };
        int fragsMade = 0;
        const auto frag = [&] {
            t += Pick(1, 40);
            // Kills enough to store the map come first.
            const int kind = fragsMade++ <= MinKillsOfMap ? 0 : Pick(0, 5);
            const int other = Pick(0, others - 1);
            const std::string them =
                rival ? "Rival" : (other < s.bots ? bots[static_cast<std::size_t>(other)] : std::string("Host"));
            std::string line;
            if (Q3()) {
                if (Pick(0, 3) == 0)
                    line += Clock(t) + "Item: " + std::to_string(slot) + " item_health\n";
                if (kind <= 2)
                    line += Clock(t) + "Kill: " + std::to_string(slot) + " " + std::to_string(other) + " 7: " + player +
                            " killed " + them + " by MOD_ROCKET_SPLASH\n";
                else if (kind == 3)
                    line += Clock(t) + "Kill: 1022 " + std::to_string(slot) + " 22: <world> killed " + player +
                            " by MOD_FALLING\n";
                else if (kind == 4)
                    line += Clock(t) + "Kill: " + std::to_string(other) + " " + std::to_string(slot) + " 10: " + them +
                            " killed " + player + " by MOD_RAILGUN\n";
                else
                    line += Clock(t) + "Kill: " + std::to_string(slot) + " " + std::to_string(slot) + " 6: " + player +
                            " killed " + player + " by MOD_ROCKET_SPLASH\n";
                return line;
            }
            if (kind <= 2)
                return player + "\t" + them + "\tKill\tRailgun\t1\t" + std::to_string(t) + "\t50\r\n";
            if (kind == 4)
                return them + "\t" + player + "\tKill\tShotgun\t1\t" + std::to_string(t) + "\t40\r\n";
            return player + "\t\tSuicide\tLava\t-1\t" + std::to_string(t) + "\t45\r\n";
        };
        if (Pick(0, 4) == 0) {
            lines += join();
            // With the first kill of those there from the start, no more than MinKillsOfMap.
            fragsMade = MinKillsOfMap + 1;
            for (int k = Pick(0, MinKillsOfMap - 1); k > 0; --k)
                lines += frag();
            fragsMade = 0;
            // The warm-up's end restarts the same map.
            lines += MapEnd(false) + (s.create ? std::string() : Header()) + MapStart();
            t = Pick(5, 50);
        }
        lines += join();
        const int kills = Pick(MinKillsOfMap + 1, 14);
        for (int k = 0; k < kills; ++k)
            lines += frag();
        games.push_back(player);
        return lines;
    }
};

std::string DateName(int day)
{
    using namespace std::chrono;
    const year_month_day date{sys_days{year{2026} / January / 1} + days{day}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

// What a file the folder holds is, as the test made it.
struct Placed
{
    enum class Kind { Rotated, Copy, CutAtLineEnd, CutWithinLine, Grown, PutBack };
    Kind Is = Kind::Rotated;
    std::string Of;    // the rotated log it was made from
    std::string Bytes; // as placed
};

std::string KindName(Placed::Kind kind)
{
    switch (kind) {
    case Placed::Kind::Rotated: return "a rotated log";
    case Placed::Kind::Copy: return "a copy";
    case Placed::Kind::CutAtLineEnd: return "a copy cut at a line end";
    case Placed::Kind::CutWithinLine: return "a copy cut within a line";
    case Placed::Kind::Grown: return "a copy grown since";
    case Placed::Kind::PutBack: return "a log put back";
    }
    return {};
}

// The players of each stored map whose names the generator gave ("Player..."), read from the
// collection file.
std::vector<std::set<std::string>> PlayersOfStoredMaps(const fs::path& collection)
{
    std::vector<std::set<std::string>> maps;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(collection.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return maps;
    }
    const auto each = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                row(statement);
        sqlite3_finalize(statement);
    };
    std::vector<long long> ids;
    each("SELECT MapID FROM Maps ORDER BY MapID", [&](sqlite3_stmt* r) { ids.push_back(sqlite3_column_int64(r, 0)); });
    for (const long long id : ids) {
        std::set<std::string> players;
        each("SELECT PlayerName FROM Players WHERE PlayerName LIKE 'Player%' AND CAST(PlayerID AS TEXT) IN "
             "(SELECT Killer FROM \"" +
                 std::to_string(id) + "\" UNION SELECT Target FROM \"" + std::to_string(id) + "\")",
             [&](sqlite3_stmt* r) { players.insert(reinterpret_cast<const char*>(sqlite3_column_text(r, 0))); });
        maps.push_back(std::move(players));
    }
    sqlite3_close(db);
    return maps;
}

// The test folders in memory where the system has it: a run saves with syncs, which cost
// nothing there.
struct InMemoryTemp
{
    std::string old;
    bool had = false;
    InMemoryTemp()
    {
        if (const char* tmp = std::getenv("TMPDIR")) {
            had = true;
            old = tmp;
        }
        if (::access("/dev/shm", W_OK) == 0)
            setenv("TMPDIR", "/dev/shm", 1);
    }
    ~InMemoryTemp()
    {
        if (had)
            setenv("TMPDIR", old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
};

class GeneratedServer
{
public:
    GeneratedServer(unsigned seed, const ServerSetup& serverSetup)
        : rng(seed), seedName("seed " + std::to_string(seed)), setup(serverSetup)
    {
        server.emplace(setup, rng);
        MakeEmptyCollection(database);
        fs::remove(logs / "server1.log");
    }

    void Live(int days)
    {
        SCOPED_TRACE(seedName + ": " + setup.Describe());
        for (int day = 0; day < days && !::testing::Test::HasFatalFailure(); ++day) {
            SCOPED_TRACE("day " + std::to_string(day));
            const std::string name = "games-" + DateName(day) + ".log";
            const std::string bytes = server->Day(games);
            Place(name, {Placed::Kind::Rotated, name, bytes});
            rotated[name] = bytes;
            PlaceCopies(day);
            // cron finds the folder as the rotation left it, or later with the next day's too.
            if (Pick(0, 9) < 6)
                RunAndCheck();
        }
        // Runs until the folder is empty, the operator doing what each refusal says.
        for (int last = 0; last < 3 && !fs::is_empty(logs); ++last)
            RunAndCheck();
        EXPECT_TRUE(fs::is_empty(logs)) << Listing();
        ExpectEveryGameStoredOnce();
    }

private:
    std::mt19937 rng;
    std::string seedName;
    ServerSetup setup;
    std::optional<Server> server;
    RunFolder folder;
    fs::path database = folder.home.path() / "stats.kvd";
    fs::path logs = folder.home.path() / "logs";
    std::vector<std::string> games;             // in the order played
    std::map<std::string, std::string> rotated; // every rotated log, by name
    // The longest copy of each rotated log made so far: a log only grows, so a copy grown later
    // holds what an earlier one does.
    std::map<std::string, std::string> longest;
    std::set<std::string> taken;          // rotated logs a run has deleted
    std::vector<std::string> gone;        // the bytes of every file the runs took away
    std::map<std::string, Placed> placed; // what the folder holds, by name
    int copies = 0;
    int runs = 0;

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    void Place(const std::string& name, Placed what)
    {
        std::ofstream(logs / name, std::ios::binary | std::ios::trunc) << what.Bytes;
        placed[name] = std::move(what);
    }

    std::string Listing() const
    {
        std::string text;
        for (const auto& [name, what] : placed)
            text += name + ": " + KindName(what.Is) + " of " + what.Of + "\n";
        return text;
    }

    // Copies of a recent rotated log, taken or not: a backup, a fetch that failed part way, one
    // made while the log grew, a log put back. Under names before, beside or after it.
    void PlaceCopies(int day)
    {
        const int recent = std::min(day, 6);
        const std::string of = "games-" + DateName(day - Pick(0, recent)) + ".log";
        const std::string& bytes = rotated.at(of);
        const std::string stem = of.substr(0, of.size() - 4);
        const std::string name =
            std::vector<std::string>{"a-copy-" + std::to_string(++copies) + ".log", stem + "-copy.log",
                                     "z-copy-" + std::to_string(copies) + ".log"}[static_cast<std::size_t>(Pick(0, 2))];
        const int event = Pick(0, 12);
        // A copy made over another that no run has taken yet would take its games with it.
        if (placed.contains(name))
            return;
        switch (event) {
        case 0: Place(name, {Placed::Kind::Copy, of, bytes}); break;
        case 1: {
            std::vector<std::size_t> ends;
            for (std::size_t at = bytes.find('\n'); at != std::string::npos && at + 1 < bytes.size();
                 at = bytes.find('\n', at + 1))
                ends.push_back(at + 1);
            if (!ends.empty())
                Place(name,
                      {Placed::Kind::CutAtLineEnd, of,
                       bytes.substr(0, ends[static_cast<std::size_t>(Pick(0, static_cast<int>(ends.size()) - 1))])});
            break;
        }
        case 2: {
            std::size_t at = static_cast<std::size_t>(Pick(1, static_cast<int>(bytes.size()) - 2));
            while (at > 1 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r'))
                --at;
            Place(name, {Placed::Kind::CutWithinLine, of, bytes.substr(0, at)});
            break;
        }
        case 3: {
            std::string& grown = longest[of];
            if (grown.empty())
                grown = bytes;
            grown += server->MoreGames(games);
            Place(name, {Placed::Kind::Grown, of, grown});
            break;
        }
        case 4:
            if (taken.contains(of) && !placed.contains(of))
                Place(of, {Placed::Kind::PutBack, of, bytes});
            break;
        default: break;
        }
    }

    void RunAndCheck()
    {
        ++runs;
        SCOPED_TRACE("run " + std::to_string(runs));
        auto lines = folder.CompleteLines();
        lines[1] = "LogFile=" + logs.string() + "/All";
        lines[2] = "LogType=" + std::to_string(setup.logType);
        lines[6] = "ExportToHTML=0";
        lines[11] = "MinKillsOfPlayer=0";
        lines[12] = "MinKillofMap=" + std::to_string(MinKillsOfMap);
        folder.home.Write("run.kvc", JoinCrLf(lines));
        std::ostringstream errors;
        std::ostringstream report;
        exporting::StatusSink status(errors);
        status.SetProgressWritten(false);
        status.SetReportStream(report);
        const std::map<std::string, Placed> before = placed;
        const auto result = program::RunUnattended("run.kvc", folder.home.path(), status, false);
        if (setup.previousRecords)
            AsThePreviousVersionsRecords(before);
        const std::string said = errors.str();
        const std::string context = Listing() + "stderr:\n" + said + "stdout:\n" + report.str();
        // Each run's folder and output, to follow a failure back by hand.
        if (std::getenv("KORVALO_GENERATED_TRACE") != nullptr)
            std::cerr << "== " << seedName << " run " << runs << "\n" << context;

        for (auto it = placed.begin(); it != placed.end();) {
            if (fs::exists(logs / it->first)) {
                ++it;
                continue;
            }
            if (it->second.Is == Placed::Kind::Rotated)
                taken.insert(it->first);
            gone.push_back(it->second.Bytes);
            it = placed.erase(it);
        }
        const bool refused = !placed.empty();
        for (auto it = placed.begin(); it != placed.end();) {
            const auto& [name, what] = *it;
            const std::string path = (logs / name).string();
            // Kept: only the start of a log the runs have taken, or one grown since, and the
            // message says which.
            const std::string& bytes = what.Bytes;
            const bool part = std::any_of(gone.begin(), gone.end(), [&](const std::string& went) {
                return went.size() > bytes.size() && went.starts_with(bytes);
            });
            const bool grown = !part && std::any_of(gone.begin(), gone.end(), [&](const std::string& went) {
                return bytes.size() > went.size() && bytes.starts_with(went);
            });
            EXPECT_TRUE(part || grown) << name << " (" << KindName(what.Is) << " of " << what.Of << ") is kept\n"
                                       << context;
            const std::string start = "The log " + path + " is not imported: its first ";
            const std::size_t told = said.find(start);
            EXPECT_NE(told, std::string::npos) << name << "\n" << context;
            if (told == std::string::npos) {
                ++it;
                continue;
            }
            const std::string message = said.substr(told, said.find('\n', told) - told);
            if (part) {
                EXPECT_NE(message.find("bytes are those of the log"), std::string::npos) << message;
            }
            // The operator does as the message says: cuts the stored part off a grown copy, and
            // deletes the start of a stored log once its games are seen to be stored.
            const std::size_t tail = message.find("tail -c +");
            if (grown) {
                EXPECT_NE(message.find("are stored in the collection already"), std::string::npos) << message;
                EXPECT_NE(tail, std::string::npos) << message;
            }
            if (grown && tail != std::string::npos) {
                const auto from = static_cast<std::size_t>(std::stoll(message.substr(tail + 9)));
                // The header line the command keeps: "head -c END", with "| tail -c LENGTH" when
                // it is not the log's first line.
                std::string header;
                if (const std::size_t head = message.find("head -c "); head != std::string::npos && head < tail) {
                    const auto end = static_cast<std::size_t>(std::stoll(message.substr(head + 8)));
                    const std::size_t cut = message.find("| tail -c ", head);
                    const auto length = cut != std::string::npos && cut < tail
                                            ? static_cast<std::size_t>(std::stoll(message.substr(cut + 10)))
                                            : end;
                    header = bytes.substr(end - length, length);
                }
                Place(name, {Placed::Kind::Rotated, name, header + bytes.substr(from - 1)});
                ++it;
                continue;
            }
            fs::remove(path);
            it = placed.erase(it);
        }
        EXPECT_EQ(result.ExitStatus == 1, refused) << context;
        EXPECT_TRUE(result.ExitStatus == 0 || result.ExitStatus == 1 ||
                    result.ExitStatus == shared::SkippedLinesExitStatus)
            << context;
        // A copy cut within a frag line, imported, leaves that line out, which the operator hears.
        if (result.ExitStatus == 0) {
            EXPECT_EQ(said, "") << context;
        }
    }

    // The records the last run wrote, of the logs the folder held (before), as the previous version
    // wrote them: no field for where the first stored map ends, and the starts spread along the log
    // with the one at the first stored line, not those spread through that map.
    void AsThePreviousVersionsRecords(const std::map<std::string, Placed>& before)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        const auto exec = [&](const std::string& sql) {
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        };
        bool hasMapEnd = false;
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info('ReadLogs') WHERE name = 'StoredMapEnd'", -1, &q,
                           nullptr);
        if (sqlite3_step(q) == SQLITE_ROW)
            hasMapEnd = sqlite3_column_int(q, 0) > 0;
        sqlite3_finalize(q);
        if (!hasMapEnd) {
            sqlite3_close(db);
            return;
        }
        struct Row
        {
            long long id;
            std::string path, starts, fragEnd;
        };
        std::vector<Row> rows;
        sqlite3_prepare_v2(db,
                           "SELECT rowid, LogPath, Starts, StoredFragEnd FROM ReadLogs WHERE "
                           "coalesce(StoredMapEnd, '') <> ''",
                           -1, &q, nullptr);
        const auto text = [&](int column) {
            const unsigned char* t = sqlite3_column_text(q, column);
            return t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t));
        };
        while (sqlite3_step(q) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(q, 0), text(1), text(2), text(3)});
        sqlite3_finalize(q);
        for (const Row& row : rows) {
            const auto log = before.find(fs::path(row.path).filename().string());
            ASSERT_NE(log, before.end()) << row.path;
            const std::string& bytes = log->second.Bytes;
            const auto size = static_cast<long long>(bytes.size());
            // The starts the record of the log's bytes spreads along it: the first line end past
            // each spacing bytes.
            std::set<long long> kept = {size};
            if (!row.fragEnd.empty())
                kept.insert(std::stoll(row.fragEnd));
            const long long spacing = std::max(1LL, size / exporting::MaxLogStarts);
            long long next = spacing;
            for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
                const auto end = static_cast<long long>(at) + 1;
                if (end >= next && end < size) {
                    kept.insert(end);
                    next = end + spacing;
                }
            }
            std::istringstream in(row.starts);
            std::string start;
            std::string starts;
            while (in >> start)
                if (kept.contains(std::stoll(start.substr(0, start.find(':')))))
                    starts += (starts.empty() ? "" : " ") + start;
            exec("UPDATE ReadLogs SET Starts = '" + starts + "' WHERE rowid = " + std::to_string(row.id));
        }
        exec("ALTER TABLE ReadLogs DROP COLUMN StoredMapEnd");
        sqlite3_close(db);
    }

    void ExpectEveryGameStoredOnce()
    {
        std::map<std::string, int> stored;
        const auto maps = PlayersOfStoredMaps(database);
        for (const auto& players : maps) {
            EXPECT_EQ(players.size(), 1u) << "a stored map of none or several games";
            for (const std::string& player : players)
                ++stored[player];
        }
        int lost = 0;
        int twice = 0;
        for (const std::string& game : games) {
            lost += stored[game] == 0 ? 1 : 0;
            twice += stored[game] > 1 ? 1 : 0;
        }
        EXPECT_EQ(maps.size(), games.size());
        EXPECT_EQ(lost, 0) << "games never stored, of " << games.size();
        EXPECT_EQ(twice, 0) << "games stored more than once, of " << games.size();
    }
};

} // namespace

// A few hundred generated days over eleven servers, each with a seed of its own: restarts with and
// without bots or a host at 0:00, both rotations; idle openings, warm-ups and quiet days come as
// the seed has it, and so do the copies beside the logs. Three servers run after an upgrade: every
// record is as the previous version wrote it. KORVALO_GENERATED_DAYS=N gives each server N days.
TEST(GeneratedDays, EveryGameIsStoredOnceAndOnlyCopiesOfRecordedLogsAreRefused)
{
    const int days = DaysPerSeed();
    const std::vector<ServerSetup> setups = {
        {5, true, 4, false},       {5, true, 0, true},        {5, true, 0, false},      {5, false, 2, false},
        {1, true, 3, true},        {1, true, 0, false},       {1, false, 0, true},      {5, true, 1, true},
        {5, true, 4, false, true}, {1, true, 3, false, true}, {5, true, 0, true, true},
    };
    unsigned seed = 0;
    for (const ServerSetup& setup : setups) {
        const InMemoryTemp memory;
        GeneratedServer(++seed, setup).Live(days);
    }
}
