#pragma once
// A run's events as Server-Sent Events. Each event is one frame whose data is the JSON
// envelope {type, seq, payload}; seq counts from 1 within the run and is what a client sends
// back as afterSeq to resume. A pump per open stream replays the stored events after the
// client's position, then follows the run live, sends a comment when the stream has been
// idle, and ends the stream after "run.finished" or when the client goes away.

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/message.hpp"

namespace tavio::ai {

struct StoredEvent {
    std::int64_t seq;
    std::string type;
    std::string payload;  // JSON text of the payload object
};

// One SSE frame: "event: <type>\nid: <seq>\ndata: <envelope>\n\n".
std::string frameEvent(const StoredEvent& event);

// Where a pump reads the events of its run, in order, after a position.
using EventReader = std::function<std::vector<StoredEvent>(std::int64_t afterSeq, std::size_t limit)>;

class EventPump : public std::enable_shared_from_this<EventPump> {
public:
    EventPump(EventReader reader, std::int64_t afterSeq, std::shared_ptr<api::StreamWriter> writer,
              std::function<void()> onEnd);

    // Sends what is stored and not yet sent, as far as the client keeps up. Safe from any thread.
    void pump();
    // Sends a keep-alive comment when nothing was sent for `idle`; notices a client that left.
    void keepAlive(std::chrono::steady_clock::duration idle);
    bool ended() const;

private:
    void end();

    EventReader reader_;
    std::int64_t position_;
    std::shared_ptr<api::StreamWriter> writer_;
    std::function<void()> onEnd_;
    mutable std::mutex mutex_;
    // Read without mutex_: the run manager asks while holding its own lock, and a pump that
    // ends takes that lock (onEnd) while holding mutex_.
    std::atomic<bool> ended_{false};
    bool waiting_ = false;  // a drain callback is pending
    std::chrono::steady_clock::time_point lastSent_;
};

}  // namespace tavio::ai
