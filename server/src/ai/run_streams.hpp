#pragma once
// The open event streams of runs, for any family whose runs store their events in order:
// a pump per stream replays the stored events after the client's position and then
// follows the run as `notify` reports new ones; a ticker sends keep-alive comments and lets
// ended streams go. A user may hold a limited number of streams at once.
//
//   auto response = streams.open(runId, userId, afterSeq, readEvents, "同时打开的回答流过多…");
//   ... store an event ...; streams.notify(runId);

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ai/event_stream.hpp"
#include "api/message.hpp"

namespace tavio::ai {

struct StreamSettings {
    int streamsPerUser = 8;
    std::chrono::seconds keepAlive{15};
};

class RunStreams {
public:
    explicit RunStreams(StreamSettings settings = {});
    ~RunStreams();
    RunStreams(const RunStreams&) = delete;
    RunStreams& operator=(const RunStreams&) = delete;

    // The SSE answer for one run: `reader` reads its stored events. Throws 429 with
    // `tooMany` when the user already holds the most streams allowed.
    api::Response open(const std::string& runId, const std::string& userId, std::int64_t afterSeq, EventReader reader,
                       const std::string& tooMany);
    // Sends what a run stored since, to every stream of that run.
    void notify(const std::string& runId);

private:
    void tick();

    StreamSettings settings_;
    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::map<std::string, std::vector<std::shared_ptr<EventPump>>> pumps_;  // open streams by run id
    std::map<std::string, int> openStreams_;                              // by user id
    bool stopping_ = false;
    std::thread ticker_;
};

}  // namespace tavio::ai
