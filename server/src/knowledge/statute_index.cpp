/*
 * Answers "which articles contain this term" for statute search, returning corpus article indexes.
 * A pair of Han characters is looked up in an in-memory bigram map built in the constructor; any
 * other term of two or more code points goes to an SQLite FTS5 trigram table, by phrase MATCH from
 * three code points and by LIKE below that. The table lives either in a named shared in-memory
 * database held open by a keeper connection, or in one file per release id, and is rebuilt
 * whenever its stored digest differs from the corpus digest. A fixed pool of read connections,
 * each with both statements prepared, is handed out under a mutex and condition variable.
 */
#include "knowledge/statute_index.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <stdexcept>

#include "knowledge/text.hpp"

namespace tavio::knowledge {

namespace {
// OK, DONE and ROW all count as success, so the same check wraps exec, prepare and step results;
// any other code throws with the connection's message.
void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string("statute index: ") + what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
    }
}

void exec(sqlite3* db, const char* sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

// NOMUTEX drops SQLite's own per-connection locking, which the pool makes unnecessary by giving
// each connection to one caller at a time. The handle is closed on failure because open can return
// one even then.
sqlite3* openDb(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("statute index: cannot open " + name + ": " + message);
    }
    // Waits up to 5000 ms on a locked database instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// The digest the file was built from, or empty when it is not a finished index.
std::string storedDigest(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    std::string digest;
    // A database without a meta table fails to prepare; finalize of the null statement then does
    // nothing.
    if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'digest'", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        digest = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return digest;
}
}  // namespace

namespace {
// The same packing Corpus::hasBigram uses.
std::uint64_t pairKey(char32_t a, char32_t b) { return (std::uint64_t(a) << 32) | b; }
}  // namespace

StatuteIndex::StatuteIndex(const Corpus& corpus, const std::filesystem::path& folder, int connections)
    : corpus_(corpus) {
    // Articles are visited in index order and a row is appended only when it differs from the last
    // one, so each list stays sorted with no repeats.
    for (const auto& article : corpus.articles()) {
        const auto& text = article.textPoints;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (!isHan(text[i]) || !isHan(text[i + 1])) continue;
            auto& rows = bigramRows_[pairKey(text[i], text[i + 1])];
            if (rows.empty() || rows.back() != article.index) rows.push_back(article.index);
        }
    }
    // The timing covers only opening or building the database, not the bigram pass above.
    auto started = std::chrono::steady_clock::now();
    std::string name;
    int readFlags = SQLITE_OPEN_READONLY;
    sqlite3* keeper = nullptr;
    if (folder.empty()) {
        // A named in-memory database shared by this process's connections; the first
        // connection keeps it alive and builds it.
        name = "file:tavio-" + corpus.releaseId() + "?mode=memory&cache=shared";
        readFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI;
        keeper = openDb(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
        if (storedDigest(keeper) != corpus.digest()) {
            build(keeper);
            builtNow_ = true;
        }
    } else {
        std::filesystem::create_directories(folder);
        auto path = folder / (corpus.releaseId() + ".db");
        name = path.string();
        bool usable = false;
        // A file that cannot be opened or read counts as unusable and is rebuilt rather than
        // failing startup.
        if (std::filesystem::exists(path)) {
            try {
                sqlite3* probe = openDb(name, SQLITE_OPEN_READONLY);
                usable = storedDigest(probe) == corpus.digest();
                sqlite3_close(probe);
            } catch (const std::exception&) {
                usable = false;
            }
        }
        if (!usable) {
            // Built beside the final name and renamed into place, so a crash never leaves a
            // half-built index under the name that is trusted.
            auto temporary = folder / (corpus.releaseId() + ".building-" + std::to_string(::getpid()));
            std::filesystem::remove(temporary);
            sqlite3* db = openDb(temporary.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            try {
                build(db);
            } catch (...) {
                sqlite3_close(db);
                std::filesystem::remove(temporary);
                throw;
            }
            sqlite3_close(db);
            std::filesystem::rename(temporary, path);
            builtNow_ = true;
        }
    }
    // free_ holds pointers into all_, so all_ must never reallocate; one extra slot covers the
    // keeper.
    all_.reserve(static_cast<std::size_t>(connections) + 1);
    if (keeper) all_.push_back({keeper, nullptr, nullptr});
    for (int i = 0; i < connections; ++i) all_.push_back(openConnection(name, readFlags));
    // The keeper is never put in the pool: it only keeps the memory database alive and is not used
    // for searches.
    for (std::size_t i = keeper ? 1 : 0; i < all_.size(); ++i) free_.push_back(&all_[i]);
    openTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}

StatuteIndex::~StatuteIndex() {
    // The keeper (if any) is first in the list and closes last, after the readers.
    for (auto it = all_.rbegin(); it != all_.rend(); ++it) {
        // Statements are finalized before their connection closes; the keeper's null statements
        // are no-ops.
        sqlite3_finalize(it->match);
        sqlite3_finalize(it->like);
        sqlite3_close(it->db);
    }
}

StatuteIndex::Connection StatuteIndex::openConnection(const std::string& name, int flags) {
    Connection c;
    c.db = openDb(name, flags);
    try {
        check(c.db, sqlite3_prepare_v2(c.db, "SELECT rowid FROM statutes WHERE statutes MATCH ?", -1, &c.match, nullptr),
              "prepare match");
        // Two characters are below the trigram size: LIKE scans the stored texts instead.
        check(c.db,
              sqlite3_prepare_v2(c.db, "SELECT rowid FROM statutes WHERE text LIKE ? ESCAPE '\\'", -1, &c.like, nullptr),
              "prepare like");
    } catch (...) {
        // Only match can be prepared here, since like is null when its prepare fails.
        sqlite3_finalize(c.match);
        sqlite3_close(c.db);
        throw;
    }
    return c;
}

void StatuteIndex::build(sqlite3* db) {
    // Journalling and syncing are off because a file gets its trusted name only after COMMIT and
    // close, and the memory database is never persisted.
    exec(db, "PRAGMA journal_mode = OFF");
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "BEGIN");
    // The drops matter for a memory database that still holds a table from an older digest.
    exec(db, "DROP TABLE IF EXISTS statutes");
    exec(db, "DROP TABLE IF EXISTS meta");
    // Only text is indexed; rowid is the article index, so matched rows map straight back to
    // corpus articles.
    exec(db, "CREATE VIRTUAL TABLE statutes USING fts5(law UNINDEXED, article UNINDEXED, text, tokenize = 'trigram')");
    exec(db, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    sqlite3_stmt* insert = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO statutes (rowid, law, article, text) VALUES (?, ?, ?, ?)", -1, &insert, nullptr),
          "prepare insert");
    try {
        for (const auto& a : corpus_.articles()) {
            sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(a.index));
            // SQLITE_STATIC is enough because the article strings outlive each step; reset clears
            // the step before the next binds.
            sqlite3_bind_text(insert, 2, a.shortName.data(), static_cast<int>(a.shortName.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, a.label.data(), static_cast<int>(a.label.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, a.text.data(), static_cast<int>(a.text.size()), SQLITE_STATIC);
            check(db, sqlite3_step(insert), "insert article");
            sqlite3_reset(insert);
        }
    } catch (...) {
        sqlite3_finalize(insert);
        throw;
    }
    sqlite3_finalize(insert);
    // Merges the index segments after the bulk insert.
    exec(db, "INSERT INTO statutes (statutes) VALUES ('optimize')");
    sqlite3_stmt* meta = nullptr;
    // The digest is written last, in the same transaction, so only a completely built table
    // carries it.
    check(db, sqlite3_prepare_v2(db, "INSERT INTO meta (key, value) VALUES ('digest', ?)", -1, &meta, nullptr), "prepare meta");
    sqlite3_bind_text(meta, 1, corpus_.digest().data(), static_cast<int>(corpus_.digest().size()), SQLITE_STATIC);
    int rc = sqlite3_step(meta);
    sqlite3_finalize(meta);
    check(db, rc, "write meta");
    exec(db, "COMMIT");
}

std::vector<std::size_t> StatuteIndex::rowsContaining(std::u32string_view term) {
    std::vector<std::size_t> rows;
    // A one-character term matches nothing.
    if (term.size() < 2) return rows;
    // A Han pair is answered from memory without taking a connection; the row list is returned as
    // a copy.
    if (term.size() == 2 && isHan(term[0]) && isHan(term[1])) {
        auto found = bigramRows_.find(pairKey(term[0], term[1]));
        return found == bigramRows_.end() ? rows : found->second;
    }
    Connection* c = nullptr;
    {
        std::unique_lock lock(mutex_);
        // Blocks until a connection is free, so no more searches reach the database at once than
        // there are pooled connections.
        available_.wait(lock, [&] { return !free_.empty(); });
        c = free_.back();
        free_.pop_back();
    }
    std::string pattern;
    sqlite3_stmt* stmt = nullptr;
    if (term.size() >= 3) {
        // One phrase; a double quote inside is doubled, so no text can change the query.
        pattern = "\"";
        for (char ch : toUtf8(term)) {
            pattern.push_back(ch);
            if (ch == '"') pattern.push_back('"');
        }
        pattern += "\"";
        stmt = c->match;
    } else {
        // Reached only for two code points that are not both Han. The LIKE wildcards and the
        // escape character are escaped: "5%" becomes "%5\%%".
        pattern = "%";
        for (char ch : toUtf8(term)) {
            if (ch == '%' || ch == '_' || ch == '\\') pattern.push_back('\\');
            pattern.push_back(ch);
        }
        pattern += "%";
        stmt = c->like;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy of the pattern.
    sqlite3_bind_text(stmt, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) rows.push_back(static_cast<std::size_t>(sqlite3_column_int64(stmt, 0)));
    // The error text is read before reset, and the connection goes back to the pool before any
    // throw, so a failed search does not shrink the pool.
    std::string failure = rc == SQLITE_DONE ? "" : sqlite3_errmsg(c->db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    {
        std::lock_guard lock(mutex_);
        free_.push_back(c);
    }
    available_.notify_one();
    if (!failure.empty()) throw std::runtime_error("statute index: search: " + failure);
    return rows;
}

}  // namespace tavio::knowledge
