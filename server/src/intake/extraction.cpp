/*
 * Reads a case account by fixed rules: the text is split into sentences, each sentence is matched
 * against a table of cue words, and each cue whose code the matter's track defines yields a
 * candidate event. The candidate's date and payload members come from the dates, courts, case
 * numbers and amounts found in that same sentence. The event type's payloadSchema decides which
 * members are filled and which missing ones become issues. Dated sentences that yield no event
 * become facts, placed after the facts read from the whole text (case number, court, cause,
 * largest amount). Parties are added once each by name.
 */
#include "intake/extraction.hpp"

#include <algorithm>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>

#include "materials/analysis.hpp"
#include "materials/readers.hpp"
#include "matters/case_meta.hpp"
#include "matters/parties.hpp"

namespace tavio::intake {

using nlohmann::json;

namespace {
// How a case account names an event: any of `words` in a sentence, unless one of `unless`
// is there too. The first of `codes` that the matter's track knows is the event recorded.
struct Cue {
    // Matched as plain substrings of the sentence; the earliest position of any of them is where
    // the cue sits.
    std::vector<std::string_view> words;
    // Tried in order against the track; if the track has none of them, the cue is skipped for
    // every sentence.
    std::vector<std::string_view> codes;
    // Any of these anywhere in the same sentence silences the cue, e.g. 传票 keeps 开庭 from being
    // recorded as a hearing held when the sentence is about a summons.
    std::vector<std::string_view> unless;
};

// Several cues can fire on one sentence, and candidates are numbered in table order, but a code is
// taken at most once per sentence.
const std::vector<Cue>& cues() {
    static const std::vector<Cue> kCues = {
        {{"起诉状副本", "应诉通知书"}, {"complaint_copy_served"}, {}},
        {{"传票"}, {"summons_served"}, {}},
        {{"举证通知"}, {"evidence_notice_received"}, {}},
        {{"管辖权异议"}, {"jurisdiction_objection_filed"}, {}},
        {{"提交起诉状", "递交起诉状", "提起诉讼", "提起行政诉讼", "向法院起诉", "起诉至"}, {"complaint_submitted"}, {"起诉状副本"}},
        {{"立案", "受理"}, {"case_filed"}, {"不予受理", "不予立案", "申请立案"}},
        {{"二审判决", "终审判决"}, {"second_judgment_received"}, {}},
        {{"一审判决", "判决书"}, {"first_judgment_received"}, {"二审", "终审"}},
        {{"二审裁定"}, {"second_ruling_received"}, {}},
        {{"一审裁定", "裁定书"}, {"first_ruling_received"}, {"二审", "保全"}},
        {{"保全裁定", "财产保全"}, {"preservation_ruling_received"}, {}},
        {{"申请鉴定"}, {"appraisal_applied"}, {}},
        {{"鉴定意见", "鉴定报告"}, {"appraisal_opinion_received"}, {"申请鉴定"}},
        {{"调解书", "调解结案", "达成调解"}, {"mediation_concluded"}, {}},
        {{"提起上诉", "提出上诉", "递交上诉状", "已上诉"}, {"appeal_filed"}, {"上诉期"}},
        {{"判决生效", "裁判生效", "发生法律效力"}, {"judgment_effective"}, {}},
        {{"申请强制执行", "申请执行"}, {"enforcement_applied"}, {}},
        {{"开庭"}, {"hearing_held", "trial_held"}, {"传票", "定于", "将于", "拟于", "通知"}},
        {{"刑事拘留", "被拘留", "拘留通知"}, {"detention_notice_received"}, {}},
        {{"批准逮捕", "被逮捕", "执行逮捕"}, {"arrest_approved"}, {}},
        {{"移送审查起诉", "移送起诉"}, {"case_transferred_for_prosecution"}, {}},
        {{"起诉书"}, {"indictment_served"}, {}},
        {{"复议决定"}, {"reconsideration_decision_received"}, {}},
        {{"申请行政复议", "申请复议"}, {"reconsideration_applied"}, {}},
        {{"处罚决定", "行政处罚", "行政行为", "征收决定"}, {"administrative_act_known"}, {"复议决定"}},
    };
    return kCues;
}

struct Sentence {
    std::string text;  // trimmed, as written in the account
};

// Sentences end at 。；;！？!? and line breaks; blanks around them are dropped.
std::vector<Sentence> sentencesOf(const std::string& text) {
    // UTF-8 sequences are compared byte by byte, so a multi-byte mark such as 。 matches only where
    // it really starts.
    static const std::vector<std::string_view> kEnds = {"。", "；", ";", "！", "？", "!", "?", "\n", "\r"};
    std::vector<Sentence> out;
    std::size_t start = 0;
    // Only spaces and tabs are trimmed; a piece that is all blanks is dropped, so runs of
    // terminators or a \r\n pair produce no empty sentences.
    auto push = [&](std::size_t end) {
        std::string piece = text.substr(start, end - start);
        auto first = piece.find_first_not_of(" \t");
        auto last = piece.find_last_not_of(" \t");
        if (first != std::string::npos) out.push_back({piece.substr(first, last - first + 1)});
    };
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        for (auto end : kEnds) {
            if (text.compare(i, end.size(), end) == 0) {
                length = end.size();
                break;
            }
        }
        // Not a terminator here: advance one byte and keep scanning.
        if (length == 0) {
            ++i;
            continue;
        }
        // The terminator itself is not part of the sentence.
        push(i);
        i += length;
        start = i;
    }
    // Text after the last terminator is the final sentence.
    push(text.size());
    return out;
}

bool containsAny(const std::string& text, const std::vector<std::string_view>& words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

// Linear scan of the track's events; the returned pointer points into `track` and is null when the
// code is absent.
const json* eventType(const json& track, std::string_view code) {
    for (const auto& event : track.at("events")) {
        if (event.at("code") == code) return &event;
    }
    return nullptr;
}

// Throws through at() when the type has no payloadSchema; a schema without properties holds
// nothing.
bool hasProperty(const json& type, const char* name) {
    const auto& schema = type.at("payloadSchema");
    return schema.contains("properties") && schema["properties"].contains(name);
}

// The regex works on bytes, so the up to nine non-digit bytes cover about three Chinese
// characters, e.g. "举证期限为15日" gives 15; numerals in Chinese characters go to
// materials::parseChineseNumber.
std::optional<std::int64_t> evidenceDays(const std::string& sentence) {
    static const std::regex digits("举证期限[^0-9]{0,9}?([0-9]{1,3}) ?(日|天)");
    static const std::regex numerals("举证期限[^0-9]{0,9}?((?:一|二|两|三|四|五|六|七|八|九|十|百)+)(日|天)");
    std::smatch m;
    if (std::regex_search(sentence, m, digits)) return std::stoll(m[1].str());
    if (std::regex_search(sentence, m, numerals)) {
        std::string run = m[1].str();
        // Only the first 两 in the run is replaced with 二.
        if (auto at = run.find("两"); at != std::string::npos) run.replace(at, std::string("两").size(), "二");
        return materials::parseChineseNumber(run);
    }
    return std::nullopt;
}

// Parties suing and sued are on our side when they match ourRole, e.g. ourRole plaintiff and role
// respondent gives opposing, ourRole defendant and role defendant gives ours.
std::string sideFor(const std::string& role, const std::string& ourRole) {
    if (role == "third_party") return "third";
    // Any other ourRole makes every party that is not a third party neutral.
    if (ourRole != "plaintiff" && ourRole != "defendant") return "neutral";
    bool suing = role == "plaintiff" || role == "applicant" || role == "execution_applicant";
    bool sued = role == "defendant" || role == "respondent" || role == "execution_respondent";
    if (!suing && !sued) return "neutral";
    return (suing == (ourRole == "plaintiff")) ? "ours" : "opposing";
}

// Any of these words anywhere in the name marks it as an organisation.
bool looksLikeOrganisation(const std::string& name) {
    for (const char* word : {"公司", "有限", "集团", "银行", "医院", "学校", "大学", "中心", "协会", "委员会", "事务所", "厂", "局", "政府"}) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}
}  // namespace

Extraction extractIntake(const std::string& text, const json& track, const std::string& ourRole,
                         const reference::CaseCauseDictionary& causes) {
    Extraction out;
    // Candidates are keyed c1, c2… and dated facts dated1, dated2… across the whole text, not per
    // sentence.
    int nextKey = 1, nextFact = 1;
    for (const auto& sentence : sentencesOf(text)) {
        // Date offsets are compared below with the cue's byte position in this sentence.
        auto dates = materials::findDates(sentence.text);
        bool anyEvent = false;
        std::vector<std::string> seen;
        for (const auto& cue : cues()) {
            std::size_t at = std::string::npos;
            // npos is the largest size_t, so words that are not found never lower the position.
            for (auto word : cue.words) at = std::min(at, sentence.text.find(word));
            if (at == std::string::npos || containsAny(sentence.text, cue.unless)) continue;
            const json* type = nullptr;
            std::string code;
            for (auto c : cue.codes) {
                if ((type = eventType(track, c))) {
                    code = std::string(c);
                    break;
                }
            }
            // The seen check is what keeps each code to one candidate per sentence.
            if (!type || std::find(seen.begin(), seen.end(), code) != seen.end()) continue;
            seen.push_back(code);
            anyEvent = true;

            // The day it happened is the nearest date written before the cue; a date after
            // it is the event's own date only when the event has no date of its own to hold.
            const materials::DateMention* occurred = nullptr;
            const materials::DateMention* after = nullptr;
            for (const auto& d : dates) {
                // occurred ends as the last date before the cue and after as the first date at or
                // past it, e.g. "2023年3月1日收到传票，定于4月10日开庭" gives occurred 3-01 and, when the type
                // holds hearingDate, a hearingDate from the later date.
                if (d.offset < at) occurred = &d;
                else if (!after) after = &d;
            }
            bool holdsDate = hasProperty(*type, "hearingDate") || hasProperty(*type, "evidenceDeadline") ||
                             hasProperty(*type, "frozenUntil");
            // With no date before the cue, a later date becomes the occurrence date, but only for
            // types that have no date member to put it in.
            if (!occurred && after && !holdsDate) occurred = after, after = nullptr;

            json payload = json::object();
            if (after) {
                // Only the first of these members the type defines gets the later date.
                for (const char* field : {"hearingDate", "evidenceDeadline", "frozenUntil"}) {
                    if (hasProperty(*type, field)) {
                        payload[field] = after->date;
                        break;
                    }
                }
            }
            if (hasProperty(*type, "evidenceDays")) {
                // A term written in days wins: it replaces any evidenceDeadline taken from a later
                // date.
                if (auto days = evidenceDays(sentence.text)) payload["evidenceDays"] = *days, payload.erase("evidenceDeadline");
            }
            if (hasProperty(*type, "court")) {
                // Meta is read from this sentence alone, so a court named elsewhere in the account
                // is not used.
                auto meta = matters::extractCaseMeta(sentence.text, causes, "");
                if (meta["court"].is_string()) payload["court"] = meta["court"];
            }
            if (hasProperty(*type, "caseNo")) {
                auto numbers = materials::findCaseNumbers(sentence.text);
                if (!numbers.empty()) payload["caseNo"] = numbers.front();
            }
            if (hasProperty(*type, "amount")) {
                auto amounts = materials::findAmounts(sentence.text);
                // Amounts are in fen, e.g. 1234500 fen becomes 12345.0.
                if (!amounts.empty()) payload["amount"] = static_cast<double>(amounts.front().fen) / 100.0;
            }

            std::optional<std::string> date = occurred ? std::optional(occurred->date) : std::nullopt;
            // The same event told twice is one candidate with both sentences as its evidence.
            auto same = std::find_if(out.candidates.begin(), out.candidates.end(), [&](const json& c) {
                // A null occurredAt equals a null occurredAt, so two undated mentions of one code
                // also merge.
                return c["eventCode"] == code && c["occurredAt"] == (date ? json(*date) : json(nullptr));
            });
            if (same != out.candidates.end()) {
                (*same)["evidence"].push_back({{"quote", sentence.text}});
                continue;
            }
            json issues = json::array();
            if (!date) issues.push_back("原文没有写明这件事发生的年月日，请补上日期");
            const auto& schema = type->at("payloadSchema");
            // A schema without "required" adds no issues.
            for (const auto& required : schema.value("required", json::array())) {
                if (!payload.contains(required.get<std::string>())) {
                    // The property's title is shown when the schema gives one, else the member
                    // name.
                    auto title = schema["properties"][required.get<std::string>()].value("title", required.get<std::string>());
                    issues.push_back("原文没有写明「" + title + "」，请核对");
                }
            }
            out.candidates.push_back({{"itemKey", "c" + std::to_string(nextKey++)},
                                      {"eventCode", code},
                                      {"occurredAt", date ? json(*date) : json(nullptr)},
                                      {"payload", payload},
                                      {"evidence", json::array({{{"quote", sentence.text}}})},
                                      {"issues", issues}});
        }
        // A dated sentence that yields no event is kept as a fact labelled with its first date.
        if (!anyEvent && !dates.empty()) {
            out.facts.push_back({{"key", "dated" + std::to_string(nextFact++)},
                                 {"label", dates.front().date},
                                 {"value", sentence.text},
                                 {"quote", sentence.text}});
        }
    }

    // Facts of the whole account, and the parties it names.
    auto meta = matters::extractCaseMeta(text, causes, "");
    // Headline facts go first; the dated facts are appended to them below.
    json headline = json::array();
    auto fact = [&](const char* key, const char* label, const json& value) {
        if (value.is_string() && !value.get<std::string>().empty()) {
            headline.push_back({{"key", key}, {"label", label}, {"value", value}, {"quote", nullptr}});
        }
    };
    fact("caseNo", "案号", meta["caseNo"]);
    fact("court", "法院", meta["court"]);
    fact("cause", "案由", meta["causeName"]);
    auto amounts = materials::findAmounts(text);
    if (!amounts.empty()) {
        // With equal largest amounts, max_element keeps the first written.
        auto largest = std::max_element(amounts.begin(), amounts.end(), [](const auto& a, const auto& b) { return a.fen < b.fen; });
        fact("claimAmount", "涉案金额", json(materials::amountText(largest->fen) + "（原文：" + largest->text + "）"));
    }
    for (auto& f : out.facts) headline.push_back(std::move(f));
    out.facts = std::move(headline);

    auto addParty = [&](const std::string& name, const std::string& role, const std::string& entityType) {
        // Names are matched exactly, so the first role given to a name wins.
        if (name.empty() || name == "我方" || name == "我们") return;
        for (const auto& p : out.parties) {
            if (p["name"] == name) return;
        }
        out.parties.push_back({{"name", name}, {"role", role}, {"side", sideFor(role, ourRole)}, {"entityType", entityType}});
    };
    // Parties found in the text come before the plaintiff and defendant from the meta, so their
    // roles take precedence.
    for (const auto& p : matters::partiesInText(text, ourRole)) {
        addParty(p["name"].get<std::string>(), p["role"].get<std::string>(), p["entityType"].get<std::string>());
    }
    for (const char* role : {"plaintiff", "defendant"}) {
        if (meta[role].is_string()) {
            auto name = meta[role].get<std::string>();
            addParty(name, role, looksLikeOrganisation(name) ? "organization" : "natural");
        }
    }
    return out;
}

}  // namespace tavio::intake
