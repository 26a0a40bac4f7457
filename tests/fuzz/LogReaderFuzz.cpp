// Feeds one input to the log reader of one kind, as the import of a chosen log does. Built once
// per kind (KORVALO_FUZZ_LOG_KIND: 0 client console log, 1 standard log with CR line ends,
// 2 standard log with LF, 3 server frag log, 4 Quake II demo, 5 Quake III Arena log) and per
// store (KORVALO_FUZZ_DATABASE: 0 the recording store of the tests, 1 a real collection
// database). A client console log input holds the death-message file, a separator line
// "--8<--" and the log.

#include "FuzzSupport.h"
#include "logimport/FakeImportStore.h"
#include "logimport/DataBaseImportStore.h"
#include "logimport/ImportDriver.h"
#include "logimport/StdLogReader.h"
#include "shared/ProgramFolder.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/Loaders.h"
#include "store/Schema.h"
#include "support/SeededFolder.h"
#include "store/SchemaChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifndef KORVALO_FUZZ_LOG_KIND
#error "KORVALO_FUZZ_LOG_KIND names the log kind"
#endif

// The harness's own helpers are in fuzzsupport, whose code the fuzzer does not steer by.
namespace fuzzsupport {
namespace {

constexpr int Kind = KORVALO_FUZZ_LOG_KIND;

#if KORVALO_FUZZ_DATABASE
// The collection database is made afresh after this many inputs, so that it stays small.
constexpr int InputsPerDatabase = 500;

std::unique_ptr<store::Collection> NewDatabase()
{
    auto c = std::make_unique<store::Collection>();
    const auto file = fuzzsupport::Home() / "fuzz.kvd";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    shared::SilentUserInterface ui;
    const bool made = c->DB.Create(file, store::DataBaseLocale) && c->DB.CreateTable(store::GamesTableDef()) &&
                      c->DB.CreateTable(store::MapsTableDef()) && c->DB.CreateTable(store::PlayersTableDef()) &&
                      c->DB.CreateTable(store::ClansTableDef()) && store::AddNewTablesToDataBase(*c) &&
                      store::CreateFormularTables(*c) && store::CheckClanDSForFields(c->DB, c->RsClans) &&
                      store::LoadTables(*c, ui);
    if (!made)
        std::abort();
    c->KVOptions.MinKillsPerMap = 0;
    c->KVOptions.DataDir = fuzzsupport::Home().string();
    return c;
}
#endif

// Kept from input to input, as in a running program.
logimport::ImportState& State()
{
    static logimport::ImportState state;
    return state;
}

// The log is always the same file, so its list is made once.
void Import(store::Collection& collection, logimport::ImportStore& writers, logimport::ImportSettings settings,
            const std::filesystem::path& log)
{
    static const std::string home = fuzzsupport::Home().string();
    static const std::vector<std::string> logs{log.string()};
    shared::SilentUserInterface ui; // what the import says is not looked at
    settings.MinKillsPerMap = 0;
    settings.DataDir = home;
    settings.DeathDataFileName = Kind == 0 ? "Fuzz.kvl" : "Quake2Data.kvl";
    logimport::ImportContext context{collection, State(), writers, ui, std::move(settings)};
    logimport::AnalyseSelectedLogs(context, logs, Kind, "Fuzz Patch");
}

// After each input the kept state gives back what this input made it hold (the next import
// resets it anyway). An input that leaves more memory behind than it found looks like a leak to
// the fuzzer, which then runs it again and searches the heap: that would cost more than the
// input itself.
void ReleaseState()
{
    logimport::ImportState& state = State();
    logimport::ResetImportState(state);
    state.TempFragList.shrink_to_fit();
    state.ClientLog = {};
}

#if !KORVALO_FUZZ_DATABASE
// The recording store's collection holds only the players and weapons an import adds; it is
// emptied after each input instead of being made anew (its database handles cost more to make
// than a short log takes to read).
store::Collection& RecordingCollection()
{
    static store::Collection collection;
    return collection;
}

// The name tables keep their size (the store grows them in steps of hundreds); the names this
// input added are given back.
void EmptyRecordingCollection()
{
    store::Collection& c = RecordingCollection();
    if (c.PlayerNames.empty())
        c.PlayerNames.resize(1);
    const auto giveBack = [](std::vector<std::string>& names, shared::Index count) {
        for (std::size_t id = 1; id < names.size() && id <= static_cast<std::size_t>(count); ++id)
            std::string().swap(names[id]);
    };
    giveBack(c.PlayerNames, c.PlayerCount);
    giveBack(c.WeaponNames, c.WeaponCount);
    c.PlayerCount = 0;
    c.WeaponCount = 0;
}
#endif

// The error lines of each log are added to this file; it is emptied now and then so that it
// does not grow without end.
void LimitErrorLog()
{
    static int inputs = 0;
    if (++inputs % 256 != 0)
        return;
    std::error_code ec;
    std::filesystem::remove(fuzzsupport::Home() / "logout.tmp", ec);
}

} // namespace
} // namespace fuzzsupport

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace fuzzsupport;
    fuzzsupport::Home();
    testsupport::SeededProgramFolder(); // the shipped death-message files
#if !KORVALO_FUZZ_DATABASE
    EmptyRecordingCollection();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzzsupport;
    std::string_view input = fuzzsupport::View(data, size);
    if constexpr (Kind == 0) {
        const auto [deathFile, log] = fuzzsupport::CutInTwo(input);
        // Most inputs change only one of the two files: the death-message file, which the reader
        // only reads, is written again only when its bytes changed.
        static std::string written;
        static bool writtenOnce = false;
        if (!writtenOnce || deathFile != written) {
            fuzzsupport::WriteFile("Fuzz.kvl", deathFile);
            written.assign(deathFile);
            writtenOnce = true;
        }
        input = log;
    }
    const auto& log = fuzzsupport::WriteFile(Kind == 4 ? "fuzz.dm2" : "fuzz.log", input);
#if KORVALO_FUZZ_DATABASE
    {
        static std::unique_ptr<store::Collection> collection;
        static int inputs = 0;
        if (!collection || ++inputs % InputsPerDatabase == 0)
            collection = NewDatabase();
        logimport::DataBaseImportStore writers;
        Import(*collection, writers, logimport::ImportSettingsFromOptions(*collection, false), log);
    }
#else
    {
        testsupport::FakeImportStore writers;
        Import(RecordingCollection(), writers, {}, log);
        EmptyRecordingCollection();
    }
#endif
    ReleaseState();
    LimitErrorLog();
    return 0;
}
