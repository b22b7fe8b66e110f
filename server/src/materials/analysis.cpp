#include "materials/analysis.hpp"

#include <algorithm>
#include <set>

#include "materials/readers.hpp"

namespace tavio::materials {

using nlohmann::json;

namespace {
// Categories by the words that name them, most specific first: a title is tried before the
// text, since "证据目录" may quote a judgment without being one.
struct CategoryRule {
    const char* category;
    std::vector<const char*> words;
};

const std::vector<CategoryRule>& categoryRules() {
    static const std::vector<CategoryRule> rules = {
        {"起诉状", {"起诉状", "起诉书"}},
        {"答辩状", {"答辩状"}},
        {"上诉状", {"上诉状"}},
        {"判决书", {"判决书"}},
        {"裁定书", {"裁定书"}},
        {"调解书", {"调解书"}},
        {"仲裁裁决", {"裁决书", "仲裁裁决"}},
        {"传票", {"传票"}},
        {"律师函", {"律师函"}},
        {"借条", {"借条"}},
        {"欠条", {"欠条"}},
        {"借款合同", {"借款合同", "借款协议"}},
        {"劳动合同", {"劳动合同"}},
        {"合同", {"合同", "协议书", "协议"}},
        {"转账凭证", {"转账凭证", "转账记录", "电子回单", "汇款"}},
        {"银行流水", {"银行流水", "交易明细", "账户明细"}},
        {"收据发票", {"收据", "发票", "今收到"}},
        {"聊天记录", {"聊天记录", "微信记录"}},
        {"录音整理", {"录音"}},
        {"身份证", {"居民身份证", "身份证"}},
        {"营业执照", {"营业执照", "统一社会信用代码"}},
        {"户口本", {"户口"}},
        {"结婚证", {"结婚证"}},
        {"房产证", {"不动产权证", "房产证", "房屋所有权证"}},
        {"车辆登记", {"机动车登记", "行驶证"}},
        {"工资单", {"工资"}},
        {"社保记录", {"社会保险", "社保"}},
        {"病历", {"病历", "诊断"}},
        {"鉴定报告", {"鉴定"}},
        {"证据", {"证据"}},
    };
    return rules;
}

// The category whose word appears first in the text ("民事裁定书……原判决书" is a ruling);
// on the same position the more specific rule wins.
std::string firstCategory(std::string_view text) {
    std::string best;
    std::size_t bestAt = std::string_view::npos;
    for (const auto& rule : categoryRules()) {
        for (const char* word : rule.words) {
            auto at = text.find(word);
            if (at < bestAt) {
                bestAt = at;
                best = rule.category;
            }
        }
    }
    return best;
}

// Sentences end at "。", "；", "！", "？" and line breaks.
std::vector<std::string> sentences(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    auto flush = [&] {
        std::string s = current;
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
        if (!s.empty()) out.push_back(s);
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            flush();
            continue;
        }
        current += text[i];
        for (std::string_view end : {"。", "；", "！", "？"}) {
            if (std::string_view(current).ends_with(end)) {
                flush();
                break;
            }
        }
    }
    flush();
    return out;
}

// At most `limit` characters of a text, with an ellipsis when cut.
std::string clip(std::string_view text, std::size_t limit) {
    std::size_t count = 0, i = 0;
    while (i < text.size() && count < limit) {
        auto b = static_cast<unsigned char>(text[i]);
        i += b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        ++count;
    }
    if (i >= text.size()) return std::string(text);
    return std::string(text.substr(0, i)) + "…";
}

const std::vector<std::pair<const char*, std::vector<const char*>>>& clauseRules() {
    static const std::vector<std::pair<const char*, std::vector<const char*>>> rules = {
        {"违约责任", {"违约金", "违约责任", "违约"}},
        {"利息与利率", {"利息", "利率", "年化"}},
        {"还款与履行期限", {"还款期限", "到期", "履行期限", "分期"}},
        {"担保", {"担保", "保证人", "抵押", "质押"}},
        {"解除与终止", {"解除", "终止"}},
        {"争议解决", {"管辖", "仲裁", "争议解决"}},
        {"诉讼请求", {"诉讼请求", "请求判令"}},
        {"判决结果", {"判决如下", "裁定如下"}},
    };
    return rules;
}

const char* kRoles[] = {"被上诉人", "上诉人", "被申请人", "申请人", "原告", "被告", "第三人", "甲方", "乙方",
                        "出借人", "借款人", "债权人", "债务人", "用人单位", "劳动者", "被执行人", "申请执行人"};
}  // namespace

std::string categoryOf(std::string_view title, std::string_view text) {
    if (auto fromTitle = firstCategory(title); !fromTitle.empty()) return fromTitle;
    // The head of the text names the document ("民事判决书"); the body may quote others.
    std::size_t head = std::min<std::size_t>(text.size(), 600);
    if (auto fromHead = firstCategory(text.substr(0, head)); !fromHead.empty()) return fromHead;
    if (auto fromBody = firstCategory(text); !fromBody.empty()) return fromBody;
    return "其他";
}

std::vector<std::string> findCaseNumbers(std::string_view text) {
    // "(" or "（", a four-digit year, ")" or "）", then Chinese characters and digits ending
    // in a serial number and "号". Matched by hand: std::regex does not read UTF-8.
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool open = text.substr(i).starts_with("（") || text[i] == '(';
        if (!open) continue;
        std::size_t j = i + (text[i] == '(' ? 1 : 3);
        std::size_t digits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && digits < 4) ++j, ++digits;
        if (digits != 4) continue;
        if (text.substr(j).starts_with("）")) j += 3;
        else if (j < text.size() && text[j] == ')') j += 1;
        else continue;
        // Court code and kind: Chinese characters and digits, then the serial number and 号.
        std::size_t k = j, chars = 0;
        bool sawDigitsBeforeHao = false;
        while (k < text.size() && chars < 24) {
            if (text.substr(k).starts_with("号")) break;
            auto b = static_cast<unsigned char>(text[k]);
            if (b >= '0' && b <= '9') {
                ++k;
                sawDigitsBeforeHao = true;
            } else if (b >= 0xE4 && b <= 0xE9) {
                k += 3;
                sawDigitsBeforeHao = false;
            } else {
                break;
            }
            ++chars;
        }
        if (k < text.size() && text.substr(k).starts_with("号") && sawDigitsBeforeHao && k > j) {
            std::string number(text.substr(i, k + 3 - i));
            if (seen.insert(number).second) found.push_back(number);
            i = k + 2;
        }
    }
    return found;
}

std::vector<PartyMention> findParties(std::string_view text) {
    std::vector<PartyMention> found;
    std::set<std::string> seen;
    for (const auto& line : sentences(text)) {
        for (const char* role : kRoles) {
            std::string_view l(line);
            if (!l.starts_with(role)) continue;
            l.remove_prefix(std::string_view(role).size());
            // "（反诉被告）" and the like between the role and the colon.
            if (l.starts_with("（")) {
                auto close = l.find("）");
                if (close != std::string_view::npos) l.remove_prefix(close + 3);
            }
            if (l.starts_with("：")) l.remove_prefix(3);
            else if (l.starts_with(":")) l.remove_prefix(1);
            else break;
            while (l.starts_with(" ")) l.remove_prefix(1);
            // The name runs to the first comma, bracket or space.
            std::size_t end = l.size();
            for (std::string_view stop : {"，", ",", "（", "(", " ", "、", "。"}) end = std::min(end, l.find(stop));
            auto name = std::string(l.substr(0, end));
            if (name.empty() || name.size() > 90) break;
            if (seen.insert(std::string(role) + name).second) found.push_back({role, name});
            break;
        }
    }
    return found;
}

Analysis analyse(std::string_view title, std::string_view text) {
    Analysis out;
    out.category = categoryOf(title, text);

    json keyElements = json::object();
    auto parties = findParties(text);
    if (!parties.empty()) {
        auto& list = keyElements["parties"] = json::array();
        for (const auto& p : parties) list.push_back({{"text", p.role + "：" + p.name}, {"role", p.role}, {"name", p.name}});
    }
    auto amounts = findAmounts(text);
    if (!amounts.empty()) {
        auto& list = keyElements["amounts"] = json::array();
        std::set<std::int64_t> seen;
        for (const auto& a : amounts) {
            if (seen.insert(a.fen).second && list.size() < 20) {
                list.push_back({{"text", a.text + "（" + amountText(a.fen) + "）"}, {"fen", a.fen}});
            }
        }
    }
    auto dates = findDates(text);
    if (!dates.empty()) {
        auto& list = keyElements["dates"] = json::array();
        std::set<std::string> seen;
        for (const auto& d : dates) {
            if (seen.insert(d.date).second && list.size() < 20) list.push_back({{"text", d.text}, {"date", d.date}});
        }
    }
    auto numbers = findCaseNumbers(text);
    if (!numbers.empty()) {
        auto& list = keyElements["identifiers"] = json::array();
        for (const auto& n : numbers) list.push_back({{"text", n}});
    }

    json timeline = json::array();
    json clauses = json::array();
    json courts = json::array();
    std::set<std::string> courtSeen;
    json claims = json::array();
    for (const auto& sentence : sentences(text)) {
        auto inSentence = findDates(sentence);
        if (!inSentence.empty() && timeline.size() < 30) {
            timeline.push_back({{"date", inSentence.front().date}, {"text", clip(sentence, 80)}});
        }
        for (const auto& [label, words] : clauseRules()) {
            bool hit = std::any_of(words.begin(), words.end(),
                                   [&](const char* w) { return sentence.find(w) != std::string::npos; });
            if (hit && clauses.size() < 12) {
                clauses.push_back({{"title", label}, {"text", clip(sentence, 120)}});
                break;
            }
        }
        if (auto at = sentence.find("人民法院"); at != std::string::npos && courts.size() < 5) {
            // The court's name is the run of Chinese characters before "人民法院".
            std::size_t start = at;
            while (start >= 3 && static_cast<unsigned char>(sentence[start - 3]) >= 0xE4 &&
                   static_cast<unsigned char>(sentence[start - 3]) <= 0xE9 && at - start < 30) {
                auto ch = sentence.substr(start - 3, 3);
                if (ch == "，" || ch == "。" || ch == "向" || ch == "由" || ch == "经" || ch == "在" || ch == "于") break;
                start -= 3;
            }
            std::string court = sentence.substr(start, at - start) + "人民法院";
            if (at > start && courtSeen.insert(court).second) courts.push_back({{"text", court}});
        }
        bool numbered = sentence.size() > 3 && ((sentence.starts_with("一、") || sentence.starts_with("二、") ||
                                                 sentence.starts_with("三、") || sentence.starts_with("四、")) ||
                                                (sentence[0] >= '1' && sentence[0] <= '9' && sentence[1] == '.'));
        if (numbered && sentence.find("判令") != std::string::npos && claims.size() < 10) {
            claims.push_back({{"text", clip(sentence, 120)}});
        }
    }
    if (!courts.empty()) keyElements["courts"] = courts;
    if (!claims.empty()) keyElements["claims"] = claims;

    // The summary: what the document is, who it concerns, and its first substantial lines.
    std::string summary = out.category == "其他" ? std::string() : out.category + "。";
    if (!parties.empty()) {
        std::string who;
        for (std::size_t i = 0; i < parties.size() && i < 4; ++i) {
            who += (i ? "，" : "") + parties[i].role + parties[i].name;
        }
        summary += "涉及" + who + "。";
    }
    if (!numbers.empty()) summary += "案号" + numbers.front() + "。";
    if (!amounts.empty()) {
        auto largest = std::max_element(amounts.begin(), amounts.end(),
                                        [](const auto& a, const auto& b) { return a.fen < b.fen; });
        summary += "所涉最大金额 " + amountText(largest->fen) + "。";
    }
    if (summary.empty()) {
        for (const auto& sentence : sentences(text)) {
            if (summary.size() > 150) break;
            summary += sentence;
        }
        summary = clip(summary, 100);
    }
    out.summary = summary;
    out.overview = {{"keyElements", keyElements},
                    {"timeline", timeline},
                    {"notableClauses", clauses},
                    {"method", "rules"},
                    {"methodLabel", "规则解析"}};
    return out;
}

}  // namespace tavio::materials
