#pragma once
#include "storage/migrations.hpp"

namespace tavio::matters {

// The tables of matters and of what a container holds: proceedings, parties, notes, work
// records, the case overview and adopted conclusions.
storage::Schema schema();

}  // namespace tavio::matters
