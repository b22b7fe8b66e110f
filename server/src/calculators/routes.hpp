#pragma once
#include "http/router.hpp"

namespace tavio::calculators {

// main.calculators.list and main.calculators.run, tenant-scoped in the "main" service.
http::ServiceRoutes routes();

}  // namespace tavio::calculators
