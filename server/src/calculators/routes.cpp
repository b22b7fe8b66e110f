#include "calculators/routes.hpp"

#include "calculators/catalogue.hpp"
#include "api/api_error.hpp"

namespace tavio::calculators {

namespace {

using api::ApiError;

api::Response orderedReply(const nlohmann::ordered_json& body) {
    // Ordered, because the form follows the order of the schema's properties.
    return api::Response::json(200, body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// VALIDATION_FAILED with every problem in `details`; the message is the first problem's sentence.
ApiError validationFailure(const Problems& problems) {
    ApiError error(400, "VALIDATION_FAILED", problems.front().sentence);
    error.withType("validation").withField(problems.front().field);
    nlohmann::json details = nlohmann::json::array();
    for (const auto& problem : problems) details.push_back({{"field", problem.field}, {"message", problem.sentence}});
    error.withExtra("details", std::move(details));
    return error;
}
}  // namespace

api::RouteTable routes() {
    api::RouteTable table;
    table.add(api::op::main_calculators_list, [](api::Call&) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const auto& calculator : catalogue()) entries.push_back(catalogueEntry(calculator));
        return orderedReply({{"entries", std::move(entries)}});
    });
    table.add(api::op::main_calculators_run, [](api::Call& call) {
        const Calculator* calculator = findCalculator(call.param("calculatorId"));
        if (calculator == nullptr) throw ApiError::notFound("没有这个计算器");
        const auto& body = call.object();
        auto inputs = body.find("inputs");
        if (inputs == body.end() || inputs->is_null()) {
            throw validationFailure({{"inputs", "请求缺少计算输入"}});
        }
        auto outcome = run(*calculator, *inputs);
        if (auto* problems = std::get_if<Problems>(&outcome)) throw validationFailure(*problems);
        return orderedReply(answerJson(std::get<Answer>(outcome)));
    });
    return table;
}

}  // namespace tavio::calculators
