#pragma once
// How an article travels: as a search hit of the statute page, as a neighbour in its
// detail, and as a cited source of an answer.

#include <nlohmann/json.hpp>

#include "knowledge/corpus.hpp"

namespace tavio::knowledge {

nlohmann::json hitRecord(const Corpus& corpus, const Article& article, double score);
nlohmann::json neighbourRecord(const Article& article);
// A statute source of an answer; `anchor` is its citation marker without brackets ("L1").
nlohmann::json sourceRecord(const Article& article, const std::string& anchor);
// The title a source shows: "中华人民共和国民法典".
nlohmann::json releaseRecord(const Corpus& corpus);

}  // namespace tavio::knowledge
