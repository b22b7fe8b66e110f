#pragma once
// Candidates as the interface sends them, for registry tests.

#include <string>

#include "core/digest.hpp"
#include "scanner/records.hpp"

namespace tavio::testing {

inline scanner::CaseCandidate candidate(const std::string& source_path, const std::string& name, bool selected = true,
                                        std::uint64_t file_count = 3,
                                        std::optional<std::int64_t> latest_modified = 1700000000) {
    scanner::CaseCandidate c;
    c.id = core::new_uuid_v4();
    c.source_path = source_path;
    c.folder_name = name;
    c.suggested_name = name;
    c.role = "原告代理";
    c.stage = "一审";
    c.file_count = file_count;
    c.latest_modified = latest_modified;
    c.confidence = 90;
    c.status = "ready";
    c.selected = selected;
    return c;
}

}  // namespace tavio::testing
