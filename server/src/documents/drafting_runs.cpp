/*
 * Runs document drafting on one background thread and records each step as a numbered event of the
 * run. start() checks the document, inserts a 'requested' row, marks the document as drafting and
 * queues the run id; work() takes ids off the queue and execute() moves the row to 'running',
 * drafts the sections, has the configured model rewrite prose sections, and writes the result as a
 * new version. finish() ends a run: it only changes a row that is still requested or running, then
 * updates the document's drafting state and appends run.finished. Stop requests are kept in memory
 * and checked between steps; read() serves the stored events to the run streams.
 */
#include "documents/drafting_runs.hpp"

#include <algorithm>
#include <cstdio>

#include "api/api_error.hpp"
#include "documents/sections.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::documents {

using api::ApiError;
using nlohmann::json;

namespace {

// Example: a 120-byte section text with no multibyte characters streams as deltas of 48, 48 and 24
// bytes.
constexpr std::size_t kDeltaBytes = 48;  // a section's text streams in pieces of about this size

// Splits UTF-8 text into pieces of about `size` bytes without cutting a character.
std::vector<std::string> pieces(const std::string& text, std::size_t size) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        // The end moves forward past UTF-8 continuation bytes (top bits 10). Example: with size 48
        // and a three-byte character at bytes 47 to 49, end goes from 48 to 50 and the piece is 50
        // bytes. Empty text gives no pieces.
        std::size_t end = std::min(text.size(), start + size);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

// These two statuses are the same set the SQL queries below select with IN ('requested',
// 'running').
bool active(const std::string& status) { return status == "requested" || status == "running"; }

// The role tells the model to write only the body of one section, to cite sources with markers
// that match the source list, and to leave unknown facts as placeholders; writeProse later keeps
// as sourceIds only the ids whose marker appears in the text.
const char* kDraftingRole =
    "你是中国执业律师的文书起草助手。只撰写用户指定的那一节正文，用简体中文的书面语，不写标题，不用 Markdown 格式。"
    "只依据用户消息给出的案情初稿与来源清单写作；引用法条时在句末写出该来源的标记，例如 [L1]，标记必须与来源清单一致。"
    "不知道的事实写成【待补：…】并保留初稿里已有的【待补：…】，不得编造当事人、金额、日期、法条、条文序号或案号。";

// Streams what the model writes as the section's text; stops when the run is stopped.
class SectionSink : public engine::EngineSink {
public:
    SectionSink(std::function<void(const std::string&)> delta, std::function<bool()> stopped)
        : delta_(std::move(delta)), stopped_(std::move(stopped)) {}
    // Empty pieces are dropped so no empty section.delta events are stored.
    void delta(std::string_view text) override {
        if (!text.empty()) delta_(std::string(text));
    }
    // The engine polls this while writing, so a stop request can end the model's answer early.
    bool stopped() const override { return stopped_(); }

private:
    std::function<void(const std::string&)> delta_;
    std::function<bool()> stopped_;
};

}  // namespace

// Startup first ends runs that were still requested or running, then starts the worker.
DraftingRuns::DraftingRuns(storage::Database& db, DocumentStore& documents, DraftingSources sources,
                           ai::StreamSettings streams)
    : db_(db), documents_(documents), sources_(std::move(sources)), streams_(streams) {
    // Runs the last service left unfinished end now, with a reason, so no document stays
    // "drafting" for ever and their streams close.
    struct Unfinished {
        std::string runId, tenantId, documentId;
    };
    // The rows are collected and the connection lock released before finish() runs, because
    // finish() takes the database lock itself.
    std::vector<Unfinished> interrupted;
    {
        auto c = db_.lock();
        auto q = c.query("SELECT id, tenant_id, document_id FROM document_runs WHERE status IN ('requested', 'running')");
        while (q.next()) interrupted.push_back({q.text(0), q.text(1), q.text(2)});
    }
    // Each one is ended through finish(), so its document leaves the drafting state and its stream
    // gets a run.finished event with INTERRUPTED.
    for (const auto& run : interrupted) finish(run.runId, run.tenantId, run.documentId, "failed", std::string("INTERRUPTED"));
    // The worker starts only after the recovery, with an empty queue, so it never picks up one of
    // the runs just ended.
    worker_ = std::thread([this] { work(); });
}

DraftingRuns::~DraftingRuns() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the worker's wait predicate sees it; it also makes
        // stopRequested() true for every run, so a run being executed ends as stopped at its next
        // check.
        stopping_ = true;
    }
    wake_.notify_all();
    // Join waits for the current execute() to return; runs still queued stay requested in the
    // database and are ended as INTERRUPTED at the next startup.
    worker_.join();
}

std::optional<std::string> DraftingRuns::activeRun(const std::string& tenantId, const std::string& documentId) {
    auto c = db_.lock();
    // The newest active run is returned; start() holds startMutex_ around its check and insert, so
    // at most one is expected.
    auto q = c.query("SELECT id FROM document_runs WHERE tenant_id = ? AND document_id = ? AND status IN ('requested', 'running') "
                     "ORDER BY created_at DESC LIMIT 1");
    q.with(tenantId, documentId);
    if (q.next()) return q.text(0);
    return std::nullopt;
}

void DraftingRuns::requireIdle(const std::string& tenantId, const std::string& documentId) {
    if (activeRun(tenantId, documentId)) throw ApiError::conflict("RUN_ACTIVE", "正在起草，起草结束后再修改");
}

std::string DraftingRuns::start(const std::string& tenantId, const std::string& userId, const std::string& documentId,
                                const RunRequest& request) {
    // The document checks, the idle check and the insert run under one lock, so two concurrent
    // starts cannot both find the document idle.
    std::lock_guard startLock(startMutex_);
    auto draftable = documents_.draftable(tenantId, documentId);  // 404 for another tenant's document
    // The version is only compared when the request carries one; hooks and retries pass none.
    if (request.version && draftable.record["version"].get<std::int64_t>() != *request.version) throw ApiError::staleVersion();
    const auto status = draftable.record["status"].get<std::string>();
    // Only draft and reviewing documents can be drafted; any other status is a conflict.
    if (status != "draft" && status != "reviewing") {
        throw ApiError::conflict("DOCUMENT_FINALIZED", "已定稿的文书不能重新起草，先退回草稿");
    }
    if (request.sectionKey) {
        const json* section = nullptr;
        // The loop does not stop at the first match, so with duplicate keys the last matching
        // section is the one checked.
        for (const auto& s : draftable.sections) {
            if (s.value("key", "") == *request.sectionKey) section = &s;
        }
        if (!section) throw ApiError::notFound("文书没有这一节");
        if (section->value("locked", false)) throw ApiError::conflict("SECTION_LOCKED", "这一节已锁定，先解锁再改写");
    }
    // The idle check comes after the document checks, so a stale, finalized or locked error takes
    // precedence over RUN_ACTIVE.
    requireIdle(tenantId, documentId);
    const auto runId = storage::newId();
    {
        auto c = db_.lock();
        // The row is written before the id is queued, so execute() always finds it when it reads
        // the run back.
        c.query("INSERT INTO document_runs (id, tenant_id, document_id, status, section_key, instructions, created_by, created_at) "
                "VALUES (?, ?, ?, 'requested', ?, ?, ?, ?)")
            .with(runId, tenantId, documentId, request.sectionKey, request.instructions, userId, storage::isoNow())
            .run();
    }
    documents_.setDrafting(tenantId, documentId, "requested", runId, std::nullopt);
    {
        std::lock_guard lock(mutex_);
        // The id is pushed under the mutex and the worker is woken after the lock is released.
        queue_.push_back(runId);
    }
    wake_.notify_one();
    return runId;
}

json DraftingRuns::runRecord(const std::string& tenantId, const std::string& documentId, const std::string& runId) {
    auto c = db_.lock();
    // A run of a deleted document is gone with it.
    auto q = c.query("SELECT r.id, r.document_id, r.status, r.section_key, r.error_code, r.created_at, r.finished_at"
                     " FROM document_runs r JOIN documents d ON d.id = r.document_id AND d.tenant_id = r.tenant_id"
                     " WHERE r.tenant_id = ? AND r.document_id = ? AND r.id = ?");
    q.with(tenantId, documentId, runId);
    if (!q.next()) throw ApiError::notFound("起草任务不存在");
    // The id is given twice, as id and runId, in the same record.
    return {{"id", q.text(0)},
            {"runId", q.text(0)},
            {"documentId", q.text(1)},
            {"status", q.text(2)},
            {"sectionKey", q.isNull(3) ? json(nullptr) : json(q.text(3))},
            {"errorCode", q.isNull(4) ? json(nullptr) : json(q.text(4))},
            {"createdAt", q.text(5)},
            {"finishedAt", q.isNull(6) ? json(nullptr) : json(q.text(6))}};
}

json DraftingRuns::get(const std::string& tenantId, const std::string& documentId, const std::string& runId) {
    return runRecord(tenantId, documentId, runId);
}

json DraftingRuns::stop(const std::string& tenantId, const std::string& documentId, const std::string& runId) {
    auto run = runRecord(tenantId, documentId, runId);
    if (!active(run["status"])) return run;  // stopping a finished run changes nothing
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        // The id is recorded even when the run is already executing; execute() sees it at its next
        // check and ends the run as stopped.
        stopRequested_.insert(runId);
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (*it == runId) {
                queue_.erase(it);
                queued = true;
                break;
            }
        }
    }
    // A run removed from the queue would never be executed, so it is ended here; a running run is
    // left for execute() to end.
    if (queued) finish(runId, tenantId, documentId, "stopped", std::string("RUN_CANCELLED"));
    return runRecord(tenantId, documentId, runId);
}

void DraftingRuns::stopFor(const std::string& tenantId, const std::string& documentId) {
    // Nothing happens when the document has no active run.
    if (auto runId = activeRun(tenantId, documentId)) stop(tenantId, documentId, *runId);
}

std::string DraftingRuns::retry(const std::string& tenantId, const std::string& userId, const std::string& documentId,
                                const std::string& runId) {
    auto run = runRecord(tenantId, documentId, runId);
    if (active(run["status"])) throw ApiError::conflict("RUN_ACTIVE", "起草还在进行");
    RunRequest request;
    {
        auto c = db_.lock();
        auto q = c.query("SELECT section_key, instructions FROM document_runs WHERE id = ?");
        q.with(runId);
        // The new request has no version, so a retry is not checked against the version the user
        // read.
        if (q.next()) request = {std::nullopt, q.optionalText(0), q.optionalText(1)};
    }
    // start() applies every check again, so a retry is refused for a finalized document, a locked
    // section or while another run is active.
    return start(tenantId, userId, documentId, request);
}

std::int64_t DraftingRuns::append(const std::string& runId, const std::string& type, const json& payload) {
    std::int64_t seq = 0;
    {
        auto c = db_.lock();
        // The next number is the run's highest plus one, read and inserted under one lock, so a
        // run's events are numbered 1, 2, 3 and so on with no repeats.
        auto q = c.query("SELECT COALESCE(MAX(seq), 0) + 1 FROM document_run_events WHERE run_id = ?");
        q.with(runId);
        q.next();
        seq = q.integer(0);
        c.query("INSERT INTO document_run_events (run_id, seq, type, payload) VALUES (?, ?, ?, ?)").with(runId, seq, type, payload.dump()).run();
    }
    // Streams are notified after the lock is released, so readers can take it in read().
    streams_.notify(runId);
    return seq;
}

std::vector<ai::StoredEvent> DraftingRuns::read(const std::string& runId, std::int64_t afterSeq, std::size_t limit) {
    std::vector<ai::StoredEvent> events;
    auto c = db_.lock();
    auto q = c.query("SELECT seq, type, payload FROM document_run_events WHERE run_id = ? AND seq > ? ORDER BY seq LIMIT ?");
    q.with(runId, afterSeq, static_cast<std::int64_t>(limit));
    while (q.next()) events.push_back({q.integer(0), q.text(1), q.text(2)});
    return events;
}

void DraftingRuns::finish(const std::string& runId, const std::string& tenantId, const std::string& documentId,
                          const std::string& status, const std::optional<std::string>& errorCode) {
    bool changed = false;
    {
        auto c = db_.lock();
        // The status guard makes ending happen once: when stop() and execute() both call finish(),
        // only the first call changes the row.
        c.query("UPDATE document_runs SET status = ?, error_code = ?, finished_at = ? WHERE id = ? AND status IN ('requested', 'running')")
            .with(status, errorCode, storage::isoNow(), runId)
            .run();
        changed = c.changes() > 0;
    }
    // A run already ended gets no second ending.
    if (changed) {
        // The document only records completed or failed; a stopped run leaves it failed with the
        // error code RUN_CANCELLED.
        documents_.setDrafting(tenantId, documentId, status == "completed" ? "completed" : "failed", std::nullopt, errorCode);
        append(runId, "run.finished", {{"status", status}, {"errorCode", errorCode ? json(*errorCode) : json(nullptr)}});
    }
    std::lock_guard lock(mutex_);
    // The stop request is cleared whether or not this call ended the run, so the set does not keep
    // ids of ended runs.
    stopRequested_.erase(runId);
}

api::Response DraftingRuns::events(const std::string& tenantId, const std::string& userId, const std::string& documentId,
                                   const std::string& runId, std::int64_t afterSeq) {
    // Called only for its check: a run of another tenant, another document or a deleted document
    // throws not found before any stream opens.
    runRecord(tenantId, documentId, runId);
    // The reader captures this, so an open stream relies on DraftingRuns still being alive.
    auto reader = [this, runId](std::int64_t after, std::size_t limit) { return read(runId, after, limit); };
    return streams_.open(runId, userId, afterSeq, reader, "同时打开的起草进度流过多，请关闭其他文书页后重试");
}

bool DraftingRuns::stopRequested(const std::string& runId) {
    std::lock_guard lock(mutex_);
    // During shutdown every run reads as stopped.
    return stopping_ || stopRequested_.count(runId) > 0;
}

void DraftingRuns::writeProse(const std::string& runId, const DraftInput& input, const DraftingContext& context,
                              const std::vector<StatuteQuote>& quotes, json& section, const std::string& draft) {
    const auto key = section.value("key", "");
    engine::EngineInput prompt;
    prompt.role = kDraftingRole;
    prompt.matterTitle = context.caseName;
    prompt.question = "撰写《" + input.title + "》中「" + section.value("title", key) + "」一节的正文。\n";
    if (input.instructions && !input.instructions->empty()) prompt.question += "律师的要求：" + *input.instructions + "\n";
    // The built-in draft goes last in the question, after the lawyer's instructions when those are
    // not empty.
    prompt.question += "按本案已知情况整理的初稿如下，其中的事实与引文可以采用：\n" + draft;
    for (const auto& q : quotes) {
        // Each statute the drafter quoted becomes a source anchored by its sourceId, which is the
        // marker the model is told to cite.
        prompt.sources.push_back({{"kind", "statute"}, {"anchors", json::array({q.sourceId})}, {"title", q.law}, {"articleNo", q.article}, {"text", q.text}});
    }
    // Each piece the model writes is stored as a section.delta event; the lambdas capture by
    // reference and are only used during answer().
    SectionSink sink([&](const std::string& text) { append(runId, "section.delta", {{"sectionKey", key}, {"text", text}}); },
                     [&] { return stopRequested(runId); });
    auto written = sources_.writer->answer(prompt, sink);
    // When stopped, the section keeps the built-in text and execute() ends the run as stopped at
    // its next check.
    if (stopRequested(runId)) return;
    // Text that is empty or only whitespace fails the run with OUTPUT_INVALID.
    if (written.text.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw engine::EngineFailure("OUTPUT_INVALID", "the model wrote nothing for " + key);
    }
    section["content"]["text"] = written.text;
    json cited = json::array();
    for (const auto& q : quotes) {
        // Example: quotes L1 and L2 with text containing "[L1]" only gives sourceIds ["L1"].
        if (written.text.find("[" + q.sourceId + "]") != std::string::npos) cited.push_back(q.sourceId);
    }
    section["sourceIds"] = cited;
    validateSection(section);
}

void DraftingRuns::endFailed(const std::string& runId, const std::string& code) {
    std::string tenantId, documentId;
    {
        auto c = db_.lock();
        auto q = c.query("SELECT tenant_id, document_id FROM document_runs WHERE id = ?");
        q.with(runId);
        // A run with no row is left as it is.
        if (!q.next()) return;
        tenantId = q.text(0), documentId = q.text(1);
    }
    // A cancelled run ends as stopped; any other code ends it as failed.
    finish(runId, tenantId, documentId, code == "RUN_CANCELLED" ? "stopped" : "failed", code);
}

void DraftingRuns::work() {
    while (true) {
        std::string runId;
        {
            std::unique_lock lock(mutex_);
            // The worker sleeps until there is work or shutdown.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Shutdown is checked before the queue, so queued runs are left unexecuted.
            if (stopping_) return;
            runId = queue_.front();
            queue_.pop_front();
        }
        try {
            execute(runId);
        } catch (const engine::EngineFailure& failure) {
            std::fprintf(stderr, "tavio-server: drafting run %s failed (%s): %s\n", runId.c_str(), failure.code().c_str(), failure.what());
            // A model failure that comes while a stop was requested ends the run as stopped with
            // RUN_CANCELLED rather than with the failure's code.
            endFailed(runId, stopRequested(runId) ? "RUN_CANCELLED" : failure.code());
        } catch (const std::exception& error) {
            // The run ends failed; the document keeps its last good version.
            std::fprintf(stderr, "tavio-server: drafting run %s failed: %s\n", runId.c_str(), error.what());
            endFailed(runId, "AI_RUN_FAILED");
        }
    }
}

void DraftingRuns::execute(const std::string& runId) {
    std::string tenantId, documentId;
    std::optional<std::string> sectionKey, instructions;
    {
        auto c = db_.lock();
        auto q = c.query("SELECT tenant_id, document_id, section_key, instructions, status FROM document_runs WHERE id = ?");
        q.with(runId);
        // Only a requested run is executed; one already ended, for example by stop() or startup
        // recovery, is skipped.
        if (!q.next() || q.text(4) != "requested") return;
        tenantId = q.text(0), documentId = q.text(1);
        sectionKey = q.optionalText(2);
        instructions = q.optionalText(3);
        c.query("UPDATE document_runs SET status = 'running' WHERE id = ?").with(runId).run();
    }
    auto stopped = [&] { return stopRequested(runId); };
    // The document is marked running with this run before the first event is stored.
    documents_.setDrafting(tenantId, documentId, "running", runId, std::nullopt);
    append(runId, "run.started", json::object());
    append(runId, "stage.updated", {{"stage", "context"}});

    DocumentStore::Draftable draftable;
    try {
        // The document is read again because it may have changed or been deleted since start().
        draftable = documents_.draftable(tenantId, documentId);
    } catch (const ApiError&) {
        return finish(runId, tenantId, documentId, "failed", std::string("CONTEXT_MISSING"));  // deleted meanwhile
    }
    // A template definition without sections fails the run as TEMPLATE_INVALID.
    if (draftable.definition.value("sections", json::array()).empty()) {
        return finish(runId, tenantId, documentId, "failed", std::string("TEMPLATE_INVALID"));
    }
    ContainerRef container{draftable.record["containerType"], draftable.record["containerId"]};
    DraftingContext context;
    try {
        // Without a context source the drafter works from an empty context.
        context = sources_.context ? sources_.context(tenantId, container) : DraftingContext{};
    } catch (const ApiError&) {
        return finish(runId, tenantId, documentId, "failed", std::string("CONTEXT_MISSING"));
    }
    append(runId, "stage.updated", {{"stage", "retrieval"}});
    DraftInput input{draftable.record["form"], draftable.record["stance"], draftable.record["title"], draftable.definition,
                     draftable.sections, sectionKey, instructions};
    // The articles the drafter quoted are the sources the model may cite.
    std::vector<StatuteQuote> quotes;
    // Wraps the statute search so every article the drafter fetches is kept as a citable source; a
    // statute found by two searches is kept twice.
    StatuteSearch recorded = [&](const std::string& query, int limit) {
        auto found = sources_.statutes ? sources_.statutes(query, limit) : std::vector<StatuteQuote>{};
        quotes.insert(quotes.end(), found.begin(), found.end());
        return found;
    };
    auto drafted = draftDocument(input, context, recorded);

    append(runId, "stage.updated", {{"stage", "drafting"}});
    std::size_t total = 0;
    // Only sections the drafter wrote are counted. Example: five sections of which three were
    // written give section.started events with index 0, 1 and 2 and total 3.
    for (const auto& d : drafted) total += d.written ? 1 : 0;
    std::size_t index = 0;
    json sections = json::array();
    std::string sectionTitle;
    for (auto& d : drafted) {
        // Unwritten sections go into the new version unchanged and produce no events.
        if (!d.written) {
            sections.push_back(d.section);
            continue;
        }
        if (stopped()) return finish(runId, tenantId, documentId, "stopped", std::string("RUN_CANCELLED"));
        const auto key = d.section.value("key", "");
        sectionTitle = d.section.value("title", key);
        append(runId, "section.started", {{"sectionKey", key}, {"index", index++}, {"total", total}});
        // The model only rewrites prose sections, and only when a writer is configured; other
        // sections stream the drafter's text in pieces.
        if (sources_.writer && d.section["content"].value("kind", "") == "prose") {
            writeProse(runId, input, context, quotes, d.section, d.streamText);
        } else {
            for (const auto& piece : pieces(d.streamText, kDeltaBytes)) {
                // A stop between pieces breaks off streaming; the check after the branch then ends
                // the run.
                if (stopped()) break;
                append(runId, "section.delta", {{"sectionKey", key}, {"text", piece}});
            }
        }
        if (stopped()) return finish(runId, tenantId, documentId, "stopped", std::string("RUN_CANCELLED"));
        append(runId, "section.finalized", {{"section", d.section}});
        sections.push_back(d.section);
    }
    if (stopped()) return finish(runId, tenantId, documentId, "stopped", std::string("RUN_CANCELLED"));
    append(runId, "stage.updated", {{"stage", "validate"}});
    // sectionTitle holds the last written section's title, which for a one-section rewrite is that
    // section.
    std::string summary = sectionKey ? "AI 改写「" + sectionTitle + "」" : std::string("AI 起草");
    if (instructions && !instructions->empty()) summary += "：" + *instructions;
    // writeDraft is passed the version number read when the run began; a false result ends the run
    // failed with OUTPUT_INVALID.
    if (!documents_.writeDraft(tenantId, documentId, draftable.record["currentVersionNo"].get<std::int64_t>(), sections, summary)) {
        return finish(runId, tenantId, documentId, "failed", std::string("OUTPUT_INVALID"));
    }
    append(runId, "stage.updated", {{"stage", "finalize"}});
    // The view is read after the write so the document.finalized event carries the new version.
    auto view = documents_.view(tenantId, documentId);
    append(runId, "document.finalized", {{"document", view["document"]}});
    finish(runId, tenantId, documentId, "completed", std::nullopt);
}

}  // namespace tavio::documents
