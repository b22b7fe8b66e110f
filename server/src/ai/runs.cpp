/*
 * Carries conversation runs from request to stored answer. send and retry write an accepted run in
 * one transaction, then create its Live flags and queue its id. Worker threads take ids and
 * execute them: load the question, matter and recent history, retrieve sources, stream the
 * engine's text as events, check citations, store the assistant message and finish. Each step is
 * stored as a numbered event in ai_run_events and pushed to open streams through RunStreams. Stop,
 * supersede and shutdown only set Live flags; the worker reads them and picks the final status.
 */
#include "ai/runs.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/citations.hpp"
#include "engine/retrieval.hpp"
#include "api/api_error.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::ai {

using api::ApiError;
using nlohmann::json;

namespace {
// Number of earlier messages passed to the engine as history.
constexpr std::size_t kHistoryMessages = 6;
// Error code for runs that were still active when an earlier process ended.
constexpr const char* kInterrupted = "INTERRUPTED";

// Compact dump that replaces invalid UTF-8 instead of throwing, so stray bytes in engine text can
// still be stored.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

// Shared by the request threads that flag a run and the worker that executes it. Atomics let both
// use it without the manager's mutex. stop ends the run at its next check, and superseded makes
// the final status "superseded" instead of "stopped".
struct RunManager::Live {
    std::atomic<bool> stop{false};
    std::atomic<bool> superseded{false};
};

// Hands engine output to the run: each text delta becomes a content.delta event, and the engine
// can poll stopped() to cut its answer short.
class RunManager::Sink : public engine::EngineSink {
public:
    Sink(RunManager& runs, std::string runId, std::shared_ptr<Live> live)
        : runs_(runs), runId_(std::move(runId)), live_(std::move(live)) {}
    void delta(std::string_view text) override {
        // Deltas that arrive after a stop are not recorded.
        if (!live_->stop) runs_.append(runId_, "content.delta", {{"channel", "text"}, {"text", std::string(text)}});
    }
    bool stopped() const override { return live_->stop; }

private:
    RunManager& runs_;
    std::string runId_;
    std::shared_ptr<Live> live_;
};

RunManager::RunManager(storage::Database& db, Conversations& conversations,
                       std::shared_ptr<knowledge::StatuteLibrary> statutes, std::unique_ptr<engine::Engine> engine,
                       RunSettings settings)
    : db_(db),
      conversations_(conversations),
      statutes_(std::move(statutes)),
      engine_(std::move(engine)),
      settings_(settings),
      streams_({.streamsPerUser = settings.streamsPerUser, .keepAlive = settings.keepAlive}) {
    // Runs the last service left unfinished can no longer finish: they fail with a code
    // that says why, and their streams end.
    std::vector<std::string> unfinished;
    {
        // Ids are collected first and failed after this lock is released, because finish takes the
        // database lock itself. These runs have no Live entry, so finish only updates the row and
        // appends run.finished.
        auto db = db_.lock();
        auto q = db.query("SELECT id FROM ai_runs WHERE status IN ('accepted', 'running')");
        while (q.next()) unfinished.push_back(q.text(0));
    }
    for (const auto& id : unfinished) finish(id, "failed", std::string(kInterrupted), std::nullopt);
    // Workers start last, once the leftover runs have been failed.
    for (int i = 0; i < settings_.workers; ++i) workers_.emplace_back([this] { work(); });
}

RunManager::~RunManager() { stopWorkers(); }

// Every live run is flagged to stop so its engine call can return early. Runs still in the queue
// stay accepted, and the next start fails them as INTERRUPTED.
void RunManager::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [id, live] : live_) live->stop = true;
    }
    wake_.notify_all();
    // A worker inside execute returns only after that run is done. The stop flag lets it end the
    // run early.
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
}

// ---- events ----

std::int64_t RunManager::append(const std::string& runId, const std::string& type, const json& payload) {
    std::int64_t seq;
    {
        auto db = db_.lock();
        // seq is the run's highest seq plus one, read and written under one database lock, so
        // after events 1–3 the next gets 4, and the first event is 1.
        auto next = db.query("SELECT coalesce(max(seq), 0) + 1 FROM ai_run_events WHERE run_id = ?");
        next.with(runId);
        next.next();
        seq = next.integer(0);
        db.query("INSERT INTO ai_run_events (run_id, seq, type, payload) VALUES (?, ?, ?, ?)")
            .with(runId, seq, type, dump(payload))
            .run();
    }
    // Streams are notified after the database lock is released. The reader given to them calls
    // read(), which takes that lock again.
    streams_.notify(runId);
    return seq;
}

std::vector<StoredEvent> RunManager::read(const std::string& runId, std::int64_t afterSeq, std::size_t limit) {
    auto db = db_.lock();
    // Returns events strictly after afterSeq, in seq order, at most limit of them. afterSeq 0
    // gives the run from its first event.
    auto q = db.query("SELECT seq, type, payload FROM ai_run_events WHERE run_id = ? AND seq > ? ORDER BY seq LIMIT ?");
    q.with(runId, afterSeq, static_cast<std::int64_t>(limit));
    std::vector<StoredEvent> events;
    while (q.next()) events.push_back({q.integer(0), q.text(1), q.text(2)});
    return events;
}

api::Response RunManager::events(const Owner& owner, const std::string& conversationId, const std::string& runId,
                                  std::int64_t afterSeq) {
    // Ownership and the run's conversation are checked before a stream opens. The 429 for too many
    // streams comes from RunStreams.
    requireRun(owner, conversationId, runId);
    auto reader = [this, runId](std::int64_t after, std::size_t limit) { return read(runId, after, limit); };
    return streams_.open(runId, owner.userId, afterSeq, reader, "同时打开的回答流过多，请关闭其他对话窗口后重试");
}

// ---- starting, stopping, reading runs ----

void RunManager::requireRun(const Owner& owner, const std::string& conversationId, const std::string& runId) {
    conversations_.requireOwned(owner, conversationId);
    auto db = db_.lock();
    auto q = db.query("SELECT 1 FROM ai_runs WHERE id = ? AND conversation_id = ?");
    q.with(runId, conversationId);
    // A run id that exists but belongs to another conversation is refused as not found too.
    if (!q.next()) throw ApiError::notFound("回答记录不存在");
}

json RunManager::runRecord(const std::string& runId) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT id, status, error_code, assistant_message_id, created_at, finished_at, engine, retry_of, user_message_id,"
        " conversation_id FROM ai_runs WHERE id = ?");
    q.with(runId);
    if (!q.next()) throw ApiError::notFound("回答记录不存在");
    // Nullable columns become JSON null instead of empty strings.
    auto optional = [&](int column) { return q.isNull(column) ? json(nullptr) : json(q.text(column)); };
    return {{"id", q.text(0)},          {"status", q.text(1)},      {"errorCode", optional(2)},
            {"assistantMessageId", optional(3)}, {"createdAt", q.text(4)}, {"finishedAt", optional(5)},
            {"engine", q.text(6)},      {"retryOf", optional(7)},   {"userMessageId", q.text(8)},
            {"conversationId", q.text(9)}};
}

json RunManager::get(const Owner& owner, const std::string& conversationId, const std::string& runId) {
    requireRun(owner, conversationId, runId);
    auto run = runRecord(runId);
    json message = nullptr;
    // The assistant message is attached only once the run has one. Until then message is null.
    if (run["assistantMessageId"].is_string()) {
        message = conversations_.message(owner, conversationId, run["assistantMessageId"].get<std::string>());
    }
    return {{"run", run}, {"message", message}};
}

void RunManager::checkContextVersion(const std::string& conversationId, std::optional<std::int64_t> expected) {
    if (!expected) return;
    auto db = db_.lock();
    auto q = db.query("SELECT context_version FROM ai_conversations WHERE id = ?");
    q.with(conversationId);
    if (!q.next()) throw ApiError::notFound("对话不存在");
    // Every startRun increments context_version. A client that saw version 4 sends 4; once another
    // send or retry commits, the same 4 gets 409 STALE_CONTEXT.
    if (q.integer(0) != *expected) {
        throw ApiError::conflict("STALE_CONTEXT", "对话已在别处更新，请刷新后重试");
    }
}

void RunManager::supersedeActive(const std::string& conversationId) {
    auto db = db_.lock();
    // Only runs with a Live entry are flagged, with both superseded and stop. The worker of each
    // then ends it as superseded.
    auto q = db.query("SELECT id FROM ai_runs WHERE conversation_id = ? AND status IN ('accepted', 'running')");
    q.with(conversationId);
    std::lock_guard lock(mutex_);
    while (q.next()) {
        auto found = live_.find(q.text(0));
        if (found == live_.end()) continue;
        found->second->superseded = true;
        found->second->stop = true;
    }
}

std::string RunManager::startRun(const Owner& owner, const std::string& conversationId, const std::string& userMessageId,
                                 const std::optional<std::string>& retryOf) {
    // The caller holds the database lock and a transaction.
    auto db = db_.lock();
    // The run starts as accepted and records the engine's name and, for a retry, the run it
    // repeats.
    auto runId = storage::newId();
    db.query("INSERT INTO ai_runs (id, conversation_id, tenant_id, user_id, status, engine, user_message_id, retry_of, created_at)"
              " VALUES (?, ?, ?, ?, 'accepted', ?, ?, ?, ?)")
        .with(runId, conversationId, owner.tenantId, owner.userId, engine_->name(), userMessageId, retryOf, storage::isoNow())
        .run();
    // Each new run bumps the conversation's context version, which checkContextVersion compares
    // against.
    db.query("UPDATE ai_conversations SET context_version = context_version + 1, updated_at = ? WHERE id = ?")
        .with(storage::isoNow(), conversationId)
        .run();
    return runId;
}

json RunManager::send(const Owner& owner, const std::string& conversationId, const Question& question) {
    auto matterId = conversations_.requireOwned(owner, conversationId);
    // Attachments are checked before anything is written. With no check installed, any attachment
    // is refused.
    if (!question.fileIds.empty()) {
        if (!attachmentCheck_) throw ApiError::validation({{"fileIds", "暂时不能附带文件"}});
        attachmentCheck_(owner.tenantId, matterId, question.fileIds);
    }
    std::string runId, messageId = storage::newId();
    {
        auto db = db_.lock();
        // The version check, superseding, the user message and the new run share one transaction,
        // so a stale version leaves nothing written.
        auto tx = db.transaction();
        checkContextVersion(conversationId, question.expectedContextVersion);
        // A new question supersedes whatever is still answering in this conversation (the
        // interrupted run named by the client, or one started elsewhere).
        supersedeActive(conversationId);
        // The message takes the next ordinal in the conversation, 1 for the first.
        auto next = db.query("SELECT coalesce(max(ordinal), 0) + 1 FROM ai_messages WHERE conversation_id = ?");
        next.with(conversationId);
        next.next();
        db.query("INSERT INTO ai_messages (id, conversation_id, ordinal, role, text, file_ids, created_at)"
                  " VALUES (?, ?, ?, 'user', ?, ?, ?)")
            .with(messageId, conversationId, next.integer(0), question.text, dump(question.fileIds), storage::isoNow())
            .run();
        runId = startRun(owner, conversationId, messageId, std::nullopt);
        tx.commit();
    }
    {
        // The Live entry is made before the id is queued, and both happen after the commit. A
        // worker therefore never picks up a run without flags or a row not yet committed.
        std::lock_guard lock(mutex_);
        live_[runId] = std::make_shared<Live>();
        queue_.push_back(runId);
    }
    wake_.notify_all();
    // The run id is returned under both id and runId.
    return {{"id", runId}, {"runId", runId}, {"userMessageId", messageId}, {"status", "accepted"}};
}

json RunManager::retry(const Owner& owner, const std::string& conversationId, const std::string& runId,
                       std::optional<std::int64_t> expectedContextVersion) {
    requireRun(owner, conversationId, runId);
    std::string newRunId;
    {
        auto db = db_.lock();
        auto tx = db.transaction();
        auto q = db.query("SELECT status, user_message_id FROM ai_runs WHERE id = ?");
        q.with(runId);
        // requireRun has already confirmed that this row exists.
        q.next();
        auto status = q.text(0);
        auto userMessageId = q.text(1);
        // A run still answering cannot be retried; it must be stopped first.
        if (status == "accepted" || status == "running") {
            throw ApiError::conflict("RUN_ACTIVE", "回答仍在生成中，请先停止再重试");
        }
        checkContextVersion(conversationId, expectedContextVersion);
        supersedeActive(conversationId);
        // The new run reuses the original user message and records the old run in retry_of. No new
        // message is written.
        newRunId = startRun(owner, conversationId, userMessageId, runId);
        tx.commit();
    }
    {
        std::lock_guard lock(mutex_);
        live_[newRunId] = std::make_shared<Live>();
        queue_.push_back(newRunId);
    }
    wake_.notify_all();
    return {{"id", newRunId}, {"runId", newRunId}, {"status", "accepted"}};
}

json RunManager::stop(const Owner& owner, const std::string& conversationId, const std::string& runId) {
    requireRun(owner, conversationId, runId);
    {
        std::lock_guard lock(mutex_);
        // Only the flag is set. The record returned may still show the run as running until the
        // worker ends it. A run with no Live entry is left as it is.
        if (auto found = live_.find(runId); found != live_.end()) found->second->stop = true;
    }
    return {{"run", runRecord(runId)}};
}

void RunManager::abandon(const std::vector<std::string>& runIds) {
    std::lock_guard lock(mutex_);
    for (const auto& id : runIds) {
        // Only flagged. For a deleted conversation, execute then finds no row, or finish matches
        // no row and appends nothing.
        if (auto found = live_.find(id); found != live_.end()) found->second->stop = true;
    }
}

// ---- carrying a run out ----

void RunManager::work() {
    for (;;) {
        std::string runId;
        {
            std::unique_lock lock(mutex_);
            // Stopping wins over a waiting queue, so queued runs are left accepted.
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            runId = queue_.front();
            queue_.pop_front();
        }
        execute(runId);
    }
}

void RunManager::finish(const std::string& runId, const std::string& status, const std::optional<std::string>& errorCode,
                        const std::optional<std::string>& assistantMessageId) {
    bool changed = false;
    try {
        {
            auto db = db_.lock();
            // Only an accepted or running run changes, so the first ending sticks. A stop that
            // races a completion yields one status and one run.finished event.
            db.query("UPDATE ai_runs SET status = ?, error_code = ?, assistant_message_id = ?, finished_at = ?"
                      " WHERE id = ? AND status IN ('accepted', 'running')")
                .with(status, errorCode, assistantMessageId, storage::isoNow(), runId)
                .run();
            changed = db.changes() > 0;
        }
        // A run already ended (or deleted with its conversation) gets no second ending.
        if (changed) append(runId, "run.finished", {{"status", status}, {"errorCode", errorCode ? json(*errorCode) : json(nullptr)}});
    } catch (const std::exception& error) {
        // A failed ending is logged, not thrown, so the Live entry below is still removed and the
        // worker goes on.
        std::fprintf(stderr, "tavio-server: ending run %s failed: %s\n", runId.c_str(), error.what());
    }
    std::lock_guard lock(mutex_);
    // Once the entry is gone, later stop, abandon or supersede calls no longer reach this run.
    live_.erase(runId);
}

void RunManager::execute(const std::string& runId) {
    std::shared_ptr<Live> live;
    {
        std::lock_guard lock(mutex_);
        auto found = live_.find(runId);
        // A run with no Live entry has already ended and is skipped.
        if (found == live_.end()) return;
        live = found->second;
    }
    // Picks superseded or stopped from the flag. No assistant message is kept.
    auto endStopped = [&] { finish(runId, live->superseded ? "superseded" : "stopped", std::nullopt, std::nullopt); };

    engine::RetrievalRequest request;
    std::string conversationId;
    std::int64_t ordinal = 0;
    try {
        {
            auto db = db_.lock();
            // One query gathers the run's conversation and tenant, the question text, its file ids
            // and ordinal, and the conversation's matter.
            auto q = db.query(
                "SELECT r.conversation_id, r.tenant_id, m.text, m.file_ids, m.ordinal, c.matter_id FROM ai_runs r"
                " JOIN ai_messages m ON m.id = r.user_message_id JOIN ai_conversations c ON c.id = r.conversation_id"
                " WHERE r.id = ?");
            q.with(runId);
            if (!q.next()) {
                // Deleted with its conversation before it began.
                std::lock_guard guard(mutex_);
                live_.erase(runId);
                return;
            }
            conversationId = q.text(0);
            request.tenantId = q.text(1);
            request.question = q.text(2);
            // file_ids is parsed without exceptions. Anything other than an array gives no files,
            // and non-string items are skipped.
            auto files = json::parse(q.text(3), nullptr, false);
            if (files.is_array()) {
                for (const auto& f : files) {
                    if (f.is_string()) request.fileIds.push_back(f.get<std::string>());
                }
            }
            ordinal = q.integer(4);
            request.matterId = q.isNull(5) ? "" : q.text(5);
            // Reads the six newest messages before the question, newest first, then reverses them
            // into conversation order. An assistant message contributes its stored answer's text
            // when present.
            auto history = db.query(
                "SELECT role, coalesce(json_extract(answer, '$.text'), text) FROM ai_messages"
                " WHERE conversation_id = ? AND ordinal < ? ORDER BY ordinal DESC LIMIT ?");
            history.with(conversationId, ordinal, static_cast<std::int64_t>(kHistoryMessages));
            while (history.next()) request.history.push_back({history.text(0), history.text(1)});
            std::reverse(request.history.begin(), request.history.end());
            // Moves accepted to running only, so a run already ended elsewhere is not revived.
            db.query("UPDATE ai_runs SET status = 'running' WHERE id = ? AND status = 'accepted'").with(runId).run();
        }
        // Flags are checked between stages, so a stop before the engine call ends the run without
        // a message.
        if (live->stop) return endStopped();
        append(runId, "run.started", {{"status", "running"}, {"engine", engine_->name()}});
        append(runId, "stage.updated", {{"stage", "triage"}});
        // The matter title is looked up only when the conversation has a matter and a lookup is
        // installed.
        if (!request.matterId.empty() && matterTitles_) request.matterTitle = matterTitles_(request.tenantId, request.matterId);

        append(runId, "stage.updated", {{"stage", "retrieval"}});
        auto input = engine::retrieve(request, *statutes_, materials_);
        append(runId, "sources.updated", {{"sources", input.sources}});
        if (live->stop) return endStopped();

        append(runId, "stage.updated", {{"stage", "answer"}});
        Sink sink(*this, runId, live);
        auto answer = engine_->answer(input, sink);
        // After a stop, a superseded run or one with no text ends without a message. A plain stop
        // with some text keeps the partial answer.
        if (live->stop) {
            if (live->superseded || answer.text.empty()) return endStopped();
        } else {
            append(runId, "stage.updated", {{"stage", "repair"}});
        }

        // Citations are checked even for a stopped answer, but its validation is then recorded as
        // provisional.
        auto checked = engine::checkCitations(answer.text, input.sources, statutes_->corpus());
        json record = {{"text", answer.text},
                       {"sources", checked.sources},
                       {"questions", answer.questions},
                       {"validation", live->stop ? "provisional" : checked.validation}};
        if (!checked.problems.empty()) record["problems"] = checked.problems;
        if (live->stop) record["stopped"] = true;
        auto messageId = storage::newId();
        {
            auto db = db_.lock();
            auto tx = db.transaction();
            // The assistant message takes the next ordinal at write time.
            auto next = db.query("SELECT coalesce(max(ordinal), 0) + 1 FROM ai_messages WHERE conversation_id = ?");
            next.with(conversationId);
            next.next();
            db.query("INSERT INTO ai_messages (id, conversation_id, ordinal, role, text, run_id, answer, created_at)"
                      " VALUES (?, ?, ?, 'assistant', ?, ?, ?, ?)")
                .with(messageId, conversationId, next.integer(0), answer.text, runId, dump(record), storage::isoNow())
                .run();
            db.query("UPDATE ai_conversations SET updated_at = ? WHERE id = ?").with(storage::isoNow(), conversationId).run();
            tx.commit();
        }
        // A stopped answer is kept as far as it got; only a completed one is "finalized".
        if (live->stop) return finish(runId, "stopped", std::nullopt, messageId);
        // A completed run publishes the full record before its run.finished event.
        append(runId, "answer.finalized", record);
        finish(runId, "completed", std::nullopt, messageId);
    } catch (const engine::EngineFailure& failure) {
        std::fprintf(stderr, "tavio-server: run %s failed (%s): %s\n", runId.c_str(), failure.code().c_str(), failure.what());
        // A failure after a stop is reported as the stop. The engine's error code is recorded only
        // when no stop was flagged.
        if (live->stop) return endStopped();
        finish(runId, "failed", failure.code(), std::nullopt);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavio-server: run %s failed: %s\n", runId.c_str(), error.what());
        if (live->stop) return endStopped();
        // Any other error fails the run with INTERNAL_ERROR. The detail goes only to stderr.
        finish(runId, "failed", std::string("INTERNAL_ERROR"), std::nullopt);
    }
}

}  // namespace tavio::ai
