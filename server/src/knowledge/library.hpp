#pragma once
// Statute search: a question or keywords in, ranked articles out. Candidates come from the
// full-text index; each is scored with BM25 over the question's terms (term weight by
// rarity, saturating term frequency, length normalisation), then by how much of the
// question it covers, whether it states a period when one is asked for, whether it is a
// general rule or a special provision, and the laws the question names.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/corpus.hpp"
#include "knowledge/query_terms.hpp"
#include "knowledge/statute_index.hpp"

namespace tavio::knowledge {

struct StatuteHit {
    const Article* article = nullptr;
    double score = 0;
    double coverage = 0;  // share of the question's term weight the article contains (0..1)
};

struct StatuteSearch {
    QueryTerms query;
    std::vector<StatuteHit> hits;
    // Whether the best hit covers the question well enough to answer from; a question with
    // no good match says so instead of citing whatever shares a word with it.
    bool goodMatch = false;
};

class StatuteLibrary {
public:
    // `indexFolder` empty keeps the index in memory.
    StatuteLibrary(const Corpus& corpus, const std::filesystem::path& indexFolder);

    // One library per index folder for the whole process (the corpus never changes while it runs).
    static std::shared_ptr<StatuteLibrary> shared(const std::filesystem::path& indexFolder);

    const Corpus& corpus() const { return corpus_; }
    StatuteIndex& index() { return index_; }

    StatuteSearch search(std::string_view question, std::size_t limit);

private:
    const Corpus& corpus_;
    StatuteIndex index_;
    double averageLength_ = 1;
};

}  // namespace tavio::knowledge
