#include "calculators/calculator.hpp"

namespace tavio::calculators {

void Answer::item(std::string label, std::string note, Fen amount, std::string step) {
    breakdown.push_back({std::move(label), std::move(note), amount});
    steps.push_back(std::move(step));
}

Outcome run(const Calculator& calculator, const nlohmann::json& inputs) {
    auto problems = calculator.schema.check(inputs);
    if (!problems.empty()) return problems;
    return calculator.compute(Inputs(inputs));
}

}  // namespace tavio::calculators
