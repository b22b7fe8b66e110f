#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "dates/calendar.hpp"
#include "procedure/holiday_calendar.hpp"
#include "procedure/statutory_due.hpp"

namespace {

using namespace tavio::procedure;
namespace dates = tavio::dates;
using nlohmann::json;

dates::Date date(const std::string& text) { return dates::parseDate(text).value(); }

// The interface's period tool runs the same table (legal-calc, statutory-due.test.ts).
TEST(StatutoryDue, AgreesWithTheHandCheckedDeadlineTable) {
    std::ifstream file(TAVIO_DEADLINE_CASES);
    auto table = json::parse(file);
    ASSERT_FALSE(table.at("cases").empty());
    for (const auto& c : table.at("cases")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        const auto& length = c.at("length");
        PeriodLength period = length.contains("days")     ? PeriodLength{PeriodLength::Unit::Days, length["days"]}
                              : length.contains("months") ? PeriodLength{PeriodLength::Unit::Months, length["months"]}
                                                          : PeriodLength{PeriodLength::Unit::Years, length["years"]};
        auto rule = c.at("rule") == "keep" ? RestDayRule::Keep : RestDayRule::Defer;
        auto result = statutoryDue(date(c.at("start")), period, rule, HolidayCalendar::shipped());
        EXPECT_EQ(dates::dateText(result.raw), c.at("raw").get<std::string>());
        EXPECT_EQ(dates::dateText(result.due), c.at("due").get<std::string>());
        EXPECT_EQ(result.fallback, c.at("fallback").get<bool>());
        EXPECT_EQ(result.reason, c.at("reason").get<std::string>());
    }
}

TEST(HolidayCalendar, RefusesAMalformedTableAndKnowsItsYears) {
    EXPECT_THROW(HolidayCalendar::fromJson(R"({"holidays": {"2026-02-30": "春节"}, "workdays": {}})"), std::exception);
    EXPECT_THROW(HolidayCalendar::fromJson(R"({"holidays": []})"), std::exception);
    const auto& shipped = HolidayCalendar::shipped();
    EXPECT_TRUE(shipped.covers(2025));
    EXPECT_FALSE(shipped.covers(shipped.lastCoveredYear() + 1));
    auto outside = shipped.status(date("2099-10-01"));
    EXPECT_FALSE(outside.covered);
}

}  // namespace
