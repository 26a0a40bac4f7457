// Throughput of the text work every log line goes through: code page 1252 to UTF-8 and the
// number at the start of each TAB-separated field. The input is a synthetic standard log of
// about 4 MiB (frag lines with 1252 player names); the result is reported as bytes/second.

#include "shared/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

constexpr std::size_t kLogBytes = 4u << 20;

std::string SyntheticLog()
{
    const char* names[] = {"Pl\xE4yer", "\x8A\x9Anip\xE9r", "[Clan]Fr\xF6g", "Rocket\x96Man", "\xC6on"};
    const char* weapons[] = {"rocket", "shotgun", "nailgun", "lightning", "axe"};
    std::string log;
    log.reserve(kLogBytes + 256);
    for (unsigned n = 0; log.size() < kLogBytes; ++n) {
        log += names[n % 5];
        log += '\t';
        log += names[(n * 3 + 1) % 5];
        log += '\t';
        log += weapons[n % 5];
        log += "\t\t";
        log += std::to_string(n % 3 == 0 ? -1 : 1);
        log += '\t';
        log += std::to_string(n * 7 % 1800);
        log += '.';
        log += std::to_string(n % 100);
        log += "\r\n";
    }
    return log;
}

void BM_Cp1252ToUtf8(benchmark::State& state)
{
    const std::string log = SyntheticLog();
    for (auto _ : state) {
        std::string utf8 = shared::Cp1252ToUtf8(log);
        benchmark::DoNotOptimize(utf8);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_Cp1252ToUtf8);

void BM_LeadingNumberPerField(benchmark::State& state)
{
    const std::string log = SyntheticLog();
    for (auto _ : state) {
        double sum = 0;
        std::string_view rest(log);
        while (!rest.empty()) {
            const std::size_t end = rest.find_first_of("\t\n");
            sum += shared::LeadingNumber(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_LeadingNumberPerField);

void BM_LogLineTextWork(benchmark::State& state)
{
    // Both steps as the reader does them: convert a line, then read its numeric fields.
    const std::string log = SyntheticLog();
    for (auto _ : state) {
        double sum = 0;
        std::string_view rest(log);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string line = shared::Cp1252ToUtf8(rest.substr(0, end));
            std::string_view fields(line);
            for (int f = 0; f < 4 && !fields.empty(); ++f) {
                const std::size_t tab = fields.find('\t');
                fields.remove_prefix(tab == std::string_view::npos ? fields.size() : tab + 1);
            }
            sum += shared::LeadingNumber(fields);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_LogLineTextWork);

} // namespace
