#pragma once
// What folder discovery produces: candidates of a scan and items of a file listing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::scanner {

// One folder that a scan proposes as a case.
struct CaseCandidate {
    std::string id;  // random UUID v4; becomes the registry id on first registration
    std::string source_path;
    std::string folder_name;
    std::string suggested_name;
    std::optional<std::string> case_number;
    std::string role;
    std::string stage;
    std::uint64_t file_count = 0;
    std::uint64_t total_bytes = 0;
    std::optional<std::int64_t> latest_modified;
    int confidence = 0;  // 0–255
    std::string status;  // "ready", "review" or "excluded"
    bool selected = false;
    std::vector<std::string> sample_files;
    std::vector<std::string> reasons;
};

struct ScanResult {
    std::string root_path;
    std::uint64_t scanned_folders = 0;
    std::uint64_t scanned_files = 0;
    std::uint64_t elapsed_ms = 0;
    std::vector<CaseCandidate> candidates;
};

// One recognised file of a folder listing.
struct LocalFileManifestItem {
    std::string client_file_id;  // SHA-256 hex of relative_path
    std::string name;
    std::string relative_path;   // "/"-separated, below the listed folder
    std::optional<std::string_view> mime_type;  // a constant of the media-type table
    std::uint64_t size_bytes = 0;  // sent as decimal text
    std::optional<std::int64_t> modified_at;
};

}  // namespace tavio::scanner
