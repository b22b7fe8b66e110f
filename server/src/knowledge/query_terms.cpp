#include "knowledge/query_terms.hpp"

#include <algorithm>
#include <array>

#include "knowledge/text.hpp"

namespace tavio::knowledge {

namespace {

// Legal phrases whose statutory wording differs from how they are asked: the phrase stands
// for the listed terms and, where marked, asks for a period.
struct Phrase {
    std::u32string_view text;
    std::array<std::u32string_view, 2> terms;
    bool period;
};
constexpr Phrase kPhrases[] = {
    {U"上诉期限", {U"提起上诉", U"上诉"}, true},
    {U"上诉期", {U"提起上诉", U"上诉"}, true},
    {U"起诉期限", {U"提起诉讼", U"起诉"}, true},
    {U"答辩期", {U"答辩状", U"答辩"}, true},
    {U"举证期限", {U"举证期限", U"举证"}, true},
    {U"仲裁时效", {U"仲裁时效", U"申请仲裁"}, true},
    {U"诉讼时效", {U"诉讼时效", U""}, false},
    {U"辞退", {U"解除", U"劳动合同"}, false},
    {U"开除", {U"解除", U"劳动合同"}, false},
    {U"炒鱿鱼", {U"解除", U"劳动合同"}, false},
    {U"裁员", {U"裁减人员", U""}, false},
    {U"补偿金", {U"经济补偿", U""}, false},
    {U"借钱", {U"借款", U""}, false},
    {U"欠钱", {U"借款", U""}, false},
    {U"打官司", {U"起诉", U""}, false},
    {U"老板", {U"用人单位", U""}, false},
    {U"员工", {U"劳动者", U""}, false},
    {U"工资", {U"劳动报酬", U"工资"}, false},
    {U"欠薪", {U"劳动报酬", U""}, false},
    {U"房东", {U"出租人", U""}, false},
    {U"租客", {U"承租人", U""}, false},
    {U"定金", {U"定金", U""}, false},
    {U"时效", {U"诉讼时效", U""}, false},
};

// Words that ask for a period; they are not looked for in the text.
constexpr std::u32string_view kPeriodWords[] = {U"多长时间", U"多少天", U"多少日", U"多少年", U"几个月", U"多久",
                                                U"多长", U"几天", U"几年", U"期限", U"期间", U"时限"};

// Question and filler words: they separate the terms and are dropped.
constexpr std::u32string_view kQuestionWords[] = {
    U"是多少", U"怎么办", U"怎么算", U"怎么样", U"怎样", U"可不可以", U"能不能", U"是不是", U"有没有", U"多少钱",
    U"多少", U"怎么", U"如何", U"什么", U"哪些", U"哪个", U"是否", U"能否", U"可以", U"应该", U"应当", U"需要",
    U"请问", U"我想", U"我们", U"我的", U"的话", U"关于", U"一下", U"最长", U"最短", U"最多", U"最少", U"规定",
    U"法律", U"情况", U"问题", U"能拿", U"拿到", U"要求",
};

// Single characters that join words in a question and never carry the meaning alone.
constexpr std::u32string_view kJoiners = U"的了和与及或在是被对把给从向吗呢吧啊么谁";

// Areas of law a question may name.
struct Area {
    std::u32string_view word;
    std::array<std::string_view, 2> laws;
};
constexpr Area kAreas[] = {
    {U"刑事", {"刑法", "刑事诉讼法"}},
    {U"行政", {"行政诉讼法", ""}},
    {U"劳动", {"劳动合同法", "劳动法"}},
    {U"民事", {"民法典", "民事诉讼法"}},
};

constexpr std::u32string_view kSeparator = U"|";

void replaceAll(std::u32string& text, std::u32string_view word) {
    for (auto at = text.find(word); at != std::u32string::npos; at = text.find(word, at + 1)) {
        text.replace(at, word.size(), kSeparator);
    }
}

bool isSeparator(char32_t c) {
    return c == U'|' || !(isHan(c) || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) ||
           kJoiners.find(c) != std::u32string_view::npos;
}

void addTerm(std::vector<Term>& terms, std::u32string_view text, double weight, int group) {
    if (text.size() < 2) return;
    for (auto& t : terms) {
        if (t.text == text) {
            t.weight = std::max(t.weight, weight);
            return;
        }
    }
    terms.push_back({std::u32string(text), weight, group});
}

// Legal terms taken whole wherever they stand in a question.
constexpr std::u32string_view kLegalTerms[] = {
    U"诉讼时效", U"经济补偿", U"劳动合同", U"劳动报酬", U"用人单位", U"劳动者", U"试用期", U"年休假", U"加班费",
    U"竞业限制", U"服务期", U"违约金", U"定金", U"借款", U"利息", U"利率", U"工伤", U"认定", U"管辖", U"举证",
    U"诉讼费", U"受理费", U"仲裁", U"赔偿金", U"赔偿", U"股东会", U"董事会", U"股东", U"决议", U"无效", U"撤销",
    U"公司", U"离婚", U"抚养", U"继承", U"遗嘱", U"租赁", U"买卖合同", U"保证", U"抵押", U"质押", U"侵权",
    U"人身损害", U"精神损害", U"执行", U"再审", U"答辩", U"送达", U"证据", U"鉴定", U"保全", U"社会保险",
    U"解除", U"终止", U"上诉", U"起诉", U"判决", U"裁定", U"调解", U"和解", U"合同", U"违约", U"债务", U"债权",
    U"出租人", U"承租人", U"夫妻", U"共同财产", U"彩礼", U"物业", U"房屋", U"交通事故", U"医疗", U"过错",
};

// Known legal terms whole; otherwise two-character words the corpus uses. Characters that
// start neither are skipped.
std::vector<std::u32string> cut(std::u32string_view span, const Corpus& corpus) {
    std::vector<std::u32string> pieces;
    std::size_t i = 0;
    while (i < span.size()) {
        std::u32string_view best;
        for (auto term : kLegalTerms) {
            if (term.size() > best.size() && span.substr(i).starts_with(term)) best = term;
        }
        if (best.empty() && i + 1 < span.size() && corpus.hasBigram(span[i], span[i + 1])) best = span.substr(i, 2);
        if (best.empty()) {
            ++i;
            continue;
        }
        pieces.emplace_back(best);
        i += best.size();
    }
    return pieces;
}

}  // namespace

std::vector<std::string> QueryTerms::texts() const {
    std::vector<std::string> out;
    for (const auto& t : terms) out.push_back(toUtf8(t.text));
    return out;
}

QueryTerms extractTerms(std::string_view question, const Corpus& corpus) {
    QueryTerms q;
    std::u32string text;
    for (char32_t c : toCodePoints(question)) text.push_back(foldWidth(c));

    // Law names first ("民法典第188条" names the law; the rest is the question).
    for (const auto& [name, law] : corpus.lawNames()) {
        auto points = toCodePoints(name);
        if (points.size() < 2 || text.find(points) == std::u32string::npos) continue;
        if (std::find(q.laws.begin(), q.laws.end(), law) == q.laws.end()) q.laws.push_back(law);
        replaceAll(text, points);
    }
    for (const auto& area : kAreas) {
        if (text.find(area.word) == std::u32string::npos) continue;
        for (auto name : area.laws) {
            if (const Law* law = name.empty() ? nullptr : corpus.lawNamed(name)) q.areaLaws.push_back(law);
        }
    }

    // Phrases before question words: "上诉期限" must be seen before "期限" is taken away.
    std::vector<Term> phraseTerms;
    int group = 0;
    for (const auto& phrase : kPhrases) {
        if (text.find(phrase.text) == std::u32string::npos) continue;
        ++group;
        for (auto term : phrase.terms) addTerm(phraseTerms, term, 1.0, group);
        q.asksPeriod = q.asksPeriod || phrase.period;
        replaceAll(text, phrase.text);
    }
    for (auto word : kPeriodWords) {
        if (text.find(word) == std::u32string::npos) continue;
        q.asksPeriod = true;
        replaceAll(text, word);
    }
    for (auto word : kQuestionWords) replaceAll(text, word);

    // What is left splits at separators into groups; the last group of several is the head.
    std::vector<std::vector<std::u32string>> groups;
    std::u32string current;
    auto flush = [&] {
        if (current.size() >= 2) {
            auto pieces = cut(current, corpus);
            if (!pieces.empty()) groups.push_back(std::move(pieces));
        }
        current.clear();
    };
    for (char32_t c : text) {
        if (isSeparator(c)) flush();
        else current.push_back(c);
    }
    flush();

    q.terms = std::move(phraseTerms);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        double weight = groups.size() > 1 && g + 1 == groups.size() ? 1.5 : 1.0;
        for (const auto& piece : groups[g]) addTerm(q.terms, piece, weight, ++group);
    }
    return q;
}

}  // namespace tavio::knowledge
