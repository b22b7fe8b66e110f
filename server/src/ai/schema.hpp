#pragma once
#include "storage/migrations.hpp"

namespace tavio::ai {

// Conversations, their messages, runs and each run's events.
storage::Schema schema();

}  // namespace tavio::ai
