#pragma once
#include "api/router.hpp"
#include "iam/accounts.hpp"
#include "iam/tenants.hpp"

namespace tavio::iam {
// The route table of the "iam" service.
api::RouteTable routes(Accounts& accounts, Tenants& tenants);
}  // namespace tavio::iam
