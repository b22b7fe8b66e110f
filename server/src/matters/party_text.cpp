/*
 * Finds the parties named in a document's text by rules, without storing anything. A heading
 * pattern finds each role label followed by a colon and a name. The text from there up to the next
 * heading is that party's section. Address, phone and agent patterns applied to that section fill
 * in the candidate. Each label carries a role and a suing or sued side. That side becomes "ours"
 * or "opposing" only when the matter's own role is plaintiff or defendant.
 */
#include <regex>

#include "matters/parties.hpp"
#include "matters/wide_text.hpp"

namespace tavio::matters {

using nlohmann::json;

namespace {
struct Label {
    const wchar_t* word;
    const char* role;
    int side;  // +1 the suing side, -1 the sued side, 0 neither
};
// Longest first, so "被申请人" is not read as "申请人".
constexpr Label kLabels[] = {
    {L"申请执行人", "execution_applicant", 1}, {L"被执行人", "execution_respondent", -1},
    {L"被上诉人", "appellee", 0},              {L"被申请人", "respondent", -1},
    {L"原审原告", "plaintiff", 1},             {L"原审被告", "defendant", -1},
    {L"上诉人", "appellant", 0},               {L"申请人", "applicant", 1},
    {L"第三人", "third_party", 0},             {L"原告", "plaintiff", 1},
    {L"被告", "defendant", -1},
};

// Strips both ASCII and full-width punctuation as well as whitespace from both ends. Text made
// only of these characters gives an empty string.
std::wstring trimmedWide(std::wstring text) {
    const std::wstring blanks = L" \t\r\n，,。；;：:";
    auto start = text.find_first_not_of(blanks);
    if (start == std::wstring::npos) return L"";
    auto end = text.find_last_not_of(blanks);
    return text.substr(start, end - start + 1);
}

// Any of the words appearing anywhere in the name makes it an organisation; otherwise it counts as
// a natural person.
bool organisation(const std::wstring& name) {
    for (const wchar_t* word : {L"公司", L"有限", L"集团", L"单位", L"银行", L"医院", L"学校", L"大学", L"中心", L"协会",
                                L"委员会", L"事务所", L"厂", L"店", L"局", L"政府", L"部"}) {
        if (name.find(word) != std::wstring::npos) return true;
    }
    return false;
}
}  // namespace

json partiesInText(const std::string& utf8, const std::string& ourRole) {
    std::wstring text = widen(utf8);
    std::wstring alternatives;
    // The alternatives keep the order of `kLabels`. Regex alternation takes the first alternative
    // that matches, which is why that order has to be longest first.
    for (const auto& label : kLabels) alternatives += (alternatives.empty() ? L"" : L"|") + std::wstring(label.word);
    // The label must start the text or follow a newline, punctuation or whitespace. It may be
    // followed by a parenthesised note of up to 20 characters and then a colon. The name is the
    // next 2 to 60 characters, up to punctuation, a newline, a bracket or a colon.
    const std::wregex heading(L"(?:^|[\\n。；;\\s])(" + alternatives + L")(?:[（(][^）)]{0,20}[）)])?\\s*[：:]\\s*([^，,。；;\\n（(：:]{2,60})");
    static const std::wregex address(L"(?:送达地址|住所地|住址|地址|住)[：:]?\\s*([^，,。；;\\n]{4,100})");
    static const std::wregex phone(L"(?:联系电话|电话|手机号|手机)[：:]?\\s*([0-9][0-9\\- ]{6,19})");
    static const std::wregex agent(L"委托(?:诉讼)?代理人\\s*[：:]\\s*([^，,。；;\\n]{2,30})(?:[，,]\\s*([^，,。；;\\n]{0,40}?(?:律师事务所|法律服务所)))?");

    struct Found {
        std::size_t start, end;
        const Label* label;
        std::wstring name;
    };
    std::vector<Found> found;
    for (std::wsregex_iterator it(text.begin(), text.end(), heading), end; it != end; ++it) {
        const auto& m = *it;
        const Label* label = nullptr;
        for (const auto& l : kLabels) {
            if (m[1].str() == l.word) label = &l;
        }
        // Each section starts right after its heading and runs to the end of the text. When the
        // next heading is found, the previous section is cut to end where that heading starts.
        auto start = static_cast<std::size_t>(m.position(0) + m.length(0));
        found.push_back({start, text.size(), label, trimmedWide(m[2].str())});
        if (found.size() > 1) found[found.size() - 2].end = static_cast<std::size_t>(m.position(0));
    }

    json candidates = json::array();
    for (const auto& f : found) {
        if (f.name.empty() || !f.label) continue;
        std::wstring rest = text.substr(f.start, f.end - f.start);
        json candidate = {{"name", narrow(f.name)},
                          {"role", f.label->role},
                          {"entityType", organisation(f.name) ? "organization" : "natural"},
                          {"agents", json::array()}};
        // A third party is always marked "third". Appellant and appellee, whose side is 0, get no
        // side. Neither does any party when our role is neither plaintiff nor defendant.
        int ours = ourRole == "plaintiff" ? 1 : ourRole == "defendant" ? -1 : 0;
        if (f.label->side == 0 && std::wstring(f.label->word) == L"第三人") candidate["side"] = "third";
        else if (ours != 0 && f.label->side != 0) candidate["side"] = f.label->side == ours ? "ours" : "opposing";

        // The party's own lines end where its agents begin.
        std::wsmatch m;
        std::wstring own = rest;
        // The address and details are taken only from the text before the first agent or
        // legal-representative mention. Agents are still searched for across the whole section.
        if (auto at = rest.find(L"委托"); at != std::wstring::npos) own = rest.substr(0, at);
        if (auto at = own.find(L"法定代表人"); at != std::wstring::npos) own = own.substr(0, at);
        bool hasAddress = false;
        if (std::regex_search(own, m, address)) {
            json serviceAddress = {{"address", narrow(trimmedWide(m[1].str()))}};
            std::wsmatch p;
            if (std::regex_search(own, p, phone)) serviceAddress["phone"] = narrow(trimmedWide(p[1].str()));
            candidate["serviceAddress"] = serviceAddress;
            hasAddress = true;
        }
        std::wstring details = trimmedWide(own);
        // Details are capped at 300 wide characters.
        if (!details.empty()) candidate["details"] = narrow(details.substr(0, 300));
        for (std::wsregex_iterator it(rest.begin(), rest.end(), agent), end; it != end; ++it) {
            // An agent whose entry ends with a firm name is marked a lawyer with that firm;
            // otherwise the agent is marked a citizen.
            json a = {{"name", narrow(trimmedWide((*it)[1].str()))}, {"kind", (*it)[2].matched ? "lawyer" : "citizen"}};
            if ((*it)[2].matched) a["firm"] = narrow(trimmedWide((*it)[2].str()));
            candidate["agents"].push_back(a);
        }
        // Confidence is "high" only when an address was found for the party.
        candidate["confidence"] = hasAddress ? "high" : "medium";
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

}  // namespace tavio::matters
