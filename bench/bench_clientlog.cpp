// Converting a client console log into the temporary standard log, on a synthetic Quake II
// console log of kLines lines (several maps, kills by every weapon, suicides, chat and other
// console lines) read with the shipped Quake II death-message file; and on a log of as many lines
// of a long session of 400 players, half of them notices that name a player and match no message
// (weighed by the check that the file fits the log); and that check itself.
#include "ScratchFolder.h"
#include "logimport/ClientLogReader.h"
#include "shared/ProgramFolder.h"
#include "shared/UserInterface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr long long kLines = 500000;

struct Fixture
{
    bench::ScratchFolder scratch; // removed with everything in it when the benchmark ends
    fs::path home;
    fs::path log;
    fs::path notices;

    Fixture()
    {
        home = scratch.path / "home";
        setenv("KORVALO_HOME", home.c_str(), 1);
        shared::SeedProgramFolder(shared::MakeProgramFolder()); // the shipped data files, as a start brings them
        log = home / "console.log";
        std::ofstream out(log, std::ios::binary);
        const char* kills[] = {" was railed by ", " was blasted by ", " was machinegunned by "};
        const char* withWeapon[][2] = {
            {" ate ", "'s rocket"}, {" was cut in half by ", "'s chaingun"}, {" was melted by ", "'s hyperblaster"}};
        const std::string banner = std::string(1, '\x1D') + std::string(35, '\x1E') + '\x1F';
        for (long long i = 0; i < kLines; ++i) {
            const std::string a = "Player" + std::to_string(i % 16);
            const std::string b = "Gamer^" + std::to_string(i % 7) + std::to_string(i % 13);
            if (i % 20000 == 0)
                out << "\r\n\r\n" << banner << "\r\n\r\n\x02Map " << i / 20000 << "\r\n";
            switch (i % 8) {
            case 0:
            case 1:
            case 2: out << a << kills[i % 3] << b << "\r\n"; break;
            case 3:
            case 4: out << b << withWeapon[i % 3][0] << a << withWeapon[i % 3][1] << "\r\n"; break;
            case 5: out << a << " cratered.\r\n"; break;
            case 6: out << a << ": chat line " << i << "\r\n"; break;
            default: out << "You got the Rocket Launcher\r\n"; break;
            }
        }
        notices = home / "notices.log";
        std::ofstream many(notices, std::ios::binary);
        for (long long i = 0; i < kLines; ++i) {
            if (i % 20000 == 0)
                many << "\r\n\r\n" << banner << "\r\n\r\n\x02Map " << i / 20000 << "\r\n";
            const std::string a = "Player" + std::to_string(i / 2 % 400); // a kill, then a notice of him
            if (i % 2 == 0)
                many << a << kills[i % 3] << "Gamer" << i % 377 << "\r\n";
            else
                many << a << " is on a killing spree with " << i % 9 << " frags in a row\r\n";
        }
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(home.parent_path(), ec);
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// The shipped Quake II file; the temporary files go into the program folder, the fixture's.
logimport::ClientLogSettings Quake2Settings(const Fixture&)
{
    logimport::ClientLogSettings settings;
    settings.DeathDataFileName = "Quake2Data.kvl";
    settings.PatchName = "Standard";
    return settings;
}

void BM_ReadLinesOnly(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        std::ifstream in(f.log, std::ios::binary);
        std::string line;
        long long lines = 0;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLinesOnly)->Unit(benchmark::kMillisecond);

void BM_ConvertClientLog(benchmark::State& state)
{
    Fixture& f = TheFixture();
    shared::SilentUserInterface ui;
    logimport::ClientLogState clientLog;
    const logimport::ClientLogSettings settings = Quake2Settings(f);
    for (auto _ : state) {
        const auto result = logimport::ConvertClientLog(clientLog, settings, f.log, ui);
        if (result.Outcome != logimport::ClientLogOutcome::Converted)
            state.SkipWithError("the synthetic log was not converted");
        benchmark::DoNotOptimize(result.MapStarts);
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertClientLog)->Unit(benchmark::kMillisecond);

void BM_ConvertClientLogOfManyPlayersAndNotices(benchmark::State& state)
{
    Fixture& f = TheFixture();
    shared::SilentUserInterface ui;
    logimport::ClientLogState clientLog;
    const logimport::ClientLogSettings settings = Quake2Settings(f);
    for (auto _ : state) {
        const auto result = logimport::ConvertClientLog(clientLog, settings, f.notices, ui);
        if (result.Outcome != logimport::ClientLogOutcome::Converted || result.UnmatchedNamingPlayers == 0)
            state.SkipWithError("the synthetic log was not converted, or its notices name nobody");
        benchmark::DoNotOptimize(result.MapStarts);
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertClientLogOfManyPlayersAndNotices)->Unit(benchmark::kMillisecond);

// The check that the data file fits a log of its own game (the conversion is done once, before):
// the long session, whose notices it left are as many as the obituaries it read.
void BM_JudgeDataFileOfItsOwnLog(benchmark::State& state)
{
    Fixture& f = TheFixture();
    shared::SilentUserInterface ui;
    logimport::ClientLogState clientLog;
    const auto conversion = logimport::ConvertClientLog(clientLog, Quake2Settings(f), f.notices, ui);
    if (conversion.Outcome != logimport::ClientLogOutcome::Converted || conversion.UnmatchedKept.empty())
        state.SkipWithError("the synthetic log was not converted, or it left no line");
    for (auto _ : state) {
        const auto fit = logimport::JudgeDataFile(conversion, f.home, "Quake2Data.kvl");
        if (!fit.BetterFile.empty())
            state.SkipWithError("another data file reads the log better");
        benchmark::DoNotOptimize(fit.Fits);
    }
}
BENCHMARK(BM_JudgeDataFileOfItsOwnLog)->Unit(benchmark::kMillisecond);

} // namespace
