#pragma once
// Percent-decoding of path segments and query texts.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavio::api {

// Decodes %XX escapes; with `plusIsSpace` (query texts) "+" becomes a space. Malformed
// escapes and decoded NUL bytes yield nothing, so they never reach a handler.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace = false);

// "a=1&b=x%20y" → {{"a","1"},{"b","x y"}}; pairs that do not decode are dropped.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query);

// Splits a path on "/" without decoding: "/api/iam/users" → {"api","iam","users"}.
std::vector<std::string_view> splitPath(std::string_view path);

}  // namespace tavio::api
