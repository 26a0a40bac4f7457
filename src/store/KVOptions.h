#pragma once
// The collection's options, stored with the database as typed properties (one per key).
//
// The record starts at the values a database without the properties reads, so a collection
// made at the very first start of the program gets the intended defaults.

#include "shared/Types.h"
#include "shared/UserInterface.h"
#include "store/dao/Database.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

struct KVOptions
{
    std::string DataDir; // folder of the user's databases; "" until set (AppDir() then)
    std::string LogDir;  // folder of the logs chosen last; "" until set (the program folder then)
    std::int16_t LineThickness = 25;
    std::int16_t MinKillsPerMap = 1; // a map is stored only with more frag rows than this
    std::int16_t ColWidth = 1000;
    std::string IgnorePlayer;
    std::int16_t GraphRes = 400;
    std::int16_t IgnoreBrackets = 0; // stored under the key "IngnoreBrackets"
    std::string WallPaper = "wall3.jpg";
    std::string TextCol = "Black";
    std::string LinkCol = "Navy";
    std::string VLinkCol = "Purple";
    std::string TopLogo = "velmbanner.jpg";
    std::string TopText = "Tournament";
    std::string BotLogo = "velmbut.gif";
    std::string BackCol = "White";
    std::string GenFont = "arial, helvetica";
    std::string GenFontSize = "12";
    std::string FontSpe = "comic sans ms, helvetica";
    std::string FontSpeSize = "12";
    std::int16_t GraphWidth = 700; // pixels of exported graph images
    std::int16_t GraphHeight = 350;
    std::int16_t ResetOnLeave = 0;
    std::int16_t OnlyTopXPlayer = 0;
    std::int32_t TopXPlayer = 0;
    std::int32_t PlayerFragLimit = 0;
    std::int16_t ExRanking = 0;
    std::int16_t ExIndvPlayer = 0;
    std::int16_t ExHighScore = 0;
    std::int16_t ExMap = 0;
    std::int16_t ExTableAsRanking = 0;
    std::int16_t ExCTF = 0;
    std::int16_t ExDebrief = 0;
    std::int16_t ExGraph = 0;
    std::int16_t ExSaveDatabase = 0;
    std::int16_t ExCloseKorvalo = 0;
    std::int16_t ExHTML = 0;
    std::string DBName;
    std::int16_t OnlyUpdate = 0;
    std::int16_t ExRange = 0; // a shared::ExportRange
    std::int16_t SortBy = shared::TypeOfScoreId::Frags;
    std::int16_t LogType = 0; // a shared::LogType
    std::string FileLogName;
    std::string GameName;
    std::string PatchName = "Deathmatch";
    std::int16_t DelLog = 0;
    std::string GraphFormat = "jpg"; // stored under the key "GraphFormat2"
    std::string HTMLDir;
    std::int16_t MaxGraphPlayer = 20;
    std::int16_t Quake1Or2Log = 1; // the game family: 0 Quake 1, 1 Quake 2, 2 any other
    std::int16_t GraphWallPaper = 1;
    bool GameOrderAlpha = false;
    std::int16_t TeamDebrief = 0;
    std::int16_t GamesMapsLegend = 1;
    // Entries 1 to 6 are options (keys "MisssionParameters1" to "MisssionParameters6").
    std::array<std::string, 7> MissionParameters = {"", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"};
    std::int16_t WeaponRanking = 0;
    std::int16_t ClanTeamTables = 0;
    std::int16_t GraphFixedColours = 0;
    std::string DeathDataFileName = "Quake1Data.kvl";
    std::int16_t LongDebriefs = 0;
    std::int16_t UseTemplate = 1;
    std::int16_t DefaultTemplate = 1; // 1: templates from the program folder, else from the HTML folder
    std::int16_t NewRankFormula = 1;
    std::string RTSGameName = "Real Time Stats";
    std::string RTSLogFileName = "None";
    std::int16_t RTSRecFile = 0;
    std::int16_t RTSRecIP = 0;
    std::int32_t RTSLogInterval = 20; // seconds
    std::string RTSPortNr = "28000";
    std::int16_t RTSHTMLExport = 0;
    std::int16_t RTSHTMLExportInterval = 60; // minutes

    friend bool operator==(const KVOptions&, const KVOptions&) = default;
};

// The options at program start: the values above, with DataDir = AppDir() and
// LogDir = the program folder.
KVOptions StartupKVOptions();

// The program folder with a trailing separator, and without.
std::string AppDir();
std::string ProgramFolderText();

// Number of option keys (ViewTable included).
inline constexpr int KVOptionKeyCount = 77;

// The property primitives on the open database. A property missing on writing is created
// with the value, one missing on reading with the default, which is returned. Any other
// engine error is shown through ui ("Fehlernummer: " ...); a write then leaves the stored
// value, a read yields the default. A Text property holding exactly "none" reads as "".
// SetDBProp puts the default into an empty Text or Boolean value (and so into the caller's
// field) before it writes.
void SetDBProp(dao::Database& db, std::string_view name, dao::Value& value, dao::FieldType type,
               const dao::Value& defaultValue, shared::UserInterface& ui);
dao::Value GetDBProp(dao::Database& db, std::string_view name, const dao::Value& defaultValue, dao::FieldType type,
                     shared::UserInterface& ui);
// GetDBProp, except that a damaged file (IsDamage) is not shown but returned, worded as options
// that could not be read: a default in place of a value the file holds but cannot give would
// be taken for the collection's own, and saved over it.
dao::Result<dao::Value> GetDBPropUnlessDamaged(dao::Database& db, std::string_view name, const dao::Value& defaultValue,
                                               dao::FieldType type, shared::UserInterface& ui);
// Creates the property; any failure is ignored.
void CreateDBProp(dao::Database& db, std::string_view name, const dao::Value& value, dao::FieldType type);
// One message per error: "Fehlernummer: " + number + "\r" + description.
void ShowDAOErrors(shared::UserInterface& ui, const dao::Error& error);
// True for an engine error that says the database file is damaged (a page of it cannot be read).
bool IsDamage(const dao::Error& error);

// Writes all 77 options (ViewTable from currentView). Empty texts are stored, and left in
// the record, as their stored-when-empty defaults. A damaged file ends the writing at the first
// option and is returned, not shown; other engine errors are shown as SetDBProp shows them.
dao::Status SaveKVOptions(dao::Database& db, KVOptions& options, shared::TableView currentView,
                          shared::UserInterface& ui);
// Reads all 77 options, creating missing ones, then validates. A view outside 1..6 reads as 1.
// A stored number that does not fit its field leaves the field as it was. A damaged file ends
// the reading at the first option and is returned, not shown; options and currentView then stay
// as they were.
dao::Status LoadKVOptions(dao::Database& db, KVOptions& options, shared::TableView& currentView,
                          shared::UserInterface& ui);
// Repairs values that would break their users: GraphRes below 20, MaxGraphPlayer below 2,
// folders that no longer exist. The data folder must also be one this user can make files in
// (new collections, the grid exports and the import's temporary files go there), and the log
// folder one this user can look into: a collection another account made, or a copy of it, names
// that account's folders, which count as gone here.
void ValidationOfKVOptions(KVOptions& options);

// A folder this user may make files in (false for a file, for what is not there, for a folder of
// another account, for one on a read-only file system).
bool IsWritableFolder(const std::string& path);
// What is there can be looked into by this user: a folder this user may enter and list, or a file.
bool CanLookInto(const std::string& path);

} // namespace store
