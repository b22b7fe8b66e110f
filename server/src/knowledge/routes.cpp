/*
 * Builds the knowledge service's three handlers around one shared StatuteLibrary: keyword search
 * over the statutes, the articles around one article, and the active release. Search validates its
 * body, runs the library search and turns hits into records; neighbours first checks that the
 * caller's release id is the current one, then reads a window of the corpus.
 */
#include "knowledge/routes.hpp"

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "knowledge/records.hpp"

namespace tavio::knowledge {

using api::BodyReader;
using api::Call;
namespace op = api::op;
using nlohmann::json;

namespace {
constexpr std::size_t kNeighbourReach = 2;  // articles on each side of the one asked for
}

api::RouteTable routes(std::shared_ptr<StatuteLibrary> library) {
    api::RouteTable table;
    auto add = [&](const api::Operation& operation, api::Handler handler) { table.add(operation, std::move(handler)); };

    // The query must be 1 to 200 characters and limit 1 to 50, with 20 when absent; mode is
    // checked but its value is never used.
    add(op::knowledge_search, [library](Call& call) {
        BodyReader in(call.object());
        auto query = in.text({"query", "检索词"}, {.minLength = 1, .maxLength = 200});
        auto limit = in.integer({"limit", "条数"}, 1, 50, false).value_or(20);
        // The index answers by keywords; "hybrid" is accepted and answered that way, and the
        // answer says so in retrievalMode.
        in.choice({"mode", "检索方式"}, {"hybrid", "keyword"}, false);
        in.finish();
        auto found = library->search(*query, static_cast<std::size_t>(limit));
        json hits = json::array();
        for (const auto& hit : found.hits) hits.push_back(hitRecord(library->corpus(), *hit.article, hit.score));
        json warnings = json::array();
        // The warning appears only when there are hits whose best coverage fell short; no hits at
        // all gives status "empty" and no warning.
        if (!found.hits.empty() && !found.goodMatch) {
            warnings.push_back("没有同时符合检索词全部要点的条文，以下结果只对上了部分关键词");
        }
        return api::ok({{"status", hits.empty() ? "empty" : "ok"},
                         {"hits", hits},
                         {"warnings", warnings},
                         {"retrievalMode", "keyword"},
                         {"terms", found.query.texts()}});
    });

    add(op::knowledge_neighbors, [library](Call& call) {
            const auto& corpus = library->corpus();
            // A chunk id from another release is refused even if the same id exists now, since ids
            // are compared only within the current release.
            if (call.param("releaseId") != corpus.releaseId()) throw api::ApiError::notFound("法规库版本不存在或已更新");
            const Article* article = corpus.byChunkId(call.param("chunkId"));
            if (!article) throw api::ApiError::notFound("条文不存在");
            const auto& all = corpus.articles();
            // The window includes the article itself and is clipped at both corpus ends: index 1
            // with a reach of 2 gives rows 0 to 3.
            std::size_t from = article->index >= kNeighbourReach ? article->index - kNeighbourReach : 0;
            std::size_t to = std::min(all.size(), article->index + kNeighbourReach + 1);
            json list = json::array();
            for (std::size_t i = from; i < to; ++i) {
                // Neighbours from a different law are dropped, so an article at a law's edge gets
                // a shorter list.
                if (all[i].law == article->law) list.push_back(neighbourRecord(all[i]));
            }
            return api::ok(list);
        });

    add(op::knowledge_activeRelease, [library](Call&) { return api::ok(releaseRecord(library->corpus())); });
    return table;
}

}  // namespace tavio::knowledge
