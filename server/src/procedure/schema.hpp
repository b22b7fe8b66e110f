#pragma once
#include "storage/migrations.hpp"

namespace tavio::procedure {
// Case events, tasks and their reminders (tasks and events reference matters).
storage::Schema schema();
}  // namespace tavio::procedure
