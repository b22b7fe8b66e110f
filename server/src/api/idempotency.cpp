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

IdempotencyStore::IdempotencyStore(storage::Database& db) : db_(db) {}

std::optional<StoredAnswer> IdempotencyStore::find(const Key& key) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT status, body FROM idempotent_answers WHERE user_id = ? AND operation = ? AND key = ?"
        " AND created_at >= ?");
    q.with(key.userId, key.operation, key.key, storage::nowSeconds() - kKeepSeconds);
    if (!q.next()) return std::nullopt;
    return StoredAnswer{static_cast<int>(q.integer(0)), q.text(1)};
}

bool IdempotencyStore::begin(const Key& key) {
    std::lock_guard guard(mutex_);
    return running_.insert(key).second;
}

void IdempotencyStore::finish(const Key& key, int status, const std::string& body) {
    {
        auto db = db_.lock();
        auto now = storage::nowSeconds();
        db.query("DELETE FROM idempotent_answers WHERE created_at < ?").with(now - kKeepSeconds).run();
        db.query(
               "INSERT OR REPLACE INTO idempotent_answers (user_id, operation, key, status, body, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?)")
            .with(key.userId, key.operation, key.key, status, body, now)
            .run();
    }
    abandon(key);
}

void IdempotencyStore::abandon(const Key& key) {
    std::lock_guard guard(mutex_);
    running_.erase(key);
}

}  // namespace tavio::api
