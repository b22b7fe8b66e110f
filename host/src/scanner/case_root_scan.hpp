#pragma once
// The scan of a root folder the user picked: which folders, down to two levels below
// it, are single cases, each described as a candidate. Grouping folders (years,
// "在办案件", clients) are looked through rather than taken as cases.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "scanner/records.hpp"

namespace tavio::scanner {

// One folder of the scan tree (the root and two levels below it).
struct DirNode {
    std::filesystem::path path;
    std::string name;  // trimmed last component; empty when it has none or is not UTF-8
    std::vector<DirNode> children;
};

// A folder judged to be a case root, with the reasons put before the candidate's own.
struct CaseRootHit {
    std::filesystem::path path;
    std::vector<std::string> reasons;
    bool excluded = false;  // listed for the user to see, not proposed for import
};

// Only a folder at depth 0 or 1 is listed; only the listing of this folder can fail.
Result<DirNode> buildTree(const std::filesystem::path& path, int depth);

std::uint64_t countDirectories(const DirNode& node);

void collectCaseRoots(const DirNode& node, int depth, std::optional<std::string_view> parentName,
                      std::vector<CaseRootHit>& hits);

// The body of `scanCaseRoot`.
Result<ScanResult> scanRoot(const std::string& rootPath);

}  // namespace tavio::scanner
