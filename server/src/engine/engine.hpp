#pragma once
// The engine that writes an answer from what retrieval found. Two stand behind this
// interface: the built-in retrieval answer, which needs no network and no model, and the
// adapter for an OpenAI-compatible chat-completions endpoint. Retrieval and the checking of
// citations happen around the engine, the same for both.

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::engine {

struct Turn {
    std::string role;  // "user" or "assistant"
    std::string text;
};

struct EngineInput {
    std::string question;
    std::vector<Turn> history;            // earlier turns of the conversation, oldest first
    std::vector<std::string> legalPoints; // the question's terms as retrieval read them
    bool asksPeriod = false;
    bool goodStatuteMatch = false;        // retrieval found articles that cover the question
    std::string matterTitle;              // empty for a general conversation
    std::string role;                     // replaces the research assistant's instructions (drafting)
    nlohmann::json sources = nlohmann::json::array();  // statutes ([L1]…) then materials ([M1#S2]…)
};

// Where an engine writes its text as it comes; `stopped` tells it to give up early.
class EngineSink {
public:
    virtual ~EngineSink() = default;
    virtual void delta(std::string_view text) = 0;
    virtual bool stopped() const = 0;
};

// A failure with the code the run ends with (PROVIDER_ERROR, RATE_LIMITED, TIMEOUT,
// UNAVAILABLE, CONTEXT_TOO_LONG).
class EngineFailure : public std::runtime_error {
public:
    EngineFailure(std::string code, const std::string& detail) : std::runtime_error(detail), code_(std::move(code)) {}
    const std::string& code() const { return code_; }

private:
    std::string code_;
};

struct EngineAnswer {
    std::string text;
    std::vector<std::string> questions;  // suggested follow-up questions
};

class Engine {
public:
    virtual ~Engine() = default;
    // "builtin" or "model"; recorded with every run.
    virtual std::string name() const = 0;
    // Writes the answer through `sink` and returns it whole; throws EngineFailure.
    virtual EngineAnswer answer(const EngineInput& input, EngineSink& sink) = 0;
};

struct EngineSettings {
    std::string baseUrl;  // TAVIO_AI_BASE_URL, e.g. http://127.0.0.1:8080/v1
    std::string model;    // TAVIO_AI_MODEL
    std::string apiKey;   // TAVIO_AI_API_KEY; may be empty for local servers; never logged
    long connectTimeoutSeconds = 10;
    long idleTimeoutSeconds = 60;    // no byte from the model for this long ends the run TIMEOUT
    long totalTimeoutSeconds = 300;

    // From the environment; both base URL and model must be set for the model to answer.
    static EngineSettings fromEnvironment();
    bool useModel() const { return !baseUrl.empty() && !model.empty(); }
};

std::unique_ptr<Engine> makeBuiltinEngine();
std::unique_ptr<Engine> makeModelEngine(EngineSettings settings);
// The engine the settings choose.
std::unique_ptr<Engine> makeEngine(const EngineSettings& settings);

}  // namespace tavio::engine
