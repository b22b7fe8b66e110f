// Two-character search pieces of matters stored before the pieces table existed: the
// migration that adds the table fills it from the titles, case numbers, courts and sides,
// lower-cased as LIKE compares them, and leaves deleted matters out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "matters/schema.hpp"
#include "storage/database.hpp"

namespace {

namespace fs = std::filesystem;
using tavio::storage::Database;
using tavio::storage::Schema;

class PairsMigration : public ::testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("tavio-pairs-" + std::to_string(::getpid()) + ".db");
    void TearDown() override {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    }
};

std::int64_t matches(Database& database, const std::string& pair) {
    auto db = database.lock();
    auto q = db.query(
        "SELECT COUNT(*) FROM matters m WHERE m.deleted_at IS NULL AND m.seq IN"
        " (SELECT seq FROM matter_pairs WHERE pair = lower(?))");
    q.with(pair);
    return q.next() ? q.integer(0) : -1;
}

TEST_F(PairsMigration, FillsThePiecesOfMattersStoredBefore) {
    Schema full = tavio::matters::schema();
    {
        Schema first{full.component, full.migrations.first(1)};
        Database database(file.string(), std::span(&first, 1));
        auto db = database.lock();
        auto add = db.query(
            "INSERT INTO matters (id, tenant_id, title, case_type, role, case_no, court, our_party, counterparty,"
            " created_by, created_at, updated_at, deleted_at) VALUES (?, 't', ?, 'civil', 'plaintiff', ?, ?, ?, ?, 'u',"
            " '2025-01-01', '2025-01-01', ?)");
        add.with("a", "张三诉李四借款纠纷", "(2025)京0105民初1号", "北京市朝阳区人民法院", "张三", "Acme公司",
                 tavio::storage::Null{})
            .run();
        db.query("INSERT INTO matters (id, tenant_id, title, case_type, role, created_by, created_at, updated_at,"
                 " deleted_at) VALUES ('b', 't', '回收站里的买卖', 'civil', 'plaintiff', 'u', '2025-01-01', '2025-01-01',"
                 " '2025-02-01')")
            .run();
    }
    Database database(file.string(), std::span(&full, 1));
    struct Case {
        const char* pair;
        std::int64_t found;
    } cases[] = {
        {"借款", 1}, {"京0", 1}, {"朝阳", 1}, {"cm", 1}, {"CM", 1}, {"e公", 1},
        {"买卖", 0},  // only in a deleted matter
        {"诉讼", 0},  // not in any text
    };
    for (const auto& c : cases) EXPECT_EQ(matches(database, c.pair), c.found) << c.pair;
}

}  // namespace
