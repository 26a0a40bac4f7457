#pragma once
// A standard log of many players, for charts that have to name them all.

#include <string>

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

} // namespace testsupport
