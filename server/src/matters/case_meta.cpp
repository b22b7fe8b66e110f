/*
 * Reads a free-text Chinese case description and suggests its metadata: case number, court or
 * arbitral body, cause of action, case type, the side we act for, the parties, a title and the
 * money amounts. The UTF-8 input is widened and trimmed, and each field is found by regex or by a
 * lookup in the cause dictionary. The case type falls back from the cause, to letters of the case
 * number, to an arbitration body. Outside criminal cases, parties are read from a copy in which
 * the case number, cause and court are replaced by commas. Every field not found is JSON null.
 */
#include "matters/case_meta.hpp"

#include <cwctype>
#include <optional>
#include <regex>
#include <vector>

#include "calculators/money.hpp"
#include "matters/wide_text.hpp"

namespace tavio::matters {

using nlohmann::json;

namespace {

using Opt = std::optional<std::wstring>;

// A party's name: an organisation by its ending, or a personal name of 2-4 Han characters
// standing before punctuation, the end, or a word that joins two sides.
const std::wstring kParty =
    L"(?:[^\\s，,。.；;、：:！!？?（）()「」“”\"'诉与和跟被告起状]{1,30}?"
    L"(?:有限责任公司|股份有限公司|有限公司|公司|集团|银行|支行|分行|厂|中心|事务所|合作社|研究院|医院|学校|大学|协会|委员会)"
    L"|[\u4e00-\u9fa5]{2,4}?(?=$|\\s|[，,。.；;、：:！!？?（）()「」“”\"']|诉|与|和|跟|被|起诉|状告|有|发生|之间|的|因|就|一案|案|涉嫌))";
// Longer words come first in each alternation because ECMAScript regex takes the first alternative
// that matches, so "我方" is not read as "我" followed by a stray "方".
const std::wstring kWe = L"(?:我方|我们|我)";
const std::wstring kClient = L"(?:我方|我们|我|委托人|当事人)";

// Only the three bare first-person words count, and an empty optional is false, so a real name
// that merely starts with "我" is kept.
bool isWe(const Opt& name) { return name && (*name == L"我方" || *name == L"我们" || *name == L"我"); }

// Also gives nullopt when the group did not take part in the match, so an optional capture never
// yields an empty string.
Opt firstGroup(const std::wstring& text, const std::wregex& pattern, int group = 1) {
    std::wsmatch m;
    if (!std::regex_search(text, m, pattern) || !m[group].matched) return std::nullopt;
    return m[group].str();
}

// An empty search string would match at every position and never end the loop, so it is returned
// unchanged. The search resumes past the inserted text, so a replacement that contains `what` is
// not replaced again.
std::wstring replaceAll(std::wstring text, const std::wstring& what, const std::wstring& with) {
    if (what.empty()) return text;
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// "（2024） 京0105 民初 12345 号" → "(2024)京0105民初12345号"
Opt caseNumber(const std::wstring& text, std::wstring& matched) {
    // The text between the brackets and "号" is an optional court code (Han plus digits, "最高法" or
    // Han alone), then a lazy type word of one to six Han characters, then the serial number.
    // `matched` keeps the raw text, spaces included, so the caller can blank it out exactly.
    static const std::wregex pattern(L"[（(]\\s*(\\d{4})\\s*[）)]\\s*((?:[\u4e00-\u9fa5]{1,3}\\d{2,6}|最高法|[\u4e00-\u9fa5]{1,3})?)\\s*"
                                     L"([\u4e00-\u9fa5]{1,6}?)\\s*(\\d{1,7})\\s*号");
    std::wsmatch m;
    if (!std::regex_search(text, m, pattern)) return std::nullopt;
    matched = m[0].str();
    return L"(" + m[1].str() + L")" + m[2].str() + m[3].str() + m[4].str() + L"号";
}

Opt court(const std::wstring& text) {
    static const std::wregex pattern(L"[\u4e00-\u9fa5]{2,20}?(?:人民法院|仲裁委员会|仲裁院)");
    std::wsmatch m;
    if (!std::regex_search(text, m, pattern)) return std::nullopt;
    std::wstring name = m[0].str();
    // The shortest run still starts at the earliest Han character: words before the name
    // ("收到", "向", "今天") are peeled off.
    static const std::vector<std::wstring> kFillers = {
        L"已经", L"已", L"收到", L"接到", L"向", L"由", L"在", L"经", L"被", L"到", L"去", L"是", L"为", L"的", L"了", L"将",
        L"把", L"和", L"与", L"跟", L"对", L"本案", L"该案", L"此案", L"该", L"本", L"我方", L"我们", L"我", L"上周", L"昨天",
        L"今天", L"前天"};
    auto startsWithFiller = [&](const std::wstring& s) {
        for (const auto& f : kFillers) {
            if (s.starts_with(f)) return f.size();
        }
        return std::size_t{0};
    };
    // A date character left over from the text before the court is dropped only when a filler
    // follows it. For "3月5日收到朝阳区人民法院" the match is "日收到朝阳区人民法院": the "日" goes, then the loop
    // removes "收到", leaving "朝阳区人民法院".
    if (!name.empty() && std::wstring(L"日月年号时").find(name[0]) != std::wstring::npos &&
        startsWithFiller(name.substr(1)) > 0) {
        name.erase(0, 1);
    }
    // Fillers are stripped repeatedly, but only while at least two characters would remain, so a
    // name is never cut below two. The first filler in list order wins, which is why "已经" precedes
    // "已".
    for (bool again = true; again;) {
        again = false;
        auto length = startsWithFiller(name);
        if (length > 0 && name.size() - length >= 2) {
            name.erase(0, length);
            again = true;
        }
    }
    return name;
}

struct Cause {
    std::wstring name;
    std::string code;
    std::string caseType;
};

std::optional<Cause> cause(const std::wstring& text, const reference::CaseCauseDictionary& causes) {
    // An explicit crime wins over the dictionaries. Its code comes from an exact name match in the
    // criminal list; with no match the code stays empty and becomes null in the output.
    static const std::wregex crime(L"(?:涉嫌|犯|指控|以|构成)([\u4e00-\u9fa5]{1,11}?罪)");
    std::wsmatch m;
    if (std::regex_search(text, m, crime)) {
        Cause found{m[1].str(), "", "criminal"};
        for (const auto& c : causes.all("criminal")) {
            if (widen(c.name) == found.name) found.code = c.code;
        }
        return found;
    }
    // The longest cause of the civil and administrative dictionaries named in the text
    // ("买卖合同纠纷" rather than "合同纠纷"), the earliest on a tie.
    std::optional<Cause> best;
    std::size_t bestAt = 0;
    // Civil entries are scanned before administrative ones. Because the comparison is strict, a
    // same-length name at the same position keeps the civil entry.
    for (const char* type : {"civil", "administrative"}) {
        for (const auto& c : causes.all(type)) {
            std::wstring name = widen(c.name);
            auto at = text.find(name);
            if (at == std::wstring::npos) continue;
            if (!best || name.size() > best->name.size() || (name.size() == best->name.size() && at < bestAt)) {
                best = Cause{name, c.code, type};
                bestAt = at;
            }
        }
    }
    return best;
}

// Which side we act for, from how the description speaks of us.
Opt ourRole(const std::wstring& text) {
    // The checks run from the most explicit to the weakest: a stated role, then whom we act for,
    // then words of being sued, then words of suing or claiming. Text that has both "答辩状" and
    // "要求对方支付" therefore gives defendant.
    static const std::wregex stated(kClient + L"(?:是|为|作为|系)(被申请人|申请人|原告|被告)");
    if (auto word = firstGroup(text, stated)) {
        return (*word == L"原告" || *word == L"申请人") ? L"plaintiff" : L"defendant";
    }
    static const std::wregex acting(kWe + L"(?:代理|代表)(申请执行人|被执行人|被申请人|申请人|原告|被告)");
    if (auto word = firstGroup(text, acting)) {
        return (*word == L"原告" || *word == L"申请人" || *word == L"申请执行人") ? L"plaintiff" : L"defendant";
    }
    static const std::wregex sued(L"被诉|被起诉|应诉通知|起诉状副本|答辩状|被申请");
    if (std::regex_search(text, sued)) return L"defendant";
    static const std::wregex suing(kClient + L"(?:准备|打算|要|已经|已|想|现在)?(?:起诉|状告|提起诉讼|申请仲裁|提起仲裁)");
    static const std::wregex claiming(L"(?:主张|要求)(?:对方|其)?[\u4e00-\u9fa5]{0,6}?(?:支付|赔偿|返还|偿还|解除|继续履行)");
    if (std::regex_search(text, suing) || std::regex_search(text, claiming)) return L"plaintiff";
    return std::nullopt;
}

Opt ourParty(const std::wstring& text) {
    // The patterns are tried in order, and a capture that is only a first-person word is skipped
    // in favour of the next pattern.
    static const std::wregex acting(kWe + L"(?:代理|代表)(?:申请执行人|被执行人|被申请人|申请人|原告|被告|第三人)?(" + kParty + L")");
    static const std::wregex client(L"(?:委托人|当事人)(?:是|为)?(" + kParty + L")");
    static const std::wregex sued(L"(" + kParty + L")(?:被诉|被起诉|应诉)");
    for (const auto* pattern : {&acting, &client, &sued}) {
        auto name = firstGroup(text, *pattern);
        if (name && !isWe(name)) return name;
    }
    return std::nullopt;
}

struct Sides {
    Opt role, plaintiff, defendant, ours;
    Opt pairFirst, pairSecond;  // two sides named without knowing who sues whom
};

// Client words are turned into commas, and kParty cannot cross a comma, so "委托人" or "我代理原告" is
// never captured as part of a party name.
Sides civilSides(std::wstring partyText, Opt role, Opt ours) {
    Sides s{role, std::nullopt, std::nullopt, ours, std::nullopt, std::nullopt};
    static const std::wregex clientWords(L"委托人|当事人|(?:我方|我们|我)(?:代理|代表)(?:申请执行人|被执行人|被申请人|申请人|原告|被告|第三人)?");
    partyText = std::regex_replace(partyText, clientWords, L"，");
    static const std::wregex directed(L"(" + kParty + L")(?:诉|起诉|状告)(" + kParty + L")");
    static const std::wregex reverse(L"(" + kParty + L")被(" + kParty + L")(?:起诉|诉|告)");
    static const std::wregex together(L"(" + kParty + L")(?:与|和|跟)(" + kParty + L")(?:有|发生|之间|的|因|就|一案)");
    std::wsmatch m;
    Opt suer, sued;
    // In "A被B起诉" the second name is the one who sues, so the captures are swapped.
    if (std::regex_search(partyText, m, directed)) {
        suer = m[1].str(), sued = m[2].str();
    } else if (std::regex_search(partyText, m, reverse)) {
        suer = m[2].str(), sued = m[1].str();
    }
    // A first-person side only sets the role when none is known yet; it is never stored as a party
    // name.
    if (suer) {
        if (!s.role) {
            if (isWe(suer)) s.role = L"plaintiff";
            else if (isWe(sued)) s.role = L"defendant";
        }
        if (!isWe(suer)) s.plaintiff = suer;
        if (!isWe(sued)) s.defendant = sued;
        return s;
    }
    // With a known role, our side and the other side go to plaintiff and defendant. Without a
    // role, the two are kept as an unordered pair, and only when both are known.
    auto place = [&](const Opt& mine, const Opt& other) {
        if (s.role == L"plaintiff") s.plaintiff = mine, s.defendant = other;
        else if (s.role == L"defendant") s.plaintiff = other, s.defendant = mine;
        else if (mine && other) s.pairFirst = mine, s.pairSecond = other;
    };
    if (std::regex_search(partyText, m, together)) {
        Opt a = m[1].str(), b = m[2].str();
        // The pair is placed by role only when our party is one of the two names; otherwise both
        // stay in text order as an unordered pair.
        if (ours && (*ours == *a || *ours == *b) && s.role) {
            place(ours, *ours == *a ? b : a);
        } else {
            s.pairFirst = a, s.pairSecond = b;
        }
        return s;
    }
    // As a last resort, the name after a joining word is taken as the other side, as in "和某公司有纠纷".
    static const std::wregex other(L"(?:与|和|跟)(" + kParty + L")(?:有|发生|之间|的|因|就)");
    Opt counter = firstGroup(partyText, other);
    if (isWe(counter)) counter.reset();
    place(ours, counter);
    return s;
}

json orNull(const Opt& text) { return text ? json(narrow(*text)) : json(nullptr); }

json amounts(const std::wstring& text) {
    // Digits may carry ASCII or full-width commas and a decimal part. "万" is appended to the
    // number text passed to fenFromDecimalText, and a number it cannot parse is skipped.
    static const std::wregex money(L"(\\d[\\d,，]*(?:\\.\\d+)?)\\s*(万)?\\s*元");
    json list = json::array();
    for (std::wsregex_iterator it(text.begin(), text.end(), money), end; it != end; ++it) {
        auto fen = calculators::fenFromDecimalText(narrow((*it)[1].str() + (*it)[2].str()));
        if (!fen) continue;
        list.push_back({{"text", narrow((*it)[0].str())}, {"amount", calculators::yuanJson(*fen)}, {"fen", *fen}});
    }
    return list;
}

}  // namespace

json extractCaseMeta(const std::string& utf8, const reference::CaseCauseDictionary& causes, const std::string& today) {
    std::wstring text = widen(utf8);
    while (!text.empty() && std::iswspace(text.back())) text.pop_back();
    while (!text.empty() && std::iswspace(text.front())) text.erase(0, 1);

    std::wstring caseNoText;
    Opt caseNo = caseNumber(text, caseNoText);
    Opt courtName = court(text);
    auto found = cause(text, causes);
    Opt caseType = found ? Opt(widen(found->caseType)) : std::nullopt;
    // The case number's letters are tried in a fixed order, so "(2024)京0105民初12345号" gives civil.
    // Arbitration is considered only when no other type was found.
    if (!caseType && caseNo) {
        if (caseNo->find(L'刑') != std::wstring::npos) caseType = L"criminal";
        else if (caseNo->find(L'执') != std::wstring::npos) caseType = L"execution";
        else if (caseNo->find(L'民') != std::wstring::npos) caseType = L"civil";
        else if (caseNo->find(L'行') != std::wstring::npos) caseType = L"administrative";
    }
    if (!caseType && courtName && (courtName->ends_with(L"仲裁委员会") || courtName->ends_with(L"仲裁院"))) {
        caseType = L"arbitration";
    }

    Opt role = ourRole(text);
    Opt ours = ourParty(text);
    Sides sides;
    // The accused is a two-to-four-character name before "涉嫌" that does not follow another Han
    // character. Otherwise our party is used, and the role defaults to defendant.
    if (caseType == L"criminal") {
        static const std::wregex accused(L"(?:^|[^\u4e00-\u9fa5])([\u4e00-\u9fa5]{2,4})涉嫌");
        sides.defendant = firstGroup(text, accused);
        if (!sides.defendant) sides.defendant = ours;
        sides.role = role ? role : Opt(L"defendant");
    } else {
        std::wstring partyText = text;
        if (caseNo) partyText = replaceAll(partyText, caseNoText, L"，");
        if (found) partyText = replaceAll(partyText, found->name, L"，");
        if (courtName) partyText = replaceAll(partyText, *courtName, L"，");
        sides = civilSides(partyText, role, ours);
    }

    // A missing party of ours is taken from our side of the case, and the counterparty is always
    // the opposite side. With no role, both may stay null.
    Opt counterparty;
    if (sides.role == L"plaintiff") {
        if (!ours) ours = sides.plaintiff;
        counterparty = sides.defendant;
    } else if (sides.role == L"defendant") {
        if (!ours) ours = sides.defendant;
        counterparty = sides.plaintiff;
    }

    // The first case that applies picks the title. With role defendant, plaintiff "某公司" and cause
    // "买卖合同纠纷", it is "某公司诉我方 · 买卖合同纠纷". With no sides, it is the cause plus today's date, else
    // the case number, which may be null.
    std::wstring withCause = found ? L" · " + found->name : L"";
    Opt title;
    if (caseType == L"criminal" && sides.defendant) title = *sides.defendant + withCause;
    else if (sides.role == L"defendant" && sides.defendant) title = *sides.defendant + L"被诉" + withCause;
    else if (sides.role == L"defendant" && sides.plaintiff) title = *sides.plaintiff + L"诉我方" + withCause;
    else if (sides.plaintiff && sides.defendant) title = *sides.plaintiff + L"诉" + *sides.defendant + withCause;
    else if (sides.role == L"plaintiff" && sides.defendant) title = L"诉" + *sides.defendant + withCause;
    else if (sides.pairFirst && sides.pairSecond) title = *sides.pairFirst + L"与" + *sides.pairSecond + withCause;
    else if (found) title = found->name + L" · " + widen(today);
    else title = caseNo;

    json money = amounts(text);
    json claim = nullptr;
    // Starting at -1 lets a zero amount still become the claim. Ties keep the earlier amount, and
    // "fen" is used only for this comparison before it is erased.
    std::int64_t largest = -1;
    for (auto& a : money) {
        if (a["fen"].get<std::int64_t>() > largest) largest = a["fen"].get<std::int64_t>(), claim = a["amount"];
        a.erase("fen");
    }
    return {{"caseNo", orNull(caseNo)},
            {"court", orNull(courtName)},
            {"causeName", found ? json(narrow(found->name)) : json(nullptr)},
            {"causeCode", found && !found->code.empty() ? json(found->code) : json(nullptr)},
            {"suggestedCaseType", orNull(caseType)},
            {"suggestedRole", orNull(sides.role)},
            {"plaintiff", orNull(sides.plaintiff)},
            {"defendant", orNull(sides.defendant)},
            {"ourParty", orNull(ours)},
            {"counterparty", orNull(counterparty)},
            {"suggestedTitle", orNull(title)},
            {"amounts", money},
            {"claimAmount", claim}};
}

}  // namespace tavio::matters
