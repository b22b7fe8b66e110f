/*
 * Builds a CaseCandidate filled as the interface would send it. Each call gets a fresh random id,
 * so two calls for the same source path differ in id. Tests vary only the path, name, selection,
 * file count and latest time.
 */
#pragma once
// Candidates as the interface sends them, for registry tests.

#include <string>

#include "core/digest.hpp"
#include "scanner/records.hpp"

namespace tavio::testing {

inline scanner::CaseCandidate candidate(const std::string& sourcePath, const std::string& name, bool selected = true,
                                        std::uint64_t fileCount = 3,
                                        std::optional<std::int64_t> latestModified = 1700000000) {
    scanner::CaseCandidate c;
    c.id = core::newUuidV4();
    c.sourcePath = sourcePath;
    c.folderName = name;
    c.suggestedName = name;
    c.role = "原告代理";
    c.stage = "一审";
    c.fileCount = fileCount;
    c.latestModified = latestModified;
    c.confidence = 90;
    c.status = "ready";
    c.selected = selected;
    return c;
}

}  // namespace tavio::testing
