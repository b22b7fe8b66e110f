/*
 * Registers the HTTP handlers for drafting runs and builds the hooks through which the general
 * document routes start runs, refuse edits during a run and stop a run before deletion. Each
 * handler reads its body or query with a reader, calls finish(), and hands the tenant, user and
 * path ids to DraftingRuns. Redraft and revise answer the document view; start and retry answer
 * the run record with 201. The handlers and the hooks capture the DraftingRuns by reference, so it
 * must outlive both the table and the hooks.
 */
#include "documents/drafting_routes.hpp"

#include <limits>

#include "api/validation.hpp"

namespace tavio::documents {

using api::BodyReader;
using api::Call;
namespace op = api::op;

namespace {
// Versions are stored as 64-bit numbers but capped at the largest 32-bit value, which is the bound
// given to the reader.
constexpr std::int64_t kMaxVersion = std::numeric_limits<std::int32_t>::max();
constexpr api::TextRule kInstruction{.minLength = 1, .maxLength = 2000};
constexpr api::Field kInstructions{"instructions", "起草要求"};
// A missing version comes back as 0, and that 0 is passed on as a present version, so start()
// still compares it with the document's version.
std::int64_t versionOf(BodyReader& in) { return in.integer(api::kVersionField, 0, kMaxVersion).value_or(0); }
}  // namespace

DraftingHooks draftingHooks(DraftingRuns& runs) {
    DraftingHooks hooks;
    hooks.start = [&runs](const std::string& tenantId, const std::string& userId, const std::string& documentId,
                          const std::optional<std::string>& instructions) {
        // The hook's request carries no version, so start() skips the stale-version check, and no
        // section key, so the whole document is drafted.
        return runs.start(tenantId, userId, documentId, {std::nullopt, std::nullopt, instructions});
    };
    hooks.requireIdle = [&runs](const std::string& tenantId, const std::string& documentId) { runs.requireIdle(tenantId, documentId); };
    hooks.stopFor = [&runs](const std::string& tenantId, const std::string& documentId) { runs.stopFor(tenantId, documentId); };
    return hooks;
}

api::RouteTable draftingRoutes(DraftingRuns& runs, DocumentStore& documents) {
    api::RouteTable table;
    // Drafting runs.
    table.add(op::main_documents_redraft, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        // Instructions may be empty or span lines; execute() only adds them to the version summary
        // when they are not empty.
        auto instructions = in.optionalText(kInstructions, {.minLength = 0, .maxLength = 2000, .multiline = true});
        in.finish();
        const auto& tenantId = call.tenant().tenantId;
        // start() throws before anything is queued when the document is stale, finalized or
        // already drafting, so the view below is only read for a run that was recorded.
        runs.start(tenantId, call.user().userId, call.param("documentId"), {version, std::nullopt, instructions});
        // start() has already marked the document as drafting with this run, so the view shows the
        // run as requested.
        return api::ok(documents.view(tenantId, call.param("documentId")));
    });
    table.add(op::main_documents_revise, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        // A revision needs an instruction of 1 to 2000 characters, unlike a redraft, whose
        // instructions may be empty.
        auto instruction = in.text({"instruction", "修改要求"}, kInstruction);
        in.finish();
        const auto& tenantId = call.tenant().tenantId;
        // The section key from the path makes this a one-section rewrite; start() refuses a key
        // the document lacks or a locked section.
        runs.start(tenantId, call.user().userId, call.param("documentId"), {version, call.param("sectionKey"), instruction});
        return api::ok(documents.view(tenantId, call.param("documentId")));
    });
    table.add(op::ai_documents_startRun, [&](Call& call) {
        BodyReader in(call.object());
        // Kept as an optional rather than defaulted to 0, so a body without a version starts a run
        // with no stale-version check.
        auto version = in.integer(api::kVersionField, 0, kMaxVersion, false);
        auto instructions = in.optionalText(kInstructions, {.minLength = 0, .maxLength = 2000, .multiline = true});
        in.finish();
        const auto& tenantId = call.tenant().tenantId;
        auto runId = runs.start(tenantId, call.user().userId, call.param("documentId"), {version, std::nullopt, instructions});
        return api::created(runs.get(tenantId, call.param("documentId"), runId));
    });
    table.add(op::ai_documents_getRun, [&](Call& call) {
        return api::ok(runs.get(call.tenant().tenantId, call.param("documentId"), call.param("runId")));
    });
    table.add(op::ai_documents_stopRun, [&](Call& call) {
        return api::ok(runs.stop(call.tenant().tenantId, call.param("documentId"), call.param("runId")));
    });
    table.add(op::ai_documents_retryRun, [&](Call& call) {
        const auto& tenantId = call.tenant().tenantId;
        // Retry makes a new run with the old run's section and instructions; the answer is the new
        // run, not the one retried.
        auto runId = runs.retry(tenantId, call.user().userId, call.param("documentId"), call.param("runId"));
        return api::created(runs.get(tenantId, call.param("documentId"), runId));
    });
    table.add(op::ai_documents_eventsUrl, [&](Call& call) {
        api::QueryReader in(call);
        // Event numbers start at 1, so the default of 0 replays the run's stream from its first
        // event.
        auto afterSeq = in.integer({"afterSeq", "事件位置"}, 0, std::numeric_limits<std::int64_t>::max()).value_or(0);
        in.finish();
        // The stream response is returned as it is, not wrapped in ok(), because events() builds
        // the whole response itself.
        return runs.events(call.tenant().tenantId, call.user().userId, call.param("documentId"), call.param("runId"), afterSeq);
    });
    return table;
}

}  // namespace tavio::documents
