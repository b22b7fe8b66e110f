/*
 * Resolves a container reference by kind: only "matter" is served, through MatterDirectory, and
 * any other kind answers the 404. After a change, a matter's updatedAt moves on and its search
 * rows are rebuilt on the caller's connection.
 */
#include "matters/container.hpp"

#include "api/api_error.hpp"
#include "matters/matters.hpp"

namespace tavio::matters {

void Containers::require(const ContainerRef& container) const {
    if (container.kind == "matter") {
        directory_.require(container.tenantId, container.id);
        return;
    }
    throw api::ApiError::notFound("工作区不存在");
}

void Containers::changed(storage::Connection& db, const ContainerRef& container) const {
    if (container.kind != "matter") return;
    directory_.touch(container.id);
    indexMatter(db, container.id);
}

}  // namespace tavio::matters
