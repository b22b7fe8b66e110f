#pragma once
// What parties, notes and work records belong to: a matter, or (in a later release) a
// workspace. Resolving a container checks it is a live one of the tenant; an unknown one
// answers 404 like any other tenant object.

#include <functional>
#include <string>

#include "matters/directory.hpp"

namespace tavio::matters {

struct ContainerRef {
    std::string tenantId;
    std::string kind;  // "matter" or "workspace"
    std::string id;
};

class Containers {
public:
    explicit Containers(MatterDirectory& directory) : directory_(directory) {}

    // Throws the 404 ApiError unless the container exists for the tenant.
    void require(const ContainerRef& container) const;
    // Called after a change inside the container (moves the matter up the list and
    // refreshes what the search finds), on the caller's connection.
    void changed(storage::Connection& db, const ContainerRef& container) const;

private:
    MatterDirectory& directory_;
};

}  // namespace tavio::matters
