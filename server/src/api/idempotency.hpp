#pragma once
// Replays of repeatable creations. A request that carries an idempotency key answers, on
// every repeat by the same user, the status and body of the first successful answer; a
// repeat that arrives while the first is still running is refused with 409.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "storage/database.hpp"
#include "storage/migrations.hpp"

namespace tavio::api {

struct StoredAnswer {
    int status;
    std::string body;
};

class IdempotencyStore {
public:
    // The table of stored answers.
    static storage::Schema schema();
    explicit IdempotencyStore(storage::Database& db);

    struct Key {
        std::string userId;
        std::string operation;
        std::string key;
        auto operator<=>(const Key&) const = default;
    };

    std::optional<StoredAnswer> find(const Key& key);
    // Marks the key as running; false when another request with it is running.
    bool begin(const Key& key);
    // Stores a successful answer (2xx) and releases the key.
    void finish(const Key& key, int status, const std::string& body);
    // Releases the key without storing (the first attempt failed; a repeat may try again).
    void abandon(const Key& key);

private:
    storage::Database& db_;
    std::mutex mutex_;
    std::set<Key> running_;
};

}  // namespace tavio::api
