#pragma once
#include "api/router.hpp"
#include "reference/case_causes.hpp"
#include "reference/tracks.hpp"

namespace tavio::reference {

struct ReferenceData {
    CaseCauseDictionary causes;
    TrackCatalogue tracks;
};

// Case causes and procedural tracks (in the "main" service).
api::RouteTable routes(const ReferenceData& reference);

}  // namespace tavio::reference
