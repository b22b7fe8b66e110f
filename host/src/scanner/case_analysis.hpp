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
    std::uint64_t file_count = 0;
    std::uint64_t total_bytes = 0;
    std::optional<std::int64_t> latest_modified;
    std::vector<std::string> sample_files;  // the first five names in walk order
    std::string joined_names;               // every name in walk order, space-separated
};

FolderSummary summarise_folder(const std::filesystem::path& folder);

// "刑事辩护", "被告代理", "原告代理" or "待确认".
std::string_view infer_role(std::string_view text);
// The procedural stage, "材料整理" when nothing points to one.
std::string_view infer_stage(std::string_view text);

// The folder's own name, trimmed; "未命名案件" when it has none or it is not UTF-8.
std::string candidate_folder_name(const std::filesystem::path& folder);
// The name proposed for registration (numbering and brackets around it removed).
std::string suggest_case_name(std::string_view folder_name);
// A court case number such as （2024）沪0101民初123号 found in the name, if any.
std::optional<std::string> find_case_number(std::string_view folder_name);

// Score, reasons, status and selection from a folder name and its summary.
struct Assessment {
    int score = 0;
    std::vector<std::string> reasons;
};
Assessment assess(std::string_view folder_name, std::string_view text, std::string_view role,
                  std::string_view stage, std::uint64_t file_count);

// The candidate for one folder, or none when it holds no recognised file. The scan's
// reasons come first.
std::optional<CaseCandidate> candidate_from_directory(const std::filesystem::path& folder,
                                                      const std::vector<std::string>& scan_reasons);

}  // namespace tavio::scanner
