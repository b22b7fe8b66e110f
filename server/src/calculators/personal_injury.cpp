#include "calculators/personal_injury.hpp"

#include <algorithm>
#include <cmath>

namespace tavio::calculators {

namespace {

const char* const kBasis =
    "依据《民法典》第一千一百七十九条与《最高人民法院关于审理人身损害赔偿案件适用法律若干问题的解释》"
    "（法释〔2022〕14 号）第六条至第十七条：医疗费、交通费按实际发生计算；误工费按误工时间与收入计算；"
    "护理费按护理人员收入或护工标准、护理期限与人数计算，护理期限最长二十年；住院伙食补助费参照当地国家机关"
    "一般工作人员的出差伙食补助标准；营养费参照医疗机构的意见。残疾赔偿金按受诉法院所在地上一年度城镇居民"
    "人均可支配收入，自定残之日起按二十年计算，六十周岁以上的年龄每增加一岁减少一年，七十五周岁以上的按五年"
    "计算，再乘伤残赔偿指数（一级 100%，每降一级减 10%，多处伤残另加附加指数）；死亡赔偿金按同一标准与年限"
    "计算；丧葬费按上一年度职工月平均工资标准以六个月总额计算。被扶养人生活费按上一年度城镇居民人均消费支出"
    "计算，未成年人计算至十八周岁，丧失劳动能力又无其他生活来源的成年近亲属按二十年并同样按年龄递减；"
    "有其他扶养人的只赔受害人依法应负担的部分；被扶养人有数人的，年赔偿总额不超过人均消费支出额；"
    "被扶养人生活费计入残疾赔偿金或死亡赔偿金（按扶养人丧失劳动能力程度）。统计数据按受诉法院所在地公布数"
    "填写；精神损害抚慰金、残疾辅助器具费另行主张。各项按分四舍五入。";

const char* const kGradeNames[] = {"一级", "二级", "三级", "四级", "五级", "六级", "七级", "八级", "九级", "十级"};

Scalar amount(std::string key, std::string label, bool required = false) {
    return {.key = std::move(key), .label = std::move(label), .type = ScalarType::Money, .required = required};
}

Scalar count(std::string key, std::string label, double max, bool required = false) {
    return {.key = std::move(key), .label = std::move(label), .type = ScalarType::Integer, .required = required, .max = max};
}

Scalar positiveAmount(std::string key, std::string label) {
    return {.key = std::move(key), .label = std::move(label), .type = ScalarType::Money, .required = true, .minExclusive = true};
}

const std::string kDisability = "伤残赔偿";
const std::string kDeath = "死亡赔偿";
const std::string kDependents = "被扶养人生活费";
const std::string kConsumption = "上一年度城镇居民人均消费支出（元）";

InputSchema schema() {
    Scalar nursingPersons = count("nursingPersons", "护理人数", 10);
    nursingPersons.min = 1;
    nursingPersons.defaultValue = 1;
    Scalar supporters = count("supporters", "扶养人数（含受害人）", 20);
    supporters.min = 1;
    supporters.defaultValue = 1;
    Scalar liability{.key = "liabilityPercent", .label = "赔偿义务人责任比例（%）", .type = ScalarType::Number,
                     .minExclusive = true, .max = 100, .defaultValue = 100};
    return {{
        amount("medicalExpenses", "医疗费（元）"),
        amount("lostIncomeDaily", "每日误工收入（元）"),
        count("lostWorkDays", "误工天数", 36500),
        amount("nursingDaily", "每日护理费（元）"),
        count("nursingDays", "护理天数（最长二十年）", 7305),
        nursingPersons,
        amount("transportExpenses", "交通费（元）"),
        amount("hospitalFoodDaily", "每日住院伙食补助（元）"),
        count("hospitalDays", "住院天数", 36500),
        amount("nutritionDaily", "每日营养费（元）"),
        count("nutritionDays", "营养期天数", 36500),
        Group{"disability", kDisability, false,
              {positiveAmount("disposableIncome", "上一年度城镇居民人均可支配收入（元）"),
               count("age", "定残时年龄（周岁）", 150, true),
               {.key = "grade", .label = "伤残等级（1—10 级）", .type = ScalarType::Integer, .required = true, .min = 1, .max = 10},
               count("extraPercent", "多处伤残附加指数（%）", 10)}},
        Group{"death", kDeath, false,
              {positiveAmount("disposableIncome", "上一年度城镇居民人均可支配收入（元）"),
               count("age", "死亡时年龄（周岁）", 150, true),
               positiveAmount("averageAnnualWage", "上一年度职工年平均工资（元）")}},
        amount("consumptionExpenditure", kConsumption),
        List{"dependents", kDependents, false, 20, {count("age", "被扶养人年龄（周岁）", 150, true), supporters}},
        liability,
    }};
}

std::string yearsReason(std::int64_t age) {
    if (age >= 75) return "75 周岁以上按 5 年";
    if (age > 60) return std::to_string(age) + " 周岁，按 " + std::to_string(compensationYears(age)) + " 年";
    return "按 20 年";
}

std::string perDay(Fen daily, std::int64_t days) { return yuanText(daily) + " 元/日 × " + std::to_string(days) + " 天"; }

struct DependentShare {
    int years;
    Fen yearly;  // what the victim owes this dependent per year
};

Outcome compute(const Inputs& in) {
    bool disability = in.has("disability");
    bool death = in.has("death");
    auto dependents = in.list("dependents");
    Problems problems;
    if (disability && death) {
        problems.push_back({"inputs.death", bracketed(kDisability) + "与" + bracketed(kDeath) + "只能计入其一"});
    }
    if (!dependents.empty() && !disability && !death) {
        problems.push_back({"inputs.dependents",
                            kDependents + "计入残疾赔偿金或死亡赔偿金，请同时计入" + bracketed(kDisability) + "或" + bracketed(kDeath)});
    }
    if (!dependents.empty() && !in.has("consumptionExpenditure")) {
        problems.push_back({"inputs.consumptionExpenditure", "请填写" + bracketed(kConsumption)});
    }
    if (!problems.empty()) return problems;

    Answer answer;
    Wide total = 0;  // nine items near the input limit add up past 64 bits
    auto add = [&](std::string label, std::string note, Fen amount, std::string step) {
        if (amount <= 0) return;
        total += amount;
        answer.item(std::move(label), std::move(note), amount, std::move(step));
    };
    auto times = [](Fen fen, std::int64_t factor) { return static_cast<Fen>(static_cast<Wide>(fen) * factor); };

    Fen medical = in.money("medicalExpenses");
    add("医疗费", "", medical, "医疗费 " + yuanText(medical) + " 元");

    Fen dailyIncome = in.money("lostIncomeDaily");
    std::int64_t lostDays = in.integer("lostWorkDays", 0);
    Fen lostIncome = times(dailyIncome, lostDays);
    add("误工费", perDay(dailyIncome, lostDays), lostIncome, "误工费 " + perDay(dailyIncome, lostDays) + " = " + yuanText(lostIncome) + " 元");

    Fen nursingDaily = in.money("nursingDaily");
    std::int64_t nursingDays = in.integer("nursingDays", 0);
    std::int64_t nurses = in.integer("nursingPersons", 1);
    Fen nursing = times(times(nursingDaily, nursingDays), nurses);
    std::string nursingNote = perDay(nursingDaily, nursingDays) + " × " + std::to_string(nurses) + " 人";
    add("护理费", nursingNote, nursing, "护理费 " + nursingNote + " = " + yuanText(nursing) + " 元");

    Fen transport = in.money("transportExpenses");
    add("交通费", "", transport, "交通费 " + yuanText(transport) + " 元");

    Fen foodDaily = in.money("hospitalFoodDaily");
    std::int64_t hospitalDays = in.integer("hospitalDays", 0);
    Fen food = times(foodDaily, hospitalDays);
    add("住院伙食补助费", perDay(foodDaily, hospitalDays), food,
        "住院伙食补助费 " + perDay(foodDaily, hospitalDays) + " = " + yuanText(food) + " 元");

    Fen nutritionDaily = in.money("nutritionDaily");
    std::int64_t nutritionDays = in.integer("nutritionDays", 0);
    Fen nutrition = times(nutritionDaily, nutritionDays);
    add("营养费", perDay(nutritionDaily, nutritionDays), nutrition,
        "营养费 " + perDay(nutritionDaily, nutritionDays) + " = " + yuanText(nutrition) + " 元");

    // The victim's loss of working capacity in percent: it scales disability compensation
    // and the dependents' living expenses alike; a death counts in full.
    std::int64_t capacityPercent = 100;
    if (disability) {
        auto group = in.group("disability");
        Fen income = group.money("disposableIncome");
        std::int64_t age = group.integer("age", 0);
        std::int64_t grade = group.integer("grade", 10);
        capacityPercent = std::min<std::int64_t>(100, (11 - grade) * 10 + group.integer("extraPercent", 0));
        int years = compensationYears(age);
        Fen amount = roundedQuotient(static_cast<Wide>(income) * years * capacityPercent, 100);
        std::string note = yuanText(income) + " 元 × " + std::to_string(years) + " 年 × " + std::to_string(capacityPercent) + "%";
        add("残疾赔偿金", note, amount,
            "残疾赔偿金 " + note + " = " + yuanText(amount) + " 元（" + kGradeNames[grade - 1] + "，" + yearsReason(age) + "）");
    }
    if (death) {
        auto group = in.group("death");
        Fen income = group.money("disposableIncome");
        std::int64_t age = group.integer("age", 0);
        int years = compensationYears(age);
        Fen amount = times(income, years);
        std::string note = yuanText(income) + " 元 × " + std::to_string(years) + " 年";
        add("死亡赔偿金", note, amount, "死亡赔偿金 " + note + " = " + yuanText(amount) + " 元（" + yearsReason(age) + "）");
        Fen wage = group.money("averageAnnualWage");
        Fen funeral = roundedQuotient(static_cast<Wide>(wage) * 6, 12);
        std::string funeralNote = yuanText(wage) + " 元 ÷ 12 × 6 个月";
        add("丧葬费", funeralNote, funeral, "丧葬费 " + funeralNote + " = " + yuanText(funeral) + " 元");
    }
    if (!dependents.empty()) {
        Fen consumption = in.money("consumptionExpenditure");
        std::vector<DependentShare> shares;
        int longest = 0;
        for (std::size_t i = 0; i < dependents.size(); ++i) {
            std::int64_t age = dependents[i].integer("age", 0);
            std::int64_t supporters = dependents[i].integer("supporters", 1);
            DependentShare share{dependentYears(age), roundedQuotient(consumption, supporters)};
            shares.push_back(share);
            longest = std::max(longest, share.years);
            std::string why = age < 18 ? "计算至十八周岁" : "按 " + std::to_string(share.years) + " 年";
            if (age < 18) why += "，共 " + std::to_string(share.years) + " 年";
            answer.steps.push_back("被扶养人 " + std::to_string(i + 1) + "（" + std::to_string(age) + " 周岁）" + why + "，每年 " +
                                   yuanText(consumption) + " 元 ÷ " + std::to_string(supporters) + " 人 = " +
                                   yuanText(share.yearly) + " 元");
        }
        // Year by year: what all dependents get together never passes one person's consumption.
        Fen sum = 0;
        bool capped = false;
        for (int year = 0; year < longest; ++year) {
            Fen yearly = 0;
            for (const auto& share : shares) {
                if (share.years > year) yearly += share.yearly;
            }
            capped = capped || yearly > consumption;
            sum += std::min(yearly, consumption);
        }
        if (capped) answer.steps.push_back("数人的年赔偿总额以 " + yuanText(consumption) + " 元为限，合计 " + yuanText(sum) + " 元");
        Fen amount = roundedQuotient(static_cast<Wide>(sum) * capacityPercent, 100);
        std::string into = death ? "计入死亡赔偿金" : "计入残疾赔偿金";
        add(kDependents, into, amount,
            kDependents + " " + yuanText(sum) + " 元 × " + std::to_string(capacityPercent) + "% = " + yuanText(amount) + " 元，" + into);
    }

    if (answer.breakdown.empty()) return Problems{{"inputs", "请至少填写一项赔偿项目"}};
    if (total > kMaxResultFen) return resultTooLarge();

    answer.steps.push_back("各项合计 " + yuanText(static_cast<Fen>(total)) + " 元");
    auto share = static_cast<std::int64_t>(std::llround(in.number("liabilityPercent", 100) * 100));
    answer.result = roundedQuotient(total * share, 10000);
    if (share != 10000) {
        std::string percent = decimalText(share, 2) + "%";
        answer.breakdown.push_back({"赔偿义务人承担", "责任比例 " + percent, answer.result});
        answer.steps.push_back("按责任比例 " + percent + " 承担 " + yuanText(answer.result) + " 元");
    }
    return answer;
}

}  // namespace

int compensationYears(std::int64_t age) {
    if (age >= 75) return 5;
    if (age > 60) return static_cast<int>(20 - (age - 60));
    return 20;
}

int dependentYears(std::int64_t age) { return age < 18 ? static_cast<int>(18 - age) : compensationYears(age); }

Calculator personalInjuryCalculator() {
    return {"personal-injury", "人身损害赔偿", kBasis, schema(), compute};
}

}  // namespace tavio::calculators
