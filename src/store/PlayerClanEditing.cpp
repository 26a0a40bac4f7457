/*
 * Edits players and clans by id and keeps the database and the in-memory PlayerTable and ClanTable
 * in step. Each public edit checks its input first, then passes its steps to AllOrNothing.
 * AllOrNothing runs them in one transaction and restores the in-memory tables from a snapshot when
 * a step fails. Inside the steps, each statement runs before the matching memory write, and a
 * failing status returns at once. Deleted players and clans keep their ids; their names are
 * emptied, and IsPlayer and IsClan test exactly that.
 */
#include "store/PlayerClanEditing.h"

#include "shared/Text.h"
#include "store/NameFields.h"
#include "store/StoreDatabase.h"

#include <algorithm>
#include <set>
#include <string>

namespace store {

namespace {

std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

dao::Value IdValue(shared::Id id) { return dao::Value(static_cast<std::int64_t>(id)); }

// Frag tables hold the ids of Killer and Target as text.
dao::Value IdText(shared::Id id) { return dao::Value(std::to_string(id)); }

// The table name goes into the SQL text in double quotes, as an identifier; only values are bound
// as parameters.
std::string Quoted(shared::Id mapId) { return "\"" + FragTableName(mapId) + "\""; }

// Keeps only the failure of an Execute result; the number it returns on success is dropped.
dao::Status Done(const dao::Result<std::int64_t>& executed)
{
    if (!executed)
        return tl::unexpected(executed.error());
    return {};
}

dao::Status Refused(std::string text) { return dao::Fail(EditRefusedNumber, std::move(text)); }

// Counts characters, not bytes, so a name of NameFieldLength two-byte letters passes although it
// holds twice as many bytes; the empty check comes first.
dao::Status CheckName(std::string_view name, const char* what)
{
    if (name.empty())
        return Refused(std::string("The name of a ") + what + " must not be empty.");
    if (CharacterCount(name) > NameFieldLength)
        return Refused(std::string("The name of a ") + what + " may have at most " + std::to_string(NameFieldLength) +
                       " characters.");
    return {};
}

// The frag tables of the loaded maps that exist in the database, in map order.
std::vector<shared::Id> StoredFragTables(const Collection& c)
{
    std::vector<shared::Id> tables;
    // Both bounds are checked, so a MapCount above the size of MapIDs never reads past the vector;
    // maps without a table in the database are skipped.
    for (shared::Index m = 0; m < c.MapCount && At(m) < c.MapIDs.size(); ++m)
        if (c.DB.TableExists(FragTableName(c.MapIDs[At(m)])))
            tables.push_back(c.MapIDs[At(m)]);
    return tables;
}

// Runs steps in one transaction; when they fail, the player and clan tables in memory go back to
// what they were. On success the collection is marked as changed.
dao::Status AllOrNothing(Collection& c, const std::function<dao::Status()>& steps)
{
    // Copies of the two base parts of the collection, taken before any step runs; no other member
    // of the collection is saved.
    const PlayerTable players = c;
    const ClanTable clans = c;
    auto done = InTransaction(c.DB, steps);
    if (!done) {
        // Assigning through the base references overwrites just those parts, undoing the memory
        // writes of steps that succeeded before the failing one.
        static_cast<PlayerTable&>(c) = players;
        static_cast<ClanTable&>(c) = clans;
        return done;
    }
    c.DataBaseChanged = true;
    return {};
}

dao::Status DeleteFragsOf(Collection& c, shared::Id mapId, shared::Id player)
{
    // ?1 appears twice and binds the one value, so a row naming the player on either side goes,
    // also a row where he is both.
    return Done(c.DB.Execute("DELETE FROM " + Quoted(mapId) + " WHERE Killer = ?1 OR Target = ?1", {IdText(player)}));
}

dao::Status DeletePlayerRow(Collection& c, shared::Id player)
{
    if (auto st = Done(c.DB.Execute("DELETE FROM Players WHERE PlayerID = ?1", {IdValue(player)})); !st)
        return st;
    // Clearing the name marks the id as deleted: IsPlayer is false for it afterwards, and the slot
    // stays so no other id shifts.
    c.PlayerNames[At(player)].clear();
    return {};
}

dao::Status StorePlayerClan(Collection& c, shared::Id player, shared::Id clan)
{
    if (auto st = Done(
            c.DB.Execute("UPDATE Players SET PlayerClan = ?1 WHERE PlayerID = ?2", {IdValue(clan), IdValue(player)}));
        !st)
        return st;
    c.PlayerClanIDs[At(player)] = clan;
    return {};
}

// The clan's row among the players (PlayerCount + ClanID), which the views list clans in.
void SetClanPlayerRow(Collection& c, shared::Id clan, const std::string& name)
{
    // Clans are listed after the players: with PlayerCount 120, clan 3 uses row 123. A row outside
    // PlayerNames is skipped; a row that is written gets no clan and is made visible.
    const shared::Index row = c.PlayerCount + clan;
    if (row >= 0 && At(row) < c.PlayerNames.size()) {
        c.PlayerNames[At(row)] = name;
        c.PlayerVisibleFlags[At(row)] = true;
        c.PlayerClanIDs[At(row)] = 0;
    }
}

dao::Result<shared::Id> AddClanRow(Collection& c, const std::string& name, const std::string& abr)
{
    auto id =
        InsertRow(c.DB, "INSERT INTO Clans (ClanName, ClanAbr) VALUES (?1, ?2)", {dao::Value(name), dao::Value(abr)});
    if (!id)
        return id;
    const shared::Id clan = *id;
    // ClanCount only grows; a new id below it leaves it unchanged.
    c.ClanCount = std::max<shared::Index>(c.ClanCount, clan);
    // Room behind the last clan for the team groups the statistics write there.
    if (c.ClanNames.size() < At(c.ClanCount + ClanHeadroom + 1))
        c.ClanNames.resize(At(c.ClanCount + ClanHeadroom + 1));
    c.ClanNames[At(clan)] = ClanName{name, abr};
    // Called after ClanCount has been raised and before the clan's player row is written;
    // SetClanPlayerRow still skips the row if it lies outside PlayerNames.
    ReDimPlayerArray(c, std::max<shared::Index>(c.PlayerCount, c.PlayerArrayTop - PlayerHeadroom), true);
    SetClanPlayerRow(c, clan, name);
    return clan;
}

} // namespace

std::string MergeQuestion(std::string_view fromName, std::string_view intoName)
{
    return "Do you want to merge " + std::string(fromName) + " and " + std::string(intoName);
}

std::string CleanUpQuestion(std::size_t count)
{
    return "Do you want to delete " + std::to_string(count) + " players?";
}

std::string CleanUpProgressText(shared::Index mapIndex, shared::Index mapCount)
{
    return " " + std::to_string(mapIndex) + " out of  " + std::to_string(mapCount) + "maps processed";
}

std::string DeleteClanQuestion(std::string_view clanName)
{
    return "You want to delete " + std::string(clanName) + "?";
}

bool IsPlayer(const Collection& c, shared::Id id)
{
    // Id 0 and ids above PlayerCount fail the range tests; a deleted player keeps his id but fails
    // the name test.
    return id >= 1 && id <= c.PlayerCount && At(id) < c.PlayerNames.size() && !c.PlayerNames[At(id)].empty();
}

bool IsClan(const Collection& c, shared::Id id)
{
    // DeleteClans resets the entry to an empty ClanName, which makes this false for a deleted
    // clan.
    return id >= 1 && id <= c.ClanCount && At(id) < c.ClanNames.size() && !c.ClanNames[At(id)].Name.empty();
}

dao::Status RenamePlayer(Collection& c, shared::Id player, std::string_view newName)
{
    if (auto st = CheckName(newName, "player"); !st)
        return st;
    if (!IsPlayer(c, player))
        return Refused("There is no player " + std::to_string(player) + ".");
    // Copied once, so the same text goes to the database and to PlayerNames.
    const std::string name(newName);
    return AllOrNothing(c, [&]() -> dao::Status {
        if (auto st = Done(c.DB.Execute("UPDATE Players SET PlayerName = ?1 WHERE PlayerID = ?2",
                                        {dao::Value(name), IdValue(player)}));
            !st)
            return st;
        c.PlayerNames[At(player)] = name;
        return {};
    });
}

dao::Status SetPlayerVisible(Collection& c, shared::Id player, bool visible)
{
    if (!IsPlayer(c, player))
        return Refused("There is no player " + std::to_string(player) + ".");
    return AllOrNothing(c, [&]() -> dao::Status {
        if (auto st = Done(c.DB.Execute("UPDATE Players SET PlayerVisible = ?1 WHERE PlayerID = ?2",
                                        {dao::Value(visible), IdValue(player)}));
            !st)
            return st;
        c.PlayerVisibleFlags[At(player)] = visible;
        return {};
    });
}

dao::Status MergePlayers(Collection& c, shared::Id from, shared::Id into)
{
    // Checked before the ids, so a self-merge is refused even for an unknown id.
    if (from == into)
        return Refused("A player cannot be merged with himself.");
    if (!IsPlayer(c, from) || !IsPlayer(c, into))
        return Refused("There is no such player to merge.");
    const auto tables = StoredFragTables(c);
    return AllOrNothing(c, [&]() -> dao::Status {
        for (const shared::Id map : tables) {
            const std::string table = Quoted(map);
            // The frags between the two go first, because after the renaming they would be rows of
            // into against himself. For from 7 and into 3, Killer 7 Target 3 goes and Killer 7
            // Target 9 becomes Killer 3 Target 9.
            if (auto st = Done(c.DB.Execute("DELETE FROM " + table +
                                                " WHERE (Killer = ?1 AND Target = ?2) OR (Killer = ?2 AND Target = ?1)",
                                            {IdText(from), IdText(into)}));
                !st)
                return st;
            // Killer and Target are renamed in separate statements, so a row of from against
            // himself ends as a row of into against himself.
            if (auto st = Done(c.DB.Execute("UPDATE " + table + " SET Killer = ?2 WHERE Killer = ?1",
                                            {IdText(from), IdText(into)}));
                !st)
                return st;
            if (auto st = Done(c.DB.Execute("UPDATE " + table + " SET Target = ?2 WHERE Target = ?1",
                                            {IdText(from), IdText(into)}));
                !st)
                return st;
        }
        // from's row goes last, after every frag table has been rewritten; into's row, clan and
        // visibility are not touched.
        return DeletePlayerRow(c, from);
    });
}

dao::Status DeletePlayers(Collection& c, const std::vector<shared::Id>& players)
{
    std::vector<shared::Id> known;
    // Unknown ids and repeats are dropped, so each player is deleted once.
    for (const shared::Id p : players)
        if (IsPlayer(c, p) && std::find(known.begin(), known.end(), p) == known.end())
            known.push_back(p);
    // With nothing to delete, no transaction runs and DataBaseChanged stays as it was.
    if (known.empty())
        return {};
    const auto tables = StoredFragTables(c);
    return AllOrNothing(c, [&]() -> dao::Status {
        for (const shared::Id p : known) {
            for (const shared::Id map : tables)
                if (auto st = DeleteFragsOf(c, map, p); !st)
                    return st;
            if (auto st = DeletePlayerRow(c, p); !st)
                return st;
        }
        return {};
    });
}

dao::Result<std::vector<shared::Id>> PlayersWithoutKills(const Collection& c)
{
    std::set<std::int32_t> active;
    for (const shared::Id map : StoredFragTables(c)) {
        const std::string table = Quoted(map);
        // A player counts as active when he is Killer in a row with Art 1 or 2, or Target in a row
        // with Art 1. UNION drops repeats within a table, and the set joins the tables; this only
        // reads, so no transaction runs.
        auto read = c.DB.QueryEach("SELECT Killer FROM " + table +
                                       " WHERE Art = 1 OR Art = 2 UNION SELECT Target FROM " + table + " WHERE Art = 1",
                                   {}, [&](const dao::RowView& row) {
                                       active.insert(ToInt32(row, 0));
                                       return true;
                                   });
        if (!read)
            return tl::unexpected(read.error());
    }
    std::vector<shared::Id> idle;
    // Walking ids upward gives the result in id order; IsPlayer leaves deleted ids out.
    for (shared::Id p = 1; p <= c.PlayerCount; ++p)
        if (IsPlayer(c, p) && !active.contains(p))
            idle.push_back(p);
    return idle;
}

dao::Status CleanUpPlayers(Collection& c, const std::vector<shared::Id>& players, shared::UserInterface& ui)
{
    std::vector<shared::Id> known;
    // Unknown ids are dropped, but repeats are kept, and AllOrNothing runs even when the list ends
    // up empty.
    for (const shared::Id p : players)
        if (IsPlayer(c, p))
            known.push_back(p);
    return AllOrNothing(c, [&]() -> dao::Status {
        for (shared::Index m = 0; m < c.MapCount && At(m) < c.MapIDs.size(); ++m) {
            const shared::Id map = c.MapIDs[At(m)];
            // The map walk is the outer loop, so each frag table is looked up once for all
            // players.
            if (!known.empty() && c.DB.TableExists(FragTableName(map)))
                for (const shared::Id p : known)
                    if (auto st = DeleteFragsOf(c, map, p); !st)
                        return st;
            // Runs after the deletes of map index m for m = 0, 10, 20, ...; ProcessEvents lets the
            // interface react while the transaction is still open.
            if (m % 10 == 0) {
                ui.StatusText(CleanUpProgressText(m, c.MapCount));
                ui.ProcessEvents();
            }
        }
        // The Players rows go only after every frag table has been cleared.
        for (const shared::Id p : known)
            if (auto st = DeletePlayerRow(c, p); !st)
                return st;
        return {};
    });
}

dao::Result<shared::Id> AddClan(Collection& c, std::string_view name, std::string_view abr)
{
    // Only an empty name is refused here; the error of the Status is moved into the Result.
    if (name.empty())
        return tl::unexpected(Refused("The name of a clan must not be empty.").error());
    // Names and abbreviations that are too long are cut to the field rather than refused, and the
    // cut never splits a character.
    const std::string cutName = CutToField(name, NameFieldLength);
    const std::string cutAbr = CutToField(abr, NameFieldLength);
    shared::Id clan = 0;
    auto done = AllOrNothing(c, [&]() -> dao::Status {
        auto added = AddClanRow(c, cutName, cutAbr);
        if (!added)
            return tl::unexpected(added.error());
        // The id leaves the lambda through this capture and is returned only when the transaction
        // succeeded.
        clan = *added;
        return {};
    });
    if (!done)
        return tl::unexpected(done.error());
    return clan;
}

dao::Status ChangeClanInfo(Collection& c, shared::Id clan, std::string_view newName, std::string_view newAbr)
{
    if (!IsClan(c, clan))
        return Refused("There is no clan " + std::to_string(clan) + ".");
    // An empty name or abbreviation means the old one is kept, so only a non-empty name is
    // checked.
    if (!newName.empty())
        if (auto st = CheckName(newName, "clan"); !st)
            return st;
    // Checked before the transaction, so a too-long abbreviation refuses the whole change, the
    // name included.
    if (CharacterCount(newAbr) > NameFieldLength)
        return Refused("A clan abbreviation may have at most " + std::to_string(NameFieldLength) + " characters.");
    const std::string name(newName);
    const std::string abr(newAbr);
    return AllOrNothing(c, [&]() -> dao::Status {
        if (!name.empty()) {
            if (auto st = Done(c.DB.Execute("UPDATE Clans SET ClanName = ?1 WHERE ClanID = ?2",
                                            {dao::Value(name), IdValue(clan)}));
                !st)
                return st;
            c.ClanNames[At(clan)].Name = name;
            // The clan's row among the players carries its name too, so it is renamed along with
            // the clan.
            SetClanPlayerRow(c, clan, name);
        }
        if (!abr.empty()) {
            if (auto st = Done(
                    c.DB.Execute("UPDATE Clans SET ClanAbr = ?1 WHERE ClanID = ?2", {dao::Value(abr), IdValue(clan)}));
                !st)
                return st;
            c.ClanNames[At(clan)].Abr = abr;
        }
        return {};
    });
}

dao::Status DeleteClans(Collection& c, const std::vector<shared::Id>& clans)
{
    std::vector<shared::Id> known;
    for (const shared::Id clan : clans)
        if (IsClan(c, clan))
            known.push_back(clan);
    if (known.empty())
        return {};
    return AllOrNothing(c, [&]() -> dao::Status {
        for (const shared::Id clan : known) {
            // Members lose the clan in the database, then in PlayerClanIDs, and only then does the
            // clan row go.
            if (auto st =
                    Done(c.DB.Execute("UPDATE Players SET PlayerClan = 0 WHERE PlayerClan = ?1", {IdValue(clan)}));
                !st)
                return st;
            for (shared::Id p = 1; p <= c.PlayerCount && At(p) < c.PlayerClanIDs.size(); ++p)
                if (c.PlayerClanIDs[At(p)] == clan)
                    c.PlayerClanIDs[At(p)] = 0;
            if (auto st = Done(c.DB.Execute("DELETE FROM Clans WHERE ClanID = ?1", {IdValue(clan)})); !st)
                return st;
            // The empty entry makes IsClan false; the id and ClanCount stay, and the clan's player
            // row gets an empty name.
            c.ClanNames[At(clan)] = ClanName{};
            SetClanPlayerRow(c, clan, "");
        }
        return {};
    });
}

std::string ClanTagOf(std::string_view name)
{
    static constexpr std::pair<char, char> Pairs[] = {{'[', ']'}, {'<', '>'}, {'{', '}'}, {'(', ')'}};
    // The kinds are tried in this order, not by position: in "(x)[y]" the tag is "[y]". An opening
    // sign with no closing one after it moves the search on to the next kind.
    for (const auto& [open, close] : Pairs) {
        const auto from = name.find(open);
        if (from == std::string_view::npos)
            continue;
        const auto to = name.find(close, from + 1);
        if (to == std::string_view::npos)
            continue;
        // The tag keeps its brackets: "ab[cd]ef" gives "[cd]".
        return std::string(name.substr(from, to - from + 1));
    }
    return {};
}

dao::Result<int> FindClanNamesAutomatically(Collection& c)
{
    int made = 0;
    auto done = AllOrNothing(c, [&]() -> dao::Status {
        for (shared::Id p = 1; p <= c.PlayerCount && At(p) < c.PlayerNames.size(); ++p) {
            const std::string tag = ClanTagOf(c.PlayerNames[At(p)]);
            // The length counts the brackets, so "[abc]" has 5 characters.
            if (tag.empty() || CharacterCount(tag) > MaxClanTagLength)
                continue;
            const std::string lower = shared::AsciiLower(tag);
            bool known = false;
            // The bound ClanCount is read again each round, so clans added earlier in this run are
            // compared too, and a tag shared by several players makes one clan.
            for (shared::Id clan = 1; clan <= c.ClanCount && !known; ++clan)
                known = shared::AsciiLower(c.ClanNames[At(clan)].Abr) == lower;
            if (known)
                continue;
            // The lower-cased tag, brackets included, becomes both the name and the abbreviation.
            auto added = AddClanRow(c, lower, lower);
            if (!added)
                return tl::unexpected(added.error());
            ++made;
        }
        return {};
    });
    if (!done)
        return tl::unexpected(done.error());
    return made;
}

dao::Status AssignPlayersToClan(Collection& c, const std::vector<shared::Id>& players, shared::Id clan)
{
    // Clan 0 is accepted and takes the players out of their clan.
    if (clan != 0 && !IsClan(c, clan))
        return Refused("There is no clan " + std::to_string(clan) + ".");
    // Unknown players are skipped without a refusal, and AllOrNothing runs even when none of the
    // players is known.
    return AllOrNothing(c, [&]() -> dao::Status {
        for (const shared::Id p : players)
            if (IsPlayer(c, p))
                if (auto st = StorePlayerClan(c, p, clan); !st)
                    return st;
        return {};
    });
}

dao::Result<int> AssignPlayersToAbrAuto(Collection& c)
{
    int assigned = 0;
    auto done = AllOrNothing(c, [&]() -> dao::Status {
        for (shared::Id p = 1; p <= c.PlayerCount; ++p) {
            // Only players without a clan are considered; a player already in a clan keeps it.
            if (!IsPlayer(c, p) || c.PlayerClanIDs[At(p)] != 0)
                continue;
            const std::string name = shared::AsciiLower(c.PlayerNames[At(p)]);
            shared::Id chosen = 0;
            // Every clan is tested, and a later match overwrites an earlier one: with "ab" as clan
            // 2 and "abc" as clan 5, the name "xabcx" goes to clan 5.
            for (shared::Id clan = 1; clan <= c.ClanCount && At(clan) < c.ClanNames.size(); ++clan) {
                const std::string& abr = c.ClanNames[At(clan)].Abr;
                // An empty abbreviation is skipped because "" is found in every name; a match may
                // stand anywhere in the name, not only inside a tag.
                if (!abr.empty() && name.find(shared::AsciiLower(abr)) != std::string::npos)
                    chosen = clan;
            }
            if (chosen == 0)
                continue;
            if (auto st = StorePlayerClan(c, p, chosen); !st)
                return st;
            ++assigned;
        }
        return {};
    });
    if (!done)
        return tl::unexpected(done.error());
    return assigned;
}

} // namespace store
