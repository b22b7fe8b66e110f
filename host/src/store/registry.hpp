#pragma once
// The local registry of case folders: one SQLite file, "tavio-desktop.db", in the
// application data folder. Every operation opens its own connection and closes it,
// so nothing is held between commands; each fails with one sentence.

#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "scanner/records.hpp"
#include "store/records.hpp"
#include "store/sqlite.hpp"

namespace tavio::store {

inline constexpr const char* kDatabaseFileName = "tavio-desktop.db";

// Creates the application data folder when missing and opens the database in it,
// waiting up to 3 s for a lock held by another connection.
Result<Connection> openDatabase();

// Brings a new or old (version 0) database to version 1.
Result<void> initializeSchema(Connection& connection);

Result<std::vector<LocalCase>> queryCases(Connection& connection);
Result<std::vector<LocalCase>> readCases();

// Registers the selected candidates in one transaction: new folders are inserted,
// known ones have only their file statistics refreshed.
Result<ImportCommitResult> createOrUpdateCases(const std::vector<scanner::CaseCandidate>& candidates);

// Binds cloud matters in one transaction; bindings whose row is gone are counted and
// reported after the others are stored.
Result<void> bindCloudCases(const std::vector<CloudCaseBinding>& bindings);

Result<void> updateCaseFields(const std::string& id, const std::optional<std::string>& name,
                              const std::optional<std::string>& stage);

// Removes the row only; the folder is never touched.
Result<void> deleteCase(const std::string& id);

}  // namespace tavio::store
