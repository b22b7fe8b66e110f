// The store: schemas applied in order and never twice, transactions that nest, the one paged
// list, and readers beside the writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "storage/database.hpp"
#include "storage/migrations.hpp"
#include "storage/paged_list.hpp"

namespace {

using namespace tavio::storage;

constexpr std::array kNotes = {
    Migration{1, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL)"},
    Migration{2, "ALTER TABLE notes ADD COLUMN seq INTEGER NOT NULL DEFAULT 0"},
};
// Refers to notes: only works after it.
constexpr std::array kTags = {
    Migration{1, "CREATE TABLE tags (note_id INTEGER NOT NULL REFERENCES notes(id), tag TEXT NOT NULL)"},
};
const Schema kSchemas[] = {{"notes", kNotes}, {"tags", kTags}};

// A store file in the temporary folder, removed with its log and log index before and after.
struct TempStore {
    explicit TempStore(const std::string& name)
        : file((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".db")).string()) {
        remove();
    }
    ~TempStore() { remove(); }
    void remove() const {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    }
    std::string file;
};

std::int64_t count(Connection& db, std::string_view table) {
    auto q = db.query("SELECT COUNT(*) FROM " + std::string(table));
    q.next();
    return q.integer(0);
}
std::int64_t count(Connection&& db, std::string_view table) { return count(db, table); }
std::int64_t count(Database& database, std::string_view table) { return count(database.lock(), table); }

TEST(Storage, MigratesInOrderOnceAndRefusesNewerOrUnorderedLists) {
    TempStore store("tavio-storage");
    {
        Database db(store.file, kSchemas);
        EXPECT_EQ(count(db, "schema_migrations"), 3);
    }
    {
        Database again(store.file, kSchemas);  // nothing runs twice ("ALTER ... ADD COLUMN" would fail)
        EXPECT_EQ(count(again, "schema_migrations"), 3);
    }
    // A program that knows fewer migrations than the file has refuses to open it.
    const Schema older[] = {{"notes", std::span(kNotes).first(1)}};
    EXPECT_THROW(Database(store.file, older), StorageError);
    // Owner-only: the store holds password and session digests.
    auto perms = std::filesystem::status(store.file).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    constexpr std::array unordered = {Migration{2, "SELECT 1"}, Migration{1, "SELECT 1"}};
    const Schema bad[] = {{"bad", unordered}};
    EXPECT_THROW(Database(":memory:", bad), StorageError);
}

TEST(Storage, InnerTransactionsAreSavepointsOfTheOuterOne) {
    Database database(":memory:", kSchemas);
    {
        auto db = database.lock();
        auto outer = db.transaction();
        db.query("INSERT INTO notes (body) VALUES ('kept')").run();
        {
            auto inner = db.transaction();
            db.query("INSERT INTO notes (body) VALUES ('undone')").run();
        }  // rolled back alone
        {
            auto inner = db.transaction();
            db.query("INSERT INTO notes (body) VALUES ('committed inside')").run();
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(database, "notes"), 2);
    {
        auto db = database.lock();
        auto outer = db.transaction();
        auto inner = db.transaction();
        db.query("INSERT INTO notes (body) VALUES ('lost with the outer one')").run();
        inner.commit();
    }
    EXPECT_EQ(count(database, "notes"), 2);
}

TEST(Storage, PagedListCountsPagesAndMaps) {
    Database database(":memory:", kSchemas);
    {
        auto db = database.lock();
        for (int i = 1; i <= 5; ++i) db.query("INSERT INTO notes (body, seq) VALUES (?, ?)").with("n" + std::to_string(i), i).run();
        db.query("INSERT INTO notes (body, seq) VALUES ('other', 9)").run();
    }
    struct Case {
        std::int64_t current, pageSize;
        std::vector<std::string> records;
    } cases[] = {
        {1, 2, {"n1", "n2"}},
        {3, 2, {"n5"}},
        {4, 2, {}},  // past the end: empty page, same total
        {1, 100, {"n1", "n2", "n3", "n4", "n5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.pageSize));
        auto db = database.lock();
        auto body = pagedList(
            db, Page{c.current, c.pageSize},
            {.count = "SELECT COUNT(*) FROM notes WHERE body LIKE ?",
             .rows = "SELECT body FROM notes WHERE body LIKE ? ORDER BY seq"},
            [](const Query& row) { return row.text(0); }, "n%");
        EXPECT_EQ(body["total"], 5);
        EXPECT_EQ(body["current"], c.current);
        EXPECT_EQ(body["pageSize"], c.pageSize);
        EXPECT_EQ(body["records"], nlohmann::json(c.records));
    }
}

// Readers run beside a writer that adds notes in pairs, one pair per transaction: every read
// sees whole pairs only, and the same count for as long as it holds its reader. Eight reading
// threads share four readers, so some wait for one to come free.
TEST(Storage, ReadersSeeOnlyWholeTransactionsWhileTheWriterWorks) {
    TempStore store("tavio-readers");
    {
        Database database(store.file, kSchemas);
        constexpr int kPairs = 300;
        std::atomic<bool> writing{true};
        std::atomic<int> reads{0};
        std::thread writer([&] {
            for (int i = 0; i < kPairs; ++i) {
                auto db = database.lock();
                auto tx = db.transaction();
                db.query("INSERT INTO notes (body, seq) VALUES ('first', ?)").with(i).run();
                db.query("INSERT INTO notes (body, seq) VALUES ('second', ?)").with(i).run();
                tx.commit();
            }
            writing = false;
        });
        std::vector<std::thread> readers;
        std::vector<std::string> faults(8);
        for (std::size_t r = 0; r < faults.size(); ++r) {
            readers.emplace_back([&, r] {
                std::int64_t last = 0;
                while (writing || reads < 50) {
                    auto db = database.read();
                    std::int64_t before = count(db, "notes");
                    std::this_thread::yield();
                    std::int64_t after = count(database.read(), "notes");  // the same reader again
                    if (before % 2 != 0) faults[r] = "half a transaction: " + std::to_string(before);
                    if (after != before) faults[r] = "the snapshot moved within one read";
                    if (before < last) faults[r] = "a later read saw less";
                    last = before;
                    ++reads;
                }
            });
        }
        writer.join();
        for (auto& t : readers) t.join();
        for (const auto& fault : faults) EXPECT_EQ(fault, "");
        EXPECT_EQ(count(database.read(), "notes"), 2 * kPairs);
    }
}

// The writer's holder reads through the writer (its own changes, no wait for a reader), a
// reader's holder may take the writer, and a reader cannot write.
TEST(Storage, ReadingWhileHoldingTheWriterNeitherWaitsNorMissesItsOwnChanges) {
    TempStore store("tavio-read-write");
    {
        Database database(store.file, kSchemas, 1);
        std::optional<Connection> held = database.read();  // this thread holds the only reader
        EXPECT_THROW(held->query("INSERT INTO notes (body) VALUES ('x')").run(), StorageError);
        EXPECT_THROW((void)held->transaction(), std::logic_error);
        {
            auto db = database.lock();
            auto tx = db.transaction();
            db.query("INSERT INTO notes (body) VALUES ('uncommitted')").run();
            EXPECT_EQ(count(database.read(), "notes"), 1);
            // Another thread waits for the one reader, and sees only what is committed.
            std::int64_t seen = -1;
            std::thread other([&] { seen = count(database.read(), "notes"); });
            EXPECT_EQ(count(*held, "notes"), 0);
            tx.commit();
            held.reset();
            other.join();
            EXPECT_EQ(seen, 1);
        }
    }
}

// A read may be kept for as long as the store's generation is the one it was read at: the
// generation grows whenever the writer is given back after a change (a rolled-back one too),
// a reader keeps the generation of its snapshot, and the writer with changes of its own in
// hand has none.
TEST(Storage, GenerationGrowsWithEveryChangeGivenBack) {
    TempStore store("tavio-generation");
    {
        Database database(store.file, kSchemas, 1);
        auto start = database.generation();
        { auto db = database.lock(); EXPECT_EQ(db.generation(), start); }
        EXPECT_EQ(database.generation(), start);  // taken and given back without a change

        std::optional<Connection> reader = database.read();
        EXPECT_EQ(reader->generation(), start);
        EXPECT_EQ(count(*reader, "notes"), 0);
        std::thread([&] {
            auto db = database.lock();
            db.query("INSERT INTO notes (body) VALUES ('a')").run();
            EXPECT_EQ(db.generation(), std::nullopt);
        }).join();
        EXPECT_GT(database.generation(), start);
        EXPECT_EQ(reader->generation(), start);  // the snapshot still holds what it read
        EXPECT_EQ(count(*reader, "notes"), 0);
        reader.reset();
        EXPECT_EQ(database.read().generation(), database.generation());

        auto afterInsert = database.generation();
        {
            auto db = database.lock();
            auto tx = db.transaction();
            EXPECT_EQ(db.generation(), std::nullopt);
            db.query("DELETE FROM notes").run();
        }  // rolled back
        EXPECT_GT(database.generation(), afterInsert);
        EXPECT_EQ(count(database, "notes"), 1);
    }
}

}  // namespace
