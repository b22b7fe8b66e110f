#pragma once
// A small OpenAI-compatible chat-completions server for the tests: it streams the answer it
// is told to give, or fails the way a real endpoint fails (refusal, garbage, silence).

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/server.hpp"

namespace tavio::testing {

class FakeModel : public net::Application {
public:
    enum class Mode { Stream, Refuse, Garbage, Silent, Whole };

    FakeModel();
    ~FakeModel() override;

    void streamAnswer(std::vector<std::string> pieces);   // sent as one delta each, then [DONE]
    void refuseWith(int status, std::string body);
    void answerGarbage(std::string body);
    void stayQuiet();                                     // headers, then nothing
    void answerWhole(std::string content);                // one non-streamed JSON answer

    std::string baseUrl() const;
    // What the last request carried.
    nlohmann::json lastRequest() const;
    std::string lastAuthorization() const;

    std::size_t bodyLimit(api::Method, std::string_view) const override { return 1 << 22; }
    api::Response handle(const api::Request& request) override;

private:
    mutable std::mutex mutex_;
    Mode mode_ = Mode::Stream;
    std::vector<std::string> pieces_;
    int status_ = 200;
    std::string body_;
    nlohmann::json lastRequest_;
    std::string lastAuthorization_;
    std::vector<std::shared_ptr<api::StreamWriter>> held_;
    std::unique_ptr<net::HttpServer> server_;
};

}  // namespace tavio::testing
