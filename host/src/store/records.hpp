#pragma once
// What the registry keeps and returns.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavio::store {

// One registered case folder.
struct LocalCase {
    std::string id;
    std::string name;
    std::string role;
    std::string stage;
    std::string source_path;
    std::int64_t file_count = 0;
    std::optional<std::int64_t> latest_modified;
    std::int64_t created_at = 0;
    std::optional<std::string> cloud_case_id;
    std::string sync_status;  // "pending" until a cloud id is bound, then "synced"
};

struct ImportCommitResult {
    std::uint64_t created = 0;
    std::uint64_t updated = 0;
    std::uint64_t skipped = 0;
    std::vector<LocalCase> cases;
};

struct CloudCaseBinding {
    std::string local_case_id;
    std::string cloud_case_id;
};

}  // namespace tavio::store
