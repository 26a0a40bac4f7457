#pragma once
// The complete autoexec fixture and the folder it names: a database, a log, an HTML folder and a
// death-message data file in the program folder.

#include "export/AutoExecFile.h"
#include "store/DataBaseFile.h"
#include "support/RecordingUserInterface.h"
#include "support/TempHome.h"
#include "support/SeededFolder.h"
#include "support/SqliteFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

inline std::string Fixture(const std::string& name)
{
    return ReadFileBytes(std::filesystem::path(KORVALO_TEST_DATA_DIR) / "export" / name);
}

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

inline std::vector<std::string> SplitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(bytes.substr(start, pos - start));
    return lines;
}

inline std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return out;
}

// An empty collection file, made the way the program makes one; a new collection exports through
// the template writer unless useTemplate says otherwise.
inline void MakeEmptyCollection(const std::filesystem::path& file, std::int16_t useTemplate = 1)
{
    store::Collection collection;
    collection.KVOptions = store::StartupKVOptions();
    collection.KVOptions.UseTemplate = useTemplate;
    collection.DataBaseFileName = file.string();
    shared::TableView view = shared::TableView::Ranking;
    RecordingUserInterface ui;
    ASSERT_TRUE(store::NewDataBase(collection, view, ui, {}).has_value());
    store::DeleteWorkingCopy(collection);
}

// The number a counting query gives on a collection file, read straight from SQLite; -1 when the
// file or the query fails.
inline long long Count(const std::filesystem::path& file, const std::string& sql) { return CountInFile(file, sql); }

// The folder the complete fixture names: a database, a log, an HTML folder and a death-message
// data file in the program folder.
struct RunFolder
{
    TempHome home;
    std::string dir = home.path().string();

    RunFolder()
    {
        home.Write("stats.kvd", "not opened by the reader");
        home.Write("logs/server1.log", "log");
        std::filesystem::create_directories(home.path() / "html");
        home.Write("Quake1Data.kvl", "data");
        // As the start does: the shipped files beside the test's own death-message file.
        SeededProgramFolder();
    }

    std::vector<std::string> CompleteLines() const
    {
        return SplitCrLf(ReplaceAll(Fixture("complete.kvc"), "@DIR@", dir));
    }

    exporting::AutoExecReadResult Parse(const std::vector<std::string>& lines) const
    {
        return exporting::ParseAutoExecFile(JoinCrLf(lines), home.path());
    }
};

} // namespace testsupport
