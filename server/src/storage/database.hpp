#pragma once
// One SQLite connection shared by the service. The connection is reached only through the
// handle that lock() gives, so no statement runs without the lock; every statement is
// parameterised, and statements are cached by their SQL text so the hot paths (token
// lookup, paged lists) do not re-prepare on every request.
//
//   auto db = database.lock();              // held until `db` goes out of scope
//   auto tx = db.transaction();             // nests as a savepoint inside another one
//   db.query("UPDATE ... WHERE id = ?").with(id).run();
//   tx.commit();

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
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

// The disk (or the file system's quota) is full: the write did not happen.
class StorageFull : public StorageError {
public:
    using StorageError::StorageError;
};

// A value bound to a parameter: text, integer, or SQL NULL.
struct Null {};

struct Schema;
class Connection;
class Query;
class Transaction;

class Database {
public:
    // Opens (and creates) the database file; ":memory:" gives a private in-memory store.
    // Then brings each schema up to date, in the order given.
    explicit Database(const std::string& path, std::span<const Schema> schemas = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The connection, held for the whole unit of work. Taking it again on the same thread
    // (a helper called by a holder) is allowed.
    [[nodiscard]] Connection lock();

private:
    friend class Connection;
    friend class Query;
    sqlite3_stmt* prepared(std::string_view sql);

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// The connection while its lock is held: the only way to run statements.
class Connection {
public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&&) = default;

    // A cached prepared statement.
    Query query(std::string_view sql);
    // Runs SQL without parameters (schema changes, pragmas).
    void exec(std::string_view sql);
    // Commits when commit() is called, rolls back otherwise. Inside another transaction it is
    // a savepoint, so a helper's transaction composes with its caller's.
    [[nodiscard]] Transaction transaction();

    std::int64_t changes() const;
    std::int64_t lastInsertRowId() const;

private:
    friend class Database;
    explicit Connection(Database& db) : db_(&db), lock_(db.mutex_) {}
    Database* db_;
    std::unique_lock<std::recursive_mutex> lock_;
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
    Query& bind(int index, const std::optional<std::int64_t>& number);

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

class Transaction {
public:
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept;
    void commit();

private:
    friend class Connection;
    Transaction(Connection& db, bool nested);
    Connection* db_;
    bool nested_;
    bool done_ = false;
};

}  // namespace tavio::storage
