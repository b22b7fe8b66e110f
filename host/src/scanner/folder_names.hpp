#pragma once
// Name tests shared by the scan, the candidate analysis and the file walks.

#include <string_view>

namespace tavio::scanner {

// Hidden folders and tool or cache folders, which are neither listed nor walked.
bool is_ignored_directory(std::string_view name);

// At least four characters, the first four ASCII digits beginning with "20".
bool is_year_prefixed(std::string_view name);

// A depth-1 folder that groups cases (at most 8 characters, holding a grouping word).
bool is_grouping_folder(std::string_view name);

// Contains a court case-type code such as 民初 or 执字.
bool contains_court_case_code(std::string_view text);

// Whether a folder name looks like one case rather than a group of cases.
bool has_case_name_signal(std::string_view name);

}  // namespace tavio::scanner
