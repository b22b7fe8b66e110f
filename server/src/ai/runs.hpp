#pragma once
// Conversation runs: a question is stored with a run at once, and the run is carried out by
// a worker — triage and retrieval, the engine's answer streamed as it is written, the check
// of its citations — while every step is stored as an event that any number of streams
// replay and follow. A run left unfinished by a stopped service is failed with the code
// INTERRUPTED at the next start, so no run stays "running" for ever.

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ai/conversations.hpp"
#include "ai/event_stream.hpp"
#include "ai/run_streams.hpp"
#include "engine/engine.hpp"
#include "engine/material_search.hpp"
#include "api/message.hpp"
#include "knowledge/library.hpp"
#include "storage/database.hpp"

namespace tavio::ai {

struct Question {
    std::string text;
    std::vector<std::string> fileIds;
    std::optional<std::string> interruptRunId;
    std::optional<std::int64_t> expectedContextVersion;
};

// The matter a conversation is bound to, by title; empty when it is unknown.
using MatterTitles = std::function<std::string(const std::string& tenantId, const std::string& matterId)>;
// Throws the 400 ApiError naming "fileIds.n" for a file the question may not carry; the
// matter id is empty for a general conversation.
using AttachmentCheck = std::function<void(const std::string& tenantId, const std::string& matterId,
                                           const std::vector<std::string>& fileIds)>;

struct RunSettings {
    int workers = 2;
    int streamsPerUser = 8;
    std::chrono::seconds keepAlive{15};
};

class RunManager {
public:
    RunManager(storage::Database& db, Conversations& conversations, std::shared_ptr<knowledge::StatuteLibrary> statutes,
               std::unique_ptr<engine::Engine> engine, RunSettings settings = {});
    ~RunManager();
    RunManager(const RunManager&) = delete;
    RunManager& operator=(const RunManager&) = delete;

    // Set by the composition root when the materials and matters services are there.
    void setMaterialSearch(engine::MaterialSearch* search) { materials_ = search; }
    void setMatterTitles(MatterTitles titles) { matterTitles_ = std::move(titles); }
    void setAttachmentCheck(AttachmentCheck check) { attachmentCheck_ = std::move(check); }

    // Stores the question and starts its run: {id, runId, userMessageId, status}.
    nlohmann::json send(const Owner& owner, const std::string& conversationId, const Question& question);
    nlohmann::json retry(const Owner& owner, const std::string& conversationId, const std::string& runId,
                         std::optional<std::int64_t> expectedContextVersion);
    nlohmann::json stop(const Owner& owner, const std::string& conversationId, const std::string& runId);
    nlohmann::json get(const Owner& owner, const std::string& conversationId, const std::string& runId);
    // Stops runs whose conversation is being deleted.
    void abandon(const std::vector<std::string>& runIds);

    // The run's event stream from after `afterSeq`; 404 for another owner's run, 429 when
    // the user has too many streams open.
    api::Response events(const Owner& owner, const std::string& conversationId, const std::string& runId,
                          std::int64_t afterSeq);

    const engine::Engine& engine() const { return *engine_; }

    // Stops the runs in flight and joins the workers; their callbacks reach the matters and
    // materials, so the service stops them before those are destroyed.
    void stopWorkers();

private:
    struct Live;
    class Sink;

    void work();
    void execute(const std::string& runId);
    void finish(const std::string& runId, const std::string& status, const std::optional<std::string>& errorCode,
                const std::optional<std::string>& assistantMessageId);
    std::int64_t append(const std::string& runId, const std::string& type, const nlohmann::json& payload);
    std::vector<StoredEvent> read(const std::string& runId, std::int64_t afterSeq, std::size_t limit);
    std::string startRun(const Owner& owner, const std::string& conversationId, const std::string& userMessageId,
                         const std::optional<std::string>& retryOf);
    void checkContextVersion(const std::string& conversationId, std::optional<std::int64_t> expected);
    void supersedeActive(const std::string& conversationId);
    void requireRun(const Owner& owner, const std::string& conversationId, const std::string& runId);
    nlohmann::json runRecord(const std::string& runId);

    storage::Database& db_;
    Conversations& conversations_;
    std::shared_ptr<knowledge::StatuteLibrary> statutes_;
    std::unique_ptr<engine::Engine> engine_;
    RunSettings settings_;
    engine::MaterialSearch* materials_ = nullptr;
    MatterTitles matterTitles_;
    AttachmentCheck attachmentCheck_;

    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::map<std::string, std::shared_ptr<Live>> live_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    // Locks for itself; declared last, so its ticker stops before the rest goes.
    RunStreams streams_;
};

}  // namespace tavio::ai
