#pragma once
#include "storage/migrations.hpp"

namespace tavio::iam {
// The accounts tables: users, sessions, codes, tenants, members, invitations.
storage::Schema schema();
}  // namespace tavio::iam
