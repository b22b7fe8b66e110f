#include "calculators/calculator.hpp"

namespace tavio::calculators {

void Answer::item(std::string label, std::string note, Fen amount, std::string step) {
    breakdown.push_back({std::move(label), std::move(note), amount});
    steps.push_back(std::move(step));
}

Problems resultTooLarge() { return {{"inputs", "计算结果过大，请核对输入"}}; }

Outcome run(const Calculator& calculator, const nlohmann::json& inputs) {
    auto problems = calculator.schema.check(inputs);
    if (!problems.empty()) return problems;
    return calculator.compute(Inputs(inputs));
}

}  // namespace tavio::calculators
