/*
 * Keeps the execution-stage records of a matter in SQLite: execution titles, the obligations each
 * title grounds, and the repayments received against obligations. Every public call first checks
 * that the matter is in execution, reads request bodies through BodyReader, and answers with JSON
 * built from fixed column lists. Titles and obligations carry a version for optimistic updates.
 * Each repayment's split into fees, interest, principal and excess is stored. reallocate
 * recomputes that split with settle whenever a payment or the obligation's terms change, while
 * summary settles each monetary obligation afresh as of a given date.
 */
#include "ledger/ledger.hpp"

#include <array>

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "calculators/interest.hpp"
#include "ledger/settlement.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"
#include "storage/migrations.hpp"

namespace tavio::ledger {

using calculators::yuanJson;
using api::ApiError;
using nlohmann::json;

namespace {
// The ledger's days run from 1900 on, as the calculators' do.
std::optional<dates::Date> ledgerDate(std::string_view text) { return dates::parseDate(text, dates::kSince1900); }

// Deleting a matter cascades to all three tables, and title_id references a title without
// cascading. Repayments hold obligation_id with no reference, so they survive their obligation's
// removal. The repayment index follows the paid_at, seq order that reallocate and recalc read in.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE execution_titles (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  matter_id TEXT NOT NULL REFERENCES matters(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  doc_no TEXT, issued_by TEXT, effective_at TEXT, summary TEXT,
  status TEXT NOT NULL DEFAULT 'confirmed',
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX execution_titles_matter ON execution_titles(matter_id);
CREATE TABLE execution_obligations (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  matter_id TEXT NOT NULL REFERENCES matters(id) ON DELETE CASCADE,
  title_id TEXT NOT NULL REFERENCES execution_titles(id),
  kind TEXT NOT NULL,
  description TEXT NOT NULL,
  principal_fen INTEGER NOT NULL DEFAULT 0,
  fees_fen INTEGER NOT NULL DEFAULT 0,
  interest_spec TEXT NOT NULL,          -- as answered, e.g. {"kind":"fixed","annualRatePercent":3.45,...}
  rate_units INTEGER NOT NULL DEFAULT 0, -- the annual rate it comes to, in ten-thousandths of a percent
  interest_from TEXT, interest_to TEXT, delay_from TEXT,
  status TEXT NOT NULL DEFAULT 'open',
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX execution_obligations_matter ON execution_obligations(matter_id);
-- Payments outlive a removed obligation (the ledger still shows the money came in).
CREATE TABLE execution_repayments (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  matter_id TEXT NOT NULL REFERENCES matters(id) ON DELETE CASCADE,
  obligation_id TEXT NOT NULL,
  paid_at TEXT NOT NULL,
  amount_fen INTEGER NOT NULL,
  note TEXT,
  fees_fen INTEGER NOT NULL DEFAULT 0,
  interest_fen INTEGER NOT NULL DEFAULT 0,
  principal_fen INTEGER NOT NULL DEFAULT 0,
  excess_fen INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX execution_repayments_obligation ON execution_repayments(obligation_id, paid_at, seq);
CREATE INDEX execution_repayments_matter ON execution_repayments(matter_id, paid_at);
)sql"},
};

// The values accepted for a title's kind.
const std::initializer_list<std::string_view> kTitleKinds = {"judgment", "ruling", "mediation", "arbitration",
                                                                 "notarized", "other"};

// A NULL column becomes JSON null rather than empty text.
json nullable(const storage::Query& q, int column) { return q.isNull(column) ? json(nullptr) : json(q.text(column)); }

// A decimal JSON number or text read exactly, scaled by 10^decimals.
std::optional<std::int64_t> scaled(const json& value, int decimals) {
    // A number is read from its JSON text, so any character other than digits and one point
    // rejects the value, for example a sign or an exponent. With decimals = 4, "3.45" gives whole
    // 3 and fraction 45 over two places, padded to 4500, for 34500. "3.456789" fails at its fifth
    // decimal place, and so does any whole part above 1,000,000.
    std::string text = value.is_string() ? value.get<std::string>() : value.is_number() ? value.dump() : "";
    std::int64_t whole = 0, fraction = 0;
    int places = 0;
    bool point = false, any = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any = true;
        if (point) {
            if (++places > decimals) return std::nullopt;
            fraction = fraction * 10 + (c - '0');
        } else if ((whole = whole * 10 + (c - '0')) > 1'000'000) {
            return std::nullopt;
        }
    }
    // Empty text or a lone point has no digit and is rejected.
    if (!any) return std::nullopt;
    for (; places < decimals; ++places) fraction *= 10;
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    return whole * unit + fraction;
}

// A missing or null date is a problem only when required. A present one must parse as a ledger
// date and is returned as the text given.
std::optional<std::string> readDate(api::BodyReader& reader, const json& body, api::Field field, bool required) {
    auto it = body.find(field.name);
    if (it == body.end() || it->is_null()) {
        if (required) reader.problem(field.name, api::says::required(field.label));
        return std::nullopt;
    }
    if (!it->is_string() || !ledgerDate(it->get<std::string>())) {
        reader.problem(field.name, api::says::notDate(field.label));
        return std::nullopt;
    }
    return it->get<std::string>();
}

// positive demands more than zero, as for a principal or a payment; otherwise zero is allowed, as
// for fees. The conversion itself is fenFromJson's.
std::optional<calculators::Fen> readMoney(api::BodyReader& reader, const json& body, api::Field field, bool required,
                                          bool positive) {
    auto it = body.find(field.name);
    if (it == body.end() || it->is_null()) {
        if (required) reader.problem(field.name, api::says::required(field.label));
        return std::nullopt;
    }
    auto fen = calculators::fenFromJson(*it);
    if (!fen || (positive && *fen <= 0)) {
        reader.problem(field.name, "「" + std::string(field.label) + "」须为" + (positive ? "大于 0 " : "不小于 0 ") +
                                       "的金额（元），最多两位小数");
        return std::nullopt;
    }
    return fen;
}

// Columns are read by position in kTitleColumns' order, so the two must change together.
json titleJson(const storage::Query& q) {
    return {{"id", q.text(0)},          {"kind", q.text(1)},       {"docNo", nullable(q, 2)},
            {"issuedBy", nullable(q, 3)}, {"effectiveAt", nullable(q, 4)}, {"summary", nullable(q, 5)},
            {"status", q.text(6)},       {"version", q.integer(7)}, {"createdAt", q.text(8)},
            {"updatedAt", q.text(9)}};
}
constexpr const char* kTitleColumns =
    "id, kind, doc_no, issued_by, effective_at, summary, status, version, created_at, updated_at";

// rate_units and the interest dates come last, at positions 12 to 14, because only termsOf reads
// them; obligationJson stops at 11.
constexpr const char* kObligationColumns =
    "id, title_id, kind, description, principal_fen, fees_fen, interest_spec, delay_from, status, version, created_at,"
    " updated_at, rate_units, interest_from, interest_to";
// The interest spec is stored as JSON text and parsed back, so clients see it as readInterest
// normalised it.
json obligationJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"titleId", q.text(1)},
            {"kind", q.text(2)},
            {"description", q.text(3)},
            {"principal", yuanJson(q.integer(4))},
            {"fees", yuanJson(q.integer(5))},
            {"interestSpec", json::parse(q.text(6))},
            {"delayFrom", nullable(q, 7)},
            {"status", q.text(8)},
            {"version", q.integer(9)},
            {"createdAt", q.text(10)},
            {"updatedAt", q.text(11)}};
}
// Builds the terms settle needs from the same column layout. Null dates stay empty. Stored dates
// were checked when written, so ledgerDate parses them.
ObligationTerms termsOf(const storage::Query& q) {
    ObligationTerms t;
    t.principal = q.integer(4);
    t.fees = q.integer(5);
    t.interest.rateUnits = q.integer(12);
    if (!q.isNull(13)) t.interest.from = ledgerDate(q.text(13));
    if (!q.isNull(14)) t.interest.to = ledgerDate(q.text(14));
    if (!q.isNull(7)) t.delayFrom = ledgerDate(q.text(7));
    return t;
}

constexpr const char* kRepaymentColumns =
    "id, obligation_id, paid_at, amount_fen, note, fees_fen, interest_fen, principal_fen, excess_fen, created_at";
// The allocation members hold the split that reallocate last stored.
json repaymentJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"obligationId", q.text(1)},
            {"paidAt", q.text(2)},
            {"amount", yuanJson(q.integer(3))},
            {"note", nullable(q, 4)},
            {"allocation",
             {{"fees", yuanJson(q.integer(5))},
              {"interest", yuanJson(q.integer(6))},
              {"principal", yuanJson(q.integer(7))},
              {"excess", yuanJson(q.integer(8))}}},
            {"createdAt", q.text(9)}};
}

// What an obligation body comes to once checked.
struct ObligationInput {
    // The defaults fit a non-monetary obligation: zero amounts and interest of kind none.
    std::string description, status = "open";
    calculators::Fen principal = 0, fees = 0;
    json interestSpec = {{"kind", "none"}};
    std::int64_t rateUnits = 0;
    std::optional<std::string> interestFrom, interestTo, delayFrom;
};

// The interest of a monetary obligation: none, a fixed yearly rate, or a multiple of the LPR.
void readInterest(api::BodyReader& reader, const json& spec, ObligationInput& in) {
    // reader here reads the interestSpec object itself. An unknown kind is recorded by choice and,
    // like none, leaves the default spec and a zero rate.
    auto specKind = reader.choice({"kind", "计息方式"}, {"none", "fixed", "lpr"});
    if (!specKind || *specKind == "none") return;
    constexpr api::Field kFrom{"from", "计息起算日"}, kTo{"to", "计息截止日"};
    in.interestFrom = readDate(reader, spec, kFrom, true);
    in.interestTo = readDate(reader, spec, kTo, false);
    // The end date must fall at least one day after the start.
    if (in.interestFrom && in.interestTo &&
        dates::daysBetween(*ledgerDate(*in.interestFrom), *ledgerDate(*in.interestTo)) <= 0) {
        reader.problem(kTo.name, "「计息截止日」须晚于「计息起算日」");
    }
    // Rates are read exactly with kRateDecimals places. Each must be above zero and at most max,
    // and comes back in the same scaled units.
    auto positive = [&](api::Field field, std::int64_t max) -> std::optional<std::int64_t> {
        auto member = spec.find(field.name);
        auto value = member == spec.end() ? std::nullopt : scaled(*member, calculators::kRateDecimals);
        if (!value || *value <= 0 || *value > max) {
            reader.problem(field.name, "「" + std::string(field.label) + "」须为大于 0 的数字，最多四位小数");
            return std::nullopt;
        }
        return value;
    };
    // The stored spec keeps only the members read here. Stray members are dropped, and
    // updateObligation can re-read the spec to get the same rate.
    json normalised = {{"kind", *specKind}, {"from", in.interestFrom ? json(*in.interestFrom) : json(nullptr)}};
    if (in.interestTo) normalised["to"] = *in.interestTo;
    if (*specKind == "fixed") {
        auto rate = positive({"annualRatePercent", "年利率（%）"}, 100 * calculators::kRateScale);
        if (rate) {
            in.rateUnits = *rate;
            // A rate sent as text is stored as a JSON number.
            normalised["annualRatePercent"] = spec["annualRatePercent"].is_string() ? json::parse(spec["annualRatePercent"].get<std::string>()) : spec["annualRatePercent"];
        }
    } else {
        auto multiple = positive({"multiple", "LPR 倍数"}, 10 * calculators::kRateScale);
        auto lpr = positive({"lprPercent", "LPR（%）"}, 100 * calculators::kRateScale);
        if (multiple && lpr) {
            // The effective rate is the product rescaled once, computed in calculators::Wide. In
            // ten-thousandths of a percent, multiple 1.5 and LPR 3.45 give 15000 × 34500 / 10000 =
            // 51750, or 5.175%.
            in.rateUnits = calculators::roundedQuotient(static_cast<calculators::Wide>(*multiple) * *lpr, calculators::kRateScale);
            normalised["multiple"] = spec["multiple"];
            normalised["lprPercent"] = spec["lprPercent"];
        }
    }
    in.interestSpec = normalised;
}

ObligationInput readObligation(api::BodyReader& reader, const json& body, const std::string& kind) {
    ObligationInput in;
    in.description = reader.text({"description", "标的内容"}, {.minLength = 1, .maxLength = 500, .multiline = true}).value_or("");
    in.status = reader.choice({"status", "标的状态"}, {"open", "settled", "terminated"}, false).value_or("open");
    // Non-monetary obligations take no amounts, dates or interest; those members are not read.
    if (kind != "monetary") return in;
    in.principal = readMoney(reader, body, {"principal", "本金"}, true, true).value_or(0);
    in.fees = readMoney(reader, body, {"fees", "费用"}, false, false).value_or(0);
    in.delayFrom = readDate(reader, body, {"delayFrom", "迟延履行利息起算日"}, false);
    constexpr api::Field kSpec{"interestSpec", "计息方式"};
    // interestSpec is read only when present and not null; without it the obligation bears no
    // interest.
    if (auto it = body.find(kSpec.name); it != body.end() && !it->is_null()) {
        reader.object(kSpec, [&](api::BodyReader& spec) { readInterest(spec, *it, in); });
    }
    return in;
}
}  // namespace

storage::Schema schema() { return {"ledger", kMigrations}; }

Ledger::Ledger(storage::Database& db, matters::MatterDirectory& directory) : db_(db), directory_(directory) {}

// Every public call runs this before touching ledger rows. The directory's record of the matter
// for this tenant must pass inExecution, or the call fails with a NOT_EXECUTION_MATTER conflict.
void Ledger::requireExecution(const std::string& tenantId, const std::string& matterId) {
    if (!matters::MatterDirectory::inExecution(directory_.require(tenantId, matterId))) {
        throw ApiError::conflict("NOT_EXECUTION_MATTER", "执行工作台只对执行案件开放");
    }
}

// The match is on both id and matter, so an id from another matter reads as not found. No tenant
// is checked here; callers run requireExecution first.
json Ledger::title(const std::string& matterId, const std::string& titleId) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kTitleColumns + " FROM execution_titles WHERE id = ? AND matter_id = ?");
    q.with(titleId, matterId);
    if (!q.next()) throw ApiError::notFound("执行依据不存在");
    return titleJson(q);
}

json Ledger::titles(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    // seq orders titles as they were created.
    auto q = db.query(std::string("SELECT ") + kTitleColumns + " FROM execution_titles WHERE matter_id = ? ORDER BY seq");
    q.with(matterId);
    json list = json::array();
    while (q.next()) list.push_back(titleJson(q));
    return {{"titles", list}};
}

namespace {
struct TitleInput {
    std::optional<std::string> kind, status, docNo, issuedBy, summary, effectiveAt;
    std::optional<std::int64_t> version;
};
// creating makes kind required; on update every member is optional. The body is read in full
// before the caller takes the lock.
TitleInput readTitle(const json& body, bool creating) {
    api::BodyReader reader(body);
    TitleInput in;
    in.kind = reader.choice({"kind", "执行依据类型"}, kTitleKinds, creating);
    in.status = reader.choice({"status", "执行依据状态"}, {"confirmed", "void"}, false);
    in.docNo = reader.optionalText({"docNo", "文书编号"}, {.maxLength = 100});
    in.issuedBy = reader.optionalText({"issuedBy", "作出机关"}, {.maxLength = 100});
    in.summary = reader.optionalText({"summary", "主要内容"}, {.maxLength = 2000, .multiline = true});
    in.effectiveAt = readDate(reader, body, {"effectiveAt", "生效日期"}, false);
    in.version = reader.integer(api::kVersionField, 1, INT64_MAX, false);
    reader.finish();
    return in;
}
// Empty text is stored as NULL, so sending "" clears a field.
std::optional<std::string> blankIsNull(const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
}
}  // namespace

json Ledger::createTitle(const std::string& tenantId, const std::string& matterId, const json& body) {
    auto in = readTitle(body, true);
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    // version starts at 1 through the column default.
    std::string id = storage::newId(), now = storage::isoNow();
    db.query(
           "INSERT INTO execution_titles (id, matter_id, kind, doc_no, issued_by, effective_at, summary, status,"
           " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, matterId, *in.kind, blankIsNull(in.docNo), blankIsNull(in.issuedBy), in.effectiveAt,
              blankIsNull(in.summary), in.status.value_or("confirmed"), now, now)
        .run();
    return title(matterId, id);
}

json Ledger::updateTitle(const std::string& tenantId, const std::string& matterId, const std::string& titleId,
                         const json& body) {
    auto in = readTitle(body, false);
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    json current = title(matterId, titleId);
    auto stored = current["version"].get<std::int64_t>();
    // A version in the body must match the stored one. Leaving it out skips this check, but not
    // the one in the UPDATE.
    if (in.version && *in.version != stored) throw ApiError::staleVersion();
    // A member present in the body replaces the stored value, and blank or null clears it; an
    // absent member keeps the stored value. Names are the JSON ones titleJson uses.
    auto keep = [&](const char* name, const std::optional<std::string>& value) -> std::optional<std::string> {
        if (body.contains(name)) return blankIsNull(value);
        return current[name].is_null() ? std::nullopt : std::optional<std::string>(current[name].get<std::string>());
    };
    db.query(
           "UPDATE execution_titles SET kind = ?, doc_no = ?, issued_by = ?, effective_at = ?, summary = ?, status = ?,"
           " version = version + 1, updated_at = ? WHERE id = ? AND version = ?")
        .with(in.kind.value_or(current["kind"].get<std::string>()), keep("docNo", in.docNo),
              keep("issuedBy", in.issuedBy), keep("effectiveAt", in.effectiveAt), keep("summary", in.summary),
              in.status.value_or(current["status"].get<std::string>()), storage::isoNow(), titleId, stored)
        .run();
    // No row matched, so the version moved between the read and the write.
    if (db.changes() == 0) throw ApiError::staleVersion();
    return title(matterId, titleId);
}

void Ledger::removeTitle(const std::string& tenantId, const std::string& matterId, const std::string& titleId) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    title(matterId, titleId);
    auto q = db.query("SELECT COUNT(*) FROM execution_obligations WHERE title_id = ?");
    q.with(titleId);
    q.next();
    // A title keeps existing while any obligation still names it.
    if (q.integer(0) > 0) throw ApiError::conflict("TITLE_IN_USE", "该执行依据下还有执行标的，请先删除这些标的");
    db.query("DELETE FROM execution_titles WHERE id = ?").with(titleId).run();
}

json Ledger::obligation(const std::string& matterId, const std::string& obligationId) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kObligationColumns +
                       " FROM execution_obligations WHERE id = ? AND matter_id = ?");
    q.with(obligationId, matterId);
    if (!q.next()) throw ApiError::notFound("执行标的不存在");
    return obligationJson(q);
}

json Ledger::obligations(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    auto q = db.query(std::string("SELECT ") + kObligationColumns +
                       " FROM execution_obligations WHERE matter_id = ? ORDER BY seq");
    q.with(matterId);
    json list = json::array();
    while (q.next()) list.push_back(obligationJson(q));
    return {{"obligations", list}};
}

json Ledger::createObligation(const std::string& tenantId, const std::string& matterId, const json& body) {
    api::BodyReader reader(body);
    auto titleId = reader.text({"titleId", "执行依据"}, {.minLength = 1, .maxLength = 100});
    auto kind = reader.choice({"kind", "标的类型"}, {"monetary", "non_monetary"});
    // An invalid kind is already recorded as a problem. Passing non_monetary keeps readObligation
    // from reading money fields for it.
    auto in = readObligation(reader, body, kind.value_or("non_monetary"));
    reader.finish();
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    {
        // The title must belong to this matter; otherwise the error is a problem with titleId
        // rather than a not found.
        auto q = db.query("SELECT 1 FROM execution_titles WHERE id = ? AND matter_id = ?");
        q.with(*titleId, matterId);
        if (!q.next()) throw ApiError::validation({{"titleId", "「执行依据」不存在"}});
    }
    std::string id = storage::newId(), now = storage::isoNow();
    db.query(
           "INSERT INTO execution_obligations (id, matter_id, title_id, kind, description, principal_fen, fees_fen,"
           " interest_spec, rate_units, interest_from, interest_to, delay_from, status, created_at, updated_at)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, matterId, *titleId, *kind, in.description, in.principal, in.fees, in.interestSpec.dump(),
              in.rateUnits, in.interestFrom, in.interestTo, in.delayFrom, in.status, now, now)
        .run();
    return obligation(matterId, id);
}

json Ledger::updateObligation(const std::string& tenantId, const std::string& matterId, const std::string& obligationId,
                              const json& body) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    // kind and titleId cannot change: the stored kind decides which members are read, and titleId
    // is never merged.
    json current = obligation(matterId, obligationId);
    // The changed members over the stored ones, checked as a whole.
    json merged = current;
    // Only these members come from the body, laid over the stored JSON, so the obligation is
    // validated as a whole. A new principal is checked together with the stored interest spec.
    // That spec was normalised on write, so re-reading it gives the same rate.
    for (const char* name : {"description", "status", "principal", "fees", "interestSpec", "delayFrom"}) {
        if (body.is_object() && body.contains(name)) merged[name] = body[name];
    }
    api::BodyReader reader(merged);
    auto in = readObligation(reader, merged, current["kind"].get<std::string>());
    // The version comes from the body alone, because merged carries the stored one.
    api::BodyReader versionReader(body);
    auto version = versionReader.integer(api::kVersionField, 1, INT64_MAX, false);
    versionReader.finish();
    reader.finish();
    auto stored = current["version"].get<std::int64_t>();
    if (version && *version != stored) throw ApiError::staleVersion();

    // The update, the new allocation and the read-back run in one transaction and are committed
    // together.
    auto tx = db.transaction();
    db.query(
           "UPDATE execution_obligations SET description = ?, status = ?, principal_fen = ?, fees_fen = ?,"
           " interest_spec = ?, rate_units = ?, interest_from = ?, interest_to = ?, delay_from = ?,"
           " version = version + 1, updated_at = ? WHERE id = ? AND version = ?")
        .with(in.description, in.status, in.principal, in.fees, in.interestSpec.dump(), in.rateUnits, in.interestFrom,
              in.interestTo, in.delayFrom, storage::isoNow(), obligationId, stored)
        .run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    // New terms change how earlier payments split, so the payments are allocated again.
    reallocate(obligationId);
    auto answer = obligation(matterId, obligationId);
    tx.commit();
    return answer;
}

void Ledger::removeObligation(const std::string& tenantId, const std::string& matterId, const std::string& obligationId) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    obligation(matterId, obligationId);
    // Repayments stay in place, with no obligation left to reallocate them.
    db.query("DELETE FROM execution_obligations WHERE id = ?").with(obligationId).run();
}

void Ledger::reallocate(const std::string& obligationId) {
    auto db = db_.lock();
    ObligationTerms terms;
    {
        auto q = db.query(std::string("SELECT ") + kObligationColumns + " FROM execution_obligations WHERE id = ?");
        q.with(obligationId);
        // If the obligation no longer exists, its repayments keep the split they had.
        if (!q.next()) return;
        terms = termsOf(q);
    }
    std::vector<std::string> ids;
    std::vector<Payment> payments;
    {
        // Same-day payments keep their entry order through seq. settle sees the payments in this
        // order, and its allocations are matched to ids by index.
        auto q = db.query("SELECT id, paid_at, amount_fen FROM execution_repayments WHERE obligation_id = ? ORDER BY paid_at, seq");
        q.with(obligationId);
        while (q.next()) {
            ids.push_back(q.text(0));
            payments.push_back({*ledgerDate(q.text(1)), q.integer(2)});
        }
    }
    if (payments.empty()) return;
    // Settling up to the last payment date is enough to split every payment.
    auto settlement = settle(terms, payments, payments.back().paidAt);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto& a = settlement.allocations[i];
        db.query("UPDATE execution_repayments SET fees_fen = ?, interest_fen = ?, principal_fen = ?, excess_fen = ? WHERE id = ?")
            .with(a.fees, a.interest, a.principal, a.excess, ids[i])
            .run();
    }
}

json Ledger::recalc(const std::string& tenantId, const std::string& matterId, const std::string& obligationId) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    // The obligation is read before reallocating; reallocate changes only repayment rows.
    json answer = {{"obligation", obligation(matterId, obligationId)}};
    auto tx = db.transaction();
    reallocate(obligationId);
    auto q = db.query(std::string("SELECT ") + kRepaymentColumns +
                       " FROM execution_repayments WHERE obligation_id = ? ORDER BY paid_at, seq");
    q.with(obligationId);
    json list = json::array();
    while (q.next()) list.push_back(repaymentJson(q));
    tx.commit();
    answer["repayments"] = list;
    return answer;
}

json Ledger::repayments(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    // Newest payment first, across all obligations of the matter.
    auto q = db.query(std::string("SELECT ") + kRepaymentColumns +
                       " FROM execution_repayments WHERE matter_id = ? ORDER BY paid_at DESC, seq DESC");
    q.with(matterId);
    json list = json::array();
    while (q.next()) list.push_back(repaymentJson(q));
    return {{"repayments", list}};
}

json Ledger::createRepayment(const std::string& tenantId, const std::string& matterId, const json& body) {
    api::BodyReader reader(body);
    auto obligationId = reader.text({"obligationId", "执行标的"}, {.minLength = 1, .maxLength = 100});
    auto paidAt = readDate(reader, body, {"paidAt", "到账日期"}, true);
    auto amount = readMoney(reader, body, {"amount", "到账金额"}, true, true);
    auto note = reader.optionalText({"note", "备注"}, {.maxLength = 500, .multiline = true});
    reader.finish();
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    {
        auto q = db.query("SELECT kind, status FROM execution_obligations WHERE id = ? AND matter_id = ?");
        q.with(*obligationId, matterId);
        if (!q.next()) throw ApiError::validation({{"obligationId", "「执行标的」不存在"}});
        // Payments go only to a monetary obligation that is still open.
        if (q.text(0) != "monetary" || q.text(1) != "open") {
            throw ApiError::validation({{"obligationId", "「执行标的」须为执行中的金钱给付标的"}});
        }
    }
    auto tx = db.transaction();
    std::string id = storage::newId();
    // The allocation columns start at 0 and are filled by reallocate below. A backdated payment
    // can also change the split of later ones.
    db.query(
           "INSERT INTO execution_repayments (id, matter_id, obligation_id, paid_at, amount_fen, note, created_at)"
           " VALUES (?, ?, ?, ?, ?, ?, ?)")
        .with(id, matterId, *obligationId, *paidAt, *amount, blankIsNull(note), storage::isoNow())
        .run();
    reallocate(*obligationId);
    auto q = db.query(std::string("SELECT ") + kRepaymentColumns + " FROM execution_repayments WHERE id = ?");
    q.with(id);
    q.next();
    auto answer = repaymentJson(q);
    tx.commit();
    return answer;
}

void Ledger::removeRepayment(const std::string& tenantId, const std::string& matterId, const std::string& repaymentId) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    std::string obligationId;
    {
        auto q = db.query("SELECT obligation_id FROM execution_repayments WHERE id = ? AND matter_id = ?");
        q.with(repaymentId, matterId);
        // The id must belong to this matter. Its obligation is kept so the remaining payments can
        // be allocated again.
        if (!q.next()) throw ApiError::notFound("到位款项不存在");
        obligationId = q.text(0);
    }
    auto tx = db.transaction();
    db.query("DELETE FROM execution_repayments WHERE id = ?").with(repaymentId).run();
    // The remaining payments are split again without the removed one.
    reallocate(obligationId);
    tx.commit();
}

json Ledger::summary(const std::string& tenantId, const std::string& matterId, const dates::Date& asOf) {
    auto db = db_.lock();
    requireExecution(tenantId, matterId);
    std::string asOfText = dates::dateText(asOf);
    // Each row keeps the obligation's JSON, its terms and its id for the per-obligation pass
    // below.
    struct Row {
        json obligation;
        ObligationTerms terms;
        std::string id;
    };
    std::vector<Row> rows;
    {
        auto q = db.query(std::string("SELECT ") + kObligationColumns +
                           " FROM execution_obligations WHERE matter_id = ? AND kind = 'monetary' ORDER BY seq");
        q.with(matterId);
        while (q.next()) rows.push_back({obligationJson(q), termsOf(q), q.text(0)});
    }
    Balance totals;
    calculators::Fen paid = 0;
    json list = json::array();
    for (const auto& row : rows) {
        // Only payments on or before asOf count, and the balance is settled to that date.
        std::vector<Payment> payments;
        auto q = db.query(
            "SELECT paid_at, amount_fen FROM execution_repayments WHERE obligation_id = ? AND paid_at <= ?"
            " ORDER BY paid_at, seq");
        q.with(row.id, asOfText);
        while (q.next()) payments.push_back({*ledgerDate(q.text(0)), q.integer(1)});
        auto b = settle(row.terms, payments, asOf).balance;
        // paid adds the payments of every monetary obligation, terminated ones included, while the
        // totals below leave terminated obligations out.
        for (const auto& p : payments) paid += p.amount;
        if (row.obligation["status"] != "terminated") {
            totals.principal += b.principal;
            // The interest total adds interest already fixed to interest accrued up to asOf.
            totals.interest += b.interest + b.accruedInterest;
            totals.fees += b.fees;
            totals.total += b.total;
        }
        list.push_back({{"obligation", row.obligation},
                        {"balance",
                         {{"total", yuanJson(b.total)},
                          {"principal", yuanJson(b.principal)},
                          {"interest", yuanJson(b.interest)},
                          {"accruedInterest", yuanJson(b.accruedInterest)},
                          {"fees", yuanJson(b.fees)},
                          {"paidPrincipal", yuanJson(b.paidPrincipal)},
                          {"paidInterest", yuanJson(b.paidInterest)},
                          {"paidFees", yuanJson(b.paidFees)}}}});
    }
    return {{"asOf", asOfText},
            {"totals",
             {{"principal", yuanJson(totals.principal)},
              {"interest", yuanJson(totals.interest)},
              {"fees", yuanJson(totals.fees)},
              {"paid", yuanJson(paid)},
              {"total", yuanJson(totals.total)}}},
            {"obligations", list}};
}

}  // namespace tavio::ledger
