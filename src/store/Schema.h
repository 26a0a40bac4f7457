#pragma once
// The tables of a statistics collection, their default rows, and the routines that create them.

#include "shared/Types.h"
#include "store/Collection.h"
#include "store/dao/Database.h"

#include <array>
#include <string_view>

namespace store {

// Every collection file is created with this locale (General sort order, code page 1252).
inline constexpr std::string_view DataBaseLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The schema version the program writes, and the one that brought the formula tables.
inline constexpr double CurrentDataBaseVersion = 2.6;
inline constexpr double FormularDataBaseVersion = 2.5;

// The weapons of a new collection, WeaponID = index + 1.
inline constexpr std::array<std::string_view, 31> DefaultWeaponNames = {"Axe",
                                                                        "Shotgun",
                                                                        "Blaster",
                                                                        "Super Shotgun",
                                                                        "Nailgun",
                                                                        "Machinegun",
                                                                        "Super Nailgun",
                                                                        "Chaingun",
                                                                        "Handgrenade",
                                                                        "Grenade Launcher",
                                                                        "Rocket Launcher",
                                                                        "Lightning Gun",
                                                                        "Hyperblaster",
                                                                        "Railgun",
                                                                        "BFG10K",
                                                                        "Telefrag",
                                                                        "Gravity Well",
                                                                        "Autosentry",
                                                                        "AirFist",
                                                                        "Grappling Hook",
                                                                        "Beartrap",
                                                                        "TeamMateKill",
                                                                        "Lava",
                                                                        "Water",
                                                                        "Slime",
                                                                        "Fell",
                                                                        "Squished",
                                                                        "Rocket Splash",
                                                                        "Plasmagun",
                                                                        "Gauntlet",
                                                                        "Grapple"};

dao::TableDef GamesTableDef();
dao::TableDef MapsTableDef();
dao::TableDef PlayersTableDef();
dao::TableDef ClansTableDef(); // as a new file has it: ClanAb, no ClanAbr
dao::TableDef WeaponTableDef();
dao::TableDef TypeOfScoreTableDef();
dao::TableDef FormularsTableDef();
dao::TableDef FElementsTableDef();
// The frag table of one map, named by the decimal digits of its MapID. Its rows are numbered from
// the last row (no sequence row per table): a frag table is only ever added to, and goes as a
// whole with its map, so the numbers are those a counter gives. Tables made by older versions
// have a counter; both kinds are read and written alike.
dao::TableDef FragTableDef(shared::Id mapId);

// Creates Weapon and TypeOfScore, each only when missing, with their default rows (each table's
// rows in one transaction; TypeOfScore's from the table of built-in categories), and opens RsWeapon and RsTypeOfScore
// on them.
dao::Status AddNewTablesToDataBase(Collection& collection);
// Creates Formulars and FElements, each only when missing, and opens RsFormulars and RsFElements.
dao::Status CreateFormularTables(Collection& collection);

} // namespace store
