#pragma once
// The service's calculators in catalogue order.

#include <string_view>
#include <vector>

#include "calculators/calculator.hpp"

namespace tavio::calculators {

const std::vector<Calculator>& catalogue();
const Calculator* findCalculator(std::string_view id);

// A catalogue entry as the interface reads it: id, label, basis, inputSchema.
nlohmann::ordered_json catalogueEntry(const Calculator& calculator);

// A run's answer: result in yuan, steps, breakdown.
nlohmann::ordered_json answerJson(const Answer& answer);

}  // namespace tavio::calculators
