/*
 * Resets the selection that each export section starts from, and decides whether an HTML folder
 * setting may be written into.
 */
#include "site/ExportSession.h"

#include <system_error>

namespace site {

void ResetForSection(shared::SelectionState& selection)
{
    selection.ClansAsPlayers = false;
    selection.SelectionMode = shared::DataSelectionMode::TreeOrChoosers;
    selection.TreeCtrlSelect = false;
}

bool IsUsableHtmlFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    auto path = std::filesystem::weakly_canonical(std::filesystem::path(folder), error);
    // A folder that cannot be resolved is judged by its lexical form; a root has no relative path,
    // and "." is refused too.
    if (error)
        path = std::filesystem::path(folder).lexically_normal();
    return path.has_relative_path() && path.relative_path() != ".";
}

} // namespace site
