#pragma once
// The checked values of one autoexec file: what an unattended run does and with which export
// settings. Filled once per run by ReadAutoExecFile; every text is UTF-8.

#include <array>
#include <cstdint>
#include <string>

namespace exporting {

// The file holds at most this many category flags.
inline constexpr int MaxAutoExecTypeOfScoreFlags = 40;

struct AutoExecSettings
{
    std::string DatabaseFile; // empty: a new untitled database
    std::string LogPath;      // the log the run imports; in folder mode the folder
    std::int16_t LogType = 0; // the code of a log kind the unattended run takes
    std::int16_t DeleteLogAfterReading = 0;
    std::string GameName;
    std::string PatchName;
    std::string HTMLDir; // always ends in "/"
    std::int16_t OnlyUpDate = 0;
    std::int16_t RankingTable = 0;
    std::int16_t IndividualPlayerTable = 0;
    std::int16_t NormalMapTable = 0;
    std::int16_t HighScoreTable = 0;
    std::int16_t ExportToHTML = 0;
    std::int16_t ExportMapsGamesRange = 0; // a shared::ExportRange
    std::string SortTableBy;               // a category name; "1" when the file left it empty
    std::int16_t MapTablesAsRanking = 0;
    std::int16_t ExportCTF = 0;
    std::int16_t ExportPlayerDebrief = 0;
    std::int16_t SaveDataBase = 0;
    std::int16_t CloseKorvalo = 0;
    std::int16_t ExportGraphs = 0;
    std::int16_t GraphWidth = 0;  // pixels, 30 .. 30000
    std::int16_t GraphHeight = 0; // pixels, 30 .. 30000
    std::string GeneralHTMLFont;
    std::string SpecialHTMLFont;
    std::string GraphFormat;             // "bmp", "jpg", "png", "rle" or "pic"
    std::int16_t MinKillsOfPlayer = 0;   // 0: no limit
    std::int16_t MinKillofMap = 0;       // 0: keep the collection's own minimum
    std::int16_t OnlyShowTopXPlayer = 0; // 0: all players
    std::string GeneralHTMLFontSize;
    std::string SpecialHTMLFontSize;
    std::string TextCol;
    std::string BackColour;
    std::string LinkCol;
    std::string VLinkCol;
    std::string TopText;
    std::string TopLogo;
    std::string BotLogo;
    std::string WallPaper;
    std::int16_t GraphWallPaper = 0;
    std::int16_t Quake1Or2Log = 0; // 0 Quake I, 1 Quake II
    std::string LogFile;           // the log line as written
    std::int16_t MaxGraphPlayers = 0;
    std::int16_t AllLogs = 0; // -1: the log line names a folder whose logs are all imported
    std::int16_t TeamDebriefs = 0;
    // Entry k - 1 is the flag of the category with id k; 1 = exported.
    std::array<std::int16_t, 46> TypeOfScoreExport{};
    std::int16_t GamesMapsLegend = 0;
    std::array<std::string, 6> MissionParameters; // entries 1 to 6 of the file at 0 to 5
    std::string DeathDataFile;                    // a file name in the program folder
    std::int16_t ExportPlayerDebriefLong = 0;
    std::int16_t UseTemplate = 0;
    std::int16_t DefaultTemplate = 0;

    friend bool operator==(const AutoExecSettings&, const AutoExecSettings&) = default;
};

} // namespace exporting
