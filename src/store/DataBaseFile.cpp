#include "store/DataBaseFile.h"

#include "shared/Descriptor.h"
#include "shared/FileKind.h"
#include "shared/FileReplacing.h"
#include "shared/ProgramFolder.h"
#include "store/KVOptions.h"
#include "store/FileState.h"
#include "store/Loaders.h"
#include "store/Schema.h"
#include "store/SchemaChecks.h"
#include "store/SqliteHolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace store {

using namespace dao;

namespace {

template <typename F, typename... A>
void Call(const F& f, A&&... args)
{
    if (f)
        f(std::forward<A>(args)...);
}

// The file beside target that a new version is written to before it replaces target.
fs::path SideFile(const fs::path& target) { return fs::path(target.string() + ".tmp~"); }

struct Replaced
{
    CollectionFileLock Lock;
    CollectionFileState State; // the new file's, under the name it was saved as
};

// Puts a finished file in place of target in one step. The lock is taken on the finished file
// first, so that target is never free of it; it is returned for the caller to keep or drop. With
// asTaken, target is replaced only while it is still as then: the work another program did on it
// since stays.
Result<Replaced> Replace(const fs::path& finished, const fs::path& target, const std::string& name,
                         const DataBaseHooks& hooks, const std::optional<CollectionFileState>& asTaken)
{
    if (hooks.BeforeReplace) {
        if (auto st = hooks.BeforeReplace(finished); !st)
            return tl::unexpected(st.error());
    }
    // Held until the new file is in place, so that no SQLite program opens the old one meanwhile.
    auto sqliteHolders = LockAgainstSqlite(target);
    if (!sqliteHolders)
        return tl::unexpected(sqliteHolders.error());
    // Under those locks no SQLite program can change target any more: what it holds now is what
    // the replacement would erase.
    if (asTaken) {
        if (auto st = CheckUnchanged(*asTaken, target); !st)
            return tl::unexpected(st.error());
    }
    // A change a killed program left beside target (a write-ahead log with its committed work, a
    // hot journal) is not in the file, so the file's state does not show it; it goes by name, and
    // SQLite would play it into the new file at the next opening and spoil it. Under those locks no
    // program is writing one now. To the collection taken from target it is another program's
    // change like any other. A log another program wrote for an older file of that name is no
    // change of target, but SQLite would play it into the new file all the same.
    if (const std::vector<fs::path> beside = PendingChangesBeside(target); !beside.empty())
        return Fail(asTaken ? ErrorNumber::ChangedElsewhere : ErrorNumber::FileInUse,
                    ChangeLeftBesideMessage(name, beside, HasStrayLogBeside(target)));
    auto lock = CollectionFileLock::Take(finished);
    if (!lock)
        return tl::unexpected(lock.error());
    // The renaming keeps the file, its size and its time: this is the state of target afterwards.
    auto state = TakeFileState(finished, name);
    if (!state)
        return tl::unexpected(state.error());
    if (!*state)
        return Fail(ErrorNumber::DiskError,
                    "Could not replace " + target.string() + ": " + finished.string() + " is gone.");
    std::error_code ec;
    fs::rename(finished, target, ec);
    if (ec)
        return Fail(ErrorNumber::DiskError, "Could not replace " + target.string() + ": " + ec.message());
    shared::SyncFolder(target.parent_path());
    return Replaced{std::move(*lock), std::move(**state)};
}

// While a new version of target is written beside it (the side file) nobody else may write that
// side file or replace target: the lock on target, the collection's own when it holds it, else
// one taken for the time of the writing. A file that is not there yet needs none.
Result<CollectionFileLock> LockForWriting(const Collection& c, const fs::path& target)
{
    std::error_code ec;
    if (c.FileLock.Covers(target) || !fs::exists(target, ec))
        return CollectionFileLock();
    return CollectionFileLock::Take(target);
}

// A file the user made read-only is not replaced, even where the folder would allow it.
Status CheckWritable(const fs::path& target)
{
    struct stat st
    {
    };
    if (::stat(target.c_str(), &st) != 0)
        return {};
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
        return Fail(ErrorNumber::CannotOpenFile,
                    "The file " + target.string() + " cannot be written (it is read-only); it stays as it is.");
    return {};
}

// The file a save replaces: a symbolic link is followed to the file it names, which is replaced in
// its own folder, and the link stays a link.
fs::path SavedFile(const fs::path& named)
{
    fs::path file = named;
    // As many links as the system itself follows in one path.
    for (int link = 0; link < 40; ++link) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec)))
            return file;
        const fs::path next = fs::read_symlink(file, ec);
        if (ec)
            return file;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

// Makes the empty side file that a new version of target is written into. Only its owner may
// read it until it has target's owner, group and mode, as far as the saving user may set them (a
// collection its group shares stays the group's to write), so no byte of the collection is ever
// open to more users than target is; SQLite gives the journals it makes beside it the same mode
// and owner. A new target takes the mode of pattern (the working copy, which took the mode of the
// file it was opened from).
Status MakeSideFile(const fs::path& target, const fs::path& pattern, const fs::path& side)
{
    const shared::Descriptor fd(::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    auto failed = [&](const char* what) {
        const int error = errno;
        return Fail(ErrorNumber::DiskError, std::string("Could not give the new file ") + side.string() + " the " +
                                                what + " of " + target.string() + ": " + std::strerror(error));
    };
    if (fd.get() < 0) {
        const int error = errno;
        return Fail(ErrorNumber::DiskError, "Could not make " + side.string() + ": " + std::strerror(error));
    }
    struct stat old
    {
    };
    if (::stat(target.c_str(), &old) != 0) {
        if (pattern.empty() || ::stat(pattern.c_str(), &old) != 0)
            return {};
        // Only the mode: the working copy is the saving user's own.
        if (::fchmod(fd.get(), old.st_mode & 0777) != 0)
            return failed("modes");
        return {};
    }
    // The owner first: a change of owner clears set-id bits that the mode then puts back. A user
    // who may not give the file away may still give it a group of theirs.
    if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM)
            return failed("owner");
        if (::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
            return failed("group");
    }
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0 && errno != EPERM)
        return failed("modes");
    return {};
}

// The side file and the journals SQLite may have left beside it: a journal of an earlier try would
// be played back into the new file.
Status ClearSideFile(const fs::path& side)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const fs::path file(side.string() + suffix);
        std::error_code ec;
        fs::remove(file, ec);
        if (ec)
            return Fail(ErrorNumber::DiskError, "Could not remove " + file.string() + ": " + ec.message());
    }
    return {};
}

// Readies side for a new version of target: writing must hold the lock for the time of the writing
// (see LockForWriting), target must not be read-only, a side file left by an earlier try goes, and
// the empty side file is made with target's modes (see MakeSideFile).
Status StartSideFile(const Result<CollectionFileLock>& writing, const fs::path& target, const fs::path& pattern,
                     const fs::path& side)
{
    if (!writing)
        return tl::unexpected(writing.error());
    if (auto st = CheckWritable(target); !st)
        return st;
    if (auto st = ClearSideFile(side); !st)
        return st;
    return MakeSideFile(target, pattern, side);
}

// Puts the finished side file in place of target. The collection keeps the lock on the new file
// when it held the lock on target, or when takeLock. The collection lives in target from now on:
// a lock it held on another file (the one it had before a Save As) goes.
Status ReplaceWithSideFile(Collection& c, const fs::path& side, const fs::path& target, const DataBaseHooks& hooks,
                           bool takeLock)
{
    const bool keep = takeLock || c.FileLock.Covers(target);
    // The file the collection was taken from, under the name it still has: another program's
    // change to it since is not erased.
    std::optional<CollectionFileState> asTaken;
    if (c.FileAsTaken && c.FileAsTaken->Name == c.DataBaseFileName)
        asTaken = c.FileAsTaken;
    auto replaced = Replace(side, target, c.DataBaseFileName, hooks, asTaken);
    if (!replaced)
        return tl::unexpected(replaced.error());
    c.FileLock = keep ? std::move(replaced->Lock) : CollectionFileLock();
    c.FileAsTaken = std::move(replaced->State);
    return {};
}

// The collection named path keeps its file locked while it is open.
bool KeepsLock(const std::string& path) { return !IsUntitledFile(path); }

// Empties the in-memory collection; the options and the file name stay.
void ResetCollection(Collection& c)
{
    CloseDataBase(c);
    Collection fresh;
    fresh.KVOptions = c.KVOptions;
    fresh.DataBaseFileName = c.DataBaseFileName;
    fresh.WorkingDataBase = c.WorkingDataBase;
    fresh.OpeningDepth = c.OpeningDepth;
    c = std::move(fresh);
}

Status CreateSchema(Collection& c, const fs::path& file, shared::TableView& currentView, shared::UserInterface& ui)
{
    if (auto st = c.DB.Create(file, DataBaseLocale); !st)
        return st;
    const std::pair<TableDef, Recordset*> tables[] = {
        {GamesTableDef(), &c.RsGames},
        {MapsTableDef(), &c.RsMaps},
        {PlayersTableDef(), &c.RsPlayers},
        {ClansTableDef(), &c.RsClans},
    };
    for (const auto& [def, rs] : tables) {
        if (auto st = c.DB.CreateTable(def); !st)
            return st;
        auto opened = c.DB.OpenRecordset(def.Name);
        if (!opened)
            return tl::unexpected(opened.error());
        *rs = std::move(*opened);
    }
    if (auto st = AddNewTablesToDataBase(c); !st)
        return st;
    if (auto st = CreateFormularTables(c); !st)
        return st;
    return SaveKVOptions(c.DB, c.KVOptions, currentView, ui);
}

std::string ErrorText(const Error& e)
{
    return std::string(OpeningErrorMessage) + std::to_string(e.Number) + ": " + e.Description;
}

} // namespace

bool IsUntitledFile(const std::string& path) { return fs::path(path).filename() == UntitledName; }

std::string UntitledFileName(const Collection& c)
{
    std::string folder = c.KVOptions.DataDir.empty() ? AppDir() : c.KVOptions.DataDir;
    if (folder.back() != '/')
        folder += '/';
    return folder + std::string(UntitledName);
}

void CloseDependentWindows(Collection& c, const DataBaseHooks& hooks)
{
    const bool before = std::exchange(c.Leaving, true);
    Call(hooks.CloseDependentWindows);
    c.Leaving = before;
}

void CloseDataBase(Collection& c)
{
    for (Recordset* rs : {&c.RsPlayers, &c.RsClans, &c.RsMaps, &c.RsGames, &c.RsWeapon, &c.RsTypeOfScore,
                          &c.RsFormulars, &c.RsFElements, &c.RsMapFrags})
        rs->Close();
    c.DB.Close();
}

Status OpenTableRecordsets(Collection& c)
{
    const std::pair<const char*, Recordset*> tables[] = {
        {"Players", &c.RsPlayers},     {"Clans", &c.RsClans},         {"Maps", &c.RsMaps},
        {"Games", &c.RsGames},         {"Weapon", &c.RsWeapon},       {"TypeOfScore", &c.RsTypeOfScore},
        {"Formulars", &c.RsFormulars}, {"FElements", &c.RsFElements},
    };
    for (const auto& [name, rs] : tables) {
        auto opened = c.DB.OpenRecordset(name);
        if (!opened)
            return tl::unexpected(opened.error());
        *rs = std::move(*opened);
    }
    return {};
}

LoadResult LoadDataBase(Collection& c, std::string path, shared::TableView& currentView, shared::UserInterface& ui,
                        const DataBaseHooks& hooks)
{
    // A file that is not there or not opened changes nothing, not even the name the open
    // collection is saved under: these give up before anything is closed.
    std::string previous = std::exchange(c.DataBaseFileName, std::move(path));
    auto leaveAsItWas = [&](LoadResult result) {
        c.DataBaseFileName = std::move(previous);
        ui.Progress(0, 0);
        return result;
    };
    ui.Progress(0, 100);
    std::error_code ec;
    if (const std::string kind = shared::NonFileKind(c.DataBaseFileName); kind == shared::LinkLoopKind) {
        ui.Message("The database " + c.DataBaseFileName + " is " + kind + ": no file is opened.");
        return leaveAsItWas(LoadResult::FileMissing);
    }
    if (c.DataBaseFileName.empty() || !fs::is_regular_file(c.DataBaseFileName, ec)) {
        ui.Message(std::string(CouldNotFindDataBaseMessage));
        return leaveAsItWas(LoadResult::FileMissing);
    }

    if (const std::string held = WorkingCopyHeldElsewhere(c); !held.empty()) {
        ui.Message(held);
        return leaveAsItWas(LoadResult::Refused);
    }
    // Every opening makes the working copy anew from the file opened: the working copy itself (what
    // a crash leaves of the last session's work) would be deleted before it is read.
    if (IsWorkingCopy(c.DataBaseFileName)) {
        auto copy = CopyOfWorkingCopy(c, c.DataBaseFileName);
        if (!copy) {
            ui.Message("The file " + c.DataBaseFileName +
                       " is the working copy, which every opening of a database makes anew, so it is not opened "
                       "itself; and no copy of it could be made: " +
                       copy.error().Description + " It is left as it is: copy it to another name and open the copy.");
            return leaveAsItWas(LoadResult::Refused);
        }
        ui.Message("The file " + c.DataBaseFileName +
                   " is the working copy, which every opening of a database makes anew, so it is not opened itself. "
                   "A copy of it, " +
                   copy->string() + ", is opened in its place and keeps its work.");
        c.DataBaseFileName = copy->string();
    }

    CollectionFileLock lock;
    if (KeepsLock(c.DataBaseFileName) && !c.FileLock.Covers(c.DataBaseFileName)) {
        auto taken = CollectionFileLock::Take(c.DataBaseFileName);
        if (!taken) {
            ui.Message(taken.error().Description);
            return leaveAsItWas(LoadResult::Refused);
        }
        lock = std::move(*taken);
    }
    // What a program that ended without closing the file left beside it belongs in the working
    // copy: SQLite finishes it in the file first, while this opening holds the collection against
    // every other Korvalo. A change under way of a program still running is refused. A log written
    // for an older file of that name is set aside, never played in. SQLite names its journals after
    // the file a symbolic link leads to, so they are looked for beside that file.
    if (auto beside = FinishChangesLeftBeside(SavedFile(c.DataBaseFileName)); !beside) {
        ui.Message(beside.error().Description);
        return leaveAsItWas(LoadResult::Refused);
    } else {
        if (!beside->SetAside.empty())
            ui.Remark(StrayLogSetAsideRemark(c.DataBaseFileName, beside->SetAside));
        if (!beside->Finished.empty())
            ui.Remark(LeftChangesFinishedRemark(c.DataBaseFileName, beside->Finished));
    }

    struct Depth
    {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    } depth(c.OpeningDepth);

    CloseDependentWindows(c, hooks);
    Call(hooks.DisableEnableForm, false);
    CloseDataBase(c);
    // The collection before is closed: its file is free for others now.
    if (!c.FileLock.Covers(c.DataBaseFileName))
        c.FileLock.Release();

    // Ends an opening that could not be completed: the collection is emptied and, unless this is
    // already the opening of a replacement, a new untitled one is started.
    auto giveUp = [&](LoadResult result) {
        ResetCollection(c);
        DeleteWorkingCopy(c);
        c.DataBaseFileName.clear();
        Call(hooks.DisableEnableForm, true);
        ui.Progress(0, 0);
        Call(hooks.SetBusyState, 1);
        if (c.OpeningDepth <= 1 && !hooks.UnattendedRun) {
            if (hooks.StartNewUntitled)
                hooks.StartNewUntitled();
            else
                (void)NewUntitledDataBase(c, currentView, ui, hooks);
        }
        return result;
    };
    auto fail = [&](const Error& e) {
        Call(hooks.StopSplashTimer);
        ui.Message(ErrorText(e));
        return giveUp(LoadResult::Failed);
    };

    c.WorkingDataBase = WorkingCopyPath().string();
    // A journal that a crash of an earlier build left beside the working copy would be played back
    // into the new copy on opening and spoil it. The second name of a run's copy that a run killed
    // while it copied left alone would stop every later run from making its copy, also where it is
    // another user's that this one cannot open: no other Korvalo of the folder runs meanwhile.
    for (const std::string_view suffix : {std::string_view(), std::string_view("-journal"), std::string_view("-wal"),
                                          std::string_view("-shm"), RunsWorkingCopySuffix}) {
        const std::string stale = c.WorkingDataBase + std::string(suffix);
        fs::remove(stale, ec);
        if (ec)
            return fail(Error{ErrorNumber::DiskError, "Could not remove " + stale + ": " + ec.message()});
    }
    ForgetRunsWorkingCopy();
    // Taken before the copy: a change another program makes while it is copied is one the copy
    // may lack, and the save then finds the file changed.
    auto taken = TakeFileState(c.DataBaseFileName, c.DataBaseFileName);
    if (!taken)
        return fail(taken.error());
    c.FileAsTaken = std::move(*taken);
    if (hooks.UnattendedRun) {
        // A run's copy is its own from the moment it is made: a signal then removes it, and it says
        // whose it is to a start after a kill.
        auto made = MakeRunsWorkingCopy(c.DataBaseFileName, c.WorkingDataBase);
        if (!made)
            return fail(made.error());
        c.WorkingCopyHold = std::move(*made);
        Call(hooks.WorkingCopyMade);
    } else {
        fs::copy_file(c.DataBaseFileName, c.WorkingDataBase, ec);
        if (ec)
            return fail(Error{ErrorNumber::DiskError, "Could not copy " + c.DataBaseFileName + ": " + ec.message()});
        Call(hooks.WorkingCopyMade);
        // The copy takes the modes of a read-only file; the working copy is ours to change.
        fs::permissions(c.WorkingDataBase, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        // Without the lock another start could not tell this program's working copy from a crash's;
        // the opening goes on all the same.
        auto hold = WorkingCopyLock::Take(c.WorkingDataBase);
        c.WorkingCopyHold = hold ? std::move(*hold) : WorkingCopyLock();
    }

    if (auto st = c.DB.Open(c.WorkingDataBase); !st) {
        if (st.error().Number != ErrorNumber::UnrecognizedFormat)
            return fail(st.error());
        Call(hooks.StopSplashTimer);
        if (!hooks.UnattendedRun)
            ui.Message(std::string(NotADataBaseMessage));
        return giveUp(LoadResult::NotADatabase);
    }
    Call(hooks.SetBusyState, 3);

    // Damaged options are said as the loaders say damaged tables: in their own words, once.
    auto damaged = [&](const Error& e) {
        Call(hooks.StopSplashTimer);
        ui.Message(e.Description);
        return giveUp(LoadResult::Failed);
    };
    if (auto st = CheckDataBaseVersion(c, ui); !st)
        return IsDamage(st.error()) ? damaged(st.error()) : fail(st.error());
    for (auto check : {&CheckForFormularTables, &CheckMapDefinitions}) {
        if (auto st = check(c); !st)
            return fail(st.error());
    }
    if (auto st = OpenTableRecordsets(c); !st)
        return fail(st.error());
    if (auto st = CheckClanDSForFields(c.DB, c.RsClans); !st)
        return fail(st.error());
    if (auto st = CheckFragTablesForScoreAndTime(c); !st)
        return fail(st.error());

    dao::Result<bool> loaded = hooks.LoadTables
                                   ? hooks.LoadTables(c, ui)
                                   : LoadTables(c, ui).map([](LoadEnd end) { return end == LoadEnd::Complete; });
    if (!loaded) {
        // The loaders word their own message.
        Call(hooks.StopSplashTimer);
        ui.Message(loaded.error().Description);
        return giveUp(LoadResult::Failed);
    }
    if (!*loaded)
        return giveUp(LoadResult::Aborted);

    if (auto st = LoadKVOptions(c.DB, c.KVOptions, currentView, ui); !st)
        return damaged(st.error());
    if (lock.Held())
        c.FileLock = std::move(lock);
    Call(hooks.SetCaption, "Korvalo: " + c.DataBaseFileName);
    ui.Progress(0, 0);
    Call(hooks.DisableEnableForm, true);
    Call(hooks.Opened, c);
    c.DataBaseChanged = false;
    Call(hooks.DisableEnableForm, true);
    Call(hooks.SetBusyState, 1);
    return LoadResult::Opened;
}

LoadResult SelDataBaseToLoad(Collection& c, shared::TableView& currentView, shared::UserInterface& ui,
                             const DataBaseHooks& hooks)
{
    if (!hooks.ChooseDataBase)
        return LoadResult::Cancelled;
    for (;;) {
        std::optional<std::string> chosen = hooks.ChooseDataBase(c.KVOptions.DataDir);
        if (!chosen) {
            ui.Message(std::string(NothingLoadedMessage));
            return LoadResult::Cancelled;
        }
        const fs::path path(*chosen);
        // A folder that is there but takes no file of this user (another account's) is not taken
        // as the data folder, as a stored one is not: the new collection an opening that fails
        // starts, File > New and the grid exports go on in the data folder they had.
        std::error_code look;
        const bool missing = !fs::exists(path.parent_path(), look) && !look;
        if (!path.parent_path().empty() && (missing || IsWritableFolder(path.parent_path().string()))) {
            c.KVOptions.DataDir = path.parent_path().string();
            if (c.KVOptions.DataDir.back() != '/')
                c.KVOptions.DataDir += '/';
        }
        if (chosen->empty() || chosen->find('*') != std::string::npos || !path.has_filename()) {
            ui.Message(std::string(InvalidFileNameMessage));
            continue;
        }
        return LoadDataBase(c, *chosen, currentView, ui, hooks);
    }
}

Status NewDataBase(Collection& c, shared::TableView& currentView, shared::UserInterface& ui, const DataBaseHooks& hooks)
{
    const fs::path target(c.DataBaseFileName);
    const fs::path side = SideFile(target);
    // The new file is made apart from the collection open now, which stays open until the new one
    // is in place: a folder that takes no file (another account's, a full disk) leaves it whole.
    Collection made;
    made.KVOptions = c.KVOptions;
    // Suicide is what earlier versions gave every collection as its site's ranking, unasked: a new
    // collection does not take it over from the one open now, and ranks by frags.
    if (made.KVOptions.SortBy == shared::TypeOfScoreId::Suicide)
        made.KVOptions.SortBy = shared::TypeOfScoreId::Frags;
    auto writing = LockForWriting(c, target);
    Status status = writing ? ClearSideFile(side) : Status(tl::unexpected(writing.error()));
    if (status)
        status = CreateSchema(made, side, currentView, ui);
    CloseDataBase(made);
    // The new file is complete on the disk before it takes the place of one of its name.
    if (status)
        status = SyncFile(side);
    if (status)
        status = Replace(side, target, c.DataBaseFileName, hooks, std::nullopt).map([](Replaced&&) {});
    if (writing)
        writing->Release();
    if (!status) {
        std::error_code ec;
        fs::remove(side, ec);
        if (!c.DB.IsOpen())
            ResetCollection(c);
        ui.Message("The database " + target.string() + " could not be created!\r" + status.error().Description);
        return status;
    }
    // The new file is in place: the collection open now goes, and the windows over it before it.
    CloseDependentWindows(c, hooks);
    c.WorkingDataBase.clear();
    CloseDataBase(c);
    switch (LoadDataBase(c, c.DataBaseFileName, currentView, ui, hooks)) {
    case LoadResult::Opened: return {};
    case LoadResult::Aborted: return Fail(ErrorNumber::Generic, "The opening of the new database was stopped.");
    default: return Fail(ErrorNumber::Generic, "The new database could not be opened.");
    }
}

namespace {

// What a collection file holds: its games and maps; nothing when it is no collection that can be
// read.
std::optional<std::pair<long long, long long>> GamesAndMapsIn(const fs::path& file)
{
    Database db;
    if (!db.OpenForReading(file))
        return std::nullopt;
    auto counts = db.Query("SELECT (SELECT count(*) FROM Games), (SELECT count(*) FROM Maps)");
    if (!counts || counts->Rows.empty())
        return std::nullopt;
    return std::pair{counts->Rows.front()[0].AsLong(), counts->Rows.front()[1].AsLong()};
}

} // namespace

Status NewUntitledDataBase(Collection& c, shared::TableView& currentView, shared::UserInterface& ui,
                           const DataBaseHooks& hooks)
{
    std::string folder = c.KVOptions.DataDir.empty() ? AppDir() : c.KVOptions.DataDir;
    if (folder.back() != '/')
        folder += '/';
    const std::string untitled = folder + std::string(UntitledName);
    // A new collection is made over the untitled file, which holds nobody's work, unless somebody
    // saved work under that name: that stays, and so does the collection open now.
    if (const auto held = GamesAndMapsIn(untitled); held && held->first > 0) {
        const std::string why = "The file " + untitled + " holds a collection (games " + std::to_string(held->first) +
                                ", maps " + std::to_string(held->second) +
                                ") saved under the name a new database takes: it is left as it is, and no new "
                                "database is created. Give that file a name of its own (rename it, or open it and use "
                                "File > Save Database As); then a new database can be made.";
        if (!hooks.UnattendedRun)
            ui.Message(why);
        return Fail(ErrorNumber::DatabaseExists, why);
    } else if (std::error_code ec; !held && fs::file_size(untitled, ec) > 0 && !ec) {
        // Work that cannot be read now (a damaged file, one another program writes) is not
        // made into a new collection either.
        const std::string why = "The file " + untitled +
                                " cannot be read as a collection, so whether it holds saved work is not known: it "
                                "is left as it is, and no new database is created. Move it aside (or open it to see "
                                "what it holds); then a new database can be made.";
        if (!hooks.UnattendedRun)
            ui.Message(why);
        return Fail(ErrorNumber::DatabaseExists, why);
    }
    const bool changed = std::exchange(c.DataBaseChanged, false);
    std::string previous = std::exchange(c.DataBaseFileName, untitled);
    Status made = NewDataBase(c, currentView, ui, hooks);
    if (!made && c.DB.IsOpen()) {
        // Nothing was closed: the collection open goes on under its own name.
        c.DataBaseFileName = std::move(previous);
        c.DataBaseChanged = changed;
    }
    return made;
}

Status SaveDataBase(Collection& c, shared::TableView currentView, shared::UserInterface& ui, const DataBaseHooks& hooks)
{
    if (c.DataBaseFileName.empty()) {
        ui.Message(std::string(SaveWithoutNameMessage));
        return Fail(ErrorNumber::Generic, std::string(SaveWithoutNameMessage));
    }
    std::error_code ec;
    if (!c.DB.IsOpen() || c.WorkingDataBase.empty() || !fs::exists(c.WorkingDataBase, ec)) {
        const Error none{ErrorNumber::FileNotFound, "The database could not be saved to " + c.DataBaseFileName +
                                                        "!\rThere is no open database to save: its working copy " +
                                                        c.WorkingDataBase + " is gone."};
        ui.Message(none.Description);
        return tl::unexpected(none);
    }

    // A working copy whose options cannot be written is damaged: it does not replace the file.
    if (Status options = SaveKVOptions(c.DB, c.KVOptions, currentView, ui); !options) {
        ui.Message("The database could not be saved to " + c.DataBaseFileName + "!\r" + options.error().Description);
        return options;
    }
    const fs::path target = SavedFile(c.DataBaseFileName);
    const fs::path side = SideFile(target);
    auto writing = LockForWriting(c, target);
    Status saved = StartSideFile(writing, target, c.WorkingDataBase, side);
    if (saved)
        saved = c.DB.CopyTo(side);
    if (saved)
        saved = ReplaceWithSideFile(c, side, target, hooks, KeepsLock(c.DataBaseFileName));
    if (!saved) {
        fs::remove(side, ec);
        // What follows from another program's change (another name, a log kept for the next run)
        // is the caller's to say, with it.
        if (saved.error().Number != ErrorNumber::ChangedElsewhere)
            ui.Message("The database could not be saved to " + c.DataBaseFileName + "!\r" + saved.error().Description);
        return saved;
    }
    Call(hooks.KorvaloIniSave);
    Call(hooks.SetCaption, "Korvalo: " + c.DataBaseFileName);
    return {};
}

Status CompressDataBase(Collection& c, shared::TableView& currentView, shared::UserInterface& ui,
                        const DataBaseHooks& hooks)
{
    if (c.DataBaseFileName.empty()) {
        ui.Message(std::string(SaveWithoutNameMessage));
        return Fail(ErrorNumber::Generic, std::string(SaveWithoutNameMessage));
    }
    if (!c.DB.IsOpen())
        return Fail(ErrorNumber::ObjectClosed, "There is no open database to compact.");
    const fs::path target = SavedFile(c.DataBaseFileName);
    const fs::path side = SideFile(target);
    auto writing = LockForWriting(c, target);
    Status done = StartSideFile(writing, target, c.DB.Name(), side);
    if (done && c.DB.TransactionDepth() > 0)
        done = Fail(ErrorNumber::Generic, "The database is busy.");
    if (done)
        done = Database::Compact(c.DB.Name(), side);
    if (done)
        done = ReplaceWithSideFile(c, side, target, hooks, false);
    if (writing)
        writing->Release();
    if (!done) {
        std::error_code ec;
        fs::remove(side, ec);
        ui.Message("The database could not be compacted!\r" + done.error().Description);
        return done;
    }
    if (LoadDataBase(c, c.DataBaseFileName, currentView, ui, hooks) != LoadResult::Opened)
        return Fail(ErrorNumber::Generic, "The compacted database could not be opened again.");
    return {};
}

} // namespace store
