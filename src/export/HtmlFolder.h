#pragma once
// Readies the HTML folder of the plain site before its pages are written: the folder and its
// "images" subfolder exist, old pages and images are cleared when the person agrees, and the
// page decorations are copied from the program folder into "images".

#include "shared/UserInterface.h"
#include "site/ExportSession.h"
#include "store/KVOptions.h"

#include <filesystem>
#include <string_view>

namespace exporting {

// Declared with the export session, below the page writers.
using site::ExportRunMode;

inline constexpr std::string_view HtmlFolderNotEmptyQuestion = "Directory for HTML output is not empty! Delete files?";
inline constexpr std::string_view ImagesFolderNotEmptyQuestion =
    "Directory for HTML\\Images output is not empty! Delete files?";
inline constexpr std::string_view HtmlFolderFailureMessage = "Some file could not be copied to the html dir!";

// Prepares options.HTMLDir for the plain site:
// 1. creates the folder when missing; otherwise, only in an interactive export without
//    OnlyUpdate and when it holds a file, asks HtmlFolderNotEmptyQuestion and on OK deletes its
//    "*.html" files;
// 2. the same for its "images" subfolder (ImagesFolderNotEmptyQuestion; OK deletes every file);
// 3. copies TopLogo, WallPaper and BotLogo (bare file names; empty = none) from programFolder
//    into "images", replacing older copies. A name that is missing there, or that is not a bare
//    file name, gets "Could not find <name> for copying in <folder>/." (not in a real-time
//    export) and the next one is tried.
// The first folder, delete or copy that fails ends the preparation with HtmlFolderFailureMessage
// (not in a real-time export) and false. Unattended and real-time exports never ask and never
// delete.
bool MakeHTMLDir(const store::KVOptions& options, const std::filesystem::path& programFolder, ExportRunMode mode,
                 shared::UserInterface& ui);

} // namespace exporting
