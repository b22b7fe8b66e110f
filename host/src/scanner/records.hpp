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
    std::string sourcePath;
    std::string folderName;
    std::string suggestedName;
    std::optional<std::string> caseNumber;
    std::string role;
    std::string stage;
    std::uint64_t fileCount = 0;
    std::uint64_t totalBytes = 0;
    std::optional<std::int64_t> latestModified;
    int confidence = 0;  // 0–255
    std::string status;  // "ready", "review" or "excluded"
    bool selected = false;
    std::vector<std::string> sampleFiles;
    std::vector<std::string> reasons;
};

struct ScanResult {
    std::string rootPath;
    std::uint64_t scannedFolders = 0;
    std::uint64_t scannedFiles = 0;
    std::uint64_t elapsedMs = 0;
    std::vector<CaseCandidate> candidates;
};

// One recognised file of a folder listing.
struct LocalFileManifestItem {
    std::string clientFileId;  // SHA-256 hex of relativePath
    std::string name;
    std::string relativePath;   // "/"-separated, below the listed folder
    std::optional<std::string_view> mimeType;  // a constant of the media-type table
    std::uint64_t sizeBytes = 0;  // sent as decimal text
    std::optional<std::int64_t> modifiedAt;
};

}  // namespace tavio::scanner
