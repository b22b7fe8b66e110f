#pragma once
#include "storage/migrations.hpp"

namespace tavio::documents {
// Documents with their versions and drafting runs, and the firm's derived templates.
storage::Schema schema();
}  // namespace tavio::documents
