#pragma once
// Conversations with the assistant: general ones and ones bound to a matter, each private to
// the user who started it inside its tenant, with the thread of its messages.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/paging.hpp"
#include "storage/database.hpp"

namespace tavio::ai {

struct Owner {
    std::string tenantId;
    std::string userId;
};

struct ConversationChanges {
    std::optional<std::string> title;
    std::optional<std::string> status;  // "active" or "archived"
    std::optional<std::int64_t> version;
};

// Throws the 404 ApiError unless the tenant has this live matter.
using MatterCheck = std::function<void(const std::string& tenantId, const std::string& matterId)>;

class Conversations {
public:
    explicit Conversations(storage::Database& db);

    // Set by the composition root once the matters service is there; until then a
    // conversation cannot be bound to a matter.
    void setMatterCheck(MatterCheck check) { matterCheck_ = std::move(check); }

    nlohmann::json list(const Owner& owner, const api::Page& page, const std::optional<std::string>& matterId);
    nlohmann::json create(const Owner& owner, const std::string& title, const std::optional<std::string>& matterId);
    // The detail: the conversation, its latest run and its context version. 404 when not the owner's.
    nlohmann::json detail(const Owner& owner, const std::string& id);
    nlohmann::json patch(const Owner& owner, const std::string& id, const ConversationChanges& changes);
    // Deletes with messages, runs and events; answers the ids of runs that were still active.
    std::vector<std::string> remove(const Owner& owner, const std::vector<std::string>& ids);

    nlohmann::json messages(const Owner& owner, const std::string& id, const api::Page& page);
    nlohmann::json message(const Owner& owner, const std::string& id, const std::string& messageId);
    // Texts of the chosen messages, cut to [start, end) characters (source excerpts).
    nlohmann::json excerpts(const Owner& owner, const std::string& id, const nlohmann::json& selections);

    // Throws 404 unless the conversation is the owner's; answers its matter id (may be empty).
    std::string requireOwned(const Owner& owner, const std::string& id);
    nlohmann::json record(const std::string& id);

private:
    storage::Database& db_;
    MatterCheck matterCheck_;
};

nlohmann::json messageRecord(const storage::Query& q);  // columns of kMessageColumns
extern const char* const kMessageColumns;

}  // namespace tavio::ai
