#pragma once
// Drafting runs of documents: starting answers at once, a worker drafts the sections with
// the built-in drafter (and, with a model configured, the model writes the prose from that
// draft under the same rules), and every step is stored as an event that the run streams of the
// "ai" service replay from the start and then follow — stages, each section started, its
// text, the finished section, the finished document, the end of the run. Stopping takes
// effect between pieces of text; a run that fails or is stopped keeps the last good
// version. A run left unfinished by a stopped service is failed with the code INTERRUPTED
// at the next start.

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ai/run_streams.hpp"
#include "api/message.hpp"
#include "documents/document_store.hpp"
#include "documents/drafter.hpp"
#include "engine/engine.hpp"
#include "storage/database.hpp"

namespace tavio::documents {

struct DraftingSources {
    // What the case holds, for the container of a document; the drafter fills from it.
    std::function<DraftingContext(const std::string& tenantId, const ContainerRef& container)> context;
    StatuteSearch statutes;
    // The model that writes prose sections; none leaves them as the built-in drafter wrote them.
    engine::Engine* writer = nullptr;
};

struct RunRequest {
    std::optional<std::int64_t> version;     // the version the user read; none from the service itself
    std::optional<std::string> sectionKey;   // one section (a rewrite), or the whole document
    std::optional<std::string> instructions;
};

class DraftingRuns {
public:
    DraftingRuns(storage::Database& db, DocumentStore& documents, DraftingSources sources, ai::StreamSettings streams = {});
    ~DraftingRuns();
    DraftingRuns(const DraftingRuns&) = delete;
    DraftingRuns& operator=(const DraftingRuns&) = delete;

    // Starts drafting the whole document (or one section); answers the run id. A stale
    // version is 409, a document that is approved or issued cannot be redrafted, a locked or
    // unknown section cannot be revised, and a document has one run at a time.
    std::string start(const std::string& tenantId, const std::string& userId, const std::string& documentId,
                      const RunRequest& request);
    nlohmann::json get(const std::string& tenantId, const std::string& documentId, const std::string& runId);
    nlohmann::json stop(const std::string& tenantId, const std::string& documentId, const std::string& runId);
    std::string retry(const std::string& tenantId, const std::string& userId, const std::string& documentId,
                      const std::string& runId);
    api::Response events(const std::string& tenantId, const std::string& userId, const std::string& documentId,
                         const std::string& runId, std::int64_t afterSeq);

    // 409 RUN_ACTIVE while the document is being drafted.
    void requireIdle(const std::string& tenantId, const std::string& documentId);
    // Stops the document's active run (before the document is deleted).
    void stopFor(const std::string& tenantId, const std::string& documentId);

private:
    void work();
    void execute(const std::string& runId);
    bool stopRequested(const std::string& runId);
    void endFailed(const std::string& runId, const std::string& code);
    // Has the model write one prose section from its built-in draft, streaming as it writes.
    void writeProse(const std::string& runId, const DraftInput& input, const DraftingContext& context,
                    const std::vector<StatuteQuote>& quotes, nlohmann::json& section, const std::string& draft);
    std::int64_t append(const std::string& runId, const std::string& type, const nlohmann::json& payload);
    std::vector<ai::StoredEvent> read(const std::string& runId, std::int64_t afterSeq, std::size_t limit);
    void finish(const std::string& runId, const std::string& tenantId, const std::string& documentId, const std::string& status,
                const std::optional<std::string>& errorCode);
    nlohmann::json runRecord(const std::string& tenantId, const std::string& documentId, const std::string& runId);
    std::optional<std::string> activeRun(const std::string& tenantId, const std::string& documentId);

    storage::Database& db_;
    DocumentStore& documents_;
    DraftingSources sources_;

    std::mutex startMutex_;  // one start at a time, so a document never gets two active runs
    std::mutex mutex_;       // guards the queue, the stop requests and stopping_
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::set<std::string> stopRequested_;
    bool stopping_ = false;
    ai::RunStreams streams_;
    std::thread worker_;  // declared last: it starts once everything it uses is there
};

}  // namespace tavio::documents
