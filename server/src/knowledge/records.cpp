/*
 * Turns corpus articles and the corpus release into the JSON objects the knowledge service
 * returns: a scored search hit, a short neighbour entry, a cited answer source, and the release
 * summary with one entry per law. Every function reads only from the corpus and the given article.
 */
#include "knowledge/records.hpp"

#include <cmath>

namespace tavio::knowledge {

using nlohmann::json;

namespace {
// Empty strings become JSON null, so an article with no part, date or effective text shows null
// rather than "".
json optionalText(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }
}  // namespace

json hitRecord(const Corpus& corpus, const Article& a, double score) {
    // The score is rounded to three decimals: 1.23456 becomes round(1234.56) / 1000 = 1.235.
    return {
        {"chunkId", a.chunkId},
        {"releaseId", corpus.releaseId()},
        {"title", a.law},
        {"shortName", a.shortName},
        {"articleNo", a.label},
        {"part", optionalText(a.part)},
        {"text", a.text},
        {"url", nullptr},
        {"status", "effective"},
        {"provenance", "statute_corpus"},
        {"publicationDate", optionalText(a.effectiveDate)},
        {"effective", optionalText(a.effective)},
        {"score", std::round(score * 1000) / 1000},
    };
}

json neighbourRecord(const Article& a) { return {{"chunkId", a.chunkId}, {"articleNo", a.label}, {"text", a.text}}; }

// The anchors array holds only the one anchor passed in; legalStatus and applicability are fixed
// values, not read from the article.
json sourceRecord(const Article& a, const std::string& anchor) {
    return {
        {"kind", "law"},
        {"sourceId", a.chunkId},
        {"anchors", json::array({anchor})},
        {"title", a.law},
        {"shortName", a.shortName},
        {"articleNo", a.label},
        {"text", a.text},
        {"url", nullptr},
        {"legalStatus", "现行有效"},
        {"effectiveDate", optionalText(a.effectiveDate)},
        {"applicability", "verified"},
    };
}

// Each law contributes its title, short name, effective text and article count; id and releaseId
// carry the same release id.
json releaseRecord(const Corpus& corpus) {
    json laws = json::array();
    for (const auto& law : corpus.laws()) {
        laws.push_back({{"title", law.title}, {"shortName", law.shortName}, {"effective", optionalText(law.effective)},
                        {"articles", law.count}});
    }
    return {
        {"id", corpus.releaseId()},
        {"releaseId", corpus.releaseId()},
        {"name", "法规库"},
        {"digest", corpus.digest()},
        {"articleCount", corpus.articles().size()},
        {"laws", laws},
        {"retrievalModes", json::array({"keyword"})},
        {"note", "条文取自国家法律法规数据库整理的公开文本（2025年4月快照），之后的修订未收录；引用前请回原文核对。"},
    };
}

}  // namespace tavio::knowledge
