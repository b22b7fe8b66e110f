#pragma once
#include "http/router.hpp"
#include "main/case_causes.hpp"
#include "main/search.hpp"
#include "main/tracks.hpp"

namespace tavio::main {

struct ReferenceData {
    CaseCauseDictionary causes;
    TrackCatalogue tracks;
};

// The route table of the "main" service (reference data and search so far).
http::ServiceRoutes routes(const ReferenceData& reference, const Search& search);

}  // namespace tavio::main
