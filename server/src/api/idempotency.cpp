/*
 * Replays the first successful answer to a repeated request, keyed by user, operation and client
 * key. once() returns a stored answer younger than kKeepSeconds if there is one. Otherwise it runs
 * create in a transaction and stores a qualifying answer in the same transaction, pruning expired
 * rows as it writes.
 */
#include "api/idempotency.hpp"

#include <array>

#include "storage/clock.hpp"
#include "storage/migrations.hpp"

namespace tavio::api {

namespace {
// Answers are kept for a day: long enough for any retry of a user action.
constexpr std::int64_t kKeepSeconds = 24 * 3600;

constexpr std::array kMigrations = {
    storage::Migration{1,
                       "CREATE TABLE idempotent_answers ("
                       " user_id TEXT NOT NULL, operation TEXT NOT NULL, key TEXT NOT NULL,"
                       " status INTEGER NOT NULL, body TEXT NOT NULL, created_at INTEGER NOT NULL,"
                       " PRIMARY KEY (user_id, operation, key));"
                       "CREATE INDEX idempotent_answers_age ON idempotent_answers (created_at);"},
};
}  // namespace

storage::Schema IdempotencyStore::schema() { return {"http", kMigrations}; }

Response IdempotencyStore::once(const Key& key, const std::function<Response()>& create) {
    auto db = db_.lock();
    auto now = storage::nowSeconds();
    {
        // Rows older than a day are ignored here even if they have not been pruned yet.
        auto q = db.query(
            "SELECT status, body FROM idempotent_answers WHERE user_id = ? AND operation = ? AND key = ?"
            " AND created_at >= ?");
        q.with(key.userId, key.operation, key.key, now - kKeepSeconds);
        if (q.next()) return Response::json(static_cast<int>(q.integer(0)), q.text(1));
    }
    // create runs inside the transaction, so its writes and the stored answer commit together. The
    // commit is reached only if create returns.
    auto tx = db.transaction();
    Response response = create();
    // Only non-stream, non-file 2xx answers are stored. An error is never stored, so a retry after
    // a failure runs create again.
    if (response.status >= 200 && response.status < 300 && !response.stream && !response.filePath) {
        db.query("DELETE FROM idempotent_answers WHERE created_at < ?").with(now - kKeepSeconds).run();
        // REPLACE overwrites a row with the same key that the lookup skipped as too old.
        db.query(
               "INSERT OR REPLACE INTO idempotent_answers (user_id, operation, key, status, body, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?)")
            .with(key.userId, key.operation, key.key, response.status, response.body, now)
            .run();
    }
    tx.commit();
    return response;
}

}  // namespace tavio::api
