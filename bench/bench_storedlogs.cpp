// How long a deleting run takes to recognise the logs it meets among the records of the logs
// earlier runs stored. A server's 30 rotated standard logs (about 300 KB each, sharing their
// opening lines) meet the records of 30 earlier ones; for each log the run reads its bytes once
// (ScanLog), looks for them among the records (FindStoredPart), makes its own record and, once
// imported, notes
// where its first stored frag line ends (NoteFirstStoredLine). Reported as logs per second and
// log bytes per second, by the wall clock.

#include "StdLogGenerator.h"
#include "ScratchFolder.h"

#include "export/RunLogFile.h"
#include "export/StoredLogs.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int Logs = 30;

std::string DayLog(int day)
{
    std::string log = bench::GenerateStdLog({6, 16, 1000});
    const std::string first = "\t\tMap\tmap0\r\n";
    log.replace(log.find(first), first.size(), "\t\tMap\tday" + std::to_string(day) + "\r\n");
    return log;
}

struct Days
{
    bench::ScratchFolder folder;
    std::vector<std::string> logs;             // the logs the run meets
    std::vector<store::ReadLogRecord> records; // of the logs earlier runs stored
    std::int64_t bytes = 0;
    Days()
    {
        for (int day = 0; day < 2 * Logs; ++day) {
            const std::string path = (folder.path / ("games-" + std::to_string(day) + ".log")).string();
            bench::WriteFile(path, DayLog(day));
            if (day >= Logs) {
                logs.push_back(path);
                continue;
            }
            exporting::RunLogFile file(path);
            auto record = exporting::RecordOfLog(path, file.State(), file.Fd());
            exporting::NoteFirstStoredLine(*record, file.Fd(), 1, 21);
            records.push_back(*record);
        }
        for (const std::string& path : logs)
            bytes += exporting::RunLogFile(path).State().Size;
    }
};

void BM_RecogniseStoredLogs(benchmark::State& state)
{
    static const Days days;
    for (auto _ : state) {
        for (const std::string& path : days.logs) {
            exporting::RunLogFile file(path);
            // As the run does it: one pass over the log for the records and for its own.
            const exporting::LogScan scan = exporting::ScanLog(path, file.State(), file.Fd(), {&days.records}, true);
            const auto part = exporting::FindStoredPart(days.records, scan, 1);
            benchmark::DoNotOptimize(part.Is);
            auto record = scan.Record;
            exporting::NoteFirstStoredLine(*record, file.Fd(), 1, 21);
            benchmark::DoNotOptimize(record->Starts.size());
        }
    }
    state.counters["logs_per_s"] = benchmark::Counter(
        static_cast<double>(Logs) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_per_s"] =
        benchmark::Counter(static_cast<double>(days.bytes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_RecogniseStoredLogs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
