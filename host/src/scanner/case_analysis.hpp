#pragma once
// Describes one case folder as a candidate: a clean name, the court case number, our
// role, the stage, file statistics and a confidence with its reasons. Recognition is
// keyword matching on folder and file names; file contents are never read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/records.hpp"

namespace tavio::scanner {

// What the walk of one folder yields.
struct FolderSummary {
    std::uint64_t fileCount = 0;
    std::uint64_t totalBytes = 0;
    std::optional<std::int64_t> latestModified;
    std::vector<std::string> sampleFiles;  // the first five names in walk order
    std::string joinedNames;               // every name in walk order, space-separated
};

FolderSummary summariseFolder(const std::filesystem::path& folder);

// "刑事辩护", "被告代理", "原告代理" or "待确认".
std::string_view inferRole(std::string_view text);
// The procedural stage, "材料整理" when nothing points to one.
std::string_view inferStage(std::string_view text);

// The folder's own name, trimmed; "未命名案件" when it has none or it is not UTF-8.
std::string candidateFolderName(const std::filesystem::path& folder);
// The name proposed for registration (numbering and brackets around it removed).
std::string suggestCaseName(std::string_view folderName);
// A court case number such as （2024）沪0101民初123号 found in the name, if any.
std::optional<std::string> findCaseNumber(std::string_view folderName);

// Score, reasons, status and selection from a folder name and its summary.
struct Assessment {
    int score = 0;
    std::vector<std::string> reasons;
};
Assessment assess(std::string_view folderName, std::string_view text, std::string_view role,
                  std::string_view stage, std::uint64_t fileCount);

// The candidate for one folder, or none when it holds no recognised file. The scan's
// reasons come first.
std::optional<CaseCandidate> candidateFromDirectory(const std::filesystem::path& folder,
                                                    const std::vector<std::string>& scanReasons);

}  // namespace tavio::scanner
