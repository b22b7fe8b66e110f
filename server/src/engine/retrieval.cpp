/*
 * Builds the engine's input for one question by copying the question, history and matter title,
 * then asking the statute library for up to five articles. When the match is good, the articles
 * covering at least half of the question's terms are cited as L1, L2, and so on. If a material
 * search is given and the request names a matter or files, the passages found are appended as
 * material sources anchored M<n>#S<segment>. Any std::exception other than EngineFailure is logged
 * and rethrown as RETRIEVAL_FAILED.
 */
#include "engine/retrieval.hpp"

#include <cstdio>
#include <map>

#include "knowledge/records.hpp"

namespace tavio::engine {

using nlohmann::json;

namespace {
constexpr std::size_t kStatuteLimit = 5;
// Articles below this share of the question's terms are left out of an answer: they share a
// word with the question, not its subject.
constexpr double kCitableCoverage = 0.5;
}  // namespace

EngineInput retrieve(const RetrievalRequest& request, knowledge::StatuteLibrary& statutes, MaterialSearch* materials) {
    EngineInput input;
    input.question = request.question;
    input.history = request.history;
    input.matterTitle = request.matterTitle;
    try {
        auto found = statutes.search(request.question, kStatuteLimit);
        input.legalPoints = found.query.texts();
        input.asksPeriod = found.query.asksPeriod;
        input.goodStatuteMatch = found.goodMatch;
        if (found.goodMatch) {
            // n counts only the cited hits, so the labels stay consecutive: hits with coverage
            // 0.9, 0.3 and 0.7 become L1 and L2.
            int n = 0;
            for (const auto& hit : found.hits) {
                if (hit.coverage < kCitableCoverage) continue;
                input.sources.push_back(knowledge::sourceRecord(*hit.article, "L" + std::to_string(++n)));
            }
        }
        // Materials are searched only when the request gives them a scope, a matter or at least
        // one file.
        if (materials && (!request.matterId.empty() || !request.fileIds.empty())) {
            MaterialQuery query{request.tenantId, request.matterId, request.fileIds, input.legalPoints, request.question, 6};
            std::map<std::string, int> numbers;  // material id → its M number
            for (const auto& passage : materials->search(query)) {
                // The candidate number is the map's size before insertion; a material already seen
                // keeps its first number, so passages from materials a, b, a get M1, M2, M1.
                auto [it, added] = numbers.emplace(passage.materialId, static_cast<int>(numbers.size()) + 1);
                std::string anchor = "M" + std::to_string(it->second) + "#S" + std::to_string(passage.segment);
                input.sources.push_back({{"kind", "material"},
                                         {"sourceId", "material:" + passage.materialId + "#S" + std::to_string(passage.segment)},
                                         {"anchors", json::array({anchor})},
                                         {"materialId", passage.materialId},
                                         {"segment", passage.segment},
                                         {"title", passage.title},
                                         {"category", passage.category},
                                         {"articleNo", nullptr},
                                         {"text", passage.text},
                                         {"url", nullptr}});
            }
        }
    } catch (const EngineFailure&) {
        // Rethrown unchanged so a failure raised deeper keeps its own code instead of becoming
        // RETRIEVAL_FAILED.
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavio-server: retrieval failed: %s\n", error.what());
        throw EngineFailure("RETRIEVAL_FAILED", error.what());
    }
    return input;
}

}  // namespace tavio::engine
