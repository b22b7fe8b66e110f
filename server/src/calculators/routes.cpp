#include "calculators/routes.hpp"

#include "calculators/catalogue.hpp"
#include "http/api_error.hpp"

namespace tavio::calculators {

namespace {

using http::ApiError;

http::Response orderedReply(const nlohmann::ordered_json& body) {
    // Ordered, because the form follows the order of the schema's properties.
    return http::Response::json(200, body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// VALIDATION_FAILED with every problem in `details`; the message is the first problem's sentence.
ApiError validationFailure(const Problems& problems) {
    ApiError error(400, "VALIDATION_FAILED", problems.front().sentence);
    error.withType("validation").withField(problems.front().field);
    nlohmann::json details = nlohmann::json::array();
    for (const auto& problem : problems) details.push_back({{"field", problem.field}, {"message", problem.message}});
    error.withExtra("details", std::move(details));
    return error;
}

http::Route route(std::string name, http::Method method, std::string path, http::Handler handler) {
    http::Route r;
    r.name = std::move(name);
    r.method = method;
    r.path = std::move(path);
    r.tenantScoped = true;
    r.handler = std::move(handler);
    return r;
}

}  // namespace

http::ServiceRoutes routes() {
    http::ServiceRoutes table{"main", {}};
    table.routes.push_back(route("main.calculators.list", http::Method::Get, "/calculators", [](http::Call&) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const auto& calculator : catalogue()) entries.push_back(catalogueEntry(calculator));
        return orderedReply({{"entries", std::move(entries)}});
    }));
    table.routes.push_back(route("main.calculators.run", http::Method::Post, "/calculators/{calculatorId}", [](http::Call& call) {
        const Calculator* calculator = findCalculator(call.param("calculatorId"));
        if (calculator == nullptr) throw ApiError::notFound("没有这个计算器");
        const auto& body = call.object();
        auto inputs = body.find("inputs");
        if (inputs == body.end() || inputs->is_null()) {
            throw validationFailure({{"inputs", "Required", "请求缺少计算输入"}});
        }
        auto outcome = run(*calculator, *inputs);
        if (auto* problems = std::get_if<Problems>(&outcome)) throw validationFailure(*problems);
        return orderedReply(answerJson(std::get<Answer>(outcome)));
    }));
    return table;
}

}  // namespace tavio::calculators
