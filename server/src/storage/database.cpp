#include "storage/database.hpp"

#include <sqlite3.h>

namespace tavio::storage {

namespace {
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

Database::Database(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StorageError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        exec("PRAGMA foreign_keys = ON");
        if (path != ":memory:") {
            // The service is the only process that opens its store: holding the lock for the
            // whole run spares a file-lock system call on every read, and keeps a second
            // server from writing the same file.
            exec("PRAGMA locking_mode = EXCLUSIVE");
            exec("PRAGMA journal_mode = WAL");
            exec("PRAGMA synchronous = NORMAL");
            exec("BEGIN EXCLUSIVE; COMMIT");
        }
    } catch (const StorageError&) {
        bool busy = sqlite3_errcode(db_) == SQLITE_BUSY;
        sqlite3_close(db_);
        db_ = nullptr;
        if (busy) throw StorageError("数据库正被另一个 tavio-server 使用：" + path);
        throw;
    }
}

Database::~Database() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void Database::exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StorageError("SQL failed: " + message);
    }
}

sqlite3_stmt* Database::prepared(std::string_view sql) {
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

Query Database::query(std::string_view sql) { return Query(*this, prepared(sql)); }

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }
std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

Query::~Query() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

void Query::check(int rc) const {
    if (rc != SQLITE_OK) fail(db_->db_, "bind");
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

bool Query::next() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_->db_, "step");
}

void Query::run() {
    while (next()) {
    }
}

bool Query::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Query::text(int column) const {
    const auto* data = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

std::optional<std::string> Query::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.exec("ROLLBACK");
        } catch (const StorageError&) {
            // The connection already rolled back (for example after a failed COMMIT).
        }
    }
}

void Transaction::commit() {
    db_.exec("COMMIT");
    done_ = true;
}

}  // namespace tavio::storage
