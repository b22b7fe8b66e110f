#pragma once
#include "api/router.hpp"

namespace tavio::calculators {

// main.calculators.list and main.calculators.run, tenant-scoped in the "main" service.
api::RouteTable routes();

}  // namespace tavio::calculators
