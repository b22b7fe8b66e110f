/*
 * Keeps the registry of case folders in an SQLite database inside the application data folder.
 * Each public operation opens its own connection through openWithSchema, which first brings the
 * schema to version 1, and then works on the cases table. createOrUpdateCases inserts or refreshes
 * rows keyed by source path, and bindCloudCases records cloud ids. updateCaseFields and deleteCase
 * change single rows, and readCases returns every row in registry order.
 */
#include "store/registry.hpp"

#include <chrono>
#include <set>
#include <system_error>

#include "core/user_folders.hpp"

namespace tavio::store {

namespace {

// When a connection meets a lock held by another connection, it waits up to this many milliseconds
// before failing.
constexpr int kBusyTimeoutMs = 3000;

// Version 0 databases were created without the cloud columns; the migration adds them.
constexpr const char* kCreateSchema = R"sql(
CREATE TABLE IF NOT EXISTS cases (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  stage TEXT NOT NULL,
  source_path TEXT NOT NULL UNIQUE,
  file_count INTEGER NOT NULL,
  latest_modified INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS cases_latest_modified_idx ON cases(latest_modified DESC);
)sql";

// These run on every migration. On a database that already has a column, the statement fails with
// a duplicate-column error, which initializeSchema tolerates. The default fills existing rows with
// 'pending'.
constexpr const char* kAddedColumns[] = {
    "ALTER TABLE cases ADD COLUMN cloud_case_id TEXT",
    "ALTER TABLE cases ADD COLUMN sync_status TEXT NOT NULL DEFAULT 'pending'",
};

// Registry order: newest first by the row's own time; ties keep insertion order.
constexpr std::string_view kSelectCases =
    "SELECT id, name, role, stage, source_path, file_count, latest_modified, created_at, cloud_case_id, "
    "sync_status FROM cases ORDER BY COALESCE(latest_modified, created_at) DESC, rowid ASC";

std::int64_t nowSeconds() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    // A clock set before the epoch gives 0 rather than a negative time.
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

Error withDetail(const char* message, const Error& error) { return Error{message + error.message}; }

// A row whose stored values do not have the types of the schema is reported, not guessed.
Result<LocalCase> readRow(const Statement& row) {
    constexpr const char* kColumns[] = {"id", "name", "role", "stage", "source_path", "file_count",
                                        "latest_modified", "created_at", "cloud_case_id", "sync_status"};
    // A column passes when it has the expected storage type, or when it is NULL where NULL is
    // allowed; the error names the column.
    const auto expect = [&](int column, int type, bool nullable) -> Result<void> {
        const int actual = row.columnType(column);
        if (actual == type || (nullable && actual == SQLITE_NULL)) return {};
        return fail(std::string("列 ") + kColumns[column] + " 的值类型不对");
    };
    // Columns 0–4 and 9 must be non-null text, 5 and 7 non-null integers, 6 a nullable integer and
    // 8 nullable text.
    for (int textColumn : {0, 1, 2, 3, 4, 9}) {
        if (auto ok = expect(textColumn, SQLITE_TEXT, false); !ok) return ok.error();
    }
    for (auto [column, nullable] : {std::pair{5, false}, std::pair{6, true}, std::pair{7, false}}) {
        if (auto ok = expect(column, SQLITE_INTEGER, nullable); !ok) return ok.error();
    }
    if (auto ok = expect(8, SQLITE_TEXT, true); !ok) return ok.error();

    LocalCase c;
    c.id = row.columnText(0);
    c.name = row.columnText(1);
    c.role = row.columnText(2);
    c.stage = row.columnText(3);
    c.sourcePath = row.columnText(4);
    c.fileCount = row.columnInt64(5);
    if (row.columnType(6) != SQLITE_NULL) c.latestModified = row.columnInt64(6);
    c.createdAt = row.columnInt64(7);
    if (row.columnType(8) != SQLITE_NULL) c.cloudCaseId = row.columnText(8);
    c.syncStatus = row.columnText(9);
    return c;
}

Result<Connection> openWithSchema() {
    auto connection = openDatabase();
    if (!connection) return connection;
    if (auto ready = initializeSchema(*connection); !ready) return ready.error();
    return connection;
}

}  // namespace

Result<Connection> openDatabase() {
    auto folder = core::applicationDataFolder();
    if (!folder) return withDetail("无法确定应用数据目录：", folder.error());
    std::error_code ec;
    // create_directories succeeds when the folder already exists, so ec is set only on a real
    // failure.
    std::filesystem::create_directories(*folder, ec);
    if (ec) return fail("无法创建应用数据目录：" + ec.message());
    auto connection = Connection::open(*folder / kDatabaseFileName);
    if (!connection) return withDetail("无法打开本地案件数据库：", connection.error());
    if (auto set = connection->setBusyTimeout(kBusyTimeoutMs); !set) {
        return withDetail("设置数据库等待超时失败：", set.error());
    }
    return connection;
}

namespace {

Result<std::int64_t> schemaVersion(Connection& connection) {
    auto versionQuery = Statement::prepare(connection, "PRAGMA user_version");
    if (!versionQuery) return withDetail("读取本地数据库版本失败：", versionQuery.error());
    auto hasRow = versionQuery->step();
    if (!hasRow) return withDetail("读取本地数据库版本失败：", hasRow.error());
    return *hasRow ? versionQuery->columnInt64(0) : 0;
}

}  // namespace

Result<void> initializeSchema(Connection& connection) {
    auto version = schemaVersion(connection);
    if (!version) return version.error();
    // On this path a migrated database returns without taking a write lock.
    if (*version >= 1) return {};

    // Several programs may start on a new registry at once. The migration runs in one
    // write transaction that waits for the others (a read lock kept while upgrading to
    // write would fail at once with "database is locked"), and the version is read
    // again inside it: whoever comes second finds the work done.
    auto transaction = Transaction::begin(connection);
    if (!transaction) return withDetail("初始化本地案件数据库失败：", transaction.error());
    version = schemaVersion(connection);
    if (!version) return version.error();
    if (*version >= 1) return {};
    // IF NOT EXISTS leaves an existing version 0 table as it is, so such a database only gets the
    // added columns.
    if (auto created = connection.execute(kCreateSchema); !created) {
        return withDetail("初始化本地案件数据库失败：", created.error());
    }
    for (const char* statement : kAddedColumns) {
        auto added = connection.execute(statement);
        // Only a duplicate-column failure is ignored, recognised by its message text, so a column
        // that is already present does not stop the migration.
        if (!added && added.message().find("duplicate column") == std::string::npos) {
            return withDetail("迁移本地数据库失败：", added.error());
        }
    }
    // The version is written inside the same transaction, so the table, the columns and the
    // version commit together.
    if (auto set = connection.execute("PRAGMA user_version = 1"); !set) {
        return withDetail("写入本地数据库版本失败：", set.error());
    }
    if (auto committed = transaction->commit(); !committed) {
        return withDetail("初始化本地案件数据库失败：", committed.error());
    }
    return {};
}

Result<std::vector<LocalCase>> queryCases(Connection& connection) {
    auto statement = Statement::prepare(connection, kSelectCases);
    if (!statement) return withDetail("读取案件列表失败：", statement.error());
    std::vector<LocalCase> cases;
    for (;;) {
        auto hasRow = statement->step();
        if (!hasRow) return withDetail("查询案件列表失败：", hasRow.error());
        // step yields false once the rows run out; any row that fails readRow aborts the whole
        // read.
        if (!*hasRow) break;
        auto row = readRow(*statement);
        if (!row) return withDetail("解析案件列表失败：", row.error());
        cases.push_back(std::move(*row));
    }
    return cases;
}

Result<std::vector<LocalCase>> readCases() {
    auto connection = openWithSchema();
    if (!connection) return connection.error();
    return queryCases(*connection);
}

Result<ImportCommitResult> createOrUpdateCases(const std::vector<scanner::CaseCandidate>& candidates) {
    auto connection = openWithSchema();
    if (!connection) return connection.error();

    ImportCommitResult result;
    std::vector<const scanner::CaseCandidate*> kept;
    for (const auto& c : candidates) {
        if (c.selected) kept.push_back(&c);
    }
    // Unselected candidates are counted as skipped without touching the database.
    result.skipped = candidates.size() - kept.size();

    auto transaction = Transaction::begin(*connection);
    if (!transaction) return withDetail("无法开始本地事务：", transaction.error());

    auto lookup = Statement::prepare(*connection, "SELECT 1 FROM cases WHERE source_path = ?1");
    if (!lookup) return withDetail("检查案件索引失败：", lookup.error());
    // On a source_path conflict only file_count and latest_modified change. The stored id, name,
    // role, stage and created_at stay, so a re-import keeps the id given at first registration.
    auto upsert = Statement::prepare(*connection,
                                     "INSERT INTO cases (id, name, role, stage, source_path, file_count, "
                                     "latest_modified, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                                     "ON CONFLICT(source_path) DO UPDATE SET file_count = excluded.file_count, "
                                     "latest_modified = excluded.latest_modified");
    if (!upsert) return withDetail("写入案件索引失败：", upsert.error());

    // One timestamp serves the whole batch, so every row created here shares the same created_at.
    const std::int64_t createdAt = nowSeconds();
    for (const auto* c : kept) {
        lookup->reset();
        auto bound = lookup->bind(1, std::string_view(c->sourcePath));
        if (!bound) return withDetail("检查案件索引失败：", bound.error());
        // The lookup must run before the upsert: afterwards the row always exists, and created and
        // updated could no longer be told apart.
        auto found = lookup->step();
        if (!found) return withDetail("检查案件索引失败：", found.error());

        upsert->reset();
        // The braced list evaluates all eight binds left to right before any result is checked;
        // the first failed bind is then reported.
        for (auto step : {upsert->bind(1, std::string_view(c->id)), upsert->bind(2, std::string_view(c->suggestedName)),
                          upsert->bind(3, std::string_view(c->role)), upsert->bind(4, std::string_view(c->stage)),
                          upsert->bind(5, std::string_view(c->sourcePath)),
                          upsert->bind(6, static_cast<std::int64_t>(c->fileCount)),
                          upsert->bind(7, c->latestModified), upsert->bind(8, createdAt)}) {
            if (!step) return withDetail("写入案件索引失败：", step.error());
        }
        if (auto written = upsert->step(); !written) return withDetail("写入案件索引失败：", written.error());
        // Two selected candidates with the same source path give created 1 and updated 1, since
        // the first insert is visible to the second lookup in the same transaction.
        if (*found) {
            ++result.updated;
        } else {
            ++result.created;
        }
    }
    if (auto committed = transaction->commit(); !committed) {
        return withDetail("保存案件索引失败：", committed.error());
    }

    // The rows are read back after commit and filtered to the kept paths, so the result carries
    // the stored ids and names, in registry order.
    auto all = queryCases(*connection);
    if (!all) return all.error();
    std::set<std::string> keptPaths;
    for (const auto* c : kept) keptPaths.insert(c->sourcePath);
    for (auto& row : *all) {
        if (keptPaths.count(row.sourcePath) != 0) result.cases.push_back(std::move(row));
    }
    return result;
}

Result<void> bindCloudCases(const std::vector<CloudCaseBinding>& bindings) {
    auto connection = openWithSchema();
    if (!connection) return connection.error();
    auto transaction = Transaction::begin(*connection);
    if (!transaction) return withDetail("无法开始同步事务：", transaction.error());
    auto update = Statement::prepare(
        *connection, "UPDATE cases SET cloud_case_id = ?1, sync_status = 'synced' WHERE id = ?2");
    if (!update) return withDetail("保存云端案件编号失败：", update.error());

    std::size_t missing = 0;
    for (const auto& binding : bindings) {
        update->reset();
        for (auto step : {update->bind(1, std::string_view(binding.cloudCaseId)),
                          update->bind(2, std::string_view(binding.localCaseId))}) {
            if (!step) return withDetail("保存云端案件编号失败：", step.error());
        }
        if (auto done = update->step(); !done) return withDetail("保存云端案件编号失败：", done.error());
        // A change count of zero after the UPDATE means no case has that local id.
        if (connection->changes() == 0) ++missing;
    }
    if (auto committed = transaction->commit(); !committed) {
        return withDetail("保存同步状态失败：", committed.error());
    }
    // Bindings that matched are already committed when this error is returned: with three bindings
    // and one unknown id, two are saved and the message counts 1.
    if (missing > 0) {
        return fail("有 " + std::to_string(missing) + " 条云端绑定未命中本地案件（可能已被删除），重新导入同一文件夹可补齐");
    }
    return {};
}

Result<void> updateCaseFields(const std::string& id, const std::optional<std::string>& name,
                              const std::optional<std::string>& stage) {
    auto connection = openWithSchema();
    if (!connection) return connection.error();
    auto update = Statement::prepare(*connection,
                                     "UPDATE cases SET name = COALESCE(?1, name), stage = COALESCE(?2, stage) "
                                     "WHERE id = ?3");
    if (!update) return withDetail("更新本地案件失败：", update.error());
    for (auto step : {update->bind(1, name), update->bind(2, stage), update->bind(3, std::string_view(id))}) {
        if (!step) return withDetail("更新本地案件失败：", step.error());
    }
    if (auto done = update->step(); !done) return withDetail("更新本地案件失败：", done.error());
    // An unknown id is reported as an error rather than passed over.
    if (connection->changes() == 0) return fail("本地案件不存在");
    return {};
}

Result<void> deleteCase(const std::string& id) {
    auto connection = openWithSchema();
    if (!connection) return connection.error();
    auto remove = Statement::prepare(*connection, "DELETE FROM cases WHERE id = ?1");
    if (!remove) return withDetail("移除本地案件失败：", remove.error());
    if (auto bound = remove->bind(1, std::string_view(id)); !bound) return withDetail("移除本地案件失败：", bound.error());
    if (auto done = remove->step(); !done) return withDetail("移除本地案件失败：", done.error());
    // An id that matches no row is not reported; the call still succeeds.
    return {};
}

}  // namespace tavio::store
