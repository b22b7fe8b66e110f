#pragma once
// The table of local commands: the one entry through which the window (and the
// command-line `invoke`) runs a named command with its JSON arguments.

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace tavio::commands {

// True for the ten command names this table answers.
bool isLocalCommand(std::string_view name);

// Runs one command synchronously. The value is the command's JSON result (null for
// commands that yield nothing); a failure carries the one sentence the interface shows.
tavio::Result<nlohmann::ordered_json> dispatch(std::string_view name, const nlohmann::json& args);

}  // namespace tavio::commands
