/*
 * Deletes, renames and regroups games and maps in the working database, and keeps the Collection's
 * parallel map and game arrays in step with it. DeleteMaps is the common path for deletions. It
 * removes the doomed maps, their frag tables and orphaned log records in one transaction, and only
 * then compacts the in-memory arrays. The Refusal functions return an empty string when a menu
 * selection may be acted on. The Mn functions chain the refusal, a confirmation question, the edit
 * itself and Finish, which reports a failure or sets DataBaseChanged.
 */
#include "store/GameMapEditing.h"

#include "store/Loaders.h"
#include "store/NameFields.h"
#include "store/ReadLogRecords.h"
#include "store/StoreDatabase.h"

#include <charconv>
#include <cstddef>
#include <functional>
#include <vector>

namespace store {

namespace {

std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

dao::Value IdValue(shared::Id id) { return dao::Value(static_cast<std::int64_t>(id)); }

// Deletes the maps for which doomed is true, in the database and then in memory.
dao::Status DeleteMaps(Collection& c, const std::function<bool(shared::Index)>& doomed,
                       const std::function<dao::Status()>& alsoInDatabase)
{
    // All database work for the deletion shares one transaction, so a failure in any map, in the
    // log cleanup or in alsoInDatabase leaves both the file and memory untouched.
    auto stored = InTransaction(c.DB, [&]() -> dao::Status {
        for (shared::Index i = 0; i < c.MapCount; ++i)
            if (doomed(i))
                if (auto st = DelMapFromDataBase(c.DB, c.MapIDs[At(i)]); !st)
                    return st;
        // A log none of whose maps are left is no longer stored: put back, it is imported.
        if (auto st = DropReadLogRecordsOfDeletedMaps(c.DB); !st)
            return st;
        // alsoInDatabase may be null, as DeleteMap passes it.
        return alsoInDatabase ? alsoInDatabase() : dao::Status{};
    });
    if (!stored)
        return stored;

    // Compacts every map array in one pass, moving each kept map down by the number of doomed maps
    // before it. E.g. with 4 maps and maps 1 and 2 doomed, map 3 moves to slot 1 and MapCount
    // becomes 2; entries past MapCount are left as they are.
    shared::Index removed = 0;
    for (shared::Index i = 0; i < c.MapCount; ++i) {
        if (doomed(i)) {
            ++removed;
            continue;
        }
        // Nothing before this map was removed, so it is already in place.
        if (removed == 0)
            continue;
        const std::size_t from = At(i), to = At(i - removed);
        c.MapGameIDs[to] = c.MapGameIDs[from];
        c.MapNames[to] = std::move(c.MapNames[from]);
        c.MapIDs[to] = c.MapIDs[from];
        c.MapPatchIDs[to] = c.MapPatchIDs[from];
        c.MapTeam1[to] = std::move(c.MapTeam1[from]);
        c.MapTeam2[to] = std::move(c.MapTeam2[from]);
        c.MapTeam3[to] = std::move(c.MapTeam3[from]);
        c.MapTeam4[to] = std::move(c.MapTeam4[from]);
        c.MapPatchNames[to] = std::move(c.MapPatchNames[from]);
        c.MapFragRange[to] = c.MapFragRange[from];
    }
    c.MapCount -= removed;
    return {};
}

dao::Status CheckName(std::string_view name, const char* what)
{
    if (name.empty())
        return dao::Fail(dao::ErrorNumber::ZeroLengthString, std::string("The ") + what + " must not be empty.");
    // The limit is checked with CharacterCount, not with the byte size of the text.
    if (CharacterCount(name) > NameFieldLength)
        return dao::Fail(dao::ErrorNumber::FieldTooSmall, std::string("The ") + what + " is longer than " +
                                                              std::to_string(NameFieldLength) + " characters.");
    return {};
}

} // namespace

dao::Status DelMapFromDataBase(dao::Database& db, shared::Id mapId)
{
    const std::string table = FragTableName(mapId);
    // The frag table is dropped only when it exists, and before the Maps row is deleted.
    if (db.TableExists(table))
        if (auto dropped = db.DeleteTable(table); !dropped)
            return dropped;
    auto deleted = db.Execute("DELETE FROM Maps WHERE MapID = ?1", {IdValue(mapId)});
    if (!deleted)
        return tl::unexpected(deleted.error());
    return {};
}

dao::Status DeleteGame(Collection& c, shared::Id gameId)
{
    auto done = DeleteMaps(
        c, [&](shared::Index i) { return c.MapGameIDs[At(i)] == gameId; },
        [&]() -> dao::Status {
            auto deleted = c.DB.Execute("DELETE FROM Games WHERE GameID = ?1", {IdValue(gameId)});
            if (!deleted)
                return tl::unexpected(deleted.error());
            return {};
        });
    if (!done)
        return done;
    // The game lists are read anew after the deletion rather than compacted in place.
    return LoadGames(c);
}

std::set<shared::Id> GameIdsOf(const Collection& c)
{
    return {c.GameIDs.begin(), c.GameIDs.begin() + static_cast<std::ptrdiff_t>(c.GameCount)};
}

dao::Status DeleteNewGamesWithoutMaps(Collection& c, const std::set<shared::Id>& before)
{
    // Games that still own a map, taken from the first MapCount entries.
    const std::set<shared::Id> withMaps(c.MapGameIDs.begin(),
                                        c.MapGameIDs.begin() + static_cast<std::ptrdiff_t>(c.MapCount));
    // The game ids to delete are gathered first and deleted afterwards, since each DeleteGame
    // changes the map arrays and calls LoadGames. Deletion stops at the first failure; games
    // deleted before it stay deleted.
    std::vector<shared::Id> empty;
    for (const shared::Id id : GameIdsOf(c))
        if (!before.contains(id) && !withMaps.contains(id))
            empty.push_back(id);
    for (const shared::Id id : empty)
        if (dao::Status deleted = DeleteGame(c, id); !deleted)
            return deleted;
    return {};
}

dao::Status DeleteMap(Collection& c, shared::Id mapId)
{
    return DeleteMaps(
        c, [&](shared::Index i) { return c.MapIDs[At(i)] == mapId; }, nullptr);
}

// RenameGame, RenameMap and MoveMapToGame leave DataBaseChanged to their caller; the Mn functions
// set it through Finish.
dao::Status RenameGame(Collection& c, shared::Id gameId, std::string_view newName)
{
    if (auto ok = CheckName(newName, "game name"); !ok)
        return ok;
    auto stored =
        c.DB.Execute("UPDATE Games SET GameName = ?1 WHERE GameID = ?2", {dao::Value(newName), IdValue(gameId)});
    if (!stored)
        return tl::unexpected(stored.error());
    for (shared::Index g = 0; g < c.GameCount; ++g)
        if (c.GameIDs[At(g)] == gameId)
            c.GameNames[At(g)] = std::string(newName);
    return {};
}

dao::Status RenameMap(Collection& c, shared::Id mapId, std::string_view newName)
{
    if (auto ok = CheckName(newName, "map name"); !ok)
        return ok;
    auto stored = c.DB.Execute("UPDATE Maps SET MapName = ?1 WHERE MapID = ?2", {dao::Value(newName), IdValue(mapId)});
    if (!stored)
        return tl::unexpected(stored.error());
    for (shared::Index m = 0; m < c.MapCount; ++m)
        if (c.MapIDs[At(m)] == mapId)
            c.MapNames[At(m)] = std::string(newName);
    return {};
}

dao::Status MoveMapToGame(Collection& c, shared::Id mapId, shared::Id gameId)
{
    auto stored = c.DB.Execute("UPDATE Maps SET GameID = ?1 WHERE MapID = ?2", {IdValue(gameId), IdValue(mapId)});
    if (!stored)
        return tl::unexpected(stored.error());
    // Exactly one row must change; zero means no map of that id exists, and memory is not touched.
    if (*stored != 1)
        return dao::Fail(dao::ErrorNumber::NoCurrentRecord, "The map is not in the database.");
    for (shared::Index m = 0; m < c.MapCount; ++m)
        if (c.MapIDs[At(m)] == mapId)
            c.MapGameIDs[At(m)] = gameId;
    return {};
}

dao::Result<bool> AssignGameToPatch(Collection& c, std::string_view treeKey, std::string_view patchName)
{
    // The key names a game when it contains 'g', otherwise a map when it contains 'm'; the number
    // follows the first character. E.g. "g12" is game 12 and "m7" is map 7, while "g", "x5" and
    // "g1a" give false.
    const bool game = treeKey.find('g') != std::string_view::npos;
    const bool map = !game && treeKey.find('m') != std::string_view::npos;
    if ((!game && !map) || treeKey.size() < 2)
        return false;
    shared::Id id = 0;
    const std::string_view digits = treeKey.substr(1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return false;
    // An empty patch name gives false rather than the error CheckName would return.
    if (patchName.empty())
        return false;
    if (auto ok = CheckName(patchName, "patch name"); !ok)
        return tl::unexpected(ok.error());

    auto stored = c.DB.Execute(game ? "UPDATE Maps SET PatchName = ?1 WHERE GameID = ?2"
                                    : "UPDATE Maps SET PatchName = ?1 WHERE MapID = ?2",
                               {dao::Value(patchName), IdValue(id)});
    if (!stored)
        return tl::unexpected(stored.error());
    for (shared::Index m = 0; m < c.MapCount; ++m)
        if ((game ? c.MapGameIDs[At(m)] : c.MapIDs[At(m)]) == id)
            c.MapPatchNames[At(m)] = std::string(patchName);
    c.DataBaseChanged = true;
    // Returns true even when the update matched no row.
    return true;
}

std::string DeleteGameRefusal(const EditSelection& s)
{
    // Index 0 of the game chooser is refused; an empty string lets the deletion go ahead.
    return s.GameChooserIndex == 0 ? "You cannot delete all games. Choose a game!" : "";
}

std::string DeleteMapRefusal(const EditSelection& s)
{
    if (s.MapChooserIndex == 0)
        return "You can't delete the totals!";
    if (s.GameChooserIndex == 0)
        return "You can't delete from here! Choose a Game and a Map!\nDo not choose 'All ...'.";
    return "";
}

std::string RenameGameRefusal(const EditSelection& s)
{
    // Any of the three fields at -1 refuses the rename, as does the game named ServerLogsGameName.
    if (s.SelectedGameID == -1 || s.GameChooserIndex == -1 || s.MapChooserIndex == -1)
        return "You cannot rename 'All ...'!\nChoose a Game and a Map!";
    if (s.GameChooserText == ServerLogsGameName)
        return "You cannot rename this Game!\nServer logs may only be stored in the game 'Server Logs'";
    return "";
}

std::string RenameMapRefusal(const EditSelection& s)
{
    if (s.GameChooserIndex == -1 || s.MapChooserIndex == -1 || s.MapChooserIndex == 0)
        return "You cannot rename 'All ...'!\nChoose a Game and a Map!";
    return "";
}

namespace {

bool Finish(Collection& c, const dao::Status& done, shared::UserInterface& ui)
{
    // Shows the failure's description and reports false; success marks the collection changed.
    if (!done) {
        ui.Message(done.error().Description);
        return false;
    }
    c.DataBaseChanged = true;
    return true;
}

} // namespace

std::string DeleteGameQuestion(const Collection& c, shared::Id gameId)
{
    const shared::Index g = FindGameIndex(c, gameId);
    // An unknown game id gives an empty name rather than a failure.
    const std::string name = g >= 0 && At(g) < c.GameNames.size() ? c.GameNames[At(g)] : std::string();
    shared::Index maps = 0;
    for (shared::Index m = 0; m < c.MapCount && At(m) < c.MapGameIDs.size(); ++m)
        if (c.MapGameIDs[At(m)] == gameId)
            ++maps;
    return "Delete the game " + name + " with its " + std::to_string(maps) + " maps?";
}

std::string DeleteMapQuestion(const Collection& c, shared::Id mapId)
{
    const shared::Index m = FindMapIndex(c, mapId);
    return "Delete the map " + (m >= 0 && At(m) < c.MapNames.size() ? c.MapNames[At(m)] : std::string()) + "?";
}

bool MnDeleteGame(Collection& c, const EditSelection& s, shared::UserInterface& ui)
{
    if (auto refusal = DeleteGameRefusal(s); !refusal.empty()) {
        ui.Message(refusal);
        return false;
    }
    // Any answer but Yes, including the default No, cancels.
    if (ui.Ask(DeleteGameQuestion(c, s.SelectedGameID), shared::QuestionButtons::YesNo, shared::Answer::No) !=
        shared::Answer::Yes)
        return false;
    return Finish(c, DeleteGame(c, s.SelectedGameID), ui);
}

bool MnDeleteMap(Collection& c, const EditSelection& s, shared::UserInterface& ui)
{
    if (auto refusal = DeleteMapRefusal(s); !refusal.empty()) {
        ui.Message(refusal);
        return false;
    }
    if (ui.Ask(DeleteMapQuestion(c, s.SelectedMapID), shared::QuestionButtons::YesNo, shared::Answer::No) !=
        shared::Answer::Yes)
        return false;
    return Finish(c, DeleteMap(c, s.SelectedMapID), ui);
}

bool MnRenameGame(Collection& c, const EditSelection& s, std::string_view answer, shared::UserInterface& ui)
{
    // An empty answer is taken as an abort and reported with RenameAbortedMessage, before
    // RenameGame's own empty-name check.
    if (answer.empty()) {
        ui.Message(RenameAbortedMessage);
        return false;
    }
    return Finish(c, RenameGame(c, s.SelectedGameID, answer), ui);
}

bool MnRenameMap(Collection& c, const EditSelection& s, std::string_view answer, shared::UserInterface& ui)
{
    if (answer.empty()) {
        ui.Message(RenameAbortedMessage);
        return false;
    }
    return Finish(c, RenameMap(c, s.SelectedMapID, answer), ui);
}

} // namespace store
