#include "calculators/catalogue.hpp"

#include "calculators/delayed_performance.hpp"
#include "calculators/personal_injury.hpp"
#include "calculators/private_lending.hpp"

namespace tavio::calculators {

const std::vector<Calculator>& catalogue() {
    static const std::vector<Calculator> all = {
        personalInjuryCalculator(),
        privateLendingCalculator(),
        delayedPerformanceCalculator(),
    };
    return all;
}

const Calculator* findCalculator(std::string_view id) {
    for (const auto& calculator : catalogue()) {
        if (calculator.id == id) return &calculator;
    }
    return nullptr;
}

nlohmann::ordered_json catalogueEntry(const Calculator& calculator) {
    return {{"id", calculator.id},
            {"label", calculator.label},
            {"basis", calculator.basis},
            {"inputSchema", calculator.schema.toJson()}};
}

nlohmann::ordered_json answerJson(const Answer& answer) {
    nlohmann::ordered_json breakdown = nlohmann::ordered_json::array();
    for (const auto& line : answer.breakdown) {
        breakdown.push_back({{"label", line.label}, {"note", line.note}, {"amount", yuanJson(line.amount)}});
    }
    return {{"result", yuanJson(answer.result)}, {"steps", answer.steps}, {"breakdown", std::move(breakdown)}};
}

}  // namespace tavio::calculators
