#pragma once
// Numbered schema migrations. Each route family owns one schema: its component name and
// its numbered list. The store records which numbers of which component have run, so
// families added later migrate independently and a number never runs twice. The
// composition root lists every schema once, in the order their tables depend on each other.

#include <span>
#include <string_view>

namespace tavio::storage {

class Database;

struct Migration {
    int number;
    std::string_view sql;
};

struct Schema {
    std::string_view component;
    std::span<const Migration> migrations;
};

// Applies, in one transaction each, the migrations of each schema not yet recorded, schema
// after schema. Numbers must ascend; a database written by a newer program (a recorded
// number above the highest known one) is refused rather than silently used.
void migrate(Database& db, std::span<const Schema> schemas);

}  // namespace tavio::storage
