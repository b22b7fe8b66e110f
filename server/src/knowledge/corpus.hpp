#pragma once
// The shipped statute corpus (server/data/statutes/statutes.jsonl): one record per article,
// read once from the program's embedded data. Every legal basis the service shows is
// quoted from here; its digest names the release.

#include <cstdint>
#include <map>
#include <unordered_set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::knowledge {

struct Article {
    std::size_t index = 0;     // position in the corpus (the index's row id)
    std::string chunkId;       // stable across releases: short name + "-" + article label
    std::string law;           // full official title
    std::string shortName;     // 民法典, 民事诉讼法, 民诉法解释 …
    std::string effective;     // as the source gives it ("2021年1月1日 施行"), may be empty
    std::string effectiveDate; // "2021-01-01" when the text holds a date, else empty
    std::string part;          // 编 / 章 / 节 path, may be empty
    std::string label;         // 第一百八十八条
    int number = 0;            // 188 (…条之一 keeps its base number)
    std::string text;
    std::u32string textPoints; // the text as code points, for ranking
};

struct Law {
    std::string title;
    std::string shortName;
    std::string effective;
    std::size_t first = 0;  // index of its first article
    std::size_t count = 0;
};

class Corpus {
public:
    Corpus() = default;
    Corpus(Corpus&&) = default;
    Corpus(const Corpus&) = delete;  // lawNames_ points into laws_
    Corpus& operator=(const Corpus&) = delete;

    // Parses JSON lines; throws std::runtime_error naming the line on a malformed record.
    static Corpus parse(std::string_view jsonLines);
    static const Corpus& embedded();

    const std::vector<Article>& articles() const { return articles_; }
    const std::vector<Law>& laws() const { return laws_; }
    // "statutes-" + the first 12 hex digits of the corpus digest.
    const std::string& releaseId() const { return releaseId_; }
    const std::string& digest() const { return digest_; }

    const Article* byChunkId(std::string_view chunkId) const;
    // The law a name stands for: its full title, short name, or a common alias
    // ("民诉法", "中华人民共和国民法典", "劳动合同法"); null when none.
    const Law* lawNamed(std::string_view name) const;
    // An article by law and number label ("第一百八十八条" or "188"); null when the corpus has none.
    const Article* find(const Law& law, std::string_view articleLabel) const;
    // Whether two characters stand side by side anywhere in the corpus (a possible word).
    bool hasBigram(char32_t a, char32_t b) const { return bigrams_.contains((std::uint64_t(a) << 32) | b); }
    // Every name a law is known by, longest first (for finding law names in free text).
    const std::vector<std::pair<std::string, const Law*>>& lawNames() const { return lawNames_; }

private:
    std::vector<Article> articles_;
    std::vector<Law> laws_;
    std::map<std::string, std::size_t, std::less<>> byChunk_;
    std::vector<std::pair<std::string, const Law*>> lawNames_;
    std::unordered_set<std::uint64_t> bigrams_;
    std::string digest_;
    std::string releaseId_;
};

}  // namespace tavio::knowledge
