#include "calculators/delayed_performance.hpp"

#include <algorithm>

#include "calculators/interest.hpp"

namespace tavio::calculators {

namespace {

const char* const kBasis =
    "依据《民事诉讼法》第二百六十四条与《最高人民法院关于执行程序中计算迟延履行期间的债务利息适用法律若干问题的解释》"
    "（法释〔2014〕8 号）：加倍部分债务利息 = 除一般债务利息之外的生效法律文书确定的金钱债务 × 日万分之一点七五 × "
    "迟延履行期间；自生效法律文书确定的履行期间届满之日起计算（开始之日不算入），计算至履行完毕之日；分次履行的，"
    "相应部分计算至每次履行完毕之日；被执行人的财产不足以清偿全部债务的，先清偿金钱债务，再清偿加倍部分债务利息。"
    "一般债务利息按生效法律文书确定的方法另行计算。各段按分四舍五入后相加。";

const std::string kAmount = "未履行的金钱债务（元）";
const std::string kEnd = "计算截止日（履行完毕之日）";
const std::string kDue = "履行期间届满之日";
const std::string kParts = "分次履行";

InputSchema schema() {
    return {{
        Scalar{.key = "amount", .label = kAmount, .type = ScalarType::Money, .required = true, .minExclusive = true},
        Scalar{.key = "dueDate", .label = kDue, .type = ScalarType::Date, .required = true},
        Scalar{.key = "endDate", .label = kEnd, .type = ScalarType::Date, .required = true},
        List{"payments", kParts, false, 100,
             {{.key = "date", .label = "履行日", .type = ScalarType::Date, .required = true},
              {.key = "amount", .label = "履行金额（元）", .type = ScalarType::Money, .required = true, .minExclusive = true}}},
    }};
}

struct Payment {
    std::size_t index;
    dates::Date date;
    Fen amount;
};

Outcome compute(const Inputs& in) {
    Fen debt = in.money("amount");
    dates::Date due = in.date("dueDate"), end = in.date("endDate");
    Problems problems;
    if (dates::daysBetween(due, end) <= 0) {
        problems.push_back({"inputs.endDate", bracketed(kEnd) + "须晚于" + bracketed(kDue)});
    }
    std::vector<Payment> payments;
    Fen paid = 0;
    auto items = in.list("payments");
    for (std::size_t i = 0; i < items.size(); ++i) {
        Payment payment{i, items[i].date("date"), items[i].money("amount")};
        if (dates::daysBetween(payment.date, end) < 0) {
            problems.push_back({"inputs.payments." + std::to_string(i) + ".date",
                                bracketed(kParts + " " + std::to_string(i + 1) + " · 履行日") + "不能晚于" + bracketed(kEnd)});
        }
        paid += payment.amount;
        payments.push_back(payment);
    }
    if (paid > debt) {
        problems.push_back({"inputs.payments", kParts + "的金额合计超过" + bracketed(kAmount)});
    }
    if (!problems.empty()) return problems;

    std::stable_sort(payments.begin(), payments.end(),
                     [](const Payment& a, const Payment& b) { return dates::daysBetween(a.date, b.date) > 0; });

    Answer answer;
    answer.steps.push_back("迟延履行期间自 " + dates::dateText(due) + " 次日起算，至 " + dates::dateText(end) + " 共 " +
                           std::to_string(dates::daysBetween(due, end)) + " 天");
    Fen balance = debt;
    dates::Date from = due;
    auto segment = [&](const dates::Date& to) {
        long days = dates::daysBetween(from, to);
        if (days <= 0 || balance <= 0) return;
        Fen amount = delayedPerformanceInterest(balance, days);
        answer.breakdown.push_back({dates::dateText(from) + " 至 " + dates::dateText(to),
                                    yuanText(balance) + " 元 × " + std::to_string(days) + " 天 × 万分之一点七五", amount});
        answer.result += amount;
        from = to;
    };
    for (const auto& payment : payments) {
        segment(payment.date);
        balance -= payment.amount;
        answer.steps.push_back(dates::dateText(payment.date) + " 履行 " + yuanText(payment.amount) + " 元，先抵金钱债务，尚余 " +
                               yuanText(balance) + " 元");
    }
    segment(end);
    answer.steps.push_back("加倍部分债务利息 = 未履行金额 × 天数 × 日万分之一点七五，各段合计 " + yuanText(answer.result) + " 元");
    return answer;
}

}  // namespace

Calculator delayedPerformanceCalculator() {
    return {"delayed-performance", "迟延履行利息", kBasis, schema(), compute};
}

}  // namespace tavio::calculators
