#pragma once
// Checks an event's data against its type's payload schema (the JSON-Schema-like object of
// the track: properties with type, format, enum and minimum; required): every problem is
// named by its field ("payload.evidenceDays") with a Chinese sentence.

#include <nlohmann/json.hpp>

#include <vector>

#include "api/api_error.hpp"

namespace tavio::procedure {

std::vector<api::FieldProblem> checkPayload(const nlohmann::json& schema, const nlohmann::json& payload);

}  // namespace tavio::procedure
