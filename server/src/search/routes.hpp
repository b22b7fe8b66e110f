#pragma once
#include "api/router.hpp"
#include "search/search.hpp"

namespace tavio::search {

// main.search: the tenant's search over every provider added to `search`.
api::RouteTable routes(const Search& search);

}  // namespace tavio::search
