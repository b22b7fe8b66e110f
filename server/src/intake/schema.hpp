#pragma once
#include "storage/migrations.hpp"

namespace tavio::intake {
// Intake drafts (they reference matters).
storage::Schema schema();
}  // namespace tavio::intake
