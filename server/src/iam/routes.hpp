#pragma once
#include "http/router.hpp"
#include "iam/accounts.hpp"
#include "iam/tenants.hpp"

namespace tavio::iam {
// The route table of the "iam" service.
http::ServiceRoutes routes(Accounts& accounts, Tenants& tenants);
}  // namespace tavio::iam
