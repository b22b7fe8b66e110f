#pragma once
// One calculator of the service: what the catalogue lists (id, label, legal basis, input
// schema) and the computation behind a run. A run checks the inputs against the schema,
// then the calculator's own rules, and only then computes.

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "calculators/input_schema.hpp"
#include "calculators/money.hpp"

namespace tavio::calculators {

struct BreakdownLine {
    std::string label;
    std::string note;  // how the amount came about; may be empty
    Fen amount = 0;
};

struct Answer {
    Fen result = 0;
    std::vector<std::string> steps;
    std::vector<BreakdownLine> breakdown;

    // Adds a breakdown line and the step that explains it.
    void item(std::string label, std::string note, Fen amount, std::string step);
};

using Problems = std::vector<Problem>;
using Outcome = std::variant<Answer, Problems>;

struct Calculator {
    std::string id;
    std::string label;
    std::string basis;
    InputSchema schema;
    // Runs on inputs that passed the schema; answers problems the schema cannot see
    // (dates out of order, payments above the debt, ...) or the result.
    std::function<Outcome(const Inputs&)> compute;
};

// The answer to inputs whose result would pass kMaxResultFen.
Problems resultTooLarge();

// Checks and computes one run.
Outcome run(const Calculator& calculator, const nlohmann::json& inputs);

}  // namespace tavio::calculators
