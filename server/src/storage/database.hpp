#pragma once
// The service's SQLite store: one writer connection and a small pool of read-only ones (the
// file is in WAL mode, so readers never wait for the writer nor for one another). The writer
// is reached only through the handle that lock() gives, so no write runs without its lock;
// read() lends a reader that sees one committed state of the store for as long as it is held,
// never a half-applied transaction. Every statement is parameterised, and statements are
// cached per connection by their SQL text so the hot paths (token lookup, paged lists) do not
// re-prepare on every request.
//
//   auto db = database.lock();              // held until `db` goes out of scope
//   auto tx = db.transaction();             // nests as a savepoint inside another one
//   db.query("UPDATE ... WHERE id = ?").with(id).run();
//   tx.commit();
//
//   auto db = database.read();              // a thread holding lock() reads through the
//   auto q = db.query("SELECT ...");        // writer instead, so it sees its own changes
//                                           // and never waits for a reader
//
//   db.generation()                         // what the loan reads may be kept while
//                                           // database.generation() stays the same

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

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

// One open SQLite connection with its cache of prepared statements.
class Handle {
public:
    Handle(const std::string& path, int flags);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    sqlite3_stmt* prepared(std::string_view sql);
    void exec(std::string_view sql);
    sqlite3* raw() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

class Database {
public:
    // Opens (and creates) the database file; ":memory:" gives a private in-memory store, which
    // has no readers of its own: read() then lends the writer. Brings each schema up to date,
    // in the order given, before any reader opens.
    explicit Database(const std::string& path, std::span<const Schema> schemas = {}, int readers = 4);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The writer, held for the whole unit of work. Taking it again on the same thread (a
    // helper called by a holder) is allowed.
    [[nodiscard]] Connection lock();
    // A reader for a unit of work that only reads. Taken again on the same thread, it is the
    // same reader (same snapshot); on a thread that holds lock(), it is the writer.
    [[nodiscard]] Connection read();

    // Grows each time the writer is given back after changing the store: two reads of the
    // same generation read the same data (see Connection::generation).
    std::uint64_t generation() const { return generation_.load(); }

private:
    friend class Connection;
    struct Reader {
        std::unique_ptr<Handle> handle;
        std::thread::id holder;
        int depth = 0;
        std::uint64_t generation = 0;  // taken before the loan's snapshot, so never newer
    };
    void releaseWriter();
    void releaseReader(Reader& reader);

    std::unique_ptr<Handle> writer_;
    std::recursive_mutex writerMutex_;
    std::atomic<std::thread::id> writerHolder_{};
    int writerDepth_ = 0;  // touched only by the holder
    std::int64_t changesWhenTaken_ = 0;  // touched only by the holder
    std::atomic<std::uint64_t> generation_{0};

    std::vector<Reader> readers_;
    std::mutex readersMutex_;
    std::condition_variable readerFree_;
};

// A connection while it is held (the writer under its lock, or a lent reader): the only way to
// run statements. Gives the connection back when it goes out of scope.
class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&&) = delete;

    // A cached prepared statement.
    Query query(std::string_view sql);
    // Runs SQL without parameters (schema changes, pragmas).
    void exec(std::string_view sql);
    // Commits when commit() is called, rolls back otherwise. Inside another transaction it is
    // a savepoint, so a helper's transaction composes with its caller's. Writer only.
    [[nodiscard]] Transaction transaction();

    std::int64_t changes() const;
    // The generation of the store this connection reads: what is read now may be kept for
    // as long as Database::generation() stays the same. Empty for the writer while it holds
    // changes of its own not yet given back (inside a transaction, or after a change since it
    // was taken): those may still roll back, so nothing read then may be kept or answered
    // from a cache.
    std::optional<std::uint64_t> generation() const;
    std::int64_t lastInsertRowId() const;

private:
    friend class Database;
    Connection(Database& db, Handle& handle, Database::Reader* reader) : db_(&db), handle_(&handle), reader_(reader) {}
    Database* db_;
    Handle* handle_;
    Database::Reader* reader_;  // null for the writer
};

// A cached statement in use: bind parameters by position (from 1), step through rows,
// read columns by position (from 0). Resets the statement when it goes out of scope.
class Query {
public:
    Query(Handle& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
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
    // The same text where SQLite holds it, without a copy: valid until the next step.
    std::string_view textView(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::int64_t integer(int column) const;

private:
    void check(int rc) const;
    Handle* db_;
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
