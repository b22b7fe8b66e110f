#pragma once
// One SQLite connection shared by the service. Every statement is parameterised; the
// connection is used under its mutex, and statements are cached by their SQL text so the
// hot paths (token lookup, paged lists) do not re-prepare on every request.

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tavio::storage {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value bound to a parameter: text, integer, or SQL NULL.
struct Null {};

class Query;

class Database {
public:
    // Opens (and creates) the database file; ":memory:" gives a private in-memory store.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Every use of the connection holds this lock for the whole unit of work.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }

    // Runs SQL without parameters (schema changes, pragmas).
    void exec(std::string_view sql);

    // A cached prepared statement; the caller must hold lock().
    Query query(std::string_view sql);

    std::int64_t changes() const;
    std::int64_t lastInsertRowId() const;

private:
    friend class Query;
    sqlite3_stmt* prepared(std::string_view sql);

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// A cached statement in use: bind parameters by position (from 1), step through rows,
// read columns by position (from 0). Resets the statement when it goes out of scope.
class Query {
public:
    Query(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query(Query&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

    Query& bind(int index, std::string_view text);
    Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, std::int64_t number);
    Query& bind(int index, int number) { return bind(index, static_cast<std::int64_t>(number)); }
    Query& bind(int index, bool flag) { return bind(index, static_cast<std::int64_t>(flag ? 1 : 0)); }
    Query& bind(int index, Null);
    Query& bind(int index, const std::optional<std::string>& text);

    // Binds all values in order, starting at parameter 1.
    template <class... Values>
    Query& with(const Values&... values) {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // Advances to the next row; false when there is none.
    bool next();
    // Runs a statement that yields no rows.
    void run();

    bool isNull(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::int64_t integer(int column) const;

private:
    void check(int rc) const;
    Database* db_;
    sqlite3_stmt* stmt_;
};

// Commits when commit() is called, rolls back otherwise. The caller holds the lock.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace tavio::storage
