#include "storage/migrations.hpp"

#include <string>

namespace tavio::storage {

void migrate(Database& db, std::string_view component, std::span<const Migration> migrations) {
    auto lock = db.lock();
    db.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " component TEXT NOT NULL, number INTEGER NOT NULL, applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,"
        " PRIMARY KEY (component, number))");

    int highestKnown = 0;
    for (const auto& m : migrations) {
        if (m.number <= highestKnown) throw StorageError("migrations of " + std::string(component) + " out of order");
        highestKnown = m.number;
    }

    std::int64_t applied = 0;
    {
        auto q = db.query("SELECT COALESCE(MAX(number), 0) FROM schema_migrations WHERE component = ?");
        q.with(component);
        if (q.next()) applied = q.integer(0);
    }
    if (applied > highestKnown) {
        throw StorageError("the database of " + std::string(component) + " was written by a newer program");
    }

    for (const auto& m : migrations) {
        if (m.number <= applied) continue;
        Transaction tx(db);
        db.exec(m.sql);
        db.query("INSERT INTO schema_migrations (component, number) VALUES (?, ?)").with(component, m.number).run();
        tx.commit();
    }
}

}  // namespace tavio::storage
