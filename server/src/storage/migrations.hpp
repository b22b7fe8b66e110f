#pragma once
// Numbered schema migrations. Each component (iam, main, the shared conventions) owns its
// own list; the store records which numbers of which component have run, so components
// added later migrate independently and a number never runs twice.

#include <span>
#include <string_view>

#include "storage/database.hpp"

namespace tavio::storage {

struct Migration {
    int number;
    std::string_view sql;
};

// Applies, in one transaction each, the migrations of `component` not yet recorded.
// Numbers must ascend; a database written by a newer program (a recorded number above the
// highest known one) is refused rather than silently used.
void migrate(Database& db, std::string_view component, std::span<const Migration> migrations);

}  // namespace tavio::storage
