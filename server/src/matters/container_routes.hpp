#pragma once
// The container operations (parties, notes, work records) for both container kinds:
// /matters/{matterId}/... and /workspaces/{workspaceId}/... (workspaces answer 404 until
// they exist). Bodies and answers: see parties.hpp, notes.hpp and work_records.hpp;
// parties.list and parties.reorder answer { parties }, notes.list and records.list are
// paged, removals answer 204.

#include "api/router.hpp"
#include "matters/notes.hpp"
#include "matters/parties.hpp"
#include "matters/work_records.hpp"

namespace tavio::matters {

void addContainerRoutes(api::RouteTable& table, Parties& parties, Notes& notes, WorkRecords& records);

}  // namespace tavio::matters
