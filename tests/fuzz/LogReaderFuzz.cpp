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
#include "store/Collection.h"
#include "store/Loaders.h"
#include "store/Schema.h"
#include "store/SchemaChecks.h"
#include "support/RecordingUserInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#ifndef KORVALO_FUZZ_LOG_KIND
#error "KORVALO_FUZZ_LOG_KIND names the log kind"
#endif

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
    testsupport::RecordingUserInterface ui;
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

void Import(store::Collection& collection, logimport::ImportStore& writers, logimport::ImportSettings settings,
            const std::filesystem::path& log)
{
    static logimport::ImportState state; // kept from input to input, as in a running program
    testsupport::RecordingUserInterface ui;
    settings.MinKillsPerMap = 0;
    settings.DataDir = fuzzsupport::Home().string();
    settings.DeathDataFileName = Kind == 0 ? "Fuzz.kvl" : "Quake2Data.kvl";
    logimport::ImportContext context{collection, state, writers, ui, settings};
    logimport::AnalyseSelectedLogs(context, {log.string()}, Kind, "Fuzz Patch");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::Home();
    shared::ProgramFolder(); // the shipped death-message files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input = fuzzsupport::View(data, size);
    if constexpr (Kind == 0) {
        const auto [deathFile, log] = fuzzsupport::CutInTwo(input);
        fuzzsupport::WriteFile("Fuzz.kvl", deathFile);
        input = log;
    }
    const auto log = fuzzsupport::WriteFile(Kind == 4 ? "fuzz.dm2" : "fuzz.log", input);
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
        store::Collection collection;
        collection.PlayerNames.resize(1);
        testsupport::FakeImportStore writers;
        Import(collection, writers, {}, log);
    }
#endif
    // The error lines of a log are added to this file; it would grow without end.
    std::error_code ec;
    std::filesystem::remove(fuzzsupport::Home() / "logout.tmp", ec);
    return 0;
}
