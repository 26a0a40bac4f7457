#pragma once
// Helpers for the store's tests: collection files from SQL scripts, and a readable dump of a
// whole database for comparisons.

#include "store/Schema.h"
#include "store/dao/Database.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace storetest {

inline std::string Fixture(const std::string& name)
{
    const auto path = std::filesystem::path(KORVALO_TEST_DATA_DIR) / "store" / name;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return testsupport::ReadFileBytes(path);
}

// A collection file made by running the script on an empty collection.
inline void MakeCollectionFile(const std::filesystem::path& path, const std::string& script)
{
    store::dao::Database db;
    ASSERT_TRUE(db.Create(path, store::DataBaseLocale));
    auto done = db.Execute(script);
    ASSERT_TRUE(done) << done.error().Description;
}

// Tables (fields with types, rows) and properties, as text.
inline std::string Dump(const store::dao::Database& db)
{
    std::string out;
    auto tables = db.TableNames();
    if (!tables)
        return "error: " + tables.error().Description;
    for (const auto& table : *tables) {
        out += "[" + table + "]";
        auto fields = db.Fields(table);
        for (const auto& f : *fields)
            out += " " + f.Name + ":" + std::to_string(static_cast<int>(f.Type)) + "/" + std::to_string(f.Size);
        out += "\n";
        auto rows = db.Query("SELECT * FROM \"" + table + "\" ORDER BY rowid");
        for (const auto& row : rows->Rows) {
            for (const auto& v : row)
                out += (v.IsNull() ? std::string("<null>") : v.AsText()) + "|";
            out += "\n";
        }
    }
    auto props = *db.Properties();
    std::sort(props.begin(), props.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
    for (const auto& p : props)
        out += "prop " + p.Name + ":" + std::to_string(static_cast<int>(p.Type)) + "=" + p.Val.AsText() + "\n";
    return out;
}

} // namespace storetest
