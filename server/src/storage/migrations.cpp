#include "storage/migrations.hpp"

#include <string>

#include "storage/database.hpp"

namespace tavio::storage {

namespace {
void migrateOne(Connection& db, const Schema& schema) {
    std::string component(schema.component);
    int highestKnown = 0;
    for (const auto& m : schema.migrations) {
        if (m.number <= highestKnown) throw StorageError("migrations of " + component + " out of order");
        highestKnown = m.number;
    }

    std::int64_t applied = 0;
    {
        auto q = db.query("SELECT COALESCE(MAX(number), 0) FROM schema_migrations WHERE component = ?");
        q.with(component);
        if (q.next()) applied = q.integer(0);
    }
    if (applied > highestKnown) throw StorageError("the database of " + component + " was written by a newer program");

    for (const auto& m : schema.migrations) {
        if (m.number <= applied) continue;
        auto tx = db.transaction();
        db.exec(m.sql);
        db.query("INSERT INTO schema_migrations (component, number) VALUES (?, ?)").with(component, m.number).run();
        tx.commit();
    }
}
}  // namespace

void migrate(Database& database, std::span<const Schema> schemas) {
    auto db = database.lock();
    db.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " component TEXT NOT NULL, number INTEGER NOT NULL, applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,"
        " PRIMARY KEY (component, number))");
    for (const auto& schema : schemas) migrateOne(db, schema);
}

}  // namespace tavio::storage
