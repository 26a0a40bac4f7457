// How the program's work grows with the size of a collection, through the program's own
// operations (import, open, recalculation, save) on generated standard logs:
//  - logs of many short maps (3 frags each): the import of each into a new collection, then the
//    opening of the saved collection, a recalculation over all its maps and a save;
//  - logs of many distinct player names (two new names on each frag line, 500 lines a map), the
//    names once in sorted and once in shuffled order.
// Each step runs in a child process of its own, so that its peak memory is its own. The ratios at
// the end compare the larger size with the smaller one (a cost that grows with the size alone
// gives 10 for a size ten times larger).
// First, the cost of storing a map as the collection grows: a new collection takes 2,500, 10,000
// and 20,000 maps, and the last 250 of them are timed on their own (the cost of one map at that
// size). Every map makes a table of its own, so this is where the schema's size shows.
//
//   bench_scale [SMALL_MAPS LARGE_MAPS SMALL_NAMES LARGE_NAMES]
//   bench_scale maps      (the cost of storing a map only)
// Default: 10000 100000 100000 1000000. Not part of ctest.

#include "ScratchFolder.h"

#include "program/Program.h"
#include "shared/UserInterface.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Figure
{
    bool Ok = false;
    double Seconds = 0;
    long PeakKiB = 0;
};

// Runs work in a child process; work returns its own time in seconds, negative on failure.
Figure InChild(const std::function<double()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        close(fds[0]);
        const double seconds = work();
        const ssize_t written = write(fds[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    close(fds[1]);
    double seconds = -1;
    const ssize_t got = read(fds[0], &seconds, sizeof seconds);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Figure f;
    f.Ok = got == sizeof seconds && seconds >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    f.Seconds = seconds;
    f.PeakKiB = usage.ru_maxrss;
    return f;
}

template <typename F>
double Timed(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    if (!f())
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteMapsLog(const fs::path& path, long maps)
{
    std::ofstream out(path, std::ios::binary);
    const char* players[] = {"Alpha", "Bravo", "Charlie", "Delta"};
    for (long m = 0; m < maps; ++m) {
        out << "\t\tStdLog\t1.22\r\n\t\tPatchName\tBench\r\n\t\tMap\tmap" << m << "\r\n\t\tGameStart\t\t\t0\r\n";
        for (int f = 0; f < 3; ++f)
            out << players[(m + f) % 4] << '\t' << players[(m + f + 1) % 4] << "\tKill\tRocket Launcher\t1\t" << f * 10
                << "\t50\r\n";
        out << "\t\tGameEnd\t\t\t30\r\n";
    }
}

void WriteNamesLog(const fs::path& path, long names, bool shuffled)
{
    std::vector<long> order(static_cast<std::size_t>(names));
    std::iota(order.begin(), order.end(), 0L);
    if (shuffled)
        std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
    std::ofstream out(path, std::ios::binary);
    char name[32];
    const auto nameOf = [&name](long n) {
        std::snprintf(name, sizeof name, "player%08ld", n);
        return std::string(name);
    };
    constexpr long linesPerMap = 500;
    for (long i = 0; i + 1 < names; i += 2) {
        const long line = i / 2;
        if (line % linesPerMap == 0) {
            if (line > 0)
                out << "\t\tGameEnd\t\t\t600\r\n";
            out << "\t\tStdLog\t1.22\r\n\t\tMap\tnames" << line / linesPerMap << "\r\n\t\tGameStart\t\t\t0\r\n";
        }
        out << nameOf(order[static_cast<std::size_t>(i)]) << '\t' << nameOf(order[static_cast<std::size_t>(i + 1)])
            << "\tKill\tRailgun\t1\t" << line % linesPerMap << "\t50\r\n";
    }
    out << "\t\tGameEnd\t\t\t600\r\n";
}

// A program on the bench's folder, as the unattended run makes one.
struct Bench
{
    shared::SilentUserInterface ui;
    program::Program program;
    explicit Bench(const fs::path& folder) : program(folder, ui) {}
};

bool Imported(program::Program& p, const fs::path& log)
{
    program::ImportRequest request;
    request.Logs = {log.string()};
    request.LogType = 1;
    const auto results = p.ImportLogs(request);
    return !results.empty();
}

// Imports the log into a new collection saved as target; the time of the import alone.
double ImportIntoNew(const fs::path& folder, const fs::path& log, const fs::path& target)
{
    Bench b(folder);
    if (!b.program.New())
        return -1;
    const double seconds = Timed([&] { return Imported(b.program, log); });
    if (seconds < 0 || !b.program.SaveAs(target.string()))
        return -1;
    return seconds;
}

// A new collection takes a log of maps - 250 maps, then one of 250 more maps: the time of both
// and, on its own, of the last 250.
struct GrowthFigures
{
    long Maps = 0;
    Figure All;
    Figure Last;
};

GrowthFigures MeasureGrowth(const fs::path& folder, long maps)
{
    constexpr long lastMaps = 250;
    GrowthFigures f;
    f.Maps = maps;
    const fs::path first = folder / "growth-first.log";
    const fs::path last = folder / "growth-last.log";
    WriteMapsLog(first, maps - lastMaps);
    WriteMapsLog(last, lastMaps);
    double lastSeconds = -1;
    int fds[2];
    if (pipe(fds) != 0)
        return f;
    f.All = InChild([&] {
        close(fds[0]);
        Bench b(folder);
        if (!b.program.New())
            return -1.0;
        const double firstSeconds = Timed([&] { return Imported(b.program, first); });
        const double seconds = Timed([&] { return Imported(b.program, last); });
        const ssize_t written = write(fds[1], &seconds, sizeof seconds);
        if (firstSeconds < 0 || seconds < 0 || written != sizeof seconds)
            return -1.0;
        return firstSeconds + seconds;
    });
    close(fds[1]);
    if (read(fds[0], &lastSeconds, sizeof lastSeconds) != sizeof lastSeconds)
        lastSeconds = -1;
    close(fds[0]);
    f.Last = f.All;
    f.Last.Ok = f.All.Ok && lastSeconds >= 0;
    f.Last.Seconds = lastSeconds / lastMaps;
    fs::remove(first);
    fs::remove(last);
    return f;
}

void PrintGrowth(const std::vector<GrowthFigures>& sizes)
{
    std::printf("Storing maps into a new collection\n");
    for (const GrowthFigures& f : sizes) {
        if (!f.All.Ok || !f.Last.Ok) {
            std::printf("%9ld maps  failed\n", f.Maps);
            continue;
        }
        std::printf("%9ld maps %10.3f s  %8.3f ms/map on average  %8.3f ms for a map at this size  %8.1f MiB peak\n",
                    f.Maps, f.All.Seconds, f.All.Seconds * 1e3 / static_cast<double>(f.Maps), f.Last.Seconds * 1e3,
                    static_cast<double>(f.All.PeakKiB) / 1024.0);
    }
    if (sizes.size() >= 2 && sizes.front().All.Ok && sizes.back().All.Ok && sizes.front().All.Seconds > 0) {
        const double ratio = sizes.back().All.Seconds / sizes.front().All.Seconds;
        std::printf("%ld -> %ld maps: %.2fx the time (target 16x: %s)\n\n", sizes.front().Maps, sizes.back().Maps,
                    ratio, ratio <= 16 ? "met" : "NOT met");
    }
}

struct MapFigures
{
    long Maps = 0;
    Figure Import, Open, Recalculate, Save;
};

MapFigures MeasureMaps(const fs::path& folder, long maps)
{
    MapFigures f;
    f.Maps = maps;
    const fs::path log = folder / ("maps-" + std::to_string(maps) + ".log");
    const fs::path collection = folder / ("maps-" + std::to_string(maps) + ".kvd");
    WriteMapsLog(log, maps);
    f.Import = InChild([&] { return ImportIntoNew(folder, log, collection); });
    fs::remove(log);
    if (!f.Import.Ok)
        return f;
    const auto opened = [&](auto&& then) {
        return InChild([&] {
            Bench b(folder);
            return then(b.program);
        });
    };
    f.Open = opened([&](program::Program& p) {
        return Timed([&] { return p.Open(collection.string()) == store::LoadResult::Opened; });
    });
    f.Recalculate = opened([&](program::Program& p) {
        if (p.Open(collection.string()) != store::LoadResult::Opened)
            return -1.0;
        p.Selection().SelectedGameID = -1;
        p.Selection().SelectedMapID = -1;
        return Timed([&] {
            p.RecalculateAndDisplay(true, false);
            return true;
        });
    });
    f.Save = opened([&](program::Program& p) {
        if (p.Open(collection.string()) != store::LoadResult::Opened)
            return -1.0;
        return Timed([&] { return static_cast<bool>(p.SaveDataBase()); });
    });
    fs::remove(collection);
    return f;
}

Figure MeasureNames(const fs::path& folder, long names, bool shuffled)
{
    const fs::path log = folder / ("names-" + std::to_string(names) + (shuffled ? "-shuffled" : "-sorted") + ".log");
    const fs::path collection = folder / "names.kvd";
    WriteNamesLog(log, names, shuffled);
    const Figure f = InChild([&] { return ImportIntoNew(folder, log, collection); });
    fs::remove(log);
    fs::remove(collection);
    return f;
}

void Print(const char* what, long size, const char* unit, const Figure& f)
{
    if (!f.Ok) {
        std::printf("%-28s %9ld %-6s  failed\n", what, size, unit);
        return;
    }
    std::printf("%-28s %9ld %-6s %10.3f s %12.2f us/%s %10.1f MiB peak\n", what, size, unit, f.Seconds,
                f.Seconds * 1e6 / static_cast<double>(size), unit, static_cast<double>(f.PeakKiB) / 1024.0);
}

void Ratio(const char* what, const Figure& large, const Figure& small, double target)
{
    if (!large.Ok || !small.Ok || small.Seconds <= 0) {
        std::printf("%-44s  n/a\n", what);
        return;
    }
    const double ratio = large.Seconds / small.Seconds;
    std::printf("%-44s %8.2fx  (target %.1fx: %s)\n", what, ratio, target, ratio <= target ? "met" : "NOT met");
}

long Arg(int argc, char** argv, int i, long fallback) { return argc > i ? std::max(2L, std::atol(argv[i])) : fallback; }

} // namespace

int main(int argc, char** argv)
{
    const bool mapsOnly = argc > 1 && std::string(argv[1]) == "maps";
    const long smallMaps = Arg(argc, argv, 1, 10000);
    const long largeMaps = Arg(argc, argv, 2, 100000);
    const long smallNames = Arg(argc, argv, 3, 100000);
    const long largeNames = Arg(argc, argv, 4, 1000000);

    const bench::ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::fprintf(stderr, "No temporary folder could be made.\n");
        return 1;
    }
    setenv("KORVALO_HOME", scratch.path.c_str(), 1);

    std::vector<GrowthFigures> growth;
    for (const long maps : {2500L, 10000L, 20000L})
        growth.push_back(MeasureGrowth(scratch.path, maps));
    PrintGrowth(growth);
    if (mapsOnly)
        return 0;

    const MapFigures small = MeasureMaps(scratch.path, smallMaps);
    const MapFigures large = MeasureMaps(scratch.path, largeMaps);
    for (const MapFigures* f : {&small, &large}) {
        Print("import (maps)", f->Maps, "map", f->Import);
        Print("open", f->Maps, "map", f->Open);
        Print("recalculation of all maps", f->Maps, "map", f->Recalculate);
        Print("save", f->Maps, "map", f->Save);
    }
    const Figure sortedSmall = MeasureNames(scratch.path, smallNames, false);
    const Figure shuffledSmall = MeasureNames(scratch.path, smallNames, true);
    const Figure sortedLarge = MeasureNames(scratch.path, largeNames, false);
    const Figure shuffledLarge = MeasureNames(scratch.path, largeNames, true);
    Print("import (sorted names)", smallNames, "name", sortedSmall);
    Print("import (shuffled names)", smallNames, "name", shuffledSmall);
    Print("import (sorted names)", largeNames, "name", sortedLarge);
    Print("import (shuffled names)", largeNames, "name", shuffledLarge);

    std::printf("\n");
    Ratio("import, large / small number of maps", large.Import, small.Import, 12);
    Ratio("open, large / small number of maps", large.Open, small.Open, 12);
    Ratio("save, large / small number of maps", large.Save, small.Save, 12);
    Ratio("recalculation, large / small number of maps", large.Recalculate, small.Recalculate, 12);
    Ratio("sorted / shuffled names (small)", sortedSmall, shuffledSmall, 1.5);
    Ratio("sorted / shuffled names (large)", sortedLarge, shuffledLarge, 1.5);
    Ratio("names, large / small (shuffled)", shuffledLarge, shuffledSmall, 12);
    Ratio("names, large / small (sorted)", sortedLarge, sortedSmall, 12);
    return 0;
}
