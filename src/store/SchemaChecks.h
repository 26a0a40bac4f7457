#pragma once
// Bringing an older collection up to the current schema. Every check looks for one piece and
// adds it only when it is missing, so running the checks again changes nothing. They work on
// the open database (the working copy), never on the user's file.

#include "shared/UserInterface.h"
#include "store/Collection.h"
#include "store/dao/Database.h"
#include "store/dao/Recordset.h"

#include <string_view>

namespace store {

// The schema version (property KVVersion; missing counts as current and is created as such),
// the version steps to 2.5 and 2.6, and the tables Weapon and TypeOfScore. Each version step
// runs in one transaction together with the raise of KVVersion; a failing step is rolled back
// and returned. Sets DataBaseChanged when a step ran. A version that cannot be read because the
// file is damaged is returned (IsDamage), not shown.
dao::Status CheckDataBaseVersion(Collection& collection, shared::UserInterface& ui);
// The step to 2.5: the formula tables, the order / kind / totals fields of TypeOfScore (filled
// in every row when they are added) and the categories "Mod Total" and "Total" (when absent).
dao::Status UpgradeDataBaseForFormulars(Collection& collection);
dao::Status AddTypeOfScoreOrderFields(Collection& collection);
// The step to 2.6: TypeOfScoreDispMin and TypeOfScoreDispMax (default 0).
dao::Status AddTypeOfScoreDispMinMaxFields(Collection& collection);

// The formula tables, whatever the version.
dao::Status CheckForFormularTables(Collection& collection);
// The field PatchName of Maps.
dao::Status CheckMapDefinitions(Collection& collection);

// The field ClanAbr of Clans (default "None", which every existing row then holds); rsClans is
// open on Clans afterwards and shows the field.
dao::Status CheckClanDSForFields(dao::Database& db, dao::Recordset& rsClans);
// The fields Score and Time of one frag table. A recordset open on that table shows them at
// once; rsMapFrags is not opened when it is closed.
dao::Status CheckMapForScoreAndTimeField(dao::Database& db, dao::Recordset& rsMapFrags, std::string_view table);
// CheckMapForScoreAndTimeField for every frag table of the database.
dao::Status CheckFragTablesForScoreAndTime(Collection& collection);

} // namespace store
