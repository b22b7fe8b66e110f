/*
 * Serves chat completions on a loopback port and answers each request according to the mode set
 * last by one of the arranging methods. One mutex guards the mode, the stored request data and the
 * held writers, so a test can switch modes between requests while the server thread reads them.
 * Each request to the completions path records its parsed body and authorization header for the
 * test to read. Silent streams keep their writers until the destructor closes them.
 */
#include "fake_model.hpp"

namespace tavio::testing {

using nlohmann::json;

FakeModel::FakeModel() {
    net::ServerOptions options;
    // Port 0 lets the system pick a free port, and baseUrl reads the bound port back from the
    // server after start.
    options.port = 0;
    options.threads = 1;
    server_ = std::make_unique<net::HttpServer>(options, *this);
    server_->start();
}

FakeModel::~FakeModel() {
    {
        std::lock_guard lock(mutex_);
        // The held writers of silent streams are closed first, so those open streams end before
        // the server stops.
        for (auto& writer : held_) writer->close();
        held_.clear();
    }
    server_->stop();
}

void FakeModel::streamAnswer(std::vector<std::string> pieces) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Stream;
    pieces_ = std::move(pieces);
}

void FakeModel::refuseWith(int status, std::string body) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Refuse;
    status_ = status;
    body_ = std::move(body);
}

void FakeModel::answerGarbage(std::string body) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Garbage;
    body_ = std::move(body);
}

void FakeModel::stayQuiet() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Silent;
}

void FakeModel::answerWhole(std::string content) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Whole;
    body_ = std::move(content);
}

std::string FakeModel::baseUrl() const { return "http://127.0.0.1:" + std::to_string(server_->port()) + "/v1"; }

json FakeModel::lastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

std::string FakeModel::lastAuthorization() const {
    std::lock_guard lock(mutex_);
    return lastAuthorization_;
}

api::Response FakeModel::handle(const api::Request& request) {
    std::lock_guard lock(mutex_);
    if (request.path != "/v1/chat/completions") return api::Response::text(404, "text/plain", "no such path");
    // Parsing without exceptions turns a body that is not JSON into a discarded value instead of
    // failing the request.
    lastRequest_ = json::parse(request.body, nullptr, false);
    lastAuthorization_ = std::string(request.header("authorization"));
    switch (mode_) {
        case Mode::Refuse:
            return api::Response::json(status_, body_);
        case Mode::Garbage:
            return api::Response::text(200, "text/plain", body_);
        case Mode::Whole:
            return api::Response::json(200, json{{"choices", {{{"message", {{"role", "assistant"}, {"content", body_}}}}}}}.dump());
        case Mode::Silent: {
            api::Response response;
            response.contentType = "text/event-stream";
            // The writer is stored and never written, so the client gets headers and then nothing.
            // The lambda locks the mutex itself because handle's lock guard does not cover the
            // lambda's body.
            response.stream = [this](std::shared_ptr<api::StreamWriter> writer) {
                std::lock_guard again(mutex_);
                held_.push_back(std::move(writer));
            };
            return response;
        }
        case Mode::Stream:
            break;
    }
    api::Response response;
    response.contentType = "text/event-stream";
    // The pieces are copied into the callback, so a later streamAnswer cannot change a stream that
    // is already running.
    response.stream = [pieces = pieces_](std::shared_ptr<api::StreamWriter> writer) {
        // Opening with an SSE comment line checks that the client ignores lines that carry no
        // data.
        writer->write(": a comment the client must skip\n\n");
        for (const auto& piece : pieces) {
            json chunk = {{"id", "x"}, {"object", "chat.completion.chunk"},
                          {"choices", {{{"index", 0}, {"delta", {{"content", piece}}}, {"finish_reason", nullptr}}}}};
            writer->write("data: " + chunk.dump() + "\n\n");
        }
        writer->write("data: [DONE]\n\n");
        writer->close();
    };
    return response;
}

}  // namespace tavio::testing
