#pragma once
// The matter's procedural plan: the track of its case type and our role, the stages with
// where the matter stands, and whether deadlines can be derived at all (with the reason
// when not).

#include <nlohmann/json.hpp>

#include "matters/directory.hpp"
#include "reference/tracks.hpp"

namespace tavio::matters {

nlohmann::json planOf(const MatterFacts& matter, const reference::TrackCatalogue& tracks);

}  // namespace tavio::matters
