/*
 * Exercises a database layer over SQLite that offers a record-based interface. A Database creates
 * or opens a collection file, refuses files it does not recognize, and manages tables, fields,
 * named properties, nested transactions, bulk inserts, copies and compaction; a Recordset walks,
 * finds, adds, edits and deletes the rows of one table. Table, field and property names match
 * without regard to case. Values are converted and range-checked against the field type before
 * they are stored, and failures come back as errors carrying a number and a description. Each test
 * starts from a new file holding a Players table.
 */
#include "store/dao/Database.h"
#include "store/dao/Connection.h"
#include "store/dao/Recordset.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <span>
#include <string_view>

using namespace store::dao;
namespace fs = std::filesystem;

namespace {

class DaoTest : public ::testing::Test
{
protected:
    testsupport::TempHome home;
    Database db;
    fs::path file;

    void SetUp() override
    {
        file = home.path() / "test.kvd";
        // The locale string is stored with the file and comes back from Locale() after reopening.
        ASSERT_TRUE(db.Create(file, ";LANGID=0x0409;CP=1252;COUNTRY=0"));
        // PlayerName holds at most 10 characters, which the too-long edit below relies on.
        ASSERT_TRUE(db.CreateTable({"Players",
                                    {CounterField("PlayerID"), TextField("PlayerName", 10), LongField("PlayerClan"),
                                     BooleanField("PlayerVisible")}}));
    }

    Recordset Open(const std::string& table)
    {
        // A failed open records a test failure and returns an empty Recordset, so the test can
        // still run its own checks.
        auto rs = db.OpenRecordset(table);
        EXPECT_TRUE(rs) << (rs ? "" : rs.error().Description);
        return rs ? std::move(*rs) : Recordset();
    }

    void AddPlayer(Recordset& rs, const std::string& name, int clan = 0)
    {
        // Field names are given in mixed case on purpose, since lookups ignore case.
        ASSERT_TRUE(rs.AddNew());
        ASSERT_TRUE(rs.SetField("playername", name));
        ASSERT_TRUE(rs.SetField("PLAYERCLAN", clan));
        ASSERT_TRUE(rs.Update());
    }
};

TEST_F(DaoTest, FilesThatAreNoCollectionAreRefusedAndLeftAlone)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Twenty header bytes of another format padded with zeros, 220 bytes in all.
    const std::string jetHeader = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(200, '\0');
    for (const Case& c :
         {Case{"text", "GameID;MapID\r\nnot a database\r\n"}, Case{"empty", ""}, Case{"jet", jetHeader}}) {
        SCOPED_TRACE(c.name);
        const fs::path path = home.Write(std::string(c.name) + ".kvd", c.bytes);
        Database other;
        auto st = other.Open(path);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().Number, ErrorNumber::UnrecognizedFormat);
        EXPECT_FALSE(other.IsOpen());
        // A refused open leaves the file exactly as it was, byte for byte.
        EXPECT_EQ(testsupport::ReadFileBytes(path), c.bytes);
    }
    // An SQLite file of another program is not ours either.
    const fs::path foreign = home.path() / "foreign.kvd";
    {
        Database maker;
        ASSERT_TRUE(maker.Create(foreign, ""));
        // A valid SQLite file whose application id is set to 1 is still refused.
        ASSERT_TRUE(maker.Execute("PRAGMA application_id=1"));
    }
    Database other;
    auto st = other.Open(foreign);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().Number, ErrorNumber::UnrecognizedFormat);

    EXPECT_EQ(other.Open(home.path() / "missing.kvd").error().Number, ErrorNumber::FileNotFound);
    // Create never overwrites, and the fixture's file already exists.
    EXPECT_EQ(other.Create(file, "").error().Number, ErrorNumber::DatabaseExists);
}

TEST_F(DaoTest, ValuesAreCheckedAgainstTheirFieldType)
{
    struct Case
    {
        FieldType type;
        int size;
        Value in;
        int error; // 0 = accepted
        Value out;
    };
    // Integer is 16-bit and Long 32-bit. Fractions round half to even (2.5 to 2, 3.5 to 4), and
    // text is trimmed before parsing, but trailing letters fail. Empty text is refused even for
    // Memo. Boolean true and 1 are stored as -1, a number in a Text field becomes its digits, and
    // a null passes through unchanged. Text size 5 accepts exactly 5 characters and refuses 6.
    const Case cases[] = {
        {FieldType::Text, 5, "abcde", 0, "abcde"},
        {FieldType::Text, 5, "abcdef", ErrorNumber::FieldTooSmall, {}},
        {FieldType::Text, 5, "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", 0, "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"},
        {FieldType::Text, 5, "", ErrorNumber::ZeroLengthString, {}},
        {FieldType::Text, 5, 42, 0, "42"},
        {FieldType::Memo, 640, std::string(5000, 'x'), 0, std::string(5000, 'x')},
        {FieldType::Memo, 640, "", ErrorNumber::ZeroLengthString, {}},
        {FieldType::Integer, 0, 32767, 0, 32767},
        {FieldType::Integer, 0, 32768, ErrorNumber::NumericOverflow, {}},
        {FieldType::Integer, 0, -32768, 0, -32768},
        {FieldType::Integer, 0, 2.5, 0, 2},
        {FieldType::Integer, 0, 3.5, 0, 4},
        {FieldType::Integer, 0, " 12 ", 0, 12},
        {FieldType::Integer, 0, "12abc", ErrorNumber::ConversionError, {}},
        {FieldType::Long, 0, 2147483648.0, ErrorNumber::NumericOverflow, {}},
        {FieldType::Long, 0, -2147483647 - 1, 0, -2147483647 - 1},
        {FieldType::Boolean, 0, 1, 0, -1},
        {FieldType::Boolean, 0, true, 0, -1},
        {FieldType::Boolean, 0, 0, 0, 0},
        {FieldType::Double, 0, "2.25", 0, 2.25},
        {FieldType::Double, 0, Value(), 0, Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.AsText() + " as type " + std::to_string(static_cast<int>(c.type)));
        auto r = ConvertForField(c.in, c.type, c.size, "F");
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().Number, c.error);
        } else {
            ASSERT_TRUE(r) << r.error().Description;
            EXPECT_EQ(*r, c.out);
        }
    }
}

TEST_F(DaoTest, RecordsetAddsEditsDeletesAndFindsCaseBlind)
{
    Recordset rs = Open("players");
    // A fresh recordset on an empty table is at both Eof and Bof.
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    for (const char* name : {"Alpha", "Bravo", "Charlie"})
        AddPlayer(rs, name);
    // The new row is reached by MoveLast, with its counted id.
    ASSERT_TRUE(rs.MoveLast());
    EXPECT_EQ(rs.Field("playerid").AsLong(), 3);
    EXPECT_EQ(rs.LastAutoNumber(), 3);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_TRUE(rs.Field("PlayerVisible").IsNull()); // never written

    // Matching also ignores case in the value: "bravo" finds Bravo.
    ASSERT_TRUE(rs.FindFirst("PlayerName", "bravo"));
    ASSERT_FALSE(rs.NoMatch());
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.SetField("PlayerVisible", true));
    // A refused SetField leaves the edit open, so Update still stores PlayerVisible.
    auto tooLong = rs.SetField("PlayerName", "Bravo the Great");
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().Number, ErrorNumber::FieldTooSmall);
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(rs.Field("PlayerName").AsText(), "Bravo"); // the refused value changed nothing
    // A stored true reads back as -1.
    EXPECT_EQ(rs.Field("PlayerVisible").AsLong(), -1);

    ASSERT_TRUE(rs.FindFirst("PlayerID", 99));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(rs.Field("PlayerName").AsText(), "Bravo"); // no match keeps the position

    // Deleting while walking: the next move reaches the following row.
    std::vector<std::string> seen;
    ASSERT_TRUE(rs.MoveFirst());
    while (!rs.Eof()) {
        seen.push_back(rs.Field("PlayerName").AsText());
        if (seen.back() == "Alpha") {
            // After Delete the row stays current but cannot be read until the next move.
            ASSERT_TRUE(rs.Delete());
            EXPECT_EQ(rs.GetField("PlayerName").error().Number, ErrorNumber::RecordDeleted);
        }
        ASSERT_TRUE(rs.MoveNext());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    // Moving past the last row leaves no current record; RecordCount drops as soon as Delete
    // succeeds.
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.GetField("PlayerName").error().Number, ErrorNumber::NoCurrentRecord);
    ASSERT_TRUE(rs.MoveFirst());
    // An unknown field name gives ItemNotFound rather than a null.
    EXPECT_EQ(rs.GetField("Nope").error().Number, ErrorNumber::ItemNotFound);
    EXPECT_EQ(rs.SetField("PlayerName", "x").error().Number, ErrorNumber::UpdateWithoutEdit);

    // Ids are never given twice.
    AddPlayer(rs, "Delta");
    // Alpha's id 1 has been freed, yet the counter goes on to 4.
    EXPECT_EQ(rs.LastAutoNumber(), 4);
    EXPECT_EQ(db.OpenRecordset("Nothing").error().Number, ErrorNumber::TableNotFound);
}

TEST_F(DaoTest, RecordsetMovesFindsAndRefusesWhatIsNotThere)
{
    Recordset rs = Open("Players");
    // On an empty table both moves fail with NoCurrentRecord.
    EXPECT_EQ(rs.MoveFirst().error().Number, ErrorNumber::NoCurrentRecord);
    EXPECT_EQ(rs.MoveLast().error().Number, ErrorNumber::NoCurrentRecord);
    for (const auto& [name, clan] : {std::pair{"Alpha", 1}, {"Bravo", 2}, {"Charlie", 1}, {"Delta", 1}})
        AddPlayer(rs, name, clan);
    ASSERT_TRUE(rs.MoveLast());
    // Field indices are zero-based in table order, so 1 is PlayerName.
    EXPECT_EQ(rs.Field(1).AsText(), "Delta");

    // FindNext goes on after the current row; after a deleted row, from the row in its place.
    std::vector<std::string> found;
    // Alpha, Charlie and Delta are in clan 1; the loop stops once FindNext sets NoMatch or returns
    // an error.
    for (auto st = rs.FindFirst("playerclan", 1); st && !rs.NoMatch(); st = rs.FindNext("PLAYERCLAN", 1)) {
        found.push_back(rs.Field("PlayerName").AsText());
        if (found.back() == "Charlie") {
            ASSERT_TRUE(rs.Delete());
        }
    }
    EXPECT_EQ(found, (std::vector<std::string>{"Alpha", "Charlie", "Delta"}));
    EXPECT_EQ(rs.Field("PlayerName").AsText(), "Delta"); // no further match keeps the position

    ASSERT_TRUE(rs.MoveFirst());
    ASSERT_TRUE(rs.Edit());
    // The four fields give valid indices 0 to 3. Indices below and above are refused for reading
    // and writing alike, even during an edit.
    for (int index : {-1, 4, 99}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(rs.GetField(index).error().Number, ErrorNumber::ItemNotFound);
        EXPECT_EQ(rs.SetField(index, 1).error().Number, ErrorNumber::ItemNotFound);
    }
    // Drops the open edit without storing anything.
    rs.CancelUpdate();

    // The layer's own tables are no tables of the collection, whatever their case.
    for (const char* table : {"kv_properties", "KV_INFO", "sqlite_master"})
        EXPECT_EQ(db.OpenRecordset(table).error().Number, ErrorNumber::TableNotFound) << table;
}

TEST_F(DaoTest, TransactionsAndCopiesRefuseWhatCannotBeDone)
{
    // With no transaction open, Rollback reports the same number as CommitTrans.
    EXPECT_EQ(db.CommitTrans().error().Number, ErrorNumber::CommitWithoutBegin);
    EXPECT_EQ(db.Rollback().error().Number, ErrorNumber::CommitWithoutBegin);
    EXPECT_EQ(db.TransactionDepth(), 0);

    // A copy is never written over a file that stands at its place.
    const fs::path taken = home.Write("taken.kvd", "not to be touched");
    // The target's contents stay untouched, which is checked after Compact below.
    EXPECT_EQ(db.CopyTo(taken).error().Number, ErrorNumber::DatabaseExists);
    db.Close();
    // Compact is static and works on paths, so it can run after Close.
    EXPECT_EQ(Database::Compact(file, taken).error().Number, ErrorNumber::DatabaseExists);
    EXPECT_EQ(testsupport::ReadFileBytes(taken), "not to be touched");

    // All three calls run when the list is built, each one on the closed database.
    for (auto st : {db.BeginTrans(), db.CommitTrans(), db.Rollback()})
        EXPECT_EQ(st.error().Number, ErrorNumber::ObjectClosed);
}

TEST_F(DaoTest, RecordsetsSeeEachOthersWritesAndRollbacks)
{
    Recordset a = Open("Players");
    // The second recordset names the table in another case and still sees the rows the first one
    // adds.
    Recordset b = Open("PLAYERS");
    AddPlayer(a, "Alpha");
    EXPECT_EQ(b.RecordCount(), 1);
    ASSERT_TRUE(b.MoveFirst());
    EXPECT_EQ(b.Field("PlayerName").AsText(), "Alpha");

    ASSERT_TRUE(db.BeginTrans());
    AddPlayer(a, "Bravo");
    ASSERT_TRUE(db.BeginTrans());
    AddPlayer(a, "Charlie");
    ASSERT_TRUE(db.Rollback()); // the inner one only
    // The outer commit keeps Bravo; Charlie went with the inner rollback.
    ASSERT_TRUE(db.CommitTrans());
    EXPECT_EQ(b.RecordCount(), 2);
    EXPECT_EQ(a.RecordCount(), 2);

    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(b.MoveLast());
    ASSERT_TRUE(b.Delete());
    // The rollback brings the deleted row back and ends the only transaction, so a further commit
    // has nothing to end.
    ASSERT_TRUE(db.Rollback());
    EXPECT_EQ(a.RecordCount(), 2);
    EXPECT_EQ(db.CommitTrans().error().Number, ErrorNumber::CommitWithoutBegin);

    // Statements of our own are seen too, a DELETE of every row included.
    ASSERT_TRUE(db.Execute("INSERT INTO Players (PlayerName) VALUES (?1)", {Value("Echo")}));
    ASSERT_TRUE(db.Execute("INSERT INTO Players (PlayerName) VALUES (?1)", {Value("Foxtrot")}));
    EXPECT_EQ(a.RecordCount(), 4);
    ASSERT_TRUE(b.MoveLast());
    EXPECT_EQ(b.Field("PlayerName").AsText(), "Foxtrot");
    // Execute returns the number of rows changed.
    EXPECT_EQ(*db.Execute("DELETE FROM Players"), 4);
    EXPECT_EQ(a.RecordCount(), 0);
    // b was on Foxtrot; with every row gone it sits at Eof.
    EXPECT_TRUE(b.Eof());

    // A field added while a recordset is open shows up in it.
    ASSERT_TRUE(db.AddField("players", LongField("Score")));
    EXPECT_TRUE(a.HasField("score"));
    EXPECT_EQ(db.AddField("Players", LongField("SCORE")).error().Number, ErrorNumber::FieldExists);
    EXPECT_EQ(db.CreateTable({"PLAYERS", {LongField("X")}}).error().Number, ErrorNumber::TableExists);
}

TEST_F(DaoTest, InsertRowsStoresEveryRowInOrderWhateverTheCount)
{
    static constexpr std::string_view fields[] = {"Killer", "Target", "Score", "Note"};
    // Digits get the widest whole numbers too; every other row some small one.
    const auto target = [](std::size_t row) -> std::int64_t {
        if (row % 3 == 1)
            return std::numeric_limits<std::int64_t>::min();
        if (row % 3 == 2)
            return std::numeric_limits<std::int64_t>::max();
        return -static_cast<std::int64_t>(row);
    };
    // Counts from none to one whose digits fill more than one block of the call's digit store.
    for (const std::size_t count : {0u, 1u, 63u, 64u, 65u, 128u, 130u, 1000u, 10000u}) {
        SCOPED_TRACE(count);
        const std::string table = "t" + std::to_string(count);
        ASSERT_TRUE(db.CreateTable({table,
                                    {CounterField("FragListID"), TextField("Killer", 50), TextField("Target", 50),
                                     LongField("Score"), TextField("Note", 50)}}));
        Recordset rs = Open(table);
        EXPECT_EQ(rs.RecordCount(), 0);
        // The callback is called for rows 0 to count - 1 and adds one value per field, in the
        // order of fields; with a count of 0 it is never called.
        ASSERT_TRUE(db.InsertRows(table, fields, count, [&target](std::size_t row, RowValues& values) {
            values.Integer(static_cast<std::int64_t>(row) + 1); // a text field keeps the digits
            values.Digits(target(row));
            values.Integer(static_cast<std::int64_t>(row) * 3 - 7);
            // Odd rows get a note and even rows get null, so the Note column alternates.
            if (row % 2)
                values.Text("n" + std::to_string(row));
            else
                values.Null();
        }));
        // The recordset opened before the insert sees every new row.
        EXPECT_EQ(rs.RecordCount(), static_cast<long long>(count));
        auto rows = db.Query("SELECT FragListID, Killer, typeof(Killer), Target, typeof(Target), Score, typeof(Score), "
                             "Note FROM \"" +
                             table + "\" ORDER BY FragListID");
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->Rows.size(), count);
        for (std::size_t r = 0; r < count; ++r) {
            const auto& row = rows->Rows[r];
            // FragListID counts from 1, Killer holds the digits of row + 1 as text, and Score
            // keeps its integer type.
            const std::vector<Value> expected = {Value(static_cast<std::int64_t>(r + 1)),
                                                 Value(std::to_string(r + 1)),
                                                 Value("text"),
                                                 Value(std::to_string(target(r))),
                                                 Value("text"),
                                                 Value(static_cast<std::int64_t>(r) * 3 - 7),
                                                 Value("integer"),
                                                 r % 2 ? Value("n" + std::to_string(r)) : Value()};
            ASSERT_EQ(row, expected) << "row " << r;
        }
    }
}

TEST_F(DaoTest, InsertRowsStopsAtARefusedRowAndItsTransactionTakesAllBack)
{
    static constexpr std::string_view fields[] = {"PlayerName", "PlayerClan"};
    // The trigger refuses exactly the row whose clan is 70, which is row 70, since each row's clan
    // is its index.
    ASSERT_TRUE(db.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Players WHEN NEW.PlayerClan = 70 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(db.BeginTrans());
    std::size_t filled = 0;
    auto st = db.InsertRows("Players", fields, 500, [&filled](std::size_t row, RowValues& values) {
        ++filled;
        values.Text("P" + std::to_string(row));
        values.Add(Value(static_cast<std::int64_t>(row)));
    });
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().Description.find("refused"), std::string::npos);
    // Even inside the open transaction, none of the 70 rows before the refused one remain.
    EXPECT_EQ(db.Query("SELECT count(*) FROM Players")->Rows.front().front().AsLong(), 0);
    ASSERT_TRUE(db.Rollback());
    EXPECT_EQ(db.Query("SELECT count(*) FROM Players")->Rows.front().front().AsLong(), 0);

    // A row the table itself refuses stops the work there: the rows after it are not even made,
    // and none of the rows before it stay, inside a transaction or not.
    static constexpr std::string_view checked[] = {"Name", "Clan"};
    ASSERT_TRUE(db.Execute("CREATE TABLE Checked (Name TEXT, Clan INTEGER CHECK (Clan <> 70))"));
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) {
            ASSERT_TRUE(db.BeginTrans());
        }
        filled = 0;
        st = db.InsertRows("Checked", checked, 500, [&filled](std::size_t row, RowValues& values) {
            ++filled;
            values.Text("P" + std::to_string(row));
            values.Integer(static_cast<std::int64_t>(row));
        });
        ASSERT_FALSE(st);
        EXPECT_NE(st.error().Description.find("CHECK"), std::string::npos) << st.error().Description;
        // Rows 0 to 70 were filled, which is 71 calls; the 429 rows after the refused one were
        // never made.
        EXPECT_EQ(filled, 71u);
        EXPECT_EQ(db.Query("SELECT count(*) FROM Checked")->Rows.front().front().AsLong(), 0);
        if (inTransaction) {
            ASSERT_TRUE(db.CommitTrans());
        }
    }

    // A row short of a value, or with one too many, is refused before anything of its statement
    // is written; surplus digits land nowhere.
    for (const std::size_t odd : {1u, 2u}) {
        SCOPED_TRACE(odd);
        // With odd 1, row 1 gets only its name, one value short. With odd 2, every row gets both
        // values, and row 2 also gets 200 extra digit values.
        st = db.InsertRows("Players", fields, 3, [odd](std::size_t row, RowValues& values) {
            values.Text("Q");
            if (row != odd || odd == 2)
                values.Integer(1);
            if (row == 2 && odd == 2)
                for (int extra = 0; extra < 200; ++extra)
                    values.Digits(std::numeric_limits<std::int64_t>::min());
        });
        ASSERT_FALSE(st);
        EXPECT_NE(st.error().Description.find("does not have 2 values"), std::string::npos);
        // Row 0, made before the bad row, does not remain either.
        EXPECT_EQ(db.Query("SELECT count(*) FROM Players")->Rows.front().front().AsLong(), 0);
    }
}

// A journal file left beside a database by a crash would be played back into whatever file
// next stands under that name (the next working copy); a transaction keeps its undo record in
// memory instead, and rolls back as usual.
TEST_F(DaoTest, TransactionsWriteNoJournalFileAndStillRollBack)
{
    // Runs 2000 inserts and an update in one transaction and checks that no "-journal" file
    // appears beside the database. It then rolls back to an empty table.
    const auto check = [this](Database& d) {
        ASSERT_TRUE(d.BeginTrans());
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE(d.Execute("INSERT INTO Players (PlayerName) VALUES (?1)", {Value("P" + std::to_string(i))}));
        ASSERT_TRUE(d.Execute("UPDATE Players SET PlayerName = 'x'"));
        EXPECT_FALSE(fs::exists(fs::path(file.string() + "-journal")));
        ASSERT_TRUE(d.Rollback());
        EXPECT_EQ(d.Query("SELECT count(*) FROM Players")->Rows.front().front().AsLong(), 0);
    };
    {
        SCOPED_TRACE("created");
        check(db);
    }
    db.Close();
    Database reopened;
    // The same check runs on a connection opened on an existing file, not only on a newly created
    // one.
    ASSERT_TRUE(reopened.Open(file));
    SCOPED_TRACE("opened");
    check(reopened);
}

// Storing a map creates its table, and every CREATE TABLE reads the whole schema again: the page
// cache of an open file holds the schema of a large collection and grows with the file, up to a
// bound that an ordinary desktop can give.
TEST_F(DaoTest, ThePageCacheHoldsTheSchemaOfALargeCollection)
{
    const auto cacheKiB = [](const Database& d) {
        auto rows = d.Query("PRAGMA cache_size");
        // In SQLite a negative cache_size is a size in KiB, so the sign is flipped; a failed or
        // empty query gives 0.
        return rows && !rows->Rows.empty() ? -rows->Rows.front().front().AsLong() : 0;
    };
    // 64 × 1024 KiB, which is 64 MiB, on both a created and a reopened file.
    EXPECT_EQ(cacheKiB(db), 64 * 1024) << "created";
    db.Close();
    Database reopened;
    ASSERT_TRUE(reopened.Open(file));
    EXPECT_EQ(cacheKiB(reopened), 64 * 1024) << "opened";

    constexpr std::int64_t MiB = 1024 * 1024;
    // The pairs match a quarter of the file size kept between 64 and 256 MiB: up to 256 MiB gives
    // 64 MiB, 512 MiB gives 128 MiB, and 1 GiB or more gives 256 MiB.
    const std::vector<std::pair<std::int64_t, std::int64_t>> sizes = {
        {0, 64 * 1024},           {256 * MiB, 64 * 1024},         {512 * MiB, 128 * 1024},
        {1024 * MiB, 256 * 1024}, {100 * 1024 * MiB, 256 * 1024},
    };
    for (const auto& [fileBytes, kib] : sizes)
        EXPECT_EQ(PageCacheKiB(fileBytes), kib) << fileBytes;
}

TEST_F(DaoTest, DefaultsApplyToRowsAddedLater)
{
    // Size 0 asks for the default text size, which Fields then reports.
    FieldDef abr = TextField("ClanAbr", 0);
    abr.DefaultValue = "None";
    ASSERT_TRUE(db.CreateTable({"Clans", {CounterField("ClanID"), TextField("ClanName", 50), abr}}));
    auto fields = db.Fields("clans");
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)[2].Name, "ClanAbr");
    EXPECT_EQ((*fields)[2].Size, DefaultTextSize);
    EXPECT_EQ((*fields)[2].DefaultValue, Value("None"));
    // The counter field reports AutoIncrement.
    EXPECT_TRUE((*fields)[0].AutoIncrement);

    Recordset rs = Open("Clans");
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetField("ClanName", "Red Rockets"));
    ASSERT_TRUE(rs.Update());
    ASSERT_TRUE(rs.MoveLast());
    // The row never set ClanAbr, so it carries the field's default.
    EXPECT_EQ(rs.Field("ClanAbr").AsText(), "None");
}

TEST_F(DaoTest, NamesAreQuotedNotSpliced)
{
    // The name holds a double quote and SQL text; the table must be created under exactly this
    // name, and Players must survive.
    const std::string hostile = "1\"; DROP TABLE Players; --";
    ASSERT_TRUE(db.CreateTable({hostile, {LongField("Killer")}}));
    // A name made only of digits is also kept as a table name.
    ASSERT_TRUE(db.CreateTable({"17", {CounterField("FragListID"), TextField("Killer", 50)}}));
    Recordset rs = Open(hostile);
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetField("Killer", 5));
    ASSERT_TRUE(rs.Update());
    auto names = db.TableNames();
    ASSERT_TRUE(names);
    // Table names come back in creation order, with Players first.
    EXPECT_EQ(*names, (std::vector<std::string>{"Players", hostile, "17"}));
    ASSERT_TRUE(db.DeleteTable(hostile));
    EXPECT_TRUE(db.TableExists("players"));
    EXPECT_EQ(db.DeleteTable(hostile).error().Number, ErrorNumber::ItemNotFound);
    // The names of the layer's own tables cannot be taken, even through CreateTable.
    EXPECT_EQ(db.CreateTable({"kv_properties", {LongField("X")}}).error().Number, ErrorNumber::InvalidName);
}

TEST_F(DaoTest, TableExistsFindsTablesOfTheFileOnlyInAnyCase)
{
    ASSERT_TRUE(db.Execute("CREATE TABLE Extra (x)")); // made by plain SQL: seen as well
    ASSERT_TRUE(db.Execute("CREATE VIEW PlayerView AS SELECT * FROM Players"));
    ASSERT_TRUE(db.Execute("CREATE TEMP TABLE Scratch (x)"));
    ASSERT_TRUE(db.CreateTable({"Gone", {LongField("X")}}));
    ASSERT_TRUE(db.DeleteTable("Gone"));
    // Only tables of the file itself count. A table made by plain SQL counts, in any case of its
    // name. A view, a temporary table, a dropped table, the empty name, SQLite's and the layer's
    // own tables, and a name with quote characters do not.
    const struct
    {
        const char* Name;
        bool Exists;
    } cases[] = {{"Players", true},        {"pLAYERS", true},     {"extra", true}, {"PlayerView", false},
                 {"Scratch", false},       {"Gone", false},       {"", false},     {"sqlite_master", false},
                 {"kv_properties", false}, {"Players\"--", false}};
    for (const auto& c : cases)
        EXPECT_EQ(db.TableExists(c.Name), c.Exists) << c.Name;
    db.Close();
    // On a closed database the answer is false, not an error.
    EXPECT_FALSE(db.TableExists("Players"));
}

TEST_F(DaoTest, PropertiesHaveCaseBlindNamesAndFixedTypes)
{
    // A property must be created before it can be read or set.
    EXPECT_EQ(db.GetProperty("KVVersion").error().Number, ErrorNumber::PropertyNotFound);
    EXPECT_EQ(db.SetProperty("KVVersion", 2.6).error().Number, ErrorNumber::PropertyNotFound);
    ASSERT_TRUE(db.CreateProperty("KVVersion", FieldType::Double, 2.5));
    // Names clash regardless of case, and the stored name keeps the case it was created with.
    EXPECT_EQ(db.CreateProperty("kvversion", FieldType::Double, 2.6).error().Number, ErrorNumber::ObjectExists);
    // The text "2.6" is converted to the property's Double type.
    ASSERT_TRUE(db.SetProperty("KVVERSION", "2.6"));
    auto p = db.GetProperty("kvVersion");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Name, "KVVersion");
    EXPECT_EQ(p->Type, FieldType::Double);
    EXPECT_EQ(p->Val, Value(2.6));

    ASSERT_TRUE(db.CreateProperty("GraphWidth", FieldType::Integer, 700));
    // 40000 is out of range for Integer, and the refused set leaves the value at 700.
    EXPECT_EQ(db.SetProperty("GraphWidth", 40000).error().Number, ErrorNumber::NumericOverflow);
    EXPECT_EQ(db.GetProperty("GraphWidth")->Val, Value(700));
    ASSERT_TRUE(db.CreateProperty("TopText", FieldType::Text, "Tournament"));
    // A number given to a Text property is stored as its digits.
    ASSERT_TRUE(db.SetProperty("TopText", 12));
    EXPECT_EQ(db.GetProperty("TopText")->Val, Value("12"));
    EXPECT_EQ(db.Properties()->size(), 3u);

    // Properties travel with the file.
    db.Close();
    ASSERT_TRUE(db.Open(file));
    EXPECT_EQ(db.GetProperty("toptext")->Val, Value("12"));
    EXPECT_EQ(db.Locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
}

TEST_F(DaoTest, CopyAndCompactKeepEveryRowAndProperty)
{
    Recordset rs = Open("Players");
    ASSERT_TRUE(db.BeginTrans());
    // One transaction covers the 500 adds; player i is in clan i.
    for (int i = 0; i < 500; ++i)
        AddPlayer(rs, "P" + std::to_string(i), i);
    ASSERT_TRUE(db.CommitTrans());
    // Deleting the first row 250 times leaves ids 251 to 500.
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(rs.MoveFirst());
        ASSERT_TRUE(rs.Delete());
    }
    ASSERT_TRUE(db.CreateProperty("KVVersion", FieldType::Double, 2.6));

    const fs::path copy = home.path() / "copy.kvd";
    const fs::path compact = home.path() / "compact.kvd";
    // CopyTo works on the open database, while Compact runs after Close and writes a smaller file
    // than the original with its deleted rows.
    ASSERT_TRUE(db.CopyTo(copy));
    EXPECT_EQ(db.CopyTo(copy).error().Number, ErrorNumber::DatabaseExists);
    db.Close();
    ASSERT_TRUE(Database::Compact(file, compact));
    EXPECT_LT(fs::file_size(compact), fs::file_size(file));

    for (const fs::path& path : {copy, compact}) {
        SCOPED_TRACE(path.string());
        Database other;
        ASSERT_TRUE(other.Open(path));
        auto players = other.Query("SELECT PlayerID, PlayerName, PlayerClan FROM Players ORDER BY PlayerID");
        ASSERT_TRUE(players);
        ASSERT_EQ(players->Rows.size(), 250u);
        EXPECT_EQ(players->Rows.front()[0], Value(251));
        EXPECT_EQ(players->Rows.back()[1], Value("P499"));
        EXPECT_EQ(other.GetProperty("KVVersion")->Val, Value(2.6));
        // The numbering goes on after the highest id ever given.
        auto rs2 = other.OpenRecordset("Players");
        ASSERT_TRUE(rs2);
        AddPlayer(*rs2, "New");
        // In the copy and the compacted file alike, the counter continues from 500, the highest id
        // ever given, even though half of the ids are gone.
        EXPECT_EQ(rs2->LastAutoNumber(), 501);
    }
}

TEST_F(DaoTest, ClosedDatabaseMakesItsRecordsetsFail)
{
    Recordset rs = Open("Players");
    // Closing the database closes every recordset opened from it; later calls report ObjectClosed.
    db.Close();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.AddNew().error().Number, ErrorNumber::ObjectClosed);
    EXPECT_EQ(db.GetProperty("x").error().Number, ErrorNumber::ObjectClosed);
}

} // namespace
