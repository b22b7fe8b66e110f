#include "calculators/private_lending.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "calculators/interest.hpp"

namespace tavio::calculators {

namespace {

const char* const kBasis =
    "依据《最高人民法院关于审理民间借贷案件适用法律若干问题的规定》（法释〔2020〕17 号）第二十五条：出借人请求"
    "按合同约定利率支付利息的应予支持，但约定利率超过合同成立时一年期贷款市场报价利率（LPR）四倍的部分不予支持；"
    "第三十一条：2020 年 8 月 20 日之前成立的借贷，自 2020 年 8 月 20 日起的利息以起诉时一年期 LPR 的四倍为限，"
    "此前的利息适用当时的规定（本工具不分段，请按所适用的 LPR 填写）。利息按单利计算：本金 × 年利率 × 天数 ÷ 365，"
    "计头不计尾；LPR 按全国银行间同业拆借中心公布的报价填写。金额按分四舍五入。";

// Rates are counted in ten-thousandths of a percent, so 3.45 % is 34500.

std::int64_t rateUnits(double percent) { return static_cast<std::int64_t>(std::llround(percent * kRateScale)); }

const std::string kStart = "起息日";
const std::string kEnd = "止息日";

InputSchema schema() {
    return {{
        Scalar{.key = "principal", .label = "借款本金（元）", .type = ScalarType::Money, .required = true, .minExclusive = true},
        Scalar{.key = "startDate", .label = kStart, .type = ScalarType::Date, .required = true},
        Scalar{.key = "endDate", .label = kEnd, .type = ScalarType::Date, .required = true},
        Variant{"rate", "利率", true,
                {{"fixed", "固定年利率",
                  {{.key = "annualRate", .label = "约定年利率（%）", .type = ScalarType::Number, .required = true,
                    .minExclusive = true, .max = 1000}}},
                 {"lpr", "LPR 倍数",
                  {{.key = "multiple", .label = "约定为一年期 LPR 的倍数", .type = ScalarType::Number, .required = true,
                    .minExclusive = true, .max = 100}}}}},
        Scalar{.key = "lpr", .label = "一年期 LPR（%，合同成立时）", .type = ScalarType::Number, .required = true,
               .minExclusive = true, .max = 100},
    }};
}

Outcome compute(const Inputs& in) {
    dates::Date start = in.date("startDate"), end = in.date("endDate");
    long days = dates::daysBetween(start, end);
    if (days <= 0) return Problems{{"inputs.endDate", bracketed(kEnd) + "须晚于" + bracketed(kStart)}};

    Fen principal = in.money("principal");
    std::int64_t lpr = rateUnits(in.number("lpr", 0));
    auto rate = in.group("rate");
    std::int64_t agreed = 0;
    std::string agreedStep;
    if (in.kind("rate") == "fixed") {
        agreed = rateUnits(rate.number("annualRate", 0));
        agreedStep = "约定年利率 " + rateText(agreed);
    } else {
        std::int64_t multiple = rateUnits(rate.number("multiple", 0));
        agreed = roundedQuotient(static_cast<Wide>(multiple) * lpr, kRateScale);
        agreedStep = "约定年利率 = 一年期 LPR " + rateText(lpr) + " × " + decimalText(multiple, kRateDecimals) + " = " + rateText(agreed);
    }
    std::int64_t cap = 4 * lpr;
    std::int64_t applied = std::min(agreed, cap);
    auto asAgreed = simpleInterest(principal, agreed, days);
    if (!asAgreed) return resultTooLarge();
    Fen supported = *simpleInterest(principal, applied, days);

    Answer answer;
    answer.result = supported;
    answer.steps.push_back("计息期间 " + dates::dateText(start) + " 至 " + dates::dateText(end) + "，共 " + std::to_string(days) +
                           " 天（计头不计尾）");
    answer.steps.push_back(agreedStep);
    answer.steps.push_back(agreed > cap ? "超过一年期 LPR 四倍的上限 " + rateText(cap) + "，按 " + rateText(cap) + " 计，超出部分不予支持"
                                        : "未超过一年期 LPR 四倍的上限 " + rateText(cap));
    answer.steps.push_back("利息 = " + yuanText(principal) + " 元 × " + rateText(applied) + " × " + std::to_string(days) +
                           " ÷ 365 = " + yuanText(supported) + " 元");
    answer.breakdown.push_back({"利息", "年利率 " + rateText(applied) + " · " + std::to_string(days) + " 天", supported});
    answer.breakdown.push_back({"本息合计", "", principal + supported});
    if (agreed > cap) {
        answer.breakdown.push_back(
            {"超过上限的利息", "按约定 " + rateText(agreed) + " 计为 " + yuanText(*asAgreed) + " 元，不予支持", *asAgreed - supported});
    }
    return answer;
}

}  // namespace

Calculator privateLendingCalculator() {
    return {"private-lending", "民间借贷利息", kBasis, schema(), compute};
}

}  // namespace tavio::calculators
