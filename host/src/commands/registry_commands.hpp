#pragma once
// Registering case folders: each selected folder is checked before anything is stored.

#include <vector>

#include "core/result.hpp"
#include "scanner/records.hpp"
#include "store/records.hpp"

namespace tavio::commands {

// A selected folder must exist, be a folder, and be neither the file-system root nor
// the home folder or one above it. Stops at the first folder that fails.
Result<void> checkCaseFolders(const std::vector<scanner::CaseCandidate>& candidates);

// The body of `createCases`: the checks, then the registry write.
Result<store::ImportCommitResult> createCases(const std::vector<scanner::CaseCandidate>& candidates);

}  // namespace tavio::commands
