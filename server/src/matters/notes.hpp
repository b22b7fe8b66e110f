#pragma once
// Quick notes (便签) of a container: pinned ones first, then the newest.
// Note: id, text, pinned, sourceRef ({ kind: chat | material | document | overview, id?,
// ... } or null), version, createdAt, updatedAt.

#include <nlohmann/json.hpp>

#include "api/call.hpp"
#include "api/paging.hpp"
#include "matters/container.hpp"

namespace tavio::matters {

class Notes {
public:
    Notes(storage::Database& db, const Containers& containers) : db_(db), containers_(containers) {}

    nlohmann::json list(const ContainerRef& container, const api::Page& page);
    nlohmann::json create(const ContainerRef& container, const api::Principal& user, const nlohmann::json& body);
    nlohmann::json update(const ContainerRef& container, const std::string& noteId, const nlohmann::json& body);
    void remove(const ContainerRef& container, const std::string& noteId);

private:
    nlohmann::json record(const ContainerRef& container, const std::string& noteId);

    storage::Database& db_;
    const Containers& containers_;
};

}  // namespace tavio::matters
