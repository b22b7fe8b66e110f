#pragma once
#include "storage/database.hpp"

namespace tavio::iam {
// Creates or upgrades the accounts tables (users, sessions, codes, tenants, members, invitations).
void migrateSchema(storage::Database& db);
}  // namespace tavio::iam
