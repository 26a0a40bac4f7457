#pragma once
// Opening, creating, saving and compacting a collection file.
//
// The program never works on the user's file: opening copies it to the working copy
// "~kvtemp.kvd" in the program folder and opens that; every change goes there. Saving and
// compacting write a complete new file beside the user's file, flush it and rename it over
// the old one, so a failure leaves the old file as it was. An opening that cannot be
// completed never leaves the previous tables over a closed database: the collection is
// emptied and a new, untitled one is started.

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/WorkingCopy.h"
#include "store/dao/Error.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace store {

inline constexpr std::string_view UntitledName = "[Untitled].kvd";
inline constexpr std::string_view CouldNotFindDataBaseMessage = "Could not find Database!";
inline constexpr std::string_view NotADataBaseMessage = "Error loading database! Creating new!";
inline constexpr std::string_view OpeningErrorMessage = "This Error occured: ";
inline constexpr std::string_view SaveWithoutNameMessage = "You have to save the database with a name first!";
inline constexpr std::string_view InvalidFileNameMessage = "Invalid filename!";
inline constexpr std::string_view NothingLoadedMessage = "No database has been created/ loaded!.";

// What opening and saving need of the windows. Every member may stay empty.
struct DataBaseHooks
{
    // Fills the in-memory tables from the open working copy (after the checks and the table
    // recordsets). Returns false when the person asked to stop; an error, whose description is
    // shown, when the database cannot be used. Empty: the store's loaders.
    std::function<dao::Result<bool>(Collection&, shared::UserInterface&)> LoadTables;
    std::function<void(bool enable)> DisableEnableForm;
    // Closes the windows that hold state of the previous collection (graphs, info, player editor).
    std::function<void()> CloseDependentWindows;
    std::function<void()> StopSplashTimer;
    std::function<void(int busyState)> SetBusyState; // 1 idle, 3 loading a database
    std::function<void(const std::string& caption)> SetCaption;
    // After a successful opening: the file joins the recent databases, the stored view is
    // drawn, the patch chooser is filled.
    std::function<void(const Collection&)> Opened;
    std::function<void()> KorvaloIniSave;
    // Starts a new, untitled collection after an opening that could not be completed (File >
    // New). Empty: NewUntitledDataBase.
    std::function<void()> StartNewUntitled;
    // The opening is an unattended run's: its working copy is made as a run's (see
    // MakeRunsWorkingCopy), and an opening that cannot be completed starts no new collection in
    // its place and leaves the words of that to the run.
    bool UnattendedRun = false;
    // Runs as soon as the opening has made the working copy (a window's before it locks it).
    std::function<void()> WorkingCopyMade;
    // The Open dialog ("*.kvd", title "Choose a database ..."): the chosen path, or nothing when
    // cancelled.
    std::function<std::optional<std::string>(const std::string& initialFolder)> ChooseDataBase;
    // Runs when a complete new file is ready to replace the user's file; an error stops the
    // replacement.
    std::function<dao::Status(const std::filesystem::path& finishedFile)> BeforeReplace;
};

enum class LoadResult {
    Opened,
    FileMissing,  // nothing changed
    NotADatabase, // the file is no collection; a new untitled one was started
    Aborted,      // Escape while loading; a new untitled one was started
    Failed,       // the file could not be opened or used; a new untitled one was started
    Cancelled,    // the Open dialog was cancelled; nothing changed
    Refused,      // the file is in use by another program or has its change under way beside it;
                  // it is left alone and nothing changed
};

// True for the name the program gives a new collection ("[Untitled].kvd" in any folder): a file
// that nobody has named yet.
bool IsUntitledFile(const std::string& path);
// Where a new untitled collection goes: "[Untitled].kvd" in the data folder (the program's folder
// while none is set).
std::string UntitledFileName(const Collection& c);

// Opens path through a fresh working copy: the schema checks, the table recordsets, the in-memory
// tables, the options. Messages go through ui. path becomes DataBaseFileName, except on
// FileMissing and Refused, where the name stays as it was.
// The opening takes the lock on the file and keeps it (Collection::FileLock) while the collection
// is open, until another file is opened or a new collection started; a save under another name
// moves it to that file. Another program (of any program folder) must not import into the
// collection meanwhile and save over its maps, nor be saved over by it. An untitled collection's
// file holds nobody's work and is not locked: a save of it holds the lock only while it writes.
LoadResult LoadDataBase(Collection& collection, std::string path, shared::TableView& currentView,
                        shared::UserInterface& ui, const DataBaseHooks& hooks);

// The Open dialog, then LoadDataBase. DataDir becomes the chosen file's folder, unless that folder
// is there and this user may not make files in it.
LoadResult SelDataBaseToLoad(Collection& collection, shared::TableView& currentView, shared::UserInterface& ui,
                             const DataBaseHooks& hooks);

// Creates the file DataBaseFileName (replacing one of that name) with the full schema, the
// default rows and the options in memory, then opens it. When the file cannot be made, a file
// of that name stays as it was, the collection open before stays open as it was (one that was
// not open is left empty), and the error is shown and returned.
dao::Status NewDataBase(Collection& collection, shared::TableView& currentView, shared::UserInterface& ui,
                        const DataBaseHooks& hooks);

// NewDataBase on "[Untitled].kvd" in DataDir, without unsaved changes. When it fails with the
// collection before still open, that keeps its name and its unsaved changes.
dao::Status NewUntitledDataBase(Collection& collection, shared::TableView& currentView, shared::UserInterface& ui,
                                const DataBaseHooks& hooks);

// Writes the options into the working copy and the working copy over DataBaseFileName. A
// failure leaves the user's file unchanged, is shown, and is returned so that the caller keeps
// DataBaseChanged. Does not touch DataBaseChanged. A file another program changed since the
// collection took it in (Collection::FileAsTaken) is not replaced: that fails with
// dao::ErrorNumber::ChangedElsewhere, which is not shown here but left to the caller.
dao::Status SaveDataBase(Collection& collection, shared::TableView currentView, shared::UserInterface& ui,
                         const DataBaseHooks& hooks);

// File > Compress Database: a compacted copy of the working copy replaces DataBaseFileName,
// which is then opened again (its stored options replace those in memory). When compaction
// fails, or another program changed the file since the collection took it in, the user's file
// and the open collection stay as they were.
dao::Status CompressDataBase(Collection& collection, shared::TableView& currentView, shared::UserInterface& ui,
                             const DataBaseHooks& hooks);

// Closes the windows over the open collection (DataBaseHooks::CloseDependentWindows) with Leaving
// set. Every route that closes the collection calls it first, while the collection is still open:
// a window's closing work may read it, and what it writes is then still asked about or saved.
void CloseDependentWindows(Collection& collection, const DataBaseHooks& hooks);

// The eight table recordsets, in loading order.
dao::Status OpenTableRecordsets(Collection& collection);
// Closes the recordsets and the database.
void CloseDataBase(Collection& collection);

} // namespace store
