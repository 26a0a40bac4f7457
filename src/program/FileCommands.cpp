#include "program/FileCommands.h"

#include "views/Choosers.h"

#include "store/CategoryFlags.h"
#include "views/CategoryMenus.h"
#include "views/MapStatsView.h"
#include "views/MenuRules.h"

#include <system_error>

namespace fs = std::filesystem;

namespace program {

namespace {

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Both paths name one file (also when the second does not exist yet).
bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    const fs::path left = fs::weakly_canonical(a, ec);
    if (ec)
        return false;
    return left == fs::weakly_canonical(b, ec) && !ec;
}

// Unsaved changes before the collection is left: asks, saves on Yes. False when the question was
// closed without an answer, or the answer was Yes and the save did not take place.
bool SaveChangesFirst(Program& program, std::string_view question)
{
    if (program.AutoExecRunning() || !program.Collection().DataBaseChanged)
        return true;
    const shared::Answer answer =
        program.Ui().Ask(std::string(question), shared::QuestionButtons::YesNo, shared::Answer::Yes);
    if (answer == shared::Answer::No)
        return true;
    if (answer != shared::Answer::Yes)
        return false;
    return MnSave_Click(program, HasOwnFile(program.Collection()) ? 0 : 1);
}

} // namespace

std::optional<std::string> ChooseSaveName(Program& program, const std::string& changedElsewhere)
{
    const store::Collection& c = program.Collection();
    const auto& choose = program.Hooks().ChooseSaveFile;
    if (!choose)
        return std::nullopt;
    const std::string proposed = HasOwnFile(c) && changedElsewhere.empty() ? c.DataBaseFileName : std::string("*.kvd");
    for (;;) {
        const std::optional<std::string> chosen = choose(c.KVOptions.DataDir, proposed);
        if (!chosen)
            return std::nullopt;
        if (chosen->empty() || chosen->find('*') != std::string::npos) {
            program.Ui().Message(std::string(store::InvalidFileNameMessage));
            continue;
        }
        // The save copies the working copy over the chosen file: that must not be the copy.
        if (SameFile(*chosen, c.WorkingDataBase) || SameFile(*chosen, store::WorkingCopyPath().string())) {
            program.Ui().Message(std::string(SaveOverWorkingCopyMessage));
            continue;
        }
        if (SameFile(*chosen, changedElsewhere)) {
            program.Ui().Message(std::string(ChangedElsewhereNameMessage) + "\r" + *chosen);
            continue;
        }
        std::error_code ec;
        if (fs::exists(*chosen, ec) && program.Ui().Ask(std::string(OverwriteQuestion), shared::QuestionButtons::YesNo,
                                                        shared::Answer::No) != shared::Answer::Yes)
            return std::nullopt;
        return chosen;
    }
}

bool HasOwnFile(const store::Collection& collection)
{
    return !collection.DataBaseFileName.empty() && collection.DataBaseFileName.find("Untitled") == std::string::npos;
}

void Opened(Program& program)
{
    const store::Collection& c = program.Collection();
    program.Ini().DataBaseFileName = c.DataBaseFileName;
    shared::UpdateLastDataBases(program.Ini().RecentDatabases, c.DataBaseFileName);
    program.TellIniCannotHold(c.DataBaseFileName);
    views::InitCategoryAndSortByMenu(program.View());
    program.Selection().NewGameImported = false;
    // A selection mode of the collection before ends; the tree and the choosers are built anew
    // below, and the view is the one stored with the collection.
    const shared::TableView stored = program.Selection().CurrentView;
    views::LeaveSelectionMode(program.View());
    program.Selection().CurrentView = stored;
    views::FillSelectionControls(program.View());
    // The results belong to the collection before: the view is drawn from a fresh calculation.
    program.Display().ResultsStale = true;
    views::ViewTable_Click(program.View(), static_cast<int>(program.Selection().CurrentView));
}

void SaveDispCateAndSortBy(Program& program)
{
    if (const store::dao::Status stored = store::SaveDispCateAndSortBy(program.Collection()); !stored)
        program.Ui().Message("The displayed categories could not be stored with the database: " +
                             stored.error().Description);
}

bool MnSave_Click(Program& program, int index)
{
    if (index == 1 || !HasOwnFile(program.Collection())) {
        const std::optional<std::string> path = ChooseSaveName(program);
        if (!path)
            return false;
        SaveDispCateAndSortBy(program);
        return program.SaveAs(*path).has_value();
    }
    SaveDispCateAndSortBy(program);
    const store::dao::Status saved = program.Save();
    if (saved || saved.error().Number != store::dao::ErrorNumber::ChangedElsewhere)
        return saved.has_value();
    // Another program's work is in the file now: it stays, and this work may go under another name.
    if (program.Ui().Ask(saved.error().Description + std::string(SaveElsewhereQuestion),
                         shared::QuestionButtons::OkCancel, shared::Answer::Cancel) != shared::Answer::Ok)
        return false;
    const std::optional<std::string> path = ChooseSaveName(program, program.Collection().DataBaseFileName);
    if (!path)
        return false;
    return program.SaveAs(*path).has_value();
}

bool MnNew_Click(Program& program)
{
    if (!SaveChangesFirst(program, SaveCurrentQuestion))
        return false;
    store::Collection& c = program.Collection();
    const bool changed = c.DataBaseChanged;
    c.DataBaseChanged = false;
    program.Controls().Players.Reset();
    const bool made = program.New().has_value();
    if (!made && c.DB.IsOpen()) {
        // Refused or failed before anything was closed (a file holding work stands where the new
        // one would go, the folder takes no file): the collection open goes on as it was.
        c.DataBaseChanged = changed;
        program.Display().ResultsStale = true;
        views::ViewTable_Click(program.View(), static_cast<int>(program.Selection().CurrentView));
    }
    if (made && program.Hooks().DataBase.SetCaption)
        program.Hooks().DataBase.SetCaption(c.DataBaseFileName);
    views::MnControl(program.View());
    return made;
}

bool MnLoad_Click(Program& program)
{
    if (!SaveChangesFirst(program, SaveTheCurrentQuestion))
        return false;
    const auto& disableEnable = program.Hooks().DataBase.DisableEnableForm;
    if (disableEnable)
        disableEnable(false);
    const store::LoadResult result = program.OpenChosen();
    views::ShowRankingOfTreeOrChoosers(program.View());
    if (disableEnable)
        disableEnable(true);
    return result == store::LoadResult::Opened;
}

bool MnLastXDB_Click(Program& program, const std::string& path)
{
    if (!IsFile(path)) {
        program.Ui().Message(std::string(FileNotFoundMessage) + " " + path);
        return false;
    }
    if (!SaveChangesFirst(program, SaveTheCurrentQuestion))
        return false;
    return program.Open(path) == store::LoadResult::Opened;
}

bool mnCompressDB_Click(Program& program)
{
    if (!HasOwnFile(program.Collection()) && !MnSave_Click(program, 1))
        return false;
    return program.Compress().has_value();
}

bool MnQuit_Click(Program& program)
{
    const store::Collection& c = program.Collection();
    if (!program.AutoExecRunning() && c.DataBaseChanged) {
        const shared::Answer answer =
            program.Ui().Ask(std::string(SaveYourQuestion), shared::QuestionButtons::YesNo, shared::Answer::Yes);
        if (answer != shared::Answer::Yes && answer != shared::Answer::No)
            return false;
        if (answer == shared::Answer::Yes &&
            !MnSave_Click(program, HasOwnFile(c) && IsFile(c.DataBaseFileName) ? 0 : 1))
            return false;
    }
    if (const shared::FileResult written = program.Quit(); !written)
        program.Ui().Message("The program INI file could not be written: " + written.Reason);
    return true;
}

void EndWithoutAsking(Program& program)
{
    // Nobody is there to read a box: the INI file that cannot be written is not told of.
    (void)program.Quit(program.Collection().DataBaseChanged);
}

} // namespace program
