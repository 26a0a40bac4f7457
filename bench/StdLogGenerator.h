/*
 * Builds the whole log in one string, with a fixed-seed generator so that every call with the same
 * shape yields the same bytes; WriteFile then writes that string unchanged.
 */
#pragma once
// Writes synthetic standard logs of a stated size: a number of maps, each with its header,
// map, patch and game-start lines, the players' connects and a number of frag lines (kills
// with weapons, some suicides), then a game end.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

struct StdLogShape
{
    int Maps = 20;
    int Players = 16;
    int FragsPerMap = 5000;
    long long FragLines() const { return static_cast<long long>(Maps) * FragsPerMap; }
};

inline std::string GenerateStdLog(const StdLogShape& shape)
{
    static const char* const weapons[] = {
        "Blaster",          "Shotgun",         "Super Shotgun", "Machinegun", "Chaingun",
        "Grenade Launcher", "Rocket Launcher", "HyperBlaster",  "Railgun",    "BFG10K"};
    std::vector<std::string> players;
    for (int p = 0; p < shape.Players; ++p)
        players.push_back("Pl\xE4yer" + std::to_string(p) + (p % 3 == 0 ? "{CLAN}" : ""));

    std::string log;
    // Guesses about 48 bytes per frag line plus room for headers: 100,000 frag lines reserve
    // 4,804,096 bytes.
    log.reserve(static_cast<std::size_t>(shape.FragLines()) * 48 + 4096);
    std::uint32_t random = 12345;
    // A linear congruential step from a fixed seed; dropping the low 8 bits keeps its less regular
    // bits out of the modulo choices.
    const auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    for (int m = 0; m < shape.Maps; ++m) {
        log += "\t\tStdLog\t1.22\r\n\t\tPatchName\tBench\r\n\t\tMap\tmap";
        log += std::to_string(m);
        log += "\r\n\t\tGameStart\t\t\t0\r\n";
        for (int p = 0; p < shape.Players; ++p)
            log += "\t\tPlayerConnect\t" + players[p] + "\t\t" + std::to_string(p) + "\r\n";
        for (int f = 0; f < shape.FragsPerMap; ++f) {
            const auto killer = next() % shape.Players;
            const bool suicide = next() % 10 == 0;
            // Adds an offset of 1 to Players-1, so the target is never the killer: with 16 players
            // and killer 15, targets run 0 to 14. Needs at least two players.
            const auto target = (killer + 1 + next() % (shape.Players - 1)) % shape.Players;
            log += players[killer];
            log += '\t';
            if (!suicide)
                log += players[target];
            log += suicide ? "\tSuicide\t" : "\tKill\t";
            log += weapons[next() % 10];
            log += suicide ? "\t-1\t" : "\t1\t";
            // The time rises by one every four frags, so GameEnd's FragsPerMap/4 is never before
            // the last frag.
            log += std::to_string(f / 4);
            log += '\t';
            log += std::to_string(20 + next() % 200);
            log += "\r\n";
        }
        log += "\t\tGameEnd\t\t\t" + std::to_string(shape.FragsPerMap / 4) + "\r\n";
    }
    return log;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the \r\n line ends as written.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace bench
