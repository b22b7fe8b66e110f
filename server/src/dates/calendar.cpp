#include "dates/calendar.hpp"

#include <chrono>
#include <cstdio>

namespace tavio::dates {

namespace {
bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
}  // namespace

int daysInMonth(int year, int month) {
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kLengths[month - 1];
}

// The era-based conversions: 400-year eras of 146,097 days starting on 1 March.
long dayNumber(const Date& date) {
    int y = date.year - (date.month <= 2 ? 1 : 0);
    long era = (y >= 0 ? y : y - 399) / 400;
    long yearOfEra = y - era * 400;
    long dayOfYear = (153L * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

Date dateFromDayNumber(long number) {
    number += 719468;
    long era = (number >= 0 ? number : number - 146096) / 146097;
    long dayOfEra = number - era * 146097;
    long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long monthIndex = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

int weekday(const Date& date) {
    long n = dayNumber(date);  // 1970-01-01 was a Thursday
    return static_cast<int>(((n % 7) + 7 + 4) % 7);
}

bool isWeekend(const Date& date) {
    int w = weekday(date);
    return w == 0 || w == 6;
}

Date addDays(const Date& date, long days) { return dateFromDayNumber(dayNumber(date) + days); }

Date addMonths(const Date& date, int months) {
    int index = date.year * 12 + (date.month - 1) + months;
    int year = index / 12;
    int month = index % 12 + 1;
    int last = daysInMonth(year, month);
    return {year, month, date.day < last ? date.day : last};
}

long daysBetween(const Date& from, const Date& to) { return dayNumber(to) - dayNumber(from); }

std::optional<Date> parseDate(std::string_view text, YearRange years) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto year = digits(text.substr(0, 4));
    auto month = digits(text.substr(5, 2));
    auto day = digits(text.substr(8, 2));
    if (!year || !month || !day || *year < years.first || *year > years.last) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
    return Date{*year, *month, *day};
}

std::string dateText(const Date& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

Date todayInChina() {
    using namespace std::chrono;
    auto seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    return dateFromDayNumber(static_cast<long>((seconds + 8 * 3600) / 86400));
}

}  // namespace tavio::dates
