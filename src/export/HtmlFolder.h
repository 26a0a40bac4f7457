#pragma once
// Readies the HTML folder of the plain site before its pages are written: the folder and its
// "images" subfolder exist, old pages and images are cleared when the person agrees, and the
// page decorations are copied from the program folder into "images".

#include "shared/UserInterface.h"
#include "site/ExportSession.h"
#include "site/PageFrame.h"
#include "store/KVOptions.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace exporting {

// Declared with the export session, below the page writers.
using site::ExportRunMode;

inline constexpr std::string_view HtmlFolderNotEmptyQuestion = "Directory for HTML output is not empty! Delete files?";
inline constexpr std::string_view ImagesFolderNotEmptyQuestion =
    "Directory for HTML\\Images output is not empty! Delete files?";
inline constexpr std::string_view HtmlFolderFailureMessage = "Some file could not be copied to the html dir!";

// The old files the person agreed to delete. They go only once the new site is published, so
// that an export that fails or is stopped leaves the old site whole.
struct OldSiteFiles
{
    bool Pages = false;  // the "*.html" files of the HTML folder
    bool Images = false; // every file of its "images"
};

// Prepares options.HTMLDir for the plain site:
// 1. creates the folder when missing; otherwise, only in an interactive export without
//    OnlyUpdate and when it holds a file, asks HtmlFolderNotEmptyQuestion and on OK marks its
//    "*.html" files in clear;
// 2. the same for its "images" subfolder (ImagesFolderNotEmptyQuestion; OK marks every file);
// 3. copies TopLogo, WallPaper and BotLogo (bare file names; empty = none) from programFolder
//    into "images" through writing, replacing older copies: while the pages are staged they are
//    staged with them, so that a site that is not published does not gain them either. A name
//    that is missing there, or that is not a bare file name, gets "Could not find <name> for
//    copying in <folder>/." (not in a real-time export) and the next one is tried; one that is
//    there but cannot be read is named with why and what to do (shared::CannotReadText) and
//    left out as a missing one is.
// The first folder or copy that fails ends the preparation with HtmlFolderFailureMessage (not in
// a real-time export) and false; a staged copy that fails says nothing here, as the export that
// then publishes nothing says it once. Nothing is deleted here; unattended and real-time exports
// never ask.
bool MakeHTMLDir(const store::KVOptions& options, const std::filesystem::path& programFolder, ExportRunMode mode,
                 shared::UserInterface& ui, OldSiteFiles& clear, site::PageWriting& writing);

// Deletes the old files marked in clear, once the new site is published: the pages and images
// it has just put in place (pagesKept, imagesKept: file names) and the decorations stay. A file
// that cannot be deleted is reported on the status output and left.
void ClearOldSiteFiles(const store::KVOptions& options, const OldSiteFiles& clear,
                       const std::set<std::string>& pagesKept, const std::set<std::string>& imagesKept,
                       shared::UserInterface& ui);

} // namespace exporting
