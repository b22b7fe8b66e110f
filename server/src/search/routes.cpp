#include "search/routes.hpp"

#include "api/validation.hpp"

namespace tavio::search {

using api::Call;


api::RouteTable routes(const Search& search) {
    api::RouteTable table;
    table.add(api::op::main_search, [&](Call& call) {
        api::QueryReader in(call);
        auto text = in.text({"q", "搜索内容"}, {.maxLength = 100}, true);
        auto limit = in.integer({"limit", "每类条数"}, 1, 50);
        in.finish();
        return api::ok(search.run({call, *text, static_cast<int>(limit.value_or(5))}));
    });
    return table;
}

}  // namespace tavio::search
