#pragma once
// The standard-log line handler: takes one line at a time (from a file, a growing file or a
// network feed), collects the rows of the open map in the import state and stores each map
// that passes the minimum-kills rule.

#include "logimport/ImportContext.h"

#include <string>
#include <string_view>

namespace logimport {

// Handles one line (without its line end). Keeps its state in context.State between calls;
// any bytes are accepted. A line with exactly 10 fields is written to the error log and
// skipped; an invalid frag line sets LogBadLine. Both are recorded in State.Warnings.
void WriteStdLogLineToDataBase(ImportContext& context, std::string_view line);

// Whether the line (without its line end), read inside a map, gives the map a frag or capture
// row: what the minimum-kills rule counts.
bool StdLogLineAddsFragRow(std::string_view line);

// Whether the line starts, restarts or ends a map (Map, GameStart, GameEnd): no frag row after it
// belongs to the map open before it.
bool StdLogLineMayEndMap(std::string_view line);

// Writes row `row` of TempFragList (the list grows when needed). The ping is not kept.
void LogScoreToTempList(ImportState& state, shared::Index row, shared::Id killer, shared::Id target,
                        shared::Index weapon, shared::Index art, double score, long long time, double ping);

// A player changed name: the new name becomes a known player (added when new); the old player
// keeps its name and no row is written.
void PlayerRename(ImportContext& context, shared::Id oldPlayerId, std::string& newName);

// The map-end rule: stores the open map when it has more frag and capture rows than the
// minimum (and at least one). Returns whether it stored it (or handed it to a store that
// writes it in the background; that store reports it through RecordMapOutcome).
bool EndMapIfItQualifies(ImportContext& context);

// Records what became of a map that ended at line `line`: counted and made the chosen map when
// stored (its collection holds it in memory by then); otherwise its error is kept for the end of
// the import and recorded as a warning of that line.
void RecordMapOutcome(ImportState& state, const store::Collection& collection, std::string_view mapName,
                      const StoreOutcome& outcome, shared::Index line);

} // namespace logimport
