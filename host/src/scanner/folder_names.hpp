#pragma once
// Name tests shared by the scan, the candidate analysis and the file walks.

#include <string_view>

namespace tavio::scanner {

// Hidden folders and tool or cache folders, which are neither listed nor walked.
bool isIgnoredDirectory(std::string_view name);

// At least four characters, the first four ASCII digits beginning with "20".
bool isYearPrefixed(std::string_view name);

// A depth-1 folder that groups cases (at most 8 characters, holding a grouping word).
bool isGroupingFolder(std::string_view name);

// Contains a court case-type code such as 民初 or 执字.
bool containsCourtCaseCode(std::string_view text);

// Whether a folder name looks like one case rather than a group of cases.
bool hasCaseNameSignal(std::string_view name);

}  // namespace tavio::scanner
