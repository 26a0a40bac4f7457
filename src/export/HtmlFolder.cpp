#include "export/HtmlFolder.h"

#include "shared/FolderWay.h"
#include "shared/ProgramFolder.h"
#include "shared/Text.h"
#include "site/PageFrame.h"
#include "site/SiteFolderLock.h"

#include <string>
#include <vector>

namespace exporting {
namespace {

namespace fs = std::filesystem;

// The lock file of the export under way is no file of the site.
bool HoldsAFile(const fs::path& folder, std::error_code& error)
{
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().filename() != site::SiteLockFileName)
            return true;
    return false;
}

// The files of folder (not its subfolders) that keep matches; collected first so deleting does
// not disturb the walk.
std::vector<fs::path> FilesOf(const fs::path& folder, bool onlyPages, std::error_code& error)
{
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        if (onlyPages && !shared::EqualsCaseBlind(it->path().extension().string(), ".html"))
            continue;
        files.push_back(it->path());
    }
    return files;
}

// Step 1 or 2: the folder exists afterwards; clear says whether the person wants its old files
// gone.
bool PrepareFolder(const fs::path& folder, bool mayAsk, std::string_view question, bool& clear,
                   shared::UserInterface& ui)
{
    clear = false;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        return !error;
    }
    if (!mayAsk)
        return true;
    const bool hasFile = HoldsAFile(folder, error);
    if (error)
        return false;
    if (!hasFile)
        return true;
    clear =
        ui.Ask(std::string(question), shared::QuestionButtons::OkCancel, shared::Answer::Cancel) == shared::Answer::Ok;
    return true;
}

void DeleteOldFiles(const fs::path& folder, bool onlyPages, const std::set<std::string>& kept,
                    shared::UserInterface& ui)
{
    std::error_code error;
    const auto files = FilesOf(folder, onlyPages, error);
    if (error)
        ui.StatusText("The old files of " + folder.string() + " could not be listed: " + error.message());
    for (const auto& file : files) {
        if (kept.contains(file.filename().string()))
            continue;
        std::error_code removeError;
        if (!fs::remove(file, removeError) && removeError)
            ui.StatusText("The old file " + file.string() + " could not be deleted: " + removeError.message());
    }
}

} // namespace

bool MakeHTMLDir(const store::KVOptions& options, const std::filesystem::path& programFolder, ExportRunMode mode,
                 shared::UserInterface& ui, OldSiteFiles& clear, site::PageWriting& writing)
{
    clear = {};
    const bool tell = mode != ExportRunMode::RealTime;
    const bool mayAsk = mode == ExportRunMode::Interactive && options.OnlyUpdate == 0;
    const fs::path htmlDir(options.HTMLDir);
    const fs::path imagesDir = htmlDir / site::ImagesFolderName;

    const auto fail = [&] {
        if (tell)
            ui.Message(std::string(HtmlFolderFailureMessage));
        return false;
    };

    if (options.HTMLDir.empty())
        return fail();
    if (!PrepareFolder(htmlDir, mayAsk, HtmlFolderNotEmptyQuestion, clear.Pages, ui))
        return fail();
    if (!PrepareFolder(imagesDir, mayAsk, ImagesFolderNotEmptyQuestion, clear.Images, ui))
        return fail();

    std::string folderText = programFolder.string();
    if (folderText.empty() || folderText.back() != '/')
        folderText += '/';
    for (const std::string* name : {&options.TopLogo, &options.WallPaper, &options.BotLogo}) {
        if (name->empty())
            continue;
        const fs::path source = programFolder / *name;
        // Copied from the program folder only through the links of this user and root, each judged
        // as it is followed: root's run in an account's folder would publish whatever file of
        // root's that account's link names.
        shared::ReadOnOwnWay in;
        if (shared::IsBareFileName(*name))
            in = shared::ReadFileOnOwnWay(source);
        else
            in.Missing = true;
        if (in.Refused) {
            if (tell)
                ui.Message("Could not copy " + *name + ": " + shared::LinkNotFollowedText(source, *in.Refused) + ".");
            continue;
        }
        if (in.Missing) {
            if (tell)
                ui.Message("Could not find " + *name + " for copying in " + folderText + ".");
            continue;
        }
        // One that is there but cannot be read is named with why, never copied as what part of it was
        // read, and left out as a missing one is: the pages are whole without it.
        if (!in.Read()) {
            if (tell)
                ui.Message("Could not copy " + *name + ": " + shared::CannotReadText(source, in.Error) + ".");
            continue;
        }
        if (!site::WritePageFile(imagesDir / *name, in.Bytes, writing, "decoration"))
            return writing.StagingFolder.empty() ? fail() : false;
    }
    return true;
}

void ClearOldSiteFiles(const store::KVOptions& options, const OldSiteFiles& clear,
                       const std::set<std::string>& pagesKept, const std::set<std::string>& imagesKept,
                       shared::UserInterface& ui)
{
    const fs::path htmlDir(options.HTMLDir);
    if (clear.Pages)
        DeleteOldFiles(htmlDir, true, pagesKept, ui);
    if (clear.Images) {
        std::set<std::string> kept = imagesKept;
        for (const std::string* name : {&options.TopLogo, &options.WallPaper, &options.BotLogo})
            if (!name->empty())
                kept.insert(*name);
        DeleteOldFiles(htmlDir / site::ImagesFolderName, false, kept, ui);
    }
}

} // namespace exporting
