#pragma once
// The File menu's commands on the collection as a whole, with their questions and the Save As
// dialog (Hooks().ChooseSaveFile): new, open, the recent databases, save, save as, compress and
// quit. Unsaved changes are never dropped because a save did not happen: a command whose save
// was cancelled or failed, or whose question was closed without an answer, ends without doing
// anything more.

#include "program/Program.h"

#include <optional>
#include <string>
#include <string_view>

namespace program {

inline constexpr std::string_view SaveCurrentQuestion = "Do you want to save current database?";        // New
inline constexpr std::string_view SaveTheCurrentQuestion = "Do you want to save the current database?"; // Open
inline constexpr std::string_view SaveYourQuestion = "Do you want to save your database?";              // Quit
inline constexpr std::string_view OverwriteQuestion = "This file exists. Overwrite it?";
inline constexpr std::string_view FileNotFoundMessage = "File not found!";
inline constexpr std::string_view SaveOverWorkingCopyMessage =
    "This is the working copy of the open database: it cannot be saved over itself. Choose another name!";
inline constexpr std::string_view SaveDialogTitle = "Save database ...";
// After the store's word that another program changed the file since it was opened here.
inline constexpr std::string_view SaveElsewhereQuestion =
    "\r\rOK saves your work under another name (Save Database As ...); Cancel leaves it unsaved.";
// Save As, after that question, onto the file the other program changed (its path follows).
inline constexpr std::string_view ChangedElsewhereNameMessage =
    "Saving over the database another program changed since Korvalo opened or last saved it would "
    "erase that program's work. Choose another name!";

// An opening succeeded (the store's Opened hook): the file heads the recent databases and is the
// INI file's database, the category menus are built for its categories and its stored view is
// drawn.
void Opened(Program& program);

// The collection is named by its own file (not the untitled one, not none).
bool HasOwnFile(const store::Collection& collection);

// The Save As dialog until a name is accepted; nothing when it was cancelled, there is no dialog,
// or an existing file is not to be replaced. A file another program changed (changedElsewhere, when
// given) is neither proposed nor accepted: saving over it would erase that program's work.
std::optional<std::string> ChooseSaveName(Program& program, const std::string& changedElsewhere = {});

// File > "&Save Database" (index 0) and "Save Database &As ..." (1). An untitled collection is
// saved through Save As. A file another program changed since it was opened (or last saved) here
// is not saved over: the person is told and may save under another name instead. True when the
// collection was saved.
bool MnSave_Click(Program& program, int index);

// The displayed-category and sort flags into the collection's categories; a failure is shown
// and the save goes on.
void SaveDispCateAndSortBy(Program& program);

// File > "&New Database": after the question about unsaved changes, a new untitled collection.
// False when nothing happened (the save of the changes did not take place).
bool MnNew_Click(Program& program);

// File > "&Open Database": the question, the Open dialog and the opening; the table then shows
// the Ranking view. False when nothing was opened.
bool MnLoad_Click(Program& program);

// A recent database: "File not found!" and the path for a file that is gone (the entry stays); otherwise the
// question and the opening. False when nothing was opened.
bool MnLastXDB_Click(Program& program, const std::string& path);

// File > "Compress Database": an untitled collection is named through Save As first. False when
// the file was not replaced.
bool mnCompressDB_Click(Program& program);

// File > "&Quit" and closing the main window: the question about unsaved changes, then the
// working copy is deleted and the INI file written. False when the program goes on (the save
// was cancelled or failed).
bool MnQuit_Click(Program& program);

// The session ends from outside (SIGTERM, or SIGHUP at a log-out) and nobody can be asked: as a
// quit without the question. Unsaved work stays in the working copy, which the next start keeps
// and tells of; without any the working copy goes.
void EndWithoutAsking(Program& program);

} // namespace program
