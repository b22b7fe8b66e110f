/*
 * Rule-based practice helpers that call no model. readExtractionRequest checks a body into an
 * ExtractionRequest, and extractEvents matches its text against the catalogue sent with it. The
 * longest catalogue name found word for word becomes the one firm candidate, and the first keyword
 * rule that fires may add one review candidate. Each candidate carries the first date found in the
 * text and a payload built from its event's schema, filled with the court named in the text.
 * explainDeadline works on its own: it turns a task's stored trace into short Chinese steps joined
 * into one sentence.
 */
#include "ai/practice.hpp"

#include <regex>

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "knowledge/text.hpp"
#include "storage/clock.hpp"

namespace tavio::ai {

using api::ApiError;
using api::BodyReader;
using nlohmann::json;

namespace {

// Keyword rules for what a sentence reports, in order: the first rule whose word occurs
// picks the first catalogue event whose name holds one of its name pieces.
struct KeywordRule {
    // Any of these substrings in the sentence fires the rule.
    std::vector<std::string> words;
    // Pieces looked for inside catalogue event names; the first event in catalogue order that
    // holds one is picked.
    std::vector<std::string> names;
};
// The order is the priority. extractEvents stops at the first rule with a word in the text, so
// "判决书" fires the verdict rule even when a later rule's word also occurs.
const std::vector<KeywordRule>& keywordRules() {
    static const std::vector<KeywordRule> rules = {
        {{"开庭", "庭审", "出庭"}, {"开庭"}},
        {{"判决书", "宣判", "收到一审判决", "收到二审判决"}, {"判决"}},
        {{"裁定书", "收到一审裁定", "收到二审裁定"}, {"裁定"}},
        {{"立案", "受理"}, {"立案", "受理"}},
        {{"送达", "收到起诉状", "收到传票", "传票"}, {"送达", "传票", "起诉状"}},
        {{"举证", "证据交换"}, {"举证"}},
        {{"调解"}, {"调解"}},
        {{"上诉"}, {"上诉"}},
        {{"申请执行", "强制执行"}, {"执行"}},
        {{"仲裁"}, {"仲裁"}},
        {{"答辩"}, {"答辩"}},
        {{"鉴定"}, {"鉴定"}},
        {{"保全"}, {"保全"}},
        {{"拘留", "逮捕", "批捕"}, {"拘留", "逮捕"}},
        {{"起诉"}, {"起诉"}},
    };
    return rules;
}

bool validDate(int y, int m, int d) {
    // Years outside 1900–2999, months outside 1–12 and days below 1 are refused before the table
    // is indexed, so kDays[m - 1] stays in range.
    if (y < 1900 || y > 2999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = kDays[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
    return d <= days;
}

std::string isoDay(int y, int m, int d) {
    char out[16];
    // Zero-padded, so 2024, 5, 8 gives "2024-05-08". The 16-byte buffer holds any date validDate
    // lets through.
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return out;
}

// "XX人民法院", "XX仲裁委员会": the court named in the text, if any.
std::string courtIn(const std::string& text) {
    // Works on code points, so each Han character is one step back and positions count characters,
    // not UTF-8 bytes.
    auto points = knowledge::toCodePoints(text);
    // "人民法院" is tried before "法院" so the full name is kept whole. Only the first occurrence of
    // each suffix is examined.
    for (std::u32string_view suffix : {std::u32string_view(U"人民法院"), std::u32string_view(U"仲裁委员会"),
                                       std::u32string_view(U"法院"), std::u32string_view(U"仲裁院")}) {
        auto at = points.find(suffix);
        if (at == std::u32string::npos) continue;
        std::size_t start = at;
        // The name runs back over Han characters, stopping at words that start a clause.
        static constexpr std::u32string_view kStops = U"在去到于的向由了收";
        // Example: in "收到某某区人民法院的传票" the walk back from 人民法院 takes 区, 某 and 某, then stops at 到,
        // giving "某某区人民法院". At most 24 characters are taken before the suffix.
        while (start > 0 && knowledge::isHan(points[start - 1]) && kStops.find(points[start - 1]) == std::u32string_view::npos &&
               at - start < 24) {
            --start;
        }
        // Fewer than two characters before the suffix counts as no name, and the next suffix is
        // tried.
        if (at - start < 2) continue;
        return knowledge::toUtf8(points.substr(start, at - start + suffix.size()));
    }
    return {};
}

// Fills only the schema properties meant for a court: a key containing "court" in any letter case,
// or a title containing 法院. With no court in the text, or no object of properties in the schema,
// the payload stays empty.
json payloadFor(const CatalogEvent& event, const std::string& text) {
    json payload = json::object();
    if (!event.payloadSchema.is_object() || !event.payloadSchema.contains("properties")) return payload;
    const auto& properties = event.payloadSchema["properties"];
    if (!properties.is_object()) return payload;
    std::string court = courtIn(text);
    for (const auto& [key, property] : properties.items()) {
        std::string lower = key;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string title = property.is_object() ? property.value("title", "") : "";
        if (!court.empty() && (lower.find("court") != std::string::npos || title.find("法院") != std::string::npos)) {
            payload[key] = court;
        }
    }
    return payload;
}

}  // namespace

std::string firstDate(const std::string& text, const std::string& today) {
    static const std::regex full(R"((\d{4})\s*(?:年|-|/|\.)\s*(\d{1,2})\s*(?:月|-|/|\.)\s*(\d{1,2}))");
    static const std::regex monthDay(R"((\d{1,2})\s*月\s*(\d{1,2})\s*(?:日|号))");
    std::size_t fullAt = std::string::npos, shortAt = std::string::npos;
    std::smatch fm, sm;
    if (std::regex_search(text, fm, full)) fullAt = static_cast<std::size_t>(fm.position(0));
    if (std::regex_search(text, sm, monthDay)) shortAt = static_cast<std::size_t>(sm.position(0));
    // The earlier match wins, and a month-day match is used only when it starts strictly before
    // any full date. For "2024年5月8日" the full pattern matches at byte 0 and the month-day pattern
    // at byte 7, inside the same date, so the full one is read.
    if (fullAt != std::string::npos && fullAt <= shortAt) {
        int y = std::stoi(fm[1]), mo = std::stoi(fm[2]), d = std::stoi(fm[3]);
        // An impossible full date gives empty. It does not fall back to a month-day match.
        return validDate(y, mo, d) ? isoDay(y, mo, d) : "";
    }
    // The year comes from the first four characters of today, which must be at least four long.
    if (shortAt != std::string::npos && today.size() >= 4) {
        int y = std::stoi(today.substr(0, 4)), mo = std::stoi(sm[1]), d = std::stoi(sm[2]);
        return validDate(y, mo, d) ? isoDay(y, mo, d) : "";
    }
    return {};
}

ExtractionRequest readExtractionRequest(const json& body) {
    BodyReader in(body);
    ExtractionRequest request;
    // The text must be 1–5000 characters and may span lines. Problems are collected on the reader
    // and raised by finish().
    request.sourceText = in.text({"sourceText", "文书内容"}, {.minLength = 1, .maxLength = 5000, .multiline = true}).value_or("");
    // ruleVersion is echoed back untouched, or null when absent.
    request.ruleVersion = body.contains("ruleVersion") ? body["ruleVersion"] : json(nullptr);
    // Up to 500 catalogue entries are read. An entry without a valid code and name is left out of
    // the catalogue.
    in.objectList({"eventCatalog", "事件目录"}, 0, 500, [&](BodyReader& item, std::size_t i) {
        auto code = item.text({"code", "事件代码"}, {.minLength = 1, .maxLength = 100});
        auto name = item.text({"name", "事件名称"}, {.minLength = 1, .maxLength = 200});
        // The schema is taken from the raw body entry at the same index, so any JSON value, or
        // null, passes through unchecked.
        if (code && name) request.catalog.push_back({*code, *name, body["eventCatalog"][i].value("payloadSchema", json(nullptr))});
    }, true);
    in.finish();
    // Only the date part of the current timestamp is kept, to supply the year of month-day dates.
    request.today = storage::isoNow().substr(0, 10);
    return request;
}

json extractEvents(const ExtractionRequest& request) {
    json candidates = json::array(), review = json::array();
    const auto& text = request.sourceText;
    std::string date = firstDate(text, request.today);
    // Every candidate shares the one date, and each gets a payload built for its own event.
    auto candidate = [&](const CatalogEvent& event, double confidence, const std::string& reason) {
        return json{{"eventCode", event.code},
                    {"eventName", event.name},
                    {"occurredAt", date.empty() ? json(nullptr) : json(date)},
                    {"payload", payloadFor(event, text)},
                    {"confidence", confidence},
                    {"reason", reason}};
    };
    // An event named outright, the longest name first ("一审判决" before "判决").
    const CatalogEvent* named = nullptr;
    for (const auto& event : request.catalog) {
        if (!event.name.empty() && text.find(event.name) != std::string::npos &&
            (!named || event.name.size() > named->name.size())) {
            named = &event;
        }
    }
    // There is at most one firm candidate, with confidence 0.9.
    if (named) candidates.push_back(candidate(*named, 0.9, "文中写明了「" + named->name + "」"));
    // Only the first rule whose word occurs is used. The loop breaks after it even when no event
    // fits, so there is at most one review candidate, at 0.5. Example: for "5月8日收到一审判决书" with
    // catalogue [一审判决, 判决], 一审判决 is named; the verdict rule fires on 判决书, skips 一审判决 as already
    // named, and proposes 判决.
    for (const auto& rule : keywordRules()) {
        auto word = std::find_if(rule.words.begin(), rule.words.end(), [&](const auto& w) { return text.find(w) != std::string::npos; });
        if (word == rule.words.end()) continue;
        for (const auto& event : request.catalog) {
            bool fits = std::any_of(rule.names.begin(), rule.names.end(),
                                    [&](const auto& n) { return event.name.find(n) != std::string::npos; });
            if (!fits || &event == named) continue;
            review.push_back(candidate(event, 0.5, "文中有「" + *word + "」"));
            break;
        }
        break;
    }
    return {{"candidates", candidates}, {"reviewCandidates", review}, {"ruleVersion", request.ruleVersion},
            {"method", "rules"}};
}

json explainDeadline(const json& body) {
    // A missing task and a non-object task get different messages, both under the field "task".
    if (!body.contains("task") || !body["task"].is_object()) {
        throw ApiError::validation({{"task", body.contains("task") ? api::says::notObject("期限任务") : api::says::required("期限任务")}});
    }
    const auto& task = body["task"];
    json steps = json::array();
    const auto& trace = task.value("trace", json(nullptr));
    // A value that is not a string reads as empty text instead of throwing.
    auto text = [](const json& value) { return value.is_string() ? value.get<std::string>() : std::string(); };
    if (!trace.is_object()) {
        // Without a trace, the step only says why no derivation can be shown: the task was added
        // by hand, or no record was kept.
        steps.push_back(task.value("source", "") == "manual" ? "这是手动添加的任务，没有规则推导过程" : "服务端没有留下这条期限的推导记录");
    } else {
        const auto& event = trace.value("event", json::object());
        if (event.is_object()) steps.push_back("起算事件：「" + text(event.value("name", json())) + "」，发生于 " + text(event.value("occurredAt", json())));
        const auto& rule = trace.value("rule", json::object());
        if (rule.is_object()) {
            std::string how;
            // The first of days, months or years present is used. Its value is dumped as JSON, so
            // a number prints bare.
            if (rule.contains("days")) how = "自该日起算 " + rule["days"].dump() + " 天";
            else if (rule.contains("months")) how = "自该日起算 " + rule["months"].dump() + " 个月";
            else if (rule.contains("years")) how = "自该日起算 " + rule["years"].dump() + " 年";
            // The due date prefers the trace's own dueAt and falls back to the task's.
            if (!how.empty()) steps.push_back(how + "，届满日 " + text(trace.value("dueAt", task.value("dueAt", json()))));
        }
        if (trace.contains("basis") && trace["basis"].is_string()) steps.push_back("依据：" + trace["basis"].get<std::string>());
    }
    auto due = text(task.value("dueAt", json()));
    // The last step always gives the due date, cut to its first ten characters, or says that none
    // is set.
    steps.push_back(due.empty() ? "没有设定期限" : "到期 " + due.substr(0, 10));
    std::string joined;
    // Steps are joined with the Chinese semicolon, and the text is closed with a full stop.
    for (const auto& s : steps) joined += (joined.empty() ? "" : "；") + s.get<std::string>();
    return {{"steps", steps}, {"text", joined + "。"}, {"method", "rules"}};
}

}  // namespace tavio::ai
