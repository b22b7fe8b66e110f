#pragma once
// The difference between two versions of a document, section by section: each section of
// either version with `key`, `title`, `status` (added, removed, changed, same) and, for
// prose and list content, the `paragraphs` in order with `op` equal, insert or delete.
// Tables and form fields are compared as a whole (changed or same), not word by word.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tavio::documents {

// Lines of two texts compared by longest common subsequence; removals come before
// additions inside a change. Above `maxCells` compared pairs the texts are one change.
struct LineOp {
    std::string op;  // "equal", "insert", "delete"
    std::string text;
};
std::vector<LineOp> diffLines(const std::vector<std::string>& from, const std::vector<std::string>& to,
                              std::size_t maxCells = 4'000'000);

nlohmann::json versionDiff(const nlohmann::json& fromSections, const nlohmann::json& toSections);

}  // namespace tavio::documents
