#include "storage/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "storage/migrations.hpp"

namespace tavio::storage {

namespace {
bool diskFull(sqlite3* db) {
    if (!db) return false;
    int code = sqlite3_errcode(db);
    return code == SQLITE_FULL || ((code & 0xFF) == SQLITE_IOERR && sqlite3_system_errno(db) == ENOSPC);
}

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    if (diskFull(db)) throw StorageFull(message);
    throw StorageError(message);
}

// The store holds password digests and session digests: only its owner may read it.
// SQLite gives the write-ahead log and its index the mode of the database file.
void createOwnerOnly(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;  // sqlite3_open_v2 reports why
    ::fchmod(fd, 0600);
    ::close(fd);
}
// SQLite counts every allocation under one process-wide mutex by default; with several
// connections reading at once they queue on it. Nothing here reads those counts. It can only
// be switched off before SQLite starts, so it is done once, before the first connection.
void configureSqliteOnce() {
    static std::once_flag once;
    // Refused (SQLITE_MISUSE) when something else in the process started SQLite first: the
    // counts then stay on, which is only slower.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
}  // namespace

Handle::Handle(const std::string& path, int flags) {
    configureSqliteOnce();
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StorageError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
}

Handle::~Handle() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* Handle::prepared(std::string_view sql) {
    auto found = cache_.find(std::string(sql));
    if (found != cache_.end()) return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        fail(db_, "prepare");
    }
    cache_.emplace(std::string(sql), stmt);
    return stmt;
}

void Handle::exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = "SQL failed: " + std::string(error ? error : "unknown error");
        sqlite3_free(error);
        if (diskFull(db_)) throw StorageFull(message);
        throw StorageError(message);
    }
}

Database::Database(const std::string& path, std::span<const Schema> schemas, int readers) {
    bool inMemory = path == ":memory:";
    if (!inMemory) createOwnerOnly(path);
    writer_ = std::make_unique<Handle>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    writer_->exec("PRAGMA foreign_keys = ON");
    if (!inMemory) {
        // Readers see the last commit while the writer works; a commit is durable once the
        // log is written (a power cut may lose the last ones, never corrupt the file).
        writer_->exec("PRAGMA journal_mode = WAL");
        writer_->exec("PRAGMA synchronous = NORMAL");
    }
    migrate(*this, schemas);
    if (inMemory) return;
    readers_.resize(static_cast<std::size_t>(std::max(readers, 0)));
    for (auto& reader : readers_) reader.handle = std::make_unique<Handle>(path, SQLITE_OPEN_READONLY);
}

Database::~Database() = default;

Connection Database::lock() {
    writerMutex_.lock();
    if (writerDepth_++ == 0) {
        writerHolder_.store(std::this_thread::get_id());
        changesWhenTaken_ = sqlite3_total_changes64(writer_->raw());
    }
    return Connection(*this, *writer_, nullptr);
}

void Database::releaseWriter() {
    if (--writerDepth_ == 0) {
        // Counted rows include rolled-back ones: a generation too many only costs a cache a read.
        if (sqlite3_total_changes64(writer_->raw()) != changesWhenTaken_) generation_.fetch_add(1);
        writerHolder_.store(std::thread::id());
    }
    writerMutex_.unlock();
}

Connection Database::read() {
    auto self = std::this_thread::get_id();
    if (readers_.empty() || writerHolder_.load() == self) return lock();
    Reader* lent = nullptr;
    {
        std::unique_lock guard(readersMutex_);
        for (auto& reader : readers_) {
            if (reader.holder == self) {
                ++reader.depth;
                return Connection(*this, *reader.handle, &reader);
            }
        }
        readerFree_.wait(guard, [&] {
            for (auto& reader : readers_) {
                if (reader.holder == std::thread::id()) {
                    lent = &reader;
                    return true;
                }
            }
            return false;
        });
        lent->holder = self;
        lent->depth = 1;
        lent->generation = generation_.load();
    }
    // One snapshot for the whole loan: a count and its page agree with each other.
    Connection connection(*this, *lent->handle, lent);
    connection.query("BEGIN").run();
    return connection;
}

void Database::releaseReader(Reader& reader) {
    {
        std::lock_guard guard(readersMutex_);
        if (--reader.depth > 0) return;
    }
    // Ends the read transaction; it cannot fail in a way that leaves a write behind.
    if (!sqlite3_get_autocommit(reader.handle->raw())) {
        sqlite3_stmt* rollback = reader.handle->prepared("ROLLBACK");
        sqlite3_step(rollback);
        sqlite3_reset(rollback);
    }
    {
        std::lock_guard guard(readersMutex_);
        reader.holder = std::thread::id();
    }
    readerFree_.notify_one();
}

Connection::~Connection() {
    if (!db_) return;
    if (reader_) db_->releaseReader(*reader_);
    else db_->releaseWriter();
}

Connection::Connection(Connection&& other) noexcept : db_(other.db_), handle_(other.handle_), reader_(other.reader_) {
    other.db_ = nullptr;
}

Query Connection::query(std::string_view sql) { return Query(*handle_, handle_->prepared(sql)); }

void Connection::exec(std::string_view sql) { handle_->exec(sql); }

Transaction Connection::transaction() {
    if (reader_) throw std::logic_error("a transaction asked of a read connection");
    return Transaction(*this, sqlite3_get_autocommit(handle_->raw()) == 0);
}

std::optional<std::uint64_t> Connection::generation() const {
    if (reader_) return reader_->generation;
    // The writer reads the newest published state unless it changed something itself.
    bool ownChanges = !sqlite3_get_autocommit(handle_->raw()) ||
                      sqlite3_total_changes64(handle_->raw()) != db_->changesWhenTaken_;
    if (ownChanges) return std::nullopt;
    return db_->generation_.load();
}

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_->raw()); }
std::int64_t Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(handle_->raw()); }

Query::~Query() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

void Query::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_->raw(), "bind");
}

Query& Query::bind(int index, std::string_view text) {
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Query& Query::bind(int index, std::int64_t number) {
    check(sqlite3_bind_int64(stmt_, index, number));
    return *this;
}

Query& Query::bind(int index, Null) {
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

Query& Query::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind(index, Null{});
}

Query& Query::bind(int index, const std::optional<std::int64_t>& number) {
    return number ? bind(index, *number) : bind(index, Null{});
}

bool Query::next() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_->raw(), "step");
}

void Query::run() {
    while (next()) {
    }
}

bool Query::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Query::text(int column) const { return std::string(textView(column)); }

std::string_view Query::textView(int column) const {
    // Read as bytes (the store's text is UTF-8): SQLite then hands over the text where it lies,
    // where asking for text copies it first to end it with a NUL, which a view never needs.
    const auto* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string_view();
}

std::optional<std::string> Query::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

Transaction::Transaction(Connection& db, bool nested) : db_(&db), nested_(nested) {
    db_->exec(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Transaction::Transaction(Transaction&& other) noexcept : db_(other.db_), nested_(other.nested_), done_(other.done_) {
    other.done_ = true;
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        // A savepoint rolled back stays open until released.
        db_->exec(nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    } catch (const StorageError&) {
        // The connection already rolled back (for example after a failed COMMIT).
    }
}

void Transaction::commit() {
    db_->exec(nested_ ? "RELEASE nested" : "COMMIT");
    done_ = true;
}

}  // namespace tavio::storage
