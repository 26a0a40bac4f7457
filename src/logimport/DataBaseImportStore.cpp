#include "logimport/DataBaseImportStore.h"

#include "logimport/ConvertName.h"
#include "logimport/MapTransfer.h"
#include "logimport/StdLogHandler.h"
#include "store/Collection.h"
#include "store/MapWriter.h"
#include "store/Registration.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace logimport {

namespace {
// Maps with fewer rows than this are written at once, even with background writes on.
constexpr shared::Index BackgroundRowsMin = 1000;
} // namespace

ImportSettings ImportSettingsFromOptions(const store::Collection& collection, bool autoExecRunning)
{
    ImportSettings settings;
    settings.MinKillsPerMap = collection.KVOptions.MinKillsPerMap;
    settings.AutoExecRunning = autoExecRunning;
    settings.DataDir = collection.KVOptions.DataDir;
    settings.DeathDataFileName = collection.KVOptions.DeathDataFileName;
    return settings;
}

// One thread that writes the rows of one begun map at a time, and what settling that map needs.
class DataBaseImportStore::RowWriter
{
public:
    RowWriter() : thread_([this] { Run(); }) {}
    ~RowWriter()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Hands a begun map to the thread; nothing may use the database until Settle.
    void Start(store::MapWrite write, store::Collection& collection, ImportState& state, std::string mapName,
               shared::Index line)
    {
        {
            const std::lock_guard lock(mutex_);
            write_ = std::move(write);
            working_ = true;
        }
        pending_ = Pending{&collection, &state, std::move(mapName), line};
        wake_.notify_all();
    }

    // Waits for the map handed over last (if any), finishes it in memory and reports it.
    void Settle()
    {
        if (!pending_)
            return;
        std::optional<store::MapWrite> write;
        store::dao::Status written;
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return !working_; });
            write = std::move(write_);
            write_.reset();
            written = std::move(written_);
        }
        Pending pending = std::move(*pending_);
        pending_.reset();
        const StoreOutcome outcome = OutcomeOf(store::FinishMap(*pending.collection, std::move(*write), written));
        RecordMapOutcome(*pending.state, *pending.collection, pending.mapName, outcome, pending.line);
    }

private:
    struct Pending
    {
        store::Collection* collection;
        ImportState* state;
        std::string mapName;
        shared::Index line;
    };

    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return working_ || quit_; });
            if (!working_)
                return;
            lock.unlock();
            store::dao::Status written;
            try {
                written = write_->WriteRows();
            } catch (const std::exception& e) {
                written = store::dao::Fail(store::dao::ErrorNumber::Generic,
                                           std::string("Writing the frags failed: ") + e.what());
            }
            lock.lock();
            written_ = std::move(written);
            working_ = false;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::optional<store::MapWrite> write_; // guarded by mutex_ while working_
    store::dao::Status written_;
    bool working_ = false;
    bool quit_ = false;
    std::optional<Pending> pending_; // the caller's thread only
    std::thread thread_;             // last: starts once everything above exists
};

DataBaseImportStore::DataBaseImportStore() = default;

DataBaseImportStore::~DataBaseImportStore()
{
    if (writer_)
        writer_->Settle();
}

void DataBaseImportStore::WriteMapsInBackground(bool on)
{
    background_ = on;
    if (!on && writer_) {
        writer_->Settle();
        writer_.reset();
    }
}

void DataBaseImportStore::SettleMaps()
{
    if (writer_)
        writer_->Settle();
}

StoreOutcome DataBaseImportStore::GameNameToDataBase(store::Collection& collection, ImportState& state,
                                                     const std::string& name)
{
    SettleMaps();
    StoreOutcome outcome = OutcomeOf(store::GameNameToDataBase(collection, name));
    if (outcome.Ok())
        state.ImportGameID = outcome.Id;
    return outcome;
}

StoreOutcome DataBaseImportStore::AddPlayerToPlayerDataBase(store::Collection& collection, const std::string& name)
{
    SettleMaps();
    return OutcomeOf(store::AddPlayerToPlayerDataBase(collection, name));
}

StoreOutcome DataBaseImportStore::AddWeaponToWeaponDataBase(store::Collection& collection, const std::string& name)
{
    SettleMaps();
    return ImportStore::AddWeaponToWeaponDataBase(collection, name);
}

StoreOutcome DataBaseImportStore::StoreMap(store::Collection& collection, const store::NewMap& map,
                                           const std::vector<shared::FragRecord>& frags)
{
    SettleMaps();
    return ImportStore::StoreMap(collection, map, frags);
}

StoreOutcome DataBaseImportStore::TransferMapToDataBase(store::Collection& collection, ImportState& state)
{
    SettleMaps();
    // Handing a map to the thread and waiting for it costs a few thread switches: a short map is
    // written at once.
    const bool longMap = state.TempFragCount >= BackgroundRowsMin;
    if (background_ && longMap && !writer_) {
        // Started with the first long map; without a thread, maps are written at once.
        try {
            writer_ = std::make_unique<RowWriter>();
        } catch (const std::system_error&) {
            background_ = false;
        }
    }
    if (!background_ || !longMap)
        return OutcomeOf(logimport::TransferMapToDataBase(collection, state, ConvertName));
    std::string mapName = state.LogMapName;
    const shared::Index line = state.LogLineNumber;
    auto begun = logimport::BeginTransferMap(collection, state, ConvertName);
    if (!begun)
        return OutcomeOf(tl::unexpected(begun.error()));
    StoreOutcome outcome{begun->MapID(), "", true};
    writer_->Start(std::move(*begun), collection, state, std::move(mapName), line);
    return outcome;
}

} // namespace logimport
