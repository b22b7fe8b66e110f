#include "search/search.hpp"

namespace tavio::search {

using nlohmann::json;

json Search::run(const SearchQuery& query) const {
    json groups = json::array();
    for (const auto& provider : providers_) {
        json hits = provider.find(query);
        if (hits.empty()) continue;
        for (auto& hit : hits) hit["kind"] = provider.kind;
        auto total = static_cast<std::int64_t>(hits.size());
        groups.push_back({{"kind", provider.kind}, {"label", provider.label}, {"records", std::move(hits)},
                          {"total", total}});
    }
    return {{"q", query.text}, {"groups", std::move(groups)}};
}

}  // namespace tavio::search
