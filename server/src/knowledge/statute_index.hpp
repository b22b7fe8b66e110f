#pragma once
// The corpus in SQLite FTS5 with the trigram tokenizer: Chinese substrings are found without
// a word segmenter. The index is built once per corpus: in the data folder, in a file named
// by the corpus digest (so a new corpus builds a new file and an old one is never misread),
// or in memory for a service that keeps nothing. Searches run on a small pool of read
// connections so that concurrent clients do not queue behind one another.

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "knowledge/corpus.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tavio::knowledge {

class StatuteIndex {
public:
    // `folder` empty keeps the index in memory.
    StatuteIndex(const Corpus& corpus, const std::filesystem::path& folder, int connections = 4);
    ~StatuteIndex();
    StatuteIndex(const StatuteIndex&) = delete;
    StatuteIndex& operator=(const StatuteIndex&) = delete;

    // Corpus positions of the articles whose text contains `term` (two characters or more).
    std::vector<std::size_t> rowsContaining(std::u32string_view term);

    // How the index came to be: built now (and how long it took) or opened from the folder.
    bool builtNow() const { return builtNow_; }
    std::chrono::milliseconds openTime() const { return openTime_; }

private:
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* match = nullptr;
        sqlite3_stmt* like = nullptr;
    };
    void build(sqlite3* db);
    Connection openConnection(const std::string& name, int flags);

    const Corpus& corpus_;
    std::vector<Connection> all_;
    std::vector<Connection*> free_;
    std::mutex mutex_;
    std::condition_variable available_;
    bool builtNow_ = false;
    std::chrono::milliseconds openTime_{0};
    // Articles by each pair of Han characters in their text. Two characters are below the
    // trigram size, so the index could only scan every text for them; this answers at once.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> bigramRows_;
};

}  // namespace tavio::knowledge
