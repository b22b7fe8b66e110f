/*
 * Implements the RAII wrappers declared in sqlite.hpp over the SQLite C API. A Connection owns the
 * database handle. Statement::prepare borrows that handle to compile SQL, and each Statement keeps
 * the raw handle only to read error text after a bind or step fails. A Transaction runs BEGIN
 * IMMEDIATE and COMMIT through Connection::execute, and rolls back from its destructor until a
 * commit succeeds. Every failure becomes a Result carrying SQLite's own message, so a Connection
 * must outlive the Statements and Transactions made from it.
 */
#include "store/sqlite.hpp"

namespace tavio::store {

Result<Connection> Connection::open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection connection(db);  // closes the handle on every path
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle, and that handle holds the specific message.
        // When there is no handle, sqlite3_errstr gives the generic text for the return code.
        return fail(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    return connection;
}

Connection::~Connection() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

std::string Connection::errorText() const { return sqlite3_errmsg(db_); }

Result<void> Connection::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message filled in by sqlite3_exec is preferred. SQLite allocated it, so it is copied
        // and then released with sqlite3_free before returning.
        std::string text = message != nullptr ? message : errorText();
        sqlite3_free(message);
        return fail(std::move(text));
    }
    return {};
}

Result<void> Connection::setBusyTimeout(int milliseconds) {
    if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) return fail(errorText());
    return {};
}

Result<Statement> Statement::prepare(Connection& connection, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Passing the byte length means the string_view need not be NUL-terminated.
    if (sqlite3_prepare_v2(connection.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        // sqlite3_finalize accepts a null statement, so this is harmless when preparing produced
        // none.
        sqlite3_finalize(stmt);
        return fail(connection.errorText());
    }
    return Statement(connection.get(), stmt);
}

Statement::~Statement() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

Result<void> Statement::bindResult(int rc) {
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db_));
    return {};
}

Result<void> Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the view may point at a
    // temporary that dies before step().
    return bindResult(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Result<void> Statement::bind(int index, std::int64_t number) {
    return bindResult(sqlite3_bind_int64(stmt_, index, number));
}

Result<void> Statement::bind(int index, const std::optional<std::string>& text) {
    if (!text) return bindResult(sqlite3_bind_null(stmt_, index));
    return bind(index, std::string_view(*text));
}

Result<void> Statement::bind(int index, const std::optional<std::int64_t>& number) {
    if (!number) return bindResult(sqlite3_bind_null(stmt_, index));
    return bind(index, *number);
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return fail(sqlite3_errmsg(db_));
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset alone keeps the previous bindings. Clearing them sets every parameter back to
    // NULL, so a parameter skipped on the next run cannot silently reuse the last row's value.
    sqlite3_clear_bindings(stmt_);
}

std::string Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // The byte count is read after the text pointer, and the string is built with that length, so
    // embedded NULs survive. A NULL column comes back as an empty string, the same as stored empty
    // text; columnType tells the two apart.
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

Result<Transaction> Transaction::begin(Connection& connection) {
    // Immediate: the write lock is taken (and waited for) up front, so two writers
    // queue behind each other instead of one failing when it upgrades a read lock.
    if (auto begun = connection.execute("BEGIN IMMEDIATE"); !begun) return begun.error();
    return Transaction(connection);
}

Transaction::~Transaction() { rollbackIfOpen(); }

void Transaction::rollbackIfOpen() {
    // ROLLBACK is sent only while SQLite still reports an open transaction, because some errors
    // end the transaction on their own. Its result is discarded since a destructor has nowhere to
    // report it.
    if (connection_ != nullptr && connection_->inTransaction()) {
        (void)connection_->execute("ROLLBACK");
    }
    connection_ = nullptr;
}

Result<void> Transaction::commit() {
    auto committed = connection_->execute("COMMIT");
    if (!committed) {
        rollbackIfOpen();
        return committed.error();
    }
    // Dropping the pointer after a successful COMMIT is what stops the destructor from rolling
    // back.
    connection_ = nullptr;
    return {};
}

}  // namespace tavio::store
