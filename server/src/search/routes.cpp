#include "search/routes.hpp"

#include <charconv>

#include "api/api_error.hpp"
#include "api/validation.hpp"

namespace tavio::search {

using api::ApiError;
using api::Call;

namespace {
int searchLimit(const Call& call) {
    auto text = call.query("limit");
    if (!text) return 5;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) {
        throw ApiError::validation({{"limit", "Expected integer"}});
    }
    if (value < 1) throw ApiError::validation({{"limit", "Number must be greater than or equal to 1"}});
    if (value > 50) throw ApiError::validation({{"limit", "Number must be less than or equal to 50"}});
    return value;
}
}  // namespace

api::RouteTable routes(const Search& search) {
    api::RouteTable table;
    table.add(api::op::main_search, [&](Call& call) {
        std::string text = api::trimmed(call.query("q").value_or(""));
        if (text.empty()) throw ApiError::validation({{"q", "Required"}});
        if (api::characterCount(text) > 100) throw ApiError::validation({{"q", "Must contain at most 100 character(s)"}});
        return api::ok(search.run({call, text, searchLimit(call)}));
    });
    return table;
}

}  // namespace tavio::search
