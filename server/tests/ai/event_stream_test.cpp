// What the service writes on a run's event stream is valid Server-Sent Events however the
// network cuts it: split at every byte boundary (inside a multi-byte character, between CR
// and LF), a reader yields exactly the events of the unsplit stream.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/event_stream.hpp"

namespace {

struct Event {
    std::string type, data;
    bool operator==(const Event&) const = default;
};

// A reader that keeps no more than the unfinished lines between chunks.
class Reader {
public:
    void push(std::string_view chunk) {
        buffer_ += chunk;
        std::size_t start = 0;
        for (;;) {
            auto end = buffer_.find_first_of("\r\n", start);
            if (end == std::string::npos) break;
            // A CR at the very end may be followed by an LF in the next chunk.
            if (buffer_[end] == '\r' && end + 1 == buffer_.size()) break;
            std::string line = buffer_.substr(start, end - start);
            start = end + (buffer_[end] == '\r' && buffer_[end + 1] == '\n' ? 2 : 1);
            if (line.empty()) {
                if (!data_.empty()) events.push_back({type_, data_});
                type_.clear();
                data_.clear();
            } else if (line.rfind("data: ", 0) == 0) {
                data_ += (data_.empty() ? "" : "\n") + line.substr(6);
            } else if (line.rfind("event: ", 0) == 0) {
                type_ = line.substr(7);
            }
        }
        buffer_.erase(0, start);
    }
    std::vector<Event> events;

private:
    std::string buffer_, type_, data_;
};

TEST(EventStream, SplitAtEveryByteTheStreamYieldsTheSameEvents) {
    using tavio::ai::StoredEvent;
    const StoredEvent stored[] = {
        {1, "run.started", R"({"status":"running"})"},
        {2, "content.delta", nlohmann::json({{"channel", "text"}, {"text", "诉讼时效期间为三年。\n第二段\r\n[L1]"}}).dump()},
        {3, "run.finished", R"({"status":"completed","errorCode":null})"},
    };
    std::string wire;
    for (const auto& e : stored) wire += tavio::ai::frameEvent(e);

    Reader whole;
    whole.push(wire);
    ASSERT_EQ(whole.events.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto envelope = nlohmann::json::parse(whole.events[i].data);
        EXPECT_EQ(envelope["type"], stored[i].type);
        EXPECT_EQ(envelope["seq"], std::to_string(stored[i].seq));
        EXPECT_EQ(envelope["payload"], nlohmann::json::parse(stored[i].payload));
    }
    for (std::size_t cut = 1; cut < wire.size(); ++cut) {
        Reader split;
        split.push(std::string_view(wire).substr(0, cut));
        split.push(std::string_view(wire).substr(cut));
        ASSERT_EQ(split.events, whole.events) << "cut at byte " << cut;
    }
}

}  // namespace
