#pragma once
// The tenant's search (main.search): every service that holds searchable records adds a
// provider for its kind; the answer has one group per kind with hits, in the order the
// providers were added, each group in the paged shape (records, total).

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "api/call.hpp"

namespace tavio::search {

struct SearchQuery {
    const api::Call& call;  // the caller and their tenant
    std::string text;        // trimmed, not empty
    int limit;               // hits per kind
};

struct SearchProvider {
    std::string kind;   // "matter", "workspace", "document", ... or "tenant", "member"
    std::string label;  // the group title, e.g. "成员"
    // Hits (each with at least `id` and `title`), at most limit; total counts all matches
    // when the provider knows it, else the number of hits.
    std::function<nlohmann::json(const SearchQuery&)> find;
};

class Search {
public:
    void add(SearchProvider provider) { providers_.push_back(std::move(provider)); }
    nlohmann::json run(const SearchQuery& query) const;

private:
    std::vector<SearchProvider> providers_;
};

}  // namespace tavio::search
