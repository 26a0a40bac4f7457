// The connection of a Database: opening and creating a collection file, transactions, copies.
#include "store/dao/Database.h"

#include "shared/Text.h"
#include "store/dao/DatabaseInternal.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace store::dao {

// ---------------------------------------------------------------------------------------------
// Connection helpers

std::string QuoteName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

bool EqualsName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

std::string NameKey(std::string_view name) { return shared::AsciiLower(name); }

Error SqliteError(sqlite3* db, int rc, std::string_view what)
{
    const int primary = rc & 0xFF;
    std::string text = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (primary) {
    case SQLITE_NOTADB: return {ErrorNumber::UnrecognizedFormat, "Unrecognized database format. " + text};
    case SQLITE_CORRUPT: return {ErrorNumber::DatabaseCorrupt, "The database is damaged. " + text};
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY: return {ErrorNumber::DiskError, "Disk or network error. " + text};
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return {ErrorNumber::CannotOpenFile, "Couldn't open or lock the file. " + text};
    default: return {ErrorNumber::Generic, text};
    }
}

void Connection::ClearCache()
{
    for (auto& [sql, stmt] : cache)
        sqlite3_finalize(stmt);
    cache.clear();
}

void Connection::Close()
{
    ClearCache();
    if (db) {
        if (depth > 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }
    depth = 0;
    rowFeedModule = false;
    path.clear();
    locale.clear();
    TouchAll();
}

Result<sqlite3_stmt*> Connection::Prepare(std::string_view sql)
{
    if (!db)
        return Fail(ErrorNumber::ObjectClosed, "The database is closed.");
    std::string key(sql);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        return tl::unexpected(SqliteError(db, rc, "Preparing a statement"));
    if (!stmt)
        return Fail(ErrorNumber::Generic, "Empty statement.");
    Keep(std::move(key), stmt);
    return stmt;
}

void Connection::Keep(std::string sql, sqlite3_stmt* stmt)
{
    // Frag tables make many distinct statements over a long import; keep the cache bounded.
    constexpr std::size_t most = 256;
    if (cache.size() >= most)
        ClearCache();
    cache.emplace(std::move(sql), stmt);
}

Status Connection::Exec(std::string_view sql)
{
    if (!db)
        return Fail(ErrorNumber::ObjectClosed, "The database is closed.");
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    if (message)
        sqlite3_free(message);
    if (rc != SQLITE_OK)
        return tl::unexpected(SqliteError(db, rc, "Executing a statement"));
    return {};
}

std::int64_t PageCacheKiB(std::int64_t fileBytes)
{
    constexpr std::int64_t least = 64 * 1024;
    constexpr std::int64_t most = 256 * 1024;
    return std::clamp(fileBytes / 4 / 1024, least, most);
}

// ---------------------------------------------------------------------------------------------

namespace {

// How every file is opened. The program writes only to files it can throw away: the working
// copy, made anew from the user's file at every opening, and new files that replace the user's
// file only once they are complete (CopyTo and Compact flush them first). So nothing is flushed
// to the disk, and the undo record of a transaction is kept in memory: no journal file is
// written beside the database, and none is left behind by a crash to be played back into the
// next working copy. A rollback works as ever; a crash spoils the working copy only, which the
// next opening replaces.
constexpr std::string_view DisposableFilePragmas = "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;";

// DatabaseExists when something stands at path: no database is written over another file.
Status NothingAt(const fs::path& path)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        return Fail(ErrorNumber::DatabaseExists, "Database already exists: " + path.string());
    return {};
}

// A copy goes where nothing is, or into an empty file the caller made with the modes it wants.
Status NothingOrEmptyFileAt(const fs::path& path)
{
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (fs::is_regular_file(status) && fs::file_size(path, ec) == 0 && !ec)
        return {};
    return NothingAt(path);
}

// Opens the SQLite handle of file for c; c is told of every row written through it.
Status OpenHandle(Connection& c, const fs::path& file, int flags, const std::string& what)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error e = SqliteError(db, rc, what);
        sqlite3_close_v2(db);
        return tl::unexpected(e);
    }
    std::error_code ec;
    c.db = db;
    c.path = fs::absolute(file, ec).string();
    sqlite3_update_hook(db, RowChanged, &c);
    return {};
}

} // namespace

void RowChanged(void* connection, int, const char*, const char* table, sqlite3_int64)
{
    auto* c = static_cast<Connection*>(connection);
    c->TouchTable(NameKey(table));
}

// Sizes the page cache to the file. Storing a map creates its frag table, and every CREATE TABLE
// reads the whole schema table again: once that table no longer fits SQLite's default cache
// (2 MB, the schema of about 7,000 frag tables), each new map reads it from the file again, and a
// map costs more the more maps the collection holds. SQLite fills the cache only with pages it
// reads, so a small collection takes no more memory than before.
Status FitPageCache(Connection& c)
{
    auto pages = RunQuery(c, "PRAGMA page_count", {});
    auto pageSize = RunQuery(c, "PRAGMA page_size", {});
    if (!pages || !pageSize || pages->Rows.empty() || pageSize->Rows.empty())
        return Fail(ErrorNumber::Generic, "The size of the collection file could not be read.");
    const std::int64_t kib =
        PageCacheKiB(pages->Rows.front().front().AsLong() * pageSize->Rows.front().front().AsLong());
    if (kib == c.cacheKiB)
        return {};
    if (auto st = c.Exec("PRAGMA cache_size=-" + std::to_string(kib)); !st)
        return st;
    c.cacheKiB = kib;
    return {};
}

Status CheckOpen(const std::shared_ptr<Connection>& c)
{
    if (!c || !c->db)
        return Fail(ErrorNumber::ObjectClosed, "The database is closed.");
    return {};
}

// ---------------------------------------------------------------------------------------------

Database::Database() : conn_(std::make_shared<Connection>()) {}
Database::~Database()
{
    if (conn_)
        conn_->Close();
}
Database::Database(Database&& other) noexcept : conn_(std::move(other.conn_))
{
    other.conn_ = std::make_shared<Connection>();
}
Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        if (conn_)
            conn_->Close();
        conn_ = std::move(other.conn_);
        other.conn_ = std::make_shared<Connection>();
    }
    return *this;
}

bool Database::IsOpen() const { return conn_ && conn_->db; }
std::string Database::Name() const { return conn_ ? conn_->path : std::string(); }
std::string Database::Locale() const { return conn_ ? conn_->locale : std::string(); }
int Database::TransactionDepth() const { return conn_ ? conn_->depth : 0; }

void Database::Close()
{
    // Recordsets keep the old connection object and see it closed.
    if (conn_)
        conn_->Close();
    conn_ = std::make_shared<Connection>();
}

Status Database::Create(const fs::path& path, std::string_view locale)
{
    Close();
    if (auto st = NothingAt(path); !st)
        return st;
    std::error_code ec;
    if (auto st = OpenHandle(*conn_, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Creating " + path.string());
        !st) {
        fs::remove(path, ec);
        return st;
    }
    conn_->locale = std::string(locale);
    Status made = conn_->Exec(std::string(DisposableFilePragmas) +
                              "BEGIN;"
                              "PRAGMA application_id=" +
                              std::to_string(CollectionApplicationId) +
                              ";"
                              "CREATE TABLE kv_properties(Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,"
                              " Type INTEGER NOT NULL, Value);"
                              "CREATE TABLE kv_info(Key TEXT NOT NULL PRIMARY KEY, Value);"
                              "COMMIT;");
    if (made)
        made =
            RunQuery(*conn_, "INSERT INTO kv_info(Key, Value) VALUES('locale', ?1)", {Value(locale)}).map([](auto&&) {
            });
    if (made)
        made = FitPageCache(*conn_);
    if (!made) {
        conn_->Close();
        fs::remove(path, ec);
        return made;
    }
    return {};
}

Status Database::Open(const fs::path& path)
{
    Close();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return Fail(ErrorNumber::FileNotFound, "Could not find file " + path.string() + ".");
    if (auto st = OpenHandle(*conn_, path, SQLITE_OPEN_READWRITE, "Opening " + path.string()); !st)
        return st;
    // An opening that fails leaves the connection closed.
    auto refuse = [this](Error e) -> Status {
        conn_->Close();
        return tl::unexpected(std::move(e));
    };
    // Reading the header tells a collection of ours from any other file without writing to it.
    auto id = RunQuery(*conn_, "PRAGMA application_id", {});
    const Error notOurs{ErrorNumber::UnrecognizedFormat, "Unrecognized database format '" + path.string() + "'."};
    if (!id || id->Rows.empty() || id->Rows.front().front().AsLong() != CollectionApplicationId) {
        Error e = id ? notOurs : id.error();
        if (e.Number != ErrorNumber::UnrecognizedFormat && e.Number != ErrorNumber::DatabaseCorrupt)
            e = notOurs;
        return refuse(std::move(e));
    }
    auto info = RunQuery(*conn_, "SELECT Value FROM kv_info WHERE Key='locale'", {});
    auto props = RunQuery(*conn_, "SELECT count(*) FROM kv_properties", {});
    if (!info || !props)
        return refuse(notOurs);
    if (!info->Rows.empty())
        conn_->locale = info->Rows.front().front().AsText();
    if (auto st = conn_->Exec(DisposableFilePragmas); !st)
        return refuse(st.error());
    if (auto st = FitPageCache(*conn_); !st)
        return refuse(st.error());
    return {};
}

Status Database::OpenForReading(const fs::path& path)
{
    Close();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return Fail(ErrorNumber::FileNotFound, "Could not find file " + path.string() + ".");
    if (auto st = OpenHandle(*conn_, path, SQLITE_OPEN_READONLY, "Opening " + path.string()); !st)
        return st;
    auto id = RunQuery(*conn_, "PRAGMA application_id", {});
    if (!id || id->Rows.empty() || id->Rows.front().front().AsLong() != CollectionApplicationId) {
        conn_->Close();
        return Fail(ErrorNumber::UnrecognizedFormat, "Unrecognized database format '" + path.string() + "'.");
    }
    return {};
}

namespace {
// The level of the innermost open transaction, 0 for the outermost; CommitWithoutBegin when none is.
Result<int> InnermostLevel(const std::shared_ptr<Connection>& c)
{
    if (auto st = CheckOpen(c); !st)
        return tl::unexpected(st.error());
    if (c->depth == 0)
        return Fail(ErrorNumber::CommitWithoutBegin, "Commit or rollback without a transaction.");
    return c->depth - 1;
}
} // namespace

Status Database::BeginTrans()
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    auto st = conn_->Exec(conn_->depth == 0 ? std::string("BEGIN") : "SAVEPOINT kv_" + std::to_string(conn_->depth));
    if (st)
        ++conn_->depth;
    return st;
}

Status Database::CommitTrans()
{
    auto level = InnermostLevel(conn_);
    if (!level)
        return tl::unexpected(level.error());
    auto st = conn_->Exec(*level == 0 ? std::string("COMMIT") : "RELEASE kv_" + std::to_string(*level));
    if (st)
        --conn_->depth;
    return st;
}

Status Database::Rollback()
{
    auto found = InnermostLevel(conn_);
    if (!found)
        return tl::unexpected(found.error());
    const int level = *found;
    // Statements still stepping would keep the rollback from running.
    for (auto& [sql, stmt] : conn_->cache)
        sqlite3_reset(stmt);
    auto st =
        conn_->Exec(level == 0 ? std::string("ROLLBACK")
                               : "ROLLBACK TO kv_" + std::to_string(level) + "; RELEASE kv_" + std::to_string(level));
    --conn_->depth;
    conn_->TouchAll();
    return st;
}

Status Database::CopyTo(const fs::path& target) const
{
    if (auto st = CheckOpen(conn_); !st)
        return st;
    if (conn_->depth > 0)
        return Fail(ErrorNumber::Generic, "The database cannot be copied inside a transaction.");
    if (auto st = NothingOrEmptyFileAt(target); !st)
        return st;
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(target.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Status result;
    if (rc != SQLITE_OK) {
        result = tl::unexpected(SqliteError(dest, rc, "Writing " + target.string()));
    } else if (sqlite3_backup* backup = sqlite3_backup_init(dest, "main", conn_->db, "main"); !backup) {
        result = tl::unexpected(SqliteError(dest, sqlite3_errcode(dest), "Writing " + target.string()));
    } else {
        sqlite3_backup_step(backup, -1);
        rc = sqlite3_backup_finish(backup);
        if (rc != SQLITE_OK)
            result = tl::unexpected(SqliteError(dest, rc, "Writing " + target.string()));
    }
    if (sqlite3_close_v2(dest) != SQLITE_OK && result)
        result = Fail(ErrorNumber::DiskError, "Could not finish writing " + target.string());
    if (result)
        result = SyncFile(target);
    std::error_code ec;
    if (!result)
        fs::remove(target, ec);
    return result;
}

Status Database::Compact(const fs::path& source, const fs::path& target)
{
    if (auto st = NothingOrEmptyFileAt(target); !st)
        return st;
    Database src;
    if (auto st = src.Open(source); !st)
        return st;
    auto done = RunQuery(*src.conn_, "VACUUM INTO ?1", {Value(target.string())});
    src.Close();
    Status result = done ? SyncFile(target) : Status(tl::unexpected(done.error()));
    std::error_code ec;
    if (!result)
        fs::remove(target, ec);
    return result;
}

Status SyncFile(const fs::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return Fail(ErrorNumber::DiskError, "Could not open " + file.string() + " to flush it.");
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        return Fail(ErrorNumber::DiskError, "Could not flush " + file.string() + " to the disk.");
    return {};
}

bool HasCollectionHeader(const fs::path& file)
{
    // SQLite's header: its 16-byte magic text, and the application id big-endian at offset 68.
    constexpr std::string_view magic("SQLite format 3\0", 16);
    std::ifstream in(file, std::ios::binary);
    char header[72] = {};
    if (!in.read(header, sizeof header))
        return false;
    if (std::string_view(header, magic.size()) != magic)
        return false;
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(header[68 + i])); };
    const std::uint32_t id = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    return id == static_cast<std::uint32_t>(CollectionApplicationId);
}

Status FinishLeftChanges(const fs::path& file)
{
    sqlite3* db = nullptr;
    const std::string what = "Finishing the change left beside " + file.string();
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    Status result;
    if (rc != SQLITE_OK)
        result = tl::unexpected(SqliteError(db, rc, what));
    // The last connection's closing plays a write-ahead log into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && result)
        result = Fail(ErrorNumber::DiskError, what + ": the file could not be closed.");
    return result;
}

} // namespace store::dao
