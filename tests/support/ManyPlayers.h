#pragma once
// A standard log of many players, for charts that have to name them all.

#include <string>
#include <vector>

namespace testsupport {

// count players "Player01", "Player02", ... on two maps: each frags the next one, the n-th n times,
// so that every player ends with another score and a death.
inline std::string ManyPlayersLog(int count)
{
    const auto name = [](int n) { return std::string(n < 9 ? "Player0" : "Player") + std::to_string(n + 1); };
    std::string log = "\t\tStdLog\t1.22\r\n";
    int time = 0;
    for (const char* map : {"dm1", "dm2"}) {
        log += std::string("\t\tMap\t") + map + "\r\n\t\tGameStart\t\t\t0\r\n";
        for (int n = 0; n < count; ++n)
            for (int k = 0; k <= n; ++k)
                log +=
                    name(n) + "\t" + name((n + 1) % count) + "\tKill\tRailgun\t1\t" + std::to_string(++time) + "\r\n";
        log += "\t\tGameEnd\t\t\t" + std::to_string(++time) + "\r\n";
    }
    return log;
}

// Thirty names of 16 characters or so that differ only at their end, as clans' players often have:
// "NyxOsricPellR001" to "NyxOsricPellR026", "NyxOsricPellRune", "NyxOsricPellRune2", "OsricPell"
// and "OsricPell2".
inline std::vector<std::string> NamesAlike()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 26; ++n)
        names.push_back("NyxOsricPellR" + std::string(n < 10 ? "00" : "0") + std::to_string(n));
    for (const char* name : {"NyxOsricPellRune", "NyxOsricPellRune2", "OsricPell", "OsricPell2"})
        names.emplace_back(name);
    return names;
}

// A standard log of the players named on two maps: each frags the next one, the n-th n times, and
// kills himself n % 4 times, so that every player ends with another score, a death and most with
// suicides.
inline std::string NamesAlikeLog(const std::vector<std::string>& names = NamesAlike())
{
    const int count = static_cast<int>(names.size());
    std::string log = "\t\tStdLog\t1.22\r\n";
    int time = 0;
    for (const char* map : {"dm1", "dm2"}) {
        log += std::string("\t\tMap\t") + map + "\r\n\t\tGameStart\t\t\t0\r\n";
        for (int n = 0; n < count; ++n) {
            const std::string& killer = names[static_cast<std::size_t>(n)];
            for (int k = 0; k <= n; ++k)
                log += killer + "\t" + names[static_cast<std::size_t>((n + 1) % count)] + "\tKill\tRailgun\t1\t" +
                       std::to_string(++time) + "\r\n";
            for (int k = 0; k < n % 4; ++k)
                log += killer + "\t\tSuicide\tLava\t-1\t" + std::to_string(++time) + "\r\n";
        }
        log += "\t\tGameEnd\t\t\t" + std::to_string(++time) + "\r\n";
    }
    return log;
}

} // namespace testsupport
