/*
 * Holds the open SSE streams of runs and the one ticker thread that serves them. open returns a
 * response whose stream callback registers an EventPump under the run id and counts it against the
 * user. notify pumps every stream of one run, and tick drops ended pumps and sends keep-alives to
 * the rest. One mutex guards the pump map, the per-user counts and the stop flag.
 */
#include "ai/run_streams.hpp"

#include <algorithm>

#include "api/api_error.hpp"

namespace tavio::ai {

// The ticker starts in the initializer. It is the last member, so the settings, mutex, condition
// and maps it uses already exist.
RunStreams::RunStreams(StreamSettings settings) : settings_(settings), ticker_([this] { tick(); }) {}

RunStreams::~RunStreams() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    ticker_.join();
}

api::Response RunStreams::open(const std::string& runId, const std::string& userId, std::int64_t afterSeq,
                               EventReader reader, const std::string& tooMany) {
    {
        std::lock_guard lock(mutex_);
        // The limit is checked when the response is built, but a stream is counted only once its
        // callback runs.
        if (openStreams_[userId] >= settings_.streamsPerUser) throw api::ApiError::tooMany(tooMany);
    }
    api::Response response;
    response.status = 200;
    response.contentType = "text/event-stream; charset=utf-8";
    // Asks proxies such as nginx not to buffer, so events reach the client as they are written.
    response.headers.emplace_back("X-Accel-Buffering", "no");
    response.stream = [this, runId, afterSeq, userId, reader = std::move(reader)](std::shared_ptr<api::StreamWriter> writer) {
        // Runs when the pump ends: the user's count drops, and a user at zero is removed from the
        // map.
        auto onEnd = [this, userId] {
            std::lock_guard lock(mutex_);
            if (--openStreams_[userId] <= 0) openStreams_.erase(userId);
        };
        auto pump = std::make_shared<EventPump>(reader, afterSeq, std::move(writer), onEnd);
        {
            std::lock_guard lock(mutex_);
            ++openStreams_[userId];
            pumps_[runId].push_back(pump);
        }
        pump->pump();
    };
    return response;
}

void RunStreams::notify(const std::string& runId) {
    std::vector<std::shared_ptr<EventPump>> targets;
    {
        std::lock_guard lock(mutex_);
        auto found = pumps_.find(runId);
        if (found == pumps_.end()) return;
        targets = found->second;
    }
    // Pumps are driven outside the lock: a pump that ends calls back into this object.
    for (const auto& pump : targets) pump->pump();
}

void RunStreams::tick() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Wakes every second, or at once when the destructor notifies.
        wake_.wait_for(lock, std::chrono::seconds(1));
        if (stopping_) break;
        std::vector<std::shared_ptr<EventPump>> all;
        // Ended streams are let go here; the others get their keep-alive.
        for (auto it = pumps_.begin(); it != pumps_.end();) {
            std::erase_if(it->second, [](const auto& pump) { return pump->ended(); });
            all.insert(all.end(), it->second.begin(), it->second.end());
            it = it->second.empty() ? pumps_.erase(it) : std::next(it);
        }
        lock.unlock();
        // Keep-alives are sent with the lock released, as notify does when it pumps.
        for (const auto& pump : all) pump->keepAlive(settings_.keepAlive);
        lock.lock();
    }
}

}  // namespace tavio::ai
