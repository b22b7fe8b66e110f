/*
 * Loads the statute corpus from JSON lines, one article per line, and builds its lookup tables.
 * parse keeps articles in file order, groups consecutive lines of one law into a Law with a first
 * index and count, indexes articles by chunk id and collects adjacent Han bigrams. It then builds
 * a name list from titles, short names, titles without the state prefix and aliases. The lookups
 * read only these tables, and embedded() parses the built-in file once.
 */
#include "knowledge/corpus.hpp"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "knowledge/text.hpp"
#include "resources/embedded.hpp"

namespace tavio::knowledge {

namespace {
// Names lawyers use besides the short name of the corpus.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"民诉法", "民事诉讼法"},         {"民诉", "民事诉讼法"},     {"刑诉法", "刑事诉讼法"},
    {"行诉法", "行政诉讼法"},         {"劳动合同法条例", "劳动合同法实施条例"},
    {"民诉解释", "民诉法解释"},       {"民事诉讼法解释", "民诉法解释"},
    {"劳动仲裁法", "劳动争议调解仲裁法"}, {"年休假条例", "职工带薪年休假条例"},
};

// Unkeyed 32-byte libsodium generic hash, rendered as 64 lowercase hex characters.
std::string hexDigest(std::string_view data) {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : out) {
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 0xF]);
    }
    return hex;
}

// "2021年1月1日 施行" → "2021-01-01"; empty when no full date is written.
std::string isoDate(std::string_view text) {
    // The first three digit runs must each be followed at once by 年, 月 and 日 in turn; only the
    // value ranges are checked, so a day up to 31 passes in any month.
    auto points = toCodePoints(text);
    int parts[3] = {0, 0, 0};
    int which = 0;
    bool inNumber = false;
    for (char32_t c : points) {
        if (c >= U'0' && c <= U'9') {
            parts[which] = parts[which] * 10 + static_cast<int>(c - U'0');
            inNumber = true;
        } else if (inNumber) {
            char32_t expected = which == 0 ? U'年' : which == 1 ? U'月' : U'日';
            if (c != expected) return {};
            inNumber = false;
            // Anything after the day is ignored.
            if (++which == 3) break;
        }
    }
    if (which < 3 || parts[0] < 1900 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31) return {};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", parts[0], parts[1], parts[2]);
    return out;
}
}  // namespace

Corpus Corpus::parse(std::string_view jsonLines) {
    Corpus corpus;
    std::size_t lineNo = 0;
    std::size_t start = 0;
    while (start < jsonLines.size()) {
        auto end = jsonLines.find('\n', start);
        if (end == std::string_view::npos) end = jsonLines.size();
        auto line = jsonLines.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // Blank lines are skipped but still counted, so the error names the line in the file.
        if (line.find_first_not_of(" \r\t") == std::string_view::npos) continue;
        // Parsing without exceptions gives a discarded value, which fails the object check below.
        auto record = nlohmann::json::parse(line, nullptr, false);
        if (!record.is_object() || !record["law"].is_string() || !record["shortName"].is_string() ||
            !record["article"].is_string() || !record["articleNo"].is_number_integer() || !record["text"].is_string()) {
            throw std::runtime_error("statute corpus line " + std::to_string(lineNo) + " is malformed");
        }
        Article a;
        a.index = corpus.articles_.size();
        a.law = record["law"].get<std::string>();
        a.shortName = record["shortName"].get<std::string>();
        a.effective = record.value("effective", nlohmann::json()).is_string() ? record["effective"].get<std::string>() : "";
        a.effectiveDate = isoDate(a.effective);
        a.part = record.value("part", nlohmann::json()).is_string() ? record["part"].get<std::string>() : "";
        a.label = record["article"].get<std::string>();
        a.number = record["articleNo"].get<int>();
        a.text = record["text"].get<std::string>();
        a.textPoints = toCodePoints(a.text);
        // A repeated chunk id keeps the first article, because emplace does not overwrite.
        a.chunkId = a.shortName + "-" + a.label;
        // Each pair of adjacent Han code points is packed into 64 bits, the first in the high
        // half.
        for (std::size_t k = 0; k + 1 < a.textPoints.size(); ++k) {
            if (isHan(a.textPoints[k]) && isHan(a.textPoints[k + 1])) {
                corpus.bigrams_.insert((std::uint64_t(a.textPoints[k]) << 32) | a.textPoints[k + 1]);
            }
        }
        // A law is one run of consecutive lines with the same title; if its lines are split, it
        // becomes two entries, and find searches only one of them.
        if (corpus.laws_.empty() || corpus.laws_.back().title != a.law) {
            corpus.laws_.push_back({a.law, a.shortName, a.effective, a.index, 0});
        }
        ++corpus.laws_.back().count;
        corpus.byChunk_.emplace(a.chunkId, a.index);
        corpus.articles_.push_back(std::move(a));
    }
    for (const auto& law : corpus.laws_) {
        // Pointers are taken only after laws_ has stopped growing, so no later push_back moves
        // them.
        corpus.lawNames_.emplace_back(law.title, &law);
        corpus.lawNames_.emplace_back(law.shortName, &law);
        // "中华人民共和国民法典" is also written "民法典" with book marks; both are covered.
        constexpr std::string_view kPrefix = "中华人民共和国";
        if (law.title.starts_with(kPrefix)) corpus.lawNames_.emplace_back(law.title.substr(kPrefix.size()), &law);
    }
    for (const auto& [alias, shortName] : kAliases) {
        for (const auto& law : corpus.laws_) {
            if (law.shortName == shortName) corpus.lawNames_.emplace_back(std::string(alias), &law);
        }
    }
    // lawNamed needs only equality; among identical names the stable sort keeps title, short name,
    // stripped title and then aliases in that order.
    std::stable_sort(corpus.lawNames_.begin(), corpus.lawNames_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    corpus.digest_ = hexDigest(jsonLines);
    // The release id changes whenever any byte of the file changes.
    corpus.releaseId_ = "statutes-" + corpus.digest_.substr(0, 12);
    return corpus;
}

const Corpus& Corpus::embedded() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const Corpus corpus = [] {
        auto data = resources::embeddedFile("statutes/statutes.jsonl");
        if (!data) throw std::runtime_error("the statute corpus is not built into the program");
        return parse(*data);
    }();
    return corpus;
}

const Article* Corpus::byChunkId(std::string_view chunkId) const {
    auto found = byChunk_.find(chunkId);
    return found == byChunk_.end() ? nullptr : &articles_[found->second];
}

const Law* Corpus::lawNamed(std::string_view name) const {
    for (const auto& [text, law] : lawNames_) {
        if (text == name) return law;
    }
    return nullptr;
}

// An exact label match is tried first; a bare number such as "188" finds the article whose label
// is articleLabel(188), never a "…条之一" article.
const Article* Corpus::find(const Law& law, std::string_view label) const {
    auto points = toCodePoints(label);
    int number = articleNumberValue(points);
    bool plainNumber = !label.starts_with("第");
    for (std::size_t i = law.first; i < law.first + law.count; ++i) {
        const auto& a = articles_[i];
        if (a.label == label) return &a;
        // "188" finds 第一百八十八条 but never an "…条之一" article.
        if (plainNumber && number > 0 && a.number == number && a.label == articleLabel(number)) return &a;
    }
    return nullptr;
}

}  // namespace tavio::knowledge
