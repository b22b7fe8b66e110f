/*
 * Checks the personal-injury year tables, rounding to fen, formatting of yuan, and the order of a
 * catalogue schema's properties, each against fixed examples.
 */
#include <gtest/gtest.h>

#include <string>

#include "calculators/catalogue.hpp"
#include "calculators/money.hpp"
#include "calculators/personal_injury.hpp"

namespace {

using namespace tavio::calculators;

TEST(CompensationYears, TwentyYearsLessOneForEachYearFromSixtyAndFiveFromSeventyFive) {
    struct Case {
        int age, years, dependentYears;
    };
    // Under 18, dependent years are 18 minus the age: 0 gives 18 and 17 gives 1. From 61 both
    // tables lose a year for each year past 60, so 70 gives 10, and from 75 on they stay at 5.
    const Case cases[] = {
        {0, 20, 18}, {17, 20, 1}, {18, 20, 20}, {59, 20, 20}, {60, 20, 20},
        {61, 19, 19}, {70, 10, 10}, {74, 6, 6},   {75, 5, 5},   {90, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.age));
        EXPECT_EQ(compensationYears(c.age), c.years);
        EXPECT_EQ(dependentYears(c.age), c.dependentYears);
    }
}

TEST(Money, RoundsHalfUpAndWritesYuanLikeTheInterface) {
    EXPECT_EQ(roundedQuotient(5, 2), 3);
    EXPECT_EQ(roundedQuotient(4938271 * 2 + 1, 2), 4938272);  // 49,382.715 yuan -> .72
    EXPECT_EQ(roundedQuotient(648147, 1000), 648);
    EXPECT_EQ(fenFromYuan(0.29), 29);
    // The expected 10^14 fen does not fit in 32 bits.
    EXPECT_EQ(fenFromYuan(1e12), 100000000000000);

    const std::pair<Fen, std::string> texts[] = {
        {0, "0"}, {5, "0.05"}, {123450, "1,234.50"}, {230000, "2,300"}, {100000000000000, "1,000,000,000,000"}};
    for (const auto& [fen, text] : texts) EXPECT_EQ(yuanText(fen), text);
    // Whole yuan come out as a JSON integer, and any other amount as a number with its fen as
    // decimals.
    EXPECT_EQ(yuanJson(175000), nlohmann::json(1750));
    EXPECT_EQ(yuanJson(299178), nlohmann::json(2991.78));
    // The second argument is the number of decimal places in the stored value, and trailing zeros
    // are dropped: 34500 gives 3.45 and 120000 gives 12.
    EXPECT_EQ(decimalText(34500, 4), "3.45");
    EXPECT_EQ(decimalText(120000, 4), "12");
}

TEST(Catalogue, EverySchemaPropertyKeepsItsDeclaredOrder) {
    // The form follows the schema's order, so the answer must not sort the properties.
    auto schema = catalogueEntry(*findCalculator("private-lending"))["inputSchema"];
    std::string keys;
    for (const auto& [key, value] : schema["properties"].items()) keys += key + " ";
    EXPECT_EQ(keys, "principal startDate endDate rate lpr ");
    EXPECT_EQ(findCalculator("nope"), nullptr);
}

}  // namespace
