/*
 * Builds and keeps each matter's case overview (案情概览) and its adopted conclusions. inputs gathers
 * the facts an overview rests on and fingerprints them. compose turns those facts into fixed
 * paragraphs. save appends a numbered history row and upserts the current row in matter_overviews.
 * get compares the stored hash with a fresh one to report staleness. regenerate keeps paragraphs
 * the lawyer locked. patch and restore write user versions on top of the current input hash. Every
 * public method first resolves the matter through directory_.require for the tenant.
 */
#include "matters/overview.hpp"

#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::matters {

using api::ApiError;
using nlohmann::json;

namespace {
// Read through label, which falls back to the code itself.
const std::map<std::string, std::string> kCaseTypeLabels = {{"civil", "民事"}, {"criminal", "刑事"},
                                                             {"administrative", "行政"}, {"arbitration", "仲裁"},
                                                             {"execution", "执行"}};
const std::map<std::string, std::string> kPartyRoleLabels = {
    {"plaintiff", "原告"},           {"defendant", "被告"},          {"third_party", "第三人"},
    {"private_prosecutor", "自诉人"}, {"applicant", "申请人"},        {"respondent", "被申请人"},
    {"appellant", "上诉人"},          {"appellee", "被上诉人"},       {"execution_applicant", "申请执行人"},
    {"execution_respondent", "被执行人"}, {"compensation_claimant", "赔偿请求人"},
    {"compensation_obligor", "赔偿义务机关"}, {"other", "其他"}};
const std::map<std::string, std::string> kSideLabels = {{"ours", "我方"}, {"opposing", "对方"}, {"third", "第三方"},
                                                        {"neutral", "中立"}};

// The paragraphs in display order with their titles.
const std::vector<std::pair<std::string, std::string>> kParagraphs = {
    {"summary", "案情摘要"}, {"issue", "争议焦点"},   {"claims", "请求与依据"}, {"defenses", "抗辩预判"},
    {"evidenceMap", "证据图"}, {"risks", "风险提示"}, {"missingFacts", "待补事实"}};

// An unknown code comes back unchanged, e.g. "xyz" yields "xyz".
std::string label(const std::map<std::string, std::string>& table, const std::string& code) {
    auto it = table.find(code);
    return it == table.end() ? code : it->second;
}

// Anything that is not a string, such as null or a number, reads as empty text, so callers test
// emptiness only.
std::string text(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }

// FNV-1a: a stable fingerprint of the inputs (not a secret).
std::string fingerprint(const std::string& data) {
    // Each byte is XORed in and then multiplied, wrapping modulo 2^64. The result is printed as 16
    // zero-padded lowercase hex digits; the 17th char is the terminator.
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : data) hash = (hash ^ c) * 1099511628211ULL;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}

// "[M1][M2#S3]" citation markers left out of exported text.
std::string withoutMarkers(const std::string& value) {
    // Matches one uppercase letter, digits and an optional "#S" plus digits, in brackets.
    // "见[M1][M2#S3]。" becomes "见。", while "[m1]" is kept.
    static const std::regex marker(R"(\[[A-Z]\d+(?:#S\d+)?\])");
    return api::trimmed(std::regex_replace(value, marker, ""));
}
}  // namespace

// Collects the ids of the matter's live parties that have a service address, so each party in the
// facts can carry an addressed flag.
Overviews::Inputs Overviews::inputs(const MatterFacts& m) {
    auto db = db_.lock();
    std::set<std::string> addressed;
    {
        auto q = db.query(
            "SELECT id FROM parties WHERE container_kind = 'matter' AND container_id = ? AND deleted_at IS NULL"
            " AND service_address IS NOT NULL");
        q.with(m.id);
        while (q.next()) addressed.insert(q.text(0));
    }
    json parties = json::array();
    for (const auto& p : m.parties) {
        parties.push_back({{"name", p.name}, {"role", p.role}, {"side", p.side}, {"addressed", addressed.count(p.id) > 0}});
    }
    std::string causeName, stageName;
    // The cause name is set only when a code is chosen and the dictionary has it for this case
    // type. Otherwise it stays empty, and compose lists it as missing.
    if (m.causeCode) {
        if (auto entry = reference_.causes.entry(m.caseType, *m.causeCode)) causeName = text((*entry)["name"]);
    }
    auto track = reference_.tracks.find(m.caseType, m.role);
    // The stage is the current proceeding's stage, else the track's initial stage, else empty. Its
    // name stays empty if no track matches or no stage code matches.
    std::string stage = m.currentProceeding ? m.currentProceeding->stage : track ? text((*track)["initialStage"]) : "";
    if (track) {
        for (const auto& s : (*track)["stages"]) {
            if (s["code"] == stage) stageName = text(s["name"]);
        }
    }
    // Optional fields become "" so the facts always have the same shape. nlohmann's default object
    // keeps keys sorted, so the dump, and therefore the hash, depends only on the values. A party
    // gaining an address, for example, changes the hash, and get then reports the overview stale.
    json facts = {{"title", m.title},       {"caseType", m.caseType},   {"role", m.role},
                  {"status", m.status},     {"cause", causeName},       {"caseNo", m.caseNo.value_or("")},
                  {"court", m.court.value_or("")}, {"ourParty", m.ourParty.value_or("")},
                  {"counterparty", m.counterparty.value_or("")}, {"stage", stageName}, {"parties", parties}};
    return {facts, fingerprint(facts.dump())};
}

json Overviews::compose(const MatterFacts& m, const json& f) {
    // Only role "plaintiff" reads 原告. Every other role reads 被告.
    std::string roleLabel = m.role == "plaintiff" ? "原告" : "被告";
    std::vector<std::string> ours, theirs, others;
    // Parties split by side: ours, opposing, and all others with their side label appended. Role
    // "plaintiff" with name "甲" gives "原告 甲".
    for (const auto& p : f["parties"]) {
        std::string entry = label(kPartyRoleLabels, text(p["role"])) + " " + text(p["name"]);
        if (p["side"] == "ours") ours.push_back(entry);
        else if (p["side"] == "opposing") theirs.push_back(entry);
        else others.push_back(entry + "（" + label(kSideLabels, text(p["side"])) + "）");
    }
    // Items are joined with "、", with no separator before the first.
    auto joined = [](const std::vector<std::string>& list) {
        std::string out;
        for (const auto& item : list) out += (out.empty() ? "" : "、") + item;
        return out;
    };

    std::string summary = "本案为" + label(kCaseTypeLabels, m.caseType) + "案件「" + m.title + "」";
    if (!text(f["cause"]).empty()) summary += "，案由为" + text(f["cause"]);
    summary += "。我方代理" + roleLabel;
    // Registered parties on a side take precedence. The matter's own ourParty or counterparty text
    // is used only when that side has none.
    std::string ourName = ours.empty() ? text(f["ourParty"]) : joined(ours);
    std::string theirName = theirs.empty() ? text(f["counterparty"]) : joined(theirs);
    if (!ourName.empty()) summary += "（" + ourName + "）";
    if (!theirName.empty()) summary += "，对方为" + theirName;
    if (!others.empty()) summary += "；另有" + joined(others);
    summary += "。";
    if (!text(f["court"]).empty()) summary += "受理机构：" + text(f["court"]) + "。";
    if (!text(f["caseNo"]).empty()) summary += "案号：" + text(f["caseNo"]) + "。";
    if (!text(f["stage"]).empty()) summary += "当前阶段：" + text(f["stage"]) + "。";
    if (m.status == "closed") summary += "案件已结案。";

    json missing = json::array();
    // A missing cause is reported only for case types the dictionary supports.
    if (text(f["cause"]).empty() && reference_.causes.supports(m.caseType)) missing.push_back("案由尚未选定");
    if (text(f["caseNo"]).empty()) missing.push_back("案号尚未填写");
    if (text(f["court"]).empty()) missing.push_back("受理法院或仲裁机构尚未填写");
    if (ourName.empty()) missing.push_back("尚未登记我方当事人");
    if (theirName.empty()) missing.push_back("尚未登记对方当事人");

    std::string risks;
    int unaddressed = 0;
    // Counts opposing parties without an address. Two opposing parties with one addressed give 1.
    for (const auto& p : f["parties"]) unaddressed += p["side"] == "opposing" && !p["addressed"].get<bool>() ? 1 : 0;
    if (unaddressed > 0) risks = "对方当事人中有 " + std::to_string(unaddressed) + " 位没有送达地址，文书送达可能受阻。";

    // Paragraphs that need material-based analysis get this placeholder text.
    const std::string pending = "尚无材料可据，归入材料并完成识别后补充，或直接编辑本段。";
    std::map<std::string, std::string> texts = {{"summary", summary},
                                                {"issue", pending},
                                                {"claims", pending},
                                                {"defenses", pending},
                                                {"evidenceMap", pending},
                                                {"risks", risks.empty() ? "按已登记的信息暂未发现风险点。" : risks},
                                                {"missingFacts", missing.empty() ? "基本要素已齐。" : ""}};
    // The missing items are joined with "；" and closed with "。", replacing the "all present" text.
    if (!missing.empty()) {
        std::string list;
        for (const auto& item : missing) list += (list.empty() ? "" : "；") + item.get<std::string>();
        texts["missingFacts"] = list + "。";
    }
    json paragraphs = json::array();
    // Paragraphs follow kParagraphs order. sourceId is "p-" plus the key, and regenerate and patch
    // match paragraphs on it.
    for (const auto& [key, title] : kParagraphs) {
        paragraphs.push_back({{"key", key}, {"sourceId", "p-" + key}, {"title", title}, {"text", texts[key]},
                              {"locked", false}, {"sourceIds", json::array()}});
    }
    return {{"paragraphs", paragraphs}, {"issues", json::array()}, {"missingFacts", missing}, {"evidenceMap", json::array()}};
}

// Returns the stored body with the row's columns laid over it, or nullopt when the matter has no
// overview row.
std::optional<json> Overviews::current(const std::string& matterId) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT status, body, input_hash, version, current_version_no, generated_at, error FROM matter_overviews"
        " WHERE matter_id = ?");
    q.with(matterId);
    if (!q.next()) return std::nullopt;
    json overview = json::parse(q.text(1));
    overview["status"] = q.text(0);
    overview["inputHash"] = q.text(2);
    overview["version"] = q.integer(3);
    overview["currentVersionNo"] = q.integer(4);
    overview["generatedAt"] = q.text(5);
    overview["error"] = q.isNull(6) ? json(nullptr) : json(q.text(6));
    return overview;
}

// Appends history row number MAX+1, then inserts the current row or, on conflict, bumps its
// version and clears error. The caller must hold a transaction so both writes commit together, as
// regenerate, patch and restore do.
json Overviews::save(const std::string& matterId, const json& body, const std::string& inputHash, const std::string& author) {
    auto db = db_.lock();
    std::string now = storage::isoNow();
    std::int64_t next = 1;
    {
        // COALESCE makes the first version of a matter number 1.
        auto q = db.query("SELECT COALESCE(MAX(version_no), 0) + 1 FROM matter_overview_versions WHERE matter_id = ?");
        q.with(matterId);
        if (q.next()) next = q.integer(0);
    }
    db.query("INSERT INTO matter_overview_versions (matter_id, version_no, body, author, created_at) VALUES (?, ?, ?, ?, ?)")
        .with(matterId, next, body.dump(), author, now)
        .run();
    db.query(
           "INSERT INTO matter_overviews (matter_id, status, body, input_hash, version, current_version_no, generated_at)"
           " VALUES (?, 'ready', ?, ?, 1, ?, ?) ON CONFLICT (matter_id) DO UPDATE SET status = 'ready', body = excluded.body,"
           " input_hash = excluded.input_hash, version = matter_overviews.version + 1,"
           " current_version_no = excluded.current_version_no, generated_at = excluded.generated_at, error = NULL")
        .with(matterId, body.dump(), inputHash, next, now)
        .run();
    // The row was just written on this connection, so it is present.
    return *current(matterId);
}

json Overviews::get(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    auto in = inputs(matter);
    // stale stays false when no overview exists yet.
    json answer = {{"currentInputHash", in.hash}, {"stale", false}};
    if (auto overview = current(matterId)) {
        answer["stale"] = (*overview)["inputHash"] != in.hash;
        answer["overview"] = *overview;
    }
    return answer;
}

json Overviews::regenerate(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    auto in = inputs(matter);
    json body = compose(matter, in.facts);
    // Locked paragraphs keep the lawyer's text.
    if (auto old = current(matterId)) {
        for (auto& paragraph : body["paragraphs"]) {
            for (const auto& kept : (*old)["paragraphs"]) {
                if (kept["sourceId"] == paragraph["sourceId"] && kept.value("locked", false)) paragraph = kept;
            }
        }
    }
    auto tx = db.transaction();
    // Regeneration is recorded with author "system" and runs inline, hence queued false.
    auto overview = save(matterId, body, in.hash, "system");
    tx.commit();
    return {{"overview", overview}, {"queued", false}};
}

json Overviews::patch(const std::string& tenantId, const std::string& matterId, const json& body) {
    struct Change {
        std::string id;
        std::optional<std::string> text;
        std::optional<bool> locked;
    };
    std::vector<Change> changes;
    api::BodyReader reader(body);
    // Unlike in Notes::update, the version is required here.
    auto version = reader.integer(api::kVersionField, 1, INT64_MAX);
    // Between 1 and 1000 entries. Each names a paragraph by id and may change its text, its lock,
    // or both.
    reader.objectList({"paragraphs", "段落"}, 1, 1000, [&](api::BodyReader& in, std::size_t) {
        auto id = in.text({"id", "段落编号"}, {.minLength = 1, .maxLength = 100});
        auto text = in.optionalText({"text", "段落内容"}, {.minLength = 1, .maxLength = 20000, .multiline = true});
        auto locked = in.boolean({"locked", "锁定"}, false);
        changes.push_back({id.value_or(""), text, locked});
    }, true);
    reader.finish();
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto overview = current(matterId);
    if (!overview) throw ApiError::notFound("还没有案情概览");
    // The whole patch is refused if the overview changed since the client read it.
    if ((*overview)["version"] != *version) throw ApiError::staleVersion();
    // Only the body keys are rebuilt, so the overlaid row columns such as status and version are
    // not written into the body.
    json stored = {{"paragraphs", (*overview)["paragraphs"]}, {"issues", (*overview)["issues"]},
                   {"missingFacts", (*overview)["missingFacts"]}, {"evidenceMap", (*overview)["evidenceMap"]}};
    // An id matching no paragraph fails validation before any write. Repeated ids apply in order,
    // so the last one wins.
    for (const auto& change : changes) {
        bool found = false;
        for (auto& paragraph : stored["paragraphs"]) {
            if (paragraph["sourceId"] != change.id) continue;
            found = true;
            if (change.text) paragraph["text"] = *change.text;
            if (change.locked) paragraph["locked"] = *change.locked;
        }
        if (!found) throw ApiError::validation({{"paragraphs", "概览里没有这一段：" + change.id}});
    }
    auto tx = db.transaction();
    // The stored input hash is kept, so a manual edit neither clears nor causes staleness.
    auto saved = save(matterId, stored, (*overview)["inputHash"].get<std::string>(), "user");
    tx.commit();
    return saved;
}

json Overviews::versions(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto q = db.query(
        "SELECT version_no, author, created_at FROM matter_overview_versions WHERE matter_id = ? ORDER BY version_no DESC");
    q.with(matterId);
    json list = json::array();
    while (q.next()) list.push_back({{"versionNo", q.integer(0)}, {"author", q.text(1)}, {"createdAt", q.text(2)}});
    return {{"versions", list}};
}

json Overviews::restore(const std::string& tenantId, const std::string& matterId, const std::string& versionNo) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto overview = current(matterId);
    // The version number is compared as text: "3" matches 3, but "03" does not.
    auto q = db.query("SELECT body FROM matter_overview_versions WHERE matter_id = ? AND CAST(version_no AS TEXT) = ?");
    q.with(matterId, versionNo);
    // A missing overview and a missing version answer the same 404.
    if (!overview || !q.next()) throw ApiError::notFound("没有这个概览版本");
    json body = json::parse(q.text(0));
    auto tx = db.transaction();
    // The restored body is saved as a new version number, so history is only ever appended.
    auto saved = save(matterId, body, (*overview)["inputHash"].get<std::string>(), "user");
    tx.commit();
    return saved;
}

json Overviews::markdown(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    auto overview = current(matterId);
    if (!overview) throw ApiError::notFound("还没有案情概览");
    // The title heading comes first, then each paragraph as a level-2 section with its citation
    // markers stripped.
    std::string out = "# " + matter.title + " · 案情概览\n";
    for (const auto& paragraph : (*overview)["paragraphs"]) {
        out += "\n## " + text(paragraph["title"]) + "\n\n" + withoutMarkers(text(paragraph["text"])) + "\n";
    }
    // Conclusions are listed oldest first, with seq breaking ties, and the section is added only
    // when at least one exists.
    auto q = db.query("SELECT text FROM adopted_conclusions WHERE matter_id = ? ORDER BY adopted_at, seq");
    q.with(matterId);
    std::string adopted;
    while (q.next()) adopted += "- " + withoutMarkers(q.text(0)) + "\n";
    if (!adopted.empty()) out += "\n## 采纳的结论\n\n" + adopted;
    return {{"markdown", out}};
}

namespace {
// The indexes follow kConclusionColumns. sources is stored as JSON text.
json conclusionJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"text", q.text(1)},
            {"conversationId", q.isNull(2) ? json(nullptr) : json(q.text(2))},
            {"messageId", q.isNull(3) ? json(nullptr) : json(q.text(3))},
            {"sources", json::parse(q.text(4))},
            {"adoptedAt", q.text(5)}};
}
constexpr const char* kConclusionColumns = "id, text, conversation_id, message_id, sources, adopted_at";
}  // namespace

// Listed newest first, the reverse of the markdown export.
json Overviews::conclusions(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto q = db.query(std::string("SELECT ") + kConclusionColumns +
                       " FROM adopted_conclusions WHERE matter_id = ? ORDER BY adopted_at DESC, seq DESC");
    q.with(matterId);
    json list = json::array();
    while (q.next()) list.push_back(conclusionJson(q));
    return {{"conclusions", list}};
}

// Matched on matter as well as id, so a conclusion of another matter answers 404. adopt and
// removeConclusion rely on this.
json Overviews::conclusion(const std::string& tenantId, const std::string& matterId, const std::string& id) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto q = db.query(std::string("SELECT ") + kConclusionColumns + " FROM adopted_conclusions WHERE id = ? AND matter_id = ?");
    q.with(id, matterId);
    if (!q.next()) throw ApiError::notFound("结论不存在");
    return conclusionJson(q);
}

json Overviews::adopt(const std::string& tenantId, const std::string& matterId, const api::Principal& user,
                      const json& body) {
    api::BodyReader reader(body);
    auto textValue = reader.text({"text", "结论内容"}, {.minLength = 1, .maxLength = 20000, .multiline = true});
    auto conversationId = reader.optionalText({"conversationId", "对话编号"}, {.maxLength = 100});
    auto messageId = reader.optionalText({"messageId", "消息编号"}, {.maxLength = 100});
    constexpr api::Field kSources{"sources", "出处"};
    json sources = json::array();
    // An absent or null sources field stores an empty array. When present, it must be an array of
    // at most 100 entries, whose items are not checked.
    if (auto it = body.find(kSources.name); it != body.end() && !it->is_null()) {
        if (!it->is_array()) reader.problem(kSources.name, api::says::notList(kSources.label));
        else if (it->size() > 100) reader.problem(kSources.name, api::says::itemCount(kSources.label, 0, 100));
        else sources = *it;
    }
    reader.finish();
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    std::string id = storage::newId();
    db.query(
           "INSERT INTO adopted_conclusions (id, matter_id, text, conversation_id, message_id, sources, adopted_by, adopted_at)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, matterId, *textValue, conversationId, messageId, sources.dump(), user.userId, storage::isoNow())
        .run();
    // Re-read through conclusion so the answer has the stored shape.
    return conclusion(tenantId, matterId, id);
}

void Overviews::removeConclusion(const std::string& tenantId, const std::string& matterId, const std::string& id) {
    auto db = db_.lock();
    // Used for its 404 before deleting, since the delete goes by id alone.
    conclusion(tenantId, matterId, id);
    db.query("DELETE FROM adopted_conclusions WHERE id = ?").with(id).run();
}

}  // namespace tavio::matters
