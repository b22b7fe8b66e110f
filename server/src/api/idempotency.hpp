#pragma once
// Replays of repeatable creations. A request that carries an idempotency key answers, on
// every repeat by the same user, the status and body of the first successful answer. The
// creation and its stored answer are written in one transaction under the store's lock, so
// a repeat that arrives meanwhile waits and then gets the stored answer, and a failure
// leaves neither behind. Idempotent handlers must therefore be quick: no slow work inside.

#include <functional>
#include <optional>
#include <string>

#include "api/message.hpp"
#include "storage/database.hpp"
#include "storage/migrations.hpp"

namespace tavio::api {

class IdempotencyStore {
public:
    // The table of stored answers.
    static storage::Schema schema();
    explicit IdempotencyStore(storage::Database& db) : db_(db) {}

    struct Key {
        std::string userId;
        std::string operation;
        std::string key;
    };

    // The stored answer of `key`, or the answer `create` makes, stored with what it wrote when
    // it succeeds (2xx, not streamed).
    Response once(const Key& key, const std::function<Response()>& create);

private:
    storage::Database& db_;
};

}  // namespace tavio::api
