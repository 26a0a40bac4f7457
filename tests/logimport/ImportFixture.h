/*
 * Sets up a collection, an import state, a fake store and a recording user interface, and builds
 * one import context from them. Tests can then pass standard-log lines one at a time to
 * WriteStdLogLineToDataBase and read the results back. The context member is declared after the
 * objects it is built from, so they already exist when it is constructed. Line, Kw and Frag join
 * fields with tabs to make those lines.
 */
#pragma once
// A collection, an import state and a fake store wired together, for feeding the line handler.

#include "logimport/FakeImportStore.h"
#include "logimport/ImportContext.h"
#include "logimport/StdLogHandler.h"
#include "logimport/StdLogReader.h"
#include "logimport/NameLookup.h"
#include "store/Collection.h"
#include "support/RecordingUserInterface.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

struct ImportFixture
{
    store::Collection collection;
    logimport::ImportState state;
    FakeImportStore fakeStore;
    RecordingUserInterface ui;
    logimport::ImportContext context{collection, state, fakeStore, ui, {}};

    // Slot 0 of PlayerNames stays an empty entry and the given names follow from index 1, while
    // PlayerCount counts only the given names: {"Ann","Ben"} gives PlayerNames {"", "Ann", "Ben"}
    // and PlayerCount 2.
    explicit ImportFixture(std::initializer_list<std::string> players = {}, long long minKills = 0)
    {
        context.Settings.MinKillsPerMap = minKills;
        collection.PlayerNames.resize(1);
        for (const std::string& name : players)
            collection.PlayerNames.push_back(name);
        collection.PlayerCount = static_cast<shared::Index>(players.size());
        // The state is reset and the players sorted only after the names and count are in place.
        logimport::ResetImportState(state);
        logimport::SortPlayersForLogAnalysis(collection, state);
    }

    void Feed(std::initializer_list<std::string> lines)
    {
        for (const std::string& line : lines)
            logimport::WriteStdLogLineToDataBase(context, line);
    }

    std::string Player(shared::Id id) const { return FakeImportStore::Player(collection, id); }
};

// A standard-log line from its fields.
inline std::string Line(std::initializer_list<std::string> fields)
{
    // Fields are joined with one tab between each pair and none at the ends, so {"a","","b"} gives
    // "a\t\tb" and an empty list gives an empty string.
    std::string line;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first)
            line += '\t';
        line += field;
        first = false;
    }
    return line;
}

// A keyword line: fields 0 and 1 empty.
inline std::string Kw(const std::string& keyword, const std::string& a3 = "", const std::string& a4 = "",
                      const std::string& a5 = "")
{
    // Always six fields, so unused arguments still end the line in tabs: Kw("Map","dm1") gives
    // "\t\tMap\tdm1\t\t".
    return Line({"", "", keyword, a3, a4, a5});
}

// Killer, target, category, weapon, score and time in that order, as six tab-separated fields with
// no leading empty fields.
inline std::string Frag(const std::string& killer, const std::string& target, const std::string& category,
                        const std::string& weapon, const std::string& score, const std::string& time)
{
    return Line({killer, target, category, weapon, score, time});
}

} // namespace testsupport
