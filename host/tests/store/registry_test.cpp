/*
 * Exercises the local case registry against a real database file in a temporary home. It covers
 * creating and migrating the schema, importing candidates keyed by source path, binding cloud ids,
 * editing, deleting and ordering, plus the errors for unusable or locked files. The registry
 * functions are called as the application would call them, and queryText inspects the file
 * directly through its own connection to see what was stored. The fixture gives each test a fresh
 * TempHome, so no registry carries over between tests.
 */
#include "store/registry.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "candidates.hpp"
#include "temp_tree.hpp"

namespace tavio::store {
namespace {

namespace fs = std::filesystem;
using testing::candidate;

// Runs one statement on the registry file with a connection of its own.
std::string queryText(const fs::path& db, const std::string& sql) {
    auto connection = Connection::open(db);
    EXPECT_TRUE(connection.ok());
    auto statement = Statement::prepare(*connection, sql);
    EXPECT_TRUE(statement.ok()) << statement.message();
    auto row = statement->step();
    // Yields the first column of the first row, or an empty string when the statement gives no row
    // or fails, so a missing index compares unequal instead of crashing the test.
    return row.ok() && *row ? statement->columnText(0) : "";
}

// The home lives only as long as each test.
class Registry : public ::testing::Test {
protected:
    testing::TempHome home;
};

TEST_F(Registry, ANewInstallationGetsTheFolderTheFileAndVersion1) {
    auto cases = readCases();
    ASSERT_TRUE(cases.ok()) << cases.message();
    EXPECT_TRUE(cases->empty());
    ASSERT_TRUE(fs::exists(home.database()));
    // The first read creates the folder and file and stamps schema version 1. The column list pins
    // the order in which the table's columns are created.
    EXPECT_EQ(queryText(home.database(), "PRAGMA user_version"), "1");
    EXPECT_EQ(queryText(home.database(), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'cases' "
                                          "AND name = 'cases_latest_modified_idx'"),
              "cases_latest_modified_idx");
    EXPECT_EQ(queryText(home.database(), "SELECT group_concat(name, ',') FROM pragma_table_info('cases')"),
              "id,name,role,stage,source_path,file_count,latest_modified,created_at,cloud_case_id,sync_status");
}

TEST_F(Registry, AVersion0DatabaseGainsTheCloudColumns) {
    fs::create_directories(home.database().parent_path());
    {
        // Writes a table without cloud_case_id and sync_status. The enclosing block closes this
        // connection before readCases opens the file.
        auto old = Connection::open(home.database());
        ASSERT_TRUE(old.ok());
        ASSERT_TRUE(old->execute("CREATE TABLE cases (id TEXT PRIMARY KEY, name TEXT NOT NULL, role TEXT NOT NULL, "
                                 "stage TEXT NOT NULL, source_path TEXT NOT NULL UNIQUE, file_count INTEGER NOT NULL, "
                                 "latest_modified INTEGER, created_at INTEGER NOT NULL);"
                                 "INSERT INTO cases VALUES ('old-1', '旧案件', '被告代理', '二审', '/srv/旧案件', 4, NULL, 1600000000);")
                        .ok());
    }
    // Reading upgrades the old table in place: the old row keeps its values, has no cloud id, is
    // marked pending, and the version becomes 1.
    auto cases = readCases();
    ASSERT_TRUE(cases.ok()) << cases.message();
    ASSERT_EQ(cases->size(), 1u);
    const auto& row = (*cases)[0];
    EXPECT_EQ(row.id, "old-1");
    EXPECT_EQ(row.name, "旧案件");
    EXPECT_EQ(row.latestModified, std::nullopt);
    EXPECT_EQ(row.createdAt, 1600000000);
    EXPECT_EQ(row.cloudCaseId, std::nullopt);
    EXPECT_EQ(row.syncStatus, "pending");
    EXPECT_EQ(queryText(home.database(), "PRAGMA user_version"), "1");
}

TEST_F(Registry, RegisteringAgainRefreshesOnlyTheStatistics) {
    auto first = createOrUpdateCases({candidate("/srv/甲案", "甲公司诉乙公司", true, 3, 1700000000)});
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_EQ(first->created, 1u);
    const LocalCase original = first->cases.at(0);
    ASSERT_TRUE(bindCloudCases({{original.id, "cloud-7"}}).ok());

    // The same source path comes with a new random id and a different name, role and stage. The
    // path alone decides that this is the existing case.
    auto again = candidate("/srv/甲案", "另一个名字", true, 9, 1710000000);
    again.role = "被告代理";
    again.stage = "执行";
    auto second = createOrUpdateCases({again});
    ASSERT_TRUE(second.ok()) << second.message();
    EXPECT_EQ(second->created, 0u);
    EXPECT_EQ(second->updated, 1u);
    ASSERT_EQ(second->cases.size(), 1u);
    const auto& row = second->cases[0];
    // The id, labels, creation time and cloud binding survive; only the file count and latest time
    // are refreshed.
    EXPECT_EQ(row.id, original.id);
    EXPECT_EQ(row.name, "甲公司诉乙公司");
    EXPECT_EQ(row.role, "原告代理");
    EXPECT_EQ(row.stage, "一审");
    EXPECT_EQ(row.createdAt, original.createdAt);
    EXPECT_EQ(row.cloudCaseId, "cloud-7");
    EXPECT_EQ(row.syncStatus, "synced");
    EXPECT_EQ(row.fileCount, 9);
    EXPECT_EQ(row.latestModified, 1710000000);
}

TEST_F(Registry, UnselectedCandidatesAreSkippedAndNotReturned) {
    auto result = createOrUpdateCases({candidate("/srv/a", "a"), candidate("/srv/b", "b", false), candidate("/srv/c", "c")});
    ASSERT_TRUE(result.ok());
    // The unselected candidate counts as skipped, is left out of the returned cases and is not
    // stored.
    EXPECT_EQ(result->created, 2u);
    EXPECT_EQ(result->skipped, 1u);
    ASSERT_EQ(result->cases.size(), 2u);
    auto all = readCases();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->size(), 2u);
}

TEST_F(Registry, AFailedImportStoresNothingOfTheCall) {
    auto existing = createOrUpdateCases({candidate("/srv/a", "a")});
    ASSERT_TRUE(existing.ok());
    auto clash = candidate("/srv/c", "c");
    clash.id = existing->cases.at(0).id;  // an id that is taken by another folder
    // /srv/b comes first and would insert fine, but the clash aborts the whole call, so no new row
    // is kept.
    auto result = createOrUpdateCases({candidate("/srv/b", "b"), clash});
    ASSERT_FALSE(result.ok());
    // The message ends with the database's own error text after the prefix.
    EXPECT_EQ(result.message(), "写入案件索引失败：UNIQUE constraint failed: cases.id");
    auto all = readCases();
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0].sourcePath, "/srv/a");
}

TEST_F(Registry, BindingKeepsTheMatchesAndReportsTheMisses) {
    auto created = createOrUpdateCases({candidate("/srv/a", "a"), candidate("/srv/b", "b")});
    ASSERT_TRUE(created.ok());
    const std::string kept = created->cases.at(0).id;
    const std::string deleted = created->cases.at(1).id;
    ASSERT_TRUE(deleteCase(deleted).ok());

    auto bound = bindCloudCases({{kept, "cloud-1"}, {deleted, "cloud-2"}});
    // One miss makes the call fail, yet the matching binding is still written, as the read below
    // shows.
    ASSERT_FALSE(bound.ok());
    EXPECT_EQ(bound.message(), "有 1 条云端绑定未命中本地案件（可能已被删除），重新导入同一文件夹可补齐");
    auto all = readCases();
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0].cloudCaseId, "cloud-1");
    EXPECT_EQ((*all)[0].syncStatus, "synced");
}

TEST_F(Registry, UpdateChangesOnlyTheGivenFields) {
    auto created = createOrUpdateCases({candidate("/srv/a", "甲案")});
    ASSERT_TRUE(created.ok());
    const std::string id = created->cases.at(0).id;
    // nullopt leaves a field as it is, so these two calls change the stage and then the name.
    ASSERT_TRUE(updateCaseFields(id, std::nullopt, "二审").ok());
    ASSERT_TRUE(updateCaseFields(id, "甲案（改）", std::nullopt).ok());
    auto all = readCases();
    ASSERT_TRUE(all.ok());
    EXPECT_EQ((*all)[0].name, "甲案（改）");
    EXPECT_EQ((*all)[0].stage, "二审");

    auto missing = updateCaseFields("no-such-id", "x", std::nullopt);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "本地案件不存在");
    // Updating a missing id is an error, while deleting one succeeds.
    EXPECT_TRUE(deleteCase("no-such-id").ok());
}

TEST_F(Registry, ListsNewestFirstByLatestModifiedElseCreation) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    auto created = createOrUpdateCases({
        candidate("/srv/old", "old", true, 1, 1000),
        candidate("/srv/undated", "undated", true, 1, std::nullopt),  // sorts by its creation time
        candidate("/srv/future", "future", true, 1, now + 86400),
        candidate("/srv/middle", "middle", true, 1, now - 86400),
    });
    ASSERT_TRUE(created.ok());
    std::vector<std::string> names;
    for (const auto& c : created->cases) names.push_back(c.name);
    // The undated case sorts by its creation time, about now, which lies between now - 86400 and
    // now + 86400. That gives future, undated, middle, old.
    EXPECT_EQ(names, (std::vector<std::string>{"future", "undated", "middle", "old"}));
}

TEST_F(Registry, OpeningFailuresAreReportedWithoutTouchingTheFile) {
    // Data folder below a regular file.
    {
        testing::TempDir tmp;
        testing::writeFile(tmp / "file");
        // A data home below a regular file makes creating the data folder fail with ENOTDIR, whose
        // text ends the message.
        testing::ScopedEnv data("XDG_DATA_HOME", (tmp / "file/data").string());
        auto cases = readCases();
        ASSERT_FALSE(cases.ok());
        EXPECT_EQ(cases.message(), "无法创建应用数据目录：Not a directory");
    }
    // A file that is not a database is left as it is.
    testing::writeFile(home.database(), "these are not the bytes of a database, but they are long enough");
    auto cases = readCases();
    ASSERT_FALSE(cases.ok());
    EXPECT_EQ(cases.message(), "读取本地数据库版本失败：file is not a database");
    std::ifstream in(home.database());
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes are compared afterwards to show the failed open neither rewrote nor removed the
    // file.
    EXPECT_EQ(content, "these are not the bytes of a database, but they are long enough");
}

TEST_F(Registry, ALockedDatabaseIsWaitedForUpToThreeSeconds) {
    ASSERT_TRUE(readCases().ok());
    auto other = Connection::open(home.database());
    ASSERT_TRUE(other.ok());

    // Released after half a second: the import waits and succeeds.
    ASSERT_TRUE(other->execute("BEGIN IMMEDIATE").ok());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(other->execute("COMMIT").ok());
    });
    // Blocks on the lock, then proceeds once the thread commits after about 500 ms.
    auto waited = createOrUpdateCases({candidate("/srv/a", "a")});
    release.join();
    EXPECT_TRUE(waited.ok()) << waited.message();

    // Held for longer: the import fails with the busy error and stores nothing.
    ASSERT_TRUE(other->execute("BEGIN IMMEDIATE").ok());
    const auto started = std::chrono::steady_clock::now();
    auto refused = createOrUpdateCases({candidate("/srv/b", "b")});
    const auto waitedFor = std::chrono::steady_clock::now() - started;
    // Rolled back before the checks below, so a failing assertion cannot leave the lock held for
    // readCases.
    ASSERT_TRUE(other->execute("ROLLBACK").ok());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "无法开始本地事务：database is locked");
    // The bound is just below three seconds, so the check still passes when the measured wait
    // comes out slightly short of the limit.
    EXPECT_GE(waitedFor, std::chrono::milliseconds(2900));
    auto all = readCases();
    ASSERT_TRUE(all.ok());
    // Only /srv/a, from the first import, is stored.
    EXPECT_EQ(all->size(), 1u);
}

}  // namespace
}  // namespace tavio::store
