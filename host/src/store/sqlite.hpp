#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements with bound
// parameters (values never become part of SQL text), and a transaction guard.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavio::store {

class Connection {
public:
    // Opens, creating the file when missing, for reading and writing. The error is
    // SQLite's own text.
    static Result<Connection> open(const std::filesystem::path& file);

    Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Connection& operator=(Connection&&) = delete;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* get() const { return db_; }
    std::string errorText() const;

    // Runs fixed SQL (no values from outside); the error is SQLite's text.
    Result<void> execute(const char* sql);
    Result<void> setBusyTimeout(int milliseconds);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const { return sqlite3_changes(db_); }
    bool inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

class Statement {
public:
    static Result<Statement> prepare(Connection& connection, std::string_view sql);

    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQL.
    Result<void> bind(int index, std::string_view text);
    Result<void> bind(int index, std::int64_t number);
    Result<void> bind(int index, const std::optional<std::string>& text);
    Result<void> bind(int index, const std::optional<std::int64_t>& number);

    // Advances: true with a row, false when done. The error is SQLite's text.
    Result<bool> step();
    // Makes the statement ready to run again with new parameters.
    void reset();

    int columnType(int column) const { return sqlite3_column_type(stmt_, column); }
    std::string columnText(int column) const;
    std::int64_t columnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Result<void> bindResult(int rc);
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// Begins an immediate transaction and rolls it back unless committed.
class Transaction {
public:
    static Result<Transaction> begin(Connection& connection);
    Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // On failure the transaction is rolled back when it is still open.
    Result<void> commit();

private:
    explicit Transaction(Connection& connection) : connection_(&connection) {}
    void rollbackIfOpen();
    Connection* connection_;
};

}  // namespace tavio::store
