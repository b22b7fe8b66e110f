/*
 * Keeps intake drafts of a matter: source text typed in or gathered from a chat conversation,
 * turned by extract into candidate events, parties and facts, edited by patch, then previewed,
 * confirmed or discarded. extract, patch, confirm and discard compare the client's version with
 * the stored one, bump it and clear preview_token. preview records the candidates inside a
 * transaction it never commits and stores a fresh token. confirm demands that token, records the
 * same candidates for real and adds new parties and a facts note in one committed transaction.
 */
#include "intake/drafts.hpp"

#include <limits>
#include <set>

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "intake/extraction.hpp"
#include "matters/codes.hpp"
#include "dates/calendar.hpp"
#include "procedure/payload_check.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"
#include "storage/paged_list.hpp"

namespace tavio::intake {

using api::ApiError;
using nlohmann::json;

namespace {
// Columns are read by index: draftJson uses 0 to 11, and load also takes preview_token from 12 and
// tenant_id from 13, which never reach the client.
constexpr const char* kColumns =
    "id, matter_id, status, source_type, source_text, source_ref, extracted, candidates, outcome, version, created_at,"
    " updated_at, preview_token, tenant_id";
// Counted with api::characterCount, both for typed source text and for text gathered from a chat.
constexpr std::size_t kMaxSourceCharacters = 20000;
// Also caps the parties and facts lists of a patch.
constexpr std::size_t kMaxCandidates = 200;

// SQL NULL becomes JSON null; any other value is stored JSON text and is parsed back.
json parsedOrNull(const storage::Query& q, int column) { return q.isNull(column) ? json(nullptr) : json::parse(q.text(column)); }

// The client-facing shape; unlike the other JSON columns, candidates is parsed with no null check.
json draftJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"matterId", q.text(1)},
            {"status", q.text(2)},
            {"sourceType", q.text(3)},
            {"sourceText", q.text(4)},
            {"sourceRef", parsedOrNull(q, 5)},
            {"extracted", parsedOrNull(q, 6)},
            {"candidates", json::parse(q.text(7))},
            {"outcome", parsedOrNull(q, 8)},
            {"version", q.integer(9)},
            {"createdAt", q.text(10)},
            {"updatedAt", q.text(11)}};
}

// Called only for drafts whose status is not draft, so any status other than confirmed gets the
// discarded message.
ApiError closed(const std::string& status) {
    return ApiError::conflict("DRAFT_CLOSED", status == "confirmed" ? "该草稿已确认，不能再修改" : "该草稿已放弃，不能再修改");
}

// The field path names the item: index 2 and member eventCode give candidates.2.eventCode.
ApiError candidateProblem(const char* code, std::size_t index, const std::string& member, std::string message) {
    return ApiError(422, code, std::move(message)).withField("candidates." + std::to_string(index) + "." + member);
}

// Linear scan of the track's events by code; null when the track has no such event.
const json* eventType(const json& track, const std::string& code) {
    for (const auto& event : track.at("events")) {
        if (event.at("code") == code) return &event;
    }
    return nullptr;
}

// A missing or rejected version becomes 0; accepted values start at 1.
std::int64_t readVersion(api::BodyReader& reader) {
    return reader.integer(api::kVersionField, 1, std::numeric_limits<std::int64_t>::max()).value_or(0);
}

// The candidates of a patch, in their stored shape.
json readCandidates(api::BodyReader& reader, const json& body) {
    json out = json::array();
    // itemKey must be unique within one patch; a second item with the same key is reported as a
    // duplicate.
    std::set<std::string> keys;
    reader.objectList({"candidates", "候选事件"}, 0, kMaxCandidates, [&](api::BodyReader& one, std::size_t i) {
        auto key = one.text({"itemKey", "候选编号"}, {.minLength = 1, .maxLength = 40});
        if (key && !keys.insert(*key).second) one.problem("itemKey", "「候选编号」重复");
        auto code = one.optionalText({"eventCode", "事件类型"}, {.maxLength = 100});
        auto date = one.optionalText({"occurredAt", "发生日期"}, {.maxLength = 10});
        // An empty date is a candidate still missing its day, not a wrong one.
        if (date && !date->empty() && !dates::parseDate(*date)) {
            one.problem("occurredAt", api::says::notDate("发生日期"));
        }
        // The payload is checked against its event type when the draft is previewed.
        one.object({"payload", "事件内容"}, [](api::BodyReader&) {});
        json evidence = json::array();
        one.objectList({"evidence", "原文依据"}, 0, 50, [&evidence](api::BodyReader& quoted, std::size_t) {
            auto quote = quoted.text({"quote", "原文依据"}, {.maxLength = 2000, .trim = false, .multiline = true});
            if (quote) evidence.push_back({{"quote", *quote}});
        });
        auto issues = one.textList({"issues", "存疑之处"}, 0, 50, {.maxLength = 500, .multiline = true}, false);
        // An element with any problem is left out, so key is sure to hold a value below.
        if (!one.ok()) return;
        const json& item = body["candidates"][i];
        // The payload is copied from the raw body because the reader's callback above keeps
        // nothing; a missing payload becomes an empty object.
        json payload = item.contains("payload") && item["payload"].is_object() ? item["payload"] : json::object();
        // An empty or absent date is stored as null and an absent event code as an empty string;
        // checkRecordable later refuses both.
        out.push_back({{"itemKey", *key},
                       {"eventCode", code.value_or("")},
                       {"occurredAt", date && !date->empty() ? json(*date) : json(nullptr)},
                       {"payload", payload},
                       {"evidence", evidence},
                       {"issues", issues.value_or(std::vector<std::string>{})}});
    }, true);
    return out;
}

// A party is kept only when all four fields pass; role, side and entity type must be among the
// values listed in matters.
json readParties(api::BodyReader& reader) {
    json out = json::array();
    reader.objectList({"parties", "当事人"}, 0, kMaxCandidates, [&out](api::BodyReader& one, std::size_t) {
        auto name = one.text({"name", "当事人姓名或名称"}, {.minLength = 1, .maxLength = 200});
        auto role = one.choice({"role", "诉讼地位"}, matters::kPartyRoles);
        auto side = one.choice({"side", "立场"}, matters::kSides);
        auto entityType = one.choice({"entityType", "主体类型"}, matters::kEntityTypes);
        if (name && role && side && entityType) {
            out.push_back({{"name", *name}, {"role", *role}, {"side", *side}, {"entityType", *entityType}});
        }
    });
    return out;
}

// As with parties, an item is kept only when key, label and value all pass; a missing quote is
// stored as null.
json readFacts(api::BodyReader& reader) {
    json out = json::array();
    reader.objectList({"facts", "案情要点"}, 0, kMaxCandidates, [&out](api::BodyReader& one, std::size_t) {
        auto key = one.text({"key", "要点编号"}, {.minLength = 1, .maxLength = 40});
        auto label = one.text({"label", "要点名称"}, {.minLength = 1, .maxLength = 100});
        auto text = one.text({"value", "要点内容"}, {.minLength = 1, .maxLength = 2000, .multiline = true});
        auto quote = one.optionalText({"quote", "原文依据"}, {.maxLength = 2000, .multiline = true});
        if (key && label && text) {
            out.push_back({{"key", *key}, {"label", *label}, {"value", *text}, {"quote", quote ? json(*quote) : json(nullptr)}});
        }
    });
    return out;
}

// Read straight from the body so the text can be trimmed and measured; a non-string, missing or
// blank value and one over 20000 characters are both reported under the given field name.
std::optional<std::string> readSourceText(api::BodyReader& reader, const json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || !it->is_string() || api::trimmed(it->get<std::string>()).empty()) {
        reader.problem(name, "请填写案情原文");
        return std::nullopt;
    }
    auto text = api::trimmed(it->get<std::string>());
    if (api::characterCount(text) > kMaxSourceCharacters) {
        reader.problem(name, "案情原文不能超过 20000 字");
        return std::nullopt;
    }
    return text;
}
}  // namespace

// A loaded draft: the client-facing JSON plus tenant id and preview token, which draftJson leaves
// out.
struct IntakeDrafts::Row {
    json draft;
    std::string tenantId;
    std::optional<std::string> previewToken;

    // Returns a reference into draft, valid only while the Row lives and draft is unchanged.
    const std::string& status() const { return draft["status"].get_ref<const std::string&>(); }
    std::int64_t version() const { return draft["version"].get<std::int64_t>(); }
};

IntakeDrafts::IntakeDrafts(storage::Database& db, matters::MatterDirectory& directory, const reference::ReferenceData& reference,
                           procedure::CaseProcedure& procedure, ai::Conversations& conversations)
    : db_(db),
      directory_(directory),
      reference_(reference),
      procedure_(procedure),
      conversations_(conversations),
      containers_(directory),
      parties_(db, containers_),
      notes_(db, containers_) {}

// Looks up by id alone; callers use it to re-read a draft they have just inserted or loaded for
// the tenant and matter.
json IntakeDrafts::record(const std::string& draftId) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kColumns + " FROM intake_drafts WHERE id = ?");
    q.with(draftId);
    if (!q.next()) throw ApiError::notFound("草稿不存在");
    return draftJson(q);
}

// Filtering on tenant and matter as well makes a draft of another matter look not found.
IntakeDrafts::Row IntakeDrafts::load(const std::string& tenantId, const std::string& matterId, const std::string& draftId) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kColumns + " FROM intake_drafts WHERE id = ? AND tenant_id = ? AND matter_id = ?");
    q.with(draftId, tenantId, matterId);
    if (!q.next()) throw ApiError::notFound("草稿不存在");
    return {draftJson(q), q.text(13), q.isNull(12) ? std::nullopt : std::optional(q.text(12))};
}

// Newest first; seq breaks ties between drafts created with the same timestamp.
json IntakeDrafts::list(const std::string& tenantId, const std::string& matterId, const api::Page& page) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    const std::string rows = std::string("SELECT ") + kColumns +
                             " FROM intake_drafts WHERE tenant_id = ? AND matter_id = ? ORDER BY created_at DESC, seq DESC";
    return storage::pagedList(db, page,
                              {.count = "SELECT COUNT(*) FROM intake_drafts WHERE tenant_id = ? AND matter_id = ?", .rows = rows},
                              draftJson, tenantId, matterId);
}

json IntakeDrafts::get(const std::string& tenantId, const std::string& matterId, const std::string& draftId) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    return load(tenantId, matterId, draftId).draft;
}

// Shared by create and fromChat. A null sourceRef is stored as SQL NULL, and the answer is re-read
// so it has the same shape as every other draft answer.
json IntakeDrafts::insert(const std::string& tenantId, const std::string& matterId, const std::string& userId,
                          const std::string& sourceType, const std::string& sourceText, const json& sourceRef) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    std::string id = storage::newId(), now = storage::isoNow();
    db.query(
           "INSERT INTO intake_drafts (id, tenant_id, matter_id, source_type, source_text, source_ref, created_by, created_at,"
           " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, tenantId, matterId, sourceType, sourceText, sourceRef.is_null() ? std::nullopt : std::optional(sourceRef.dump()),
              userId, now, now)
        .run();
    directory_.touch(matterId);
    return record(id);
}

json IntakeDrafts::create(const std::string& tenantId, const std::string& matterId, const std::string& userId, const json& body) {
    api::BodyReader reader(body);
    auto text = readSourceText(reader, body, "sourceText");
    // Optional and falls back to manual; only the three listed values are accepted.
    auto sourceType = reader.choice({"sourceType", "来源"}, {"manual", "file", "recording"}, false);
    reader.finish();
    return insert(tenantId, matterId, userId, sourceType.value_or("manual"), *text, nullptr);
}

json IntakeDrafts::fromChat(const std::string& tenantId, const std::string& matterId, const std::string& userId,
                            const json& body) {
    api::BodyReader reader(body);
    auto conversationId = reader.text({"conversationId", "对话"}, {.minLength = 1, .maxLength = 100});
    reader.optionalText({"idempotencyKey", "请求编号"}, {.maxLength = 100});
    json selections = body.value("selections", json::array());
    // A non-array or over-long selections list is reported and then treated as empty so the
    // remaining checks still run.
    if (!selections.is_array() || selections.size() > 100) {
        reader.problem("selections", "选中的对话内容应为不超过 100 段的列表");
        selections = json::array();
    }
    for (std::size_t i = 0; i < selections.size(); ++i) {
        const json item = selections[i].is_object() ? selections[i] : json::object();
        // Each selection gets its own reader whose field names carry the selections.i. prefix, and
        // a bad one is also reported as a whole; start 10 with end 10 is refused because end must
        // exceed start.
        api::BodyReader one(item, "selections." + std::to_string(i) + ".");
        one.text({"messageId", "消息"}, {.minLength = 1, .maxLength = 100});
        auto start = one.integer({"start", "起始位置"}, 0, 1000000);
        auto end = one.integer({"end", "结束位置"}, 1, 1000000);
        if (!one.ok() || (start && end && *end <= *start)) {
            reader.problem("selections." + std::to_string(i), "选中的对话片段有误（需要消息和起止位置）");
        }
    }
    reader.finish();

    directory_.require(tenantId, matterId);
    ai::Owner owner{tenantId, userId};
    auto bound = conversations_.requireOwned(owner, *conversationId);
    // A conversation bound to no matter may feed any matter; one bound to another matter is
    // refused.
    if (!bound.empty() && bound != matterId) {
        throw ApiError::validation({{"conversationId", "这段对话属于另一个案件"}});
    }
    std::string text;
    // Trimmed pieces are joined by newlines, and blank pieces are skipped so no empty lines
    // appear.
    auto add = [&text](const std::string& piece) {
        auto t = api::trimmed(piece);
        if (!t.empty()) text += (text.empty() ? "" : "\n") + t;
    };
    if (selections.empty()) {
        // Without a selection the user's own messages tell the case; answers quote law.
        for (std::int64_t current = 1; current <= 5; ++current) {
            // At most five pages of 100 messages, the first 500, are read; a page shorter than 100
            // means the end was reached.
            auto page = conversations_.messages(owner, *conversationId, api::Page{.current = current, .pageSize = 100});
            for (const auto& message : page["records"]) {
                if (message["role"] == "user") add(message["text"].get<std::string>());
            }
            if (page["records"].size() < 100) break;
        }
    } else {
        // Only the text of the excerpts returned for the selections is used.
        for (const auto& excerpt : conversations_.excerpts(owner, *conversationId, selections)["excerpts"]) {
            add(excerpt["text"].get<std::string>());
        }
    }
    // Checked after joining, since blank spans or too much text only show once the pieces are
    // combined.
    if (text.empty()) throw ApiError::validation({{"selections", "选中的对话里没有可用的文字"}});
    if (api::characterCount(text) > kMaxSourceCharacters) throw ApiError::validation({{"selections", "选中的对话内容超过 20000 字"}});
    // This sourceRef marks the chat origin and is copied onto the facts note at confirm.
    return insert(tenantId, matterId, userId, "chat", text, {{"kind", "chat"}, {"id", *conversationId}});
}

// Re-runs rule extraction over the stored source text and replaces candidates, parties and facts
// wholesale, so manual edits from earlier patches are lost.
json IntakeDrafts::extract(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const json& body) {
    api::BodyReader reader(body);
    auto version = readVersion(reader);
    reader.finish();
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    auto row = load(tenantId, matterId, draftId);
    if (row.status() != "draft") throw closed(row.status());
    if (row.version() != version) throw ApiError::staleVersion();
    // The track is chosen by the matter's case type and role; without one there are no event types
    // to extract against.
    auto track = reference_.tracks.find(matter.caseType, matter.role);
    if (!track) throw ApiError(422, "TRACK_UNSUPPORTED", "这类案件的程序线尚未建模，暂不能抽取事件");
    auto found = extractIntake(row.draft["sourceText"].get<std::string>(), *track, matter.role, reference_.causes);
    json extracted = {{"method", "rules"},
                      {"methodLabel", "规则抽取"},
                      {"parties", found.parties},
                      {"facts", found.facts},
                      {"extractedAt", storage::isoNow()}};
    // Clearing preview_token forces a new preview before confirm, since the candidates have
    // changed.
    db.query(
           "UPDATE intake_drafts SET extracted = ?, candidates = ?, preview_token = NULL, version = version + 1, updated_at = ?"
           " WHERE id = ?")
        .with(extracted.dump(), found.candidates.dump(), storage::isoNow(), draftId)
        .run();
    return record(draftId);
}

// Validates the whole body before taking the lock. The candidates column is always overwritten
// with what readCandidates returns, while parties and facts change only when their key is present.
json IntakeDrafts::patch(const std::string& tenantId, const std::string& matterId, const std::string& draftId, const json& body) {
    api::BodyReader reader(body);
    auto version = readVersion(reader);
    auto candidates = readCandidates(reader, body);
    std::optional<json> parties, facts;
    if (body.contains("parties")) parties = readParties(reader);
    if (body.contains("facts")) facts = readFacts(reader);
    reader.finish();
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto row = load(tenantId, matterId, draftId);
    if (row.status() != "draft") throw closed(row.status());
    if (row.version() != version) throw ApiError::staleVersion();
    json extracted = row.draft["extracted"];
    // A patch with only facts on a never-extracted draft yields method manual, an empty parties
    // list and the given facts.
    if ((parties || facts) && extracted.is_null()) extracted = {{"method", "manual"}, {"methodLabel", "手工整理"}, {"parties", json::array()}, {"facts", json::array()}};
    if (parties) extracted["parties"] = *parties;
    if (facts) extracted["facts"] = *facts;
    db.query(
           "UPDATE intake_drafts SET candidates = ?, extracted = ?, preview_token = NULL, version = version + 1, updated_at = ?"
           " WHERE id = ?")
        .with(candidates.dump(), extracted.is_null() ? std::nullopt : std::optional(extracted.dump()), storage::isoNow(), draftId)
        .run();
    return record(draftId);
}

// Checks run per candidate in a fixed order (evidence, event code, known event type, date,
// payload), and the first failure throws, naming that candidate's field.
void IntakeDrafts::checkRecordable(const matters::MatterFacts& matter, const Row& row) {
    auto track = reference_.tracks.find(matter.caseType, matter.role);
    if (!track) throw ApiError(422, "TRACK_UNSUPPORTED", "这类案件的程序线尚未建模，暂不能记录事件");
    const json& candidates = row.draft["candidates"];
    if (candidates.empty()) throw ApiError(422, "DRAFT_INCOMPLETE", "没有可记录的候选事件").withField("candidates");
    const std::string& source = row.draft["sourceText"].get_ref<const std::string&>();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const json& c = candidates[i];
        // What it rests on first: a candidate without its words in the account is not one.
        const json& evidence = c["evidence"];
        // A candidate needs at least one quote, and each quote, trimmed, must occur verbatim in
        // the source text; surrounding spaces in a quote are ignored.
        bool grounded = !evidence.empty();
        for (const auto& e : evidence) {
            auto quote = api::trimmed(e["quote"].get<std::string>());
            if (quote.empty() || source.find(quote) == std::string::npos) grounded = false;
        }
        if (!grounded) throw candidateProblem("EVIDENCE_INVALID", i, "evidence", "原文依据无法匹配，请删除该候选后再预览");
        auto code = c["eventCode"].get<std::string>();
        if (code.empty()) throw candidateProblem("DRAFT_INCOMPLETE", i, "eventCode", "有候选事件没有识别出事件类型，请删除后再预览");
        const json* type = eventType(*track, code);
        if (!type) throw candidateProblem("DRAFT_INCOMPLETE", i, "eventCode", "本案的程序线没有「" + code + "」这类事件");
        if (c["occurredAt"].is_null()) {
            throw candidateProblem("DRAFT_INCOMPLETE", i, "occurredAt", "「" + type->at("name").get<std::string>() + "」缺日期，请补上或删除后再预览");
        }
        // Only the first payload problem is reported, with its field appended to the candidate
        // path.
        auto problems = procedure::checkPayload(type->at("payloadSchema"), c["payload"]);
        if (!problems.empty()) {
            throw ApiError(422, "DRAFT_INCOMPLETE", "「" + type->at("name").get<std::string>() + "」" + problems.front().message)
                .withField("candidates." + std::to_string(i) + "." + problems.front().field);
        }
    }
}

// Records each candidate in list order through the case procedure and gathers event ids and
// summary entries. checkRecordable must have passed first, because eventType is dereferenced
// without a null check.
json IntakeDrafts::recordAll(const matters::MatterFacts& matter, const Row& row, const std::string& userId) {
    auto db = db_.lock();
    auto track = reference_.tracks.find(matter.caseType, matter.role);
    json eventIds = json::array(), entries = json::array();
    for (const auto& c : row.draft["candidates"]) {
        auto code = c["eventCode"].get<std::string>();
        json body = {{"type", code}, {"occurredAt", c["occurredAt"]}, {"payload", c["payload"]}};
        auto answer = procedure_.recordEvent(matter.tenantId, matter.id, userId, body);
        eventIds.push_back(answer["event"]["id"]);
        std::string note = eventType(*track, code)->at("name").get<std::string>() + "（" + c["occurredAt"].get<std::string>() + "）";
        // Each summary entry is copied and given its task's rule code, or null when the task has
        // none or is not found, plus a note naming the event and its date.
        for (auto entry : answer["outcome"]["summary"]["entries"]) {
            auto q = db.query("SELECT rule_code FROM tasks WHERE id = ?");
            q.with(entry["taskId"].get<std::string>());
            entry["ruleCode"] = q.next() && !q.isNull(0) ? json(q.text(0)) : json(nullptr);
            entry["note"] = "依据「" + note + "」";
            entries.push_back(entry);
        }
    }
    return {{"eventIds", eventIds}, {"summary", {{"entries", entries}}}};
}

json IntakeDrafts::preview(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const std::string& userId) {
    // Status is checked but not version; the answer returns the current version so the client can
    // send it back with the token.
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    auto row = load(tenantId, matterId, draftId);
    if (row.status() != "draft") throw closed(row.status());
    checkRecordable(matter, row);
    json summary;
    {
        // Recorded for real and rolled back: the preview is exactly what confirming does.
        auto trial = db.transaction();
        summary = recordAll(matter, row, userId)["summary"];
    }
    // A fresh token is issued for each preview, and patch, extract, confirm and discard clear it,
    // so confirm can match only the latest preview of unchanged candidates.
    std::string token = storage::newId();
    db.query("UPDATE intake_drafts SET preview_token = ? WHERE id = ?").with(token, draftId).run();
    return {{"version", row.version()}, {"previewToken", token}, {"summary", summary}};
}

json IntakeDrafts::confirm(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const api::Principal& user, const json& body) {
    api::BodyReader reader(body);
    auto version = readVersion(reader);
    auto token = reader.text({"previewToken", "预览凭据"}, {.minLength = 1, .maxLength = 100});
    reader.finish();
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    auto row = load(tenantId, matterId, draftId);
    // Confirming again (a retry after a lost answer) answers the confirmed draft.
    if (row.status() == "confirmed") return row.draft;
    if (row.status() != "draft") throw closed(row.status());
    if (row.version() != version) throw ApiError::staleVersion();
    // A null stored token means no preview since the last change.
    if (!row.previewToken || *row.previewToken != *token) {
        throw ApiError::conflict("PREVIEW_STALE", "预览已过期，请重新预览后再确认");
    }
    // Checked again before anything is written; preview's check does not carry over.
    checkRecordable(matter, row);

    // Events, parties, the note and the status change commit together; a throw before commit
    // leaves none of them.
    auto tx = db.transaction();
    json outcome = recordAll(matter, row, user.userId);
    matters::ContainerRef container{tenantId, "matter", matterId};
    const json extracted = row.draft["extracted"].is_object() ? row.draft["extracted"] : json::object();
    // Parties the matter already has (by name) are not added twice.
    std::set<std::string> names;
    for (const auto& p : matter.parties) names.insert(p.name);
    int added = 0;
    for (const auto& party : extracted.value("parties", json::array())) {
        // Names added from this list also go into the set, so a name repeated within the extracted
        // parties is added once.
        if (!names.insert(party["name"].get<std::string>()).second) continue;
        parties_.create(container, party);
        ++added;
    }
    outcome["partiesAdded"] = added;
    outcome["noteId"] = nullptr;
    const json facts = extracted.value("facts", json::array());
    if (!facts.empty()) {
        // The note text is a heading line, then one label：value line per fact, cut to 30000 bytes.
        std::string text = "案情要点（案情建档）";
        for (const auto& fact : facts) text += "\n" + fact["label"].get<std::string>() + "：" + fact["value"].get<std::string>();
        json note = {{"text", text.substr(0, 30000)}};
        if (row.draft["sourceRef"].is_object()) note["sourceRef"] = row.draft["sourceRef"];
        outcome["noteId"] = notes_.create(container, user, note)["id"];
    }
    db.query(
           "UPDATE intake_drafts SET status = 'confirmed', outcome = ?, preview_token = NULL, version = version + 1,"
           " updated_at = ? WHERE id = ?")
        .with(outcome.dump(), storage::isoNow(), draftId)
        .run();
    // Read before commit so the answer comes from the same transaction.
    auto answer = record(draftId);
    tx.commit();
    return answer;
}

json IntakeDrafts::discard(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const json& body) {
    api::BodyReader reader(body);
    auto version = readVersion(reader);
    reader.finish();
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto row = load(tenantId, matterId, draftId);
    // Discarding an already discarded draft returns it unchanged, before the version check; a
    // confirmed draft is refused as closed.
    if (row.status() == "discarded") return row.draft;
    if (row.status() != "draft") throw closed(row.status());
    if (row.version() != version) throw ApiError::staleVersion();
    db.query("UPDATE intake_drafts SET status = 'discarded', preview_token = NULL, version = version + 1, updated_at = ? WHERE id = ?")
        .with(storage::isoNow(), draftId)
        .run();
    return record(draftId);
}

}  // namespace tavio::intake
