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
    std::string sourcePath;
    std::int64_t fileCount = 0;
    std::optional<std::int64_t> latestModified;
    std::int64_t createdAt = 0;
    std::optional<std::string> cloudCaseId;
    std::string syncStatus;  // "pending" until a cloud id is bound, then "synced"
};

struct ImportCommitResult {
    std::uint64_t created = 0;
    std::uint64_t updated = 0;
    std::uint64_t skipped = 0;
    std::vector<LocalCase> cases;
};

struct CloudCaseBinding {
    std::string localCaseId;
    std::string cloudCaseId;
};

}  // namespace tavio::store
