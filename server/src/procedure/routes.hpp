#pragma once
// The operations of case events, tasks, reminders and the analysis views under
// /api/main/tenants/{tenantId} (records: see service.hpp).

#include "api/router.hpp"
#include "procedure/service.hpp"

namespace tavio::procedure {

api::RouteTable routes(CaseProcedure& procedure);

}  // namespace tavio::procedure
