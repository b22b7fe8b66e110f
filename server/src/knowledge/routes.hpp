#pragma once
#include <memory>

#include "api/router.hpp"
#include "knowledge/library.hpp"

namespace tavio::knowledge {

// The route table of the "knowledge" service: statute search, an article's neighbours and
// the active release of the corpus.
api::RouteTable routes(std::shared_ptr<StatuteLibrary> library);

}  // namespace tavio::knowledge
