#include "ai/event_stream.hpp"

namespace tavio::ai {

namespace {
// A client that reads slower than the run writes holds the pump at this many queued bytes.
constexpr std::size_t kHighWater = 64 * 1024;
constexpr std::size_t kBatch = 100;
}  // namespace

std::string frameEvent(const StoredEvent& event) {
    // The payload is stored JSON text; it is spliced in whole (it holds no line breaks,
    // since it was written by the JSON serialiser).
    std::string seq = std::to_string(event.seq);
    std::string envelope = "{\"type\":" + nlohmann::json(event.type).dump() + ",\"seq\":\"" + seq + "\",\"payload\":" + event.payload + "}";
    return "event: " + event.type + "\nid: " + seq + "\ndata: " + envelope + "\n\n";
}

EventPump::EventPump(EventReader reader, std::int64_t afterSeq, std::shared_ptr<api::StreamWriter> writer,
                     std::function<void()> onEnd)
    : reader_(std::move(reader)),
      position_(afterSeq),
      writer_(std::move(writer)),
      onEnd_(std::move(onEnd)),
      lastSent_(std::chrono::steady_clock::now()) {}

bool EventPump::ended() const { return ended_; }

void EventPump::end() {
    // Called with mutex_ held.
    if (ended_) return;
    ended_ = true;
    writer_->close();
    if (onEnd_) onEnd_();
}

void EventPump::pump() {
    std::lock_guard lock(mutex_);
    if (ended_ || waiting_) return;
    if (!writer_->open()) return end();
    for (;;) {
        if (writer_->queued() >= kHighWater) {
            waiting_ = true;
            writer_->whenDrained([self = shared_from_this()] {
                {
                    std::lock_guard again(self->mutex_);
                    self->waiting_ = false;
                }
                self->pump();
            });
            return;
        }
        auto events = reader_(position_, kBatch);
        if (events.empty()) return;
        for (const auto& event : events) {
            if (!writer_->write(frameEvent(event))) return end();
            position_ = event.seq;
            lastSent_ = std::chrono::steady_clock::now();
            if (event.type == "run.finished") return end();
        }
    }
}

void EventPump::keepAlive(std::chrono::steady_clock::duration idle) {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    if (!writer_->open()) return end();
    auto now = std::chrono::steady_clock::now();
    if (now - lastSent_ < idle) return;
    lastSent_ = now;
    if (!writer_->write(": keep-alive\n\n")) end();
}

}  // namespace tavio::ai
