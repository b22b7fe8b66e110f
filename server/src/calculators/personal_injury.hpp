#pragma once
#include "calculators/calculator.hpp"

namespace tavio::calculators {

// 人身损害赔偿: the standard items of a personal-injury claim, with disability or death
// compensation and the living expenses of dependents.
Calculator personalInjuryCalculator();

// Years of disability or death compensation at an age: 20; from 60 one year less per year
// of age; 5 from 75.
int compensationYears(std::int64_t age);

// Years of a dependent's living expenses: a minor until 18, an adult as compensationYears.
int dependentYears(std::int64_t age);

}  // namespace tavio::calculators
