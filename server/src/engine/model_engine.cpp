// The adapter for any OpenAI-compatible chat-completions endpoint (llama.cpp's server,
// Ollama, vLLM, hosted models): one streamed POST to {base}/chat/completions whose
// Server-Sent Events carry the text in choices[0].delta.content. The prompt carries the
// retrieved sources with their markers and asks the model to cite only those.

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "engine/engine.hpp"

namespace tavio::engine {

namespace {

using nlohmann::json;

// Only the latest turns of history go into the request.
constexpr std::size_t kHistoryTurns = 6;
// Bytes of a refused request's body kept for classifying the error.
constexpr std::size_t kErrorBodyLimit = 4096;

const char* kSystemPrompt =
    "你是中国执业律师的法律研究助手。只依据用户消息里列出的来源回答，用简体中文、Markdown 格式。"
    "引用法条或材料时，在句末写出该来源的标记，例如 [L1] 或 [M1#S2]，标记必须与来源清单一致。"
    "不要编造法条、条文序号或案号；来源不足以回答时，直说没有找到依据，并说明还需要哪些事实或材料。"
    "先给结论，再分点说明理由和适用条件。";

// One line per source, marked with its first anchor, so the markers the model is told to use are
// ones checkCitations resolves by anchor; materials also give their segment number. An empty list
// becomes a line saying nothing was retrieved.
std::string sourcesBlock(const EngineInput& input) {
    std::string block;
    for (const auto& s : input.sources) {
        const auto& anchors = s.value("anchors", json::array());
        std::string anchor = anchors.empty() ? "" : anchors.front().get<std::string>();
        if (s.value("kind", "") == "material") {
            block += "[" + anchor + "] 案卷材料《" + s.value("title", "") + "》第 " + std::to_string(s.value("segment", 0)) +
                     " 段：" + s.value("text", "") + "\n";
        } else {
            block += "[" + anchor + "] 《" + s.value("title", "") + "》" + s.value("articleNo", "") + "：" + s.value("text", "") + "\n";
        }
    }
    return block.empty() ? "（本轮没有检索到来源）\n" : block;
}

json requestBody(const EngineSettings& settings, const EngineInput& input) {
    json messages = json::array();
    // A caller-supplied role replaces the default instructions entirely.
    messages.push_back({{"role", "system"}, {"content", input.role.empty() ? std::string(kSystemPrompt) : input.role}});
    // Example: ten turns give first = 4, so turns 4 to 9 are sent, oldest first.
    std::size_t first = input.history.size() > kHistoryTurns ? input.history.size() - kHistoryTurns : 0;
    for (std::size_t i = first; i < input.history.size(); ++i) {
        messages.push_back({{"role", input.history[i].role}, {"content", input.history[i].text}});
    }
    std::string user = "来源清单：\n" + sourcesBlock(input);
    if (!input.matterTitle.empty()) user += "\n案件：" + input.matterTitle + "\n";
    user += "\n问题：" + input.question;
    messages.push_back({{"role", "user"}, {"content", user}});
    return {{"model", settings.model}, {"stream", true}, {"temperature", 0.2}, {"messages", messages}};
}

// Reads the streamed answer as it arrives.
struct Exchange {
    EngineSink& sink;
    std::string buffer;        // bytes not yet split into lines
    std::string text;          // the answer so far
    std::string errorBody;     // the body of a refused request
    std::string plainBody;     // a whole JSON answer from a server that does not stream
    long status = 0;
    bool streamed = false;     // at least one well-formed chunk arrived
    bool done = false;
    // Set when a data line is not a JSON object or when a callback failure aborted the transfer;
    // answer() uses it to tell that abort from other write errors.
    bool sawGarbage = false;

    // Handles one Server-Sent Events line: non-data lines are ignored, one space after "data:" is
    // dropped, "[DONE]" ends the stream, and any other payload must be a JSON object.
    void line(std::string_view l) {
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (!l.starts_with("data:")) return;  // comments, event names, blank lines
        l.remove_prefix(5);
        if (!l.empty() && l.front() == ' ') l.remove_prefix(1);
        if (l == "[DONE]") {
            done = true;
            return;
        }
        auto chunk = json::parse(l, nullptr, false);
        if (!chunk.is_object()) {
            sawGarbage = true;
            return;
        }
        // The throw is caught in onData, which aborts the transfer.
        if (chunk.contains("error")) throw EngineFailure("PROVIDER_ERROR", "the model stream reported an error");
        const auto& choices = chunk.value("choices", json::array());
        // Chunks without a usable first choice are skipped and do not mark the exchange as
        // streamed.
        if (!choices.is_array() || choices.empty() || !choices[0].is_object()) return;
        streamed = true;
        const auto& delta = choices[0].value("delta", json::object());
        if (delta.is_object() && delta.contains("content") && delta["content"].is_string()) {
            auto piece = delta["content"].get<std::string>();
            // Empty pieces are not forwarded to the sink.
            if (!piece.empty()) {
                text += piece;
                sink.delta(piece);
            }
        }
    }

    void feed(const char* data, std::size_t size) {
        // Once the header callback has recorded a status of 400 or more, the body is kept only as
        // error text, capped at kErrorBodyLimit, and never parsed as events.
        if (status >= 400) {
            if (errorBody.size() < kErrorBodyLimit) errorBody.append(data, std::min(size, kErrorBodyLimit - errorBody.size()));
            return;
        }
        buffer.append(data, size);
        std::size_t start = 0;
        // Each complete line is handled; bytes after the last newline wait in `buffer` for the
        // next call, since a line may be split across callbacks.
        for (auto end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n', start)) {
            line(std::string_view(buffer).substr(start, end - start));
            start = end + 1;
        }
        buffer.erase(0, start);
        // A server that ignored "stream" sends one JSON document; keep it whole (bounded).
        if (!streamed && buffer.size() > (1u << 20)) throw EngineFailure("PROVIDER_ERROR", "the model answer is too large");
    }
};

// libcurl write callback. A parsing failure is caught here instead of being thrown through
// libcurl's C code; returning 0 makes libcurl stop with CURLE_WRITE_ERROR.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    try {
        exchange->feed(data, size * count);
    } catch (const EngineFailure&) {
        exchange->sawGarbage = true;
        return 0;  // aborts the transfer
    }
    return size * count;
}

// Polled by libcurl during the transfer; returning 1 when the sink reports a stop aborts the
// request with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Exchange*>(user)->sink.stopped() ? 1 : 0;
}

// curl_global_init runs once per process; call_once keeps concurrent engine constructions from
// racing on it.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Example: 400 with a body mentioning "maximum context length" gives CONTEXT_TOO_LONG, while 400
// with any other body gives PROVIDER_ERROR. Only the first kErrorBodyLimit bytes of the body are
// searched.
std::string failureCodeForStatus(long status, const std::string& body) {
    if (status == 429) return "RATE_LIMITED";
    if (status == 503) return "UNAVAILABLE";
    if (status == 408 || status == 504) return "TIMEOUT";
    if ((status == 400 || status == 413) &&
        (body.find("context") != std::string::npos || body.find("too long") != std::string::npos ||
         body.find("maximum") != std::string::npos || body.find("token") != std::string::npos)) {
        return "CONTEXT_TOO_LONG";
    }
    return "PROVIDER_ERROR";
}

class ModelEngine : public Engine {
public:
    explicit ModelEngine(EngineSettings settings) : settings_(std::move(settings)) { initialiseCurl(); }

    std::string name() const override { return "model"; }

    EngineAnswer answer(const EngineInput& input, EngineSink& sink) override {
        std::string url = settings_.baseUrl;
        while (!url.empty() && url.back() == '/') url.pop_back();
        url += "/chat/completions";
        // The replace handler turns invalid UTF-8 in the input into replacement characters instead
        // of throwing during serialisation.
        std::string body = requestBody(settings_, input).dump(-1, ' ', false, json::error_handler_t::replace);

        CURL* curl = curl_easy_init();
        if (!curl) throw EngineFailure("UNAVAILABLE", "cannot start an HTTP exchange");
        struct curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, "Accept: text/event-stream");
        std::string authorization;
        if (!settings_.apiKey.empty()) {
            authorization = "Authorization: Bearer " + settings_.apiKey;
            headers = curl_slist_append(headers, authorization.c_str());
        }
        // Status stays 0 until the header callback reads the status line.
        Exchange exchange{sink, {}, {}, {}, {}, 0, false, false, false};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy CURLOPT_POSTFIELDS, so `body` must outlive curl_easy_perform,
        // which it does as a local of this call.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Keeps libcurl from using signals for its timeouts, which matters when several threads
        // run transfers.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings_.totalTimeoutSeconds);
        // Silence from the model for the idle limit counts as a timeout.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Fewer than one byte per second across the whole idle window makes libcurl end with
        // CURLE_OPERATION_TIMEDOUT, reported as TIMEOUT below.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings_.idleTimeoutSeconds);
        // Only HTTP and HTTPS URLs are accepted.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
        // The unary plus turns the captureless lambda into a plain function pointer, which the
        // variadic curl_easy_setopt needs.
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* user) {
            // "HTTP/1.1 429 Too Many Requests": the status of the final answer (after 100-continue).
            std::string_view line(data, size * count);
            if (line.starts_with("HTTP/")) {
                auto space = line.find(' ');
                if (space != std::string_view::npos) {
                    // Each status line overwrites the last, so the final one wins; a malformed
                    // code parses as 0.
                    static_cast<Exchange*>(user)->status = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
                }
            }
            return size * count;
        });
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
        // Progress callbacks must be switched on explicitly, or the stop check never runs.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
        CURLcode rc = curl_easy_perform(curl);
        // Freed before any of the throws below.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);

        // A stop from the sink returns what arrived so far as a normal answer, without follow-up
        // questions; this is checked before any error.
        if (rc == CURLE_ABORTED_BY_CALLBACK && sink.stopped()) return {exchange.text, {}};
        if (rc == CURLE_OPERATION_TIMEDOUT) throw EngineFailure("TIMEOUT", "the model did not answer in time");
        if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY) {
            throw EngineFailure("UNAVAILABLE", "the model endpoint cannot be reached");
        }
        // An HTTP error is reported by its status before the libcurl result is examined, using the
        // error body collected in feed.
        if (exchange.status >= 400) {
            throw EngineFailure(failureCodeForStatus(exchange.status, exchange.errorBody),
                                "the model endpoint answered " + std::to_string(exchange.status));
        }
        // A write error caused by onData's own abort is not treated as a transfer failure; the
        // checks below decide the outcome.
        if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && exchange.sawGarbage)) {
            throw EngineFailure("PROVIDER_ERROR", std::string("the model exchange failed: ") + curl_easy_strerror(rc));
        }
        if (!exchange.streamed) {
            // Not a stream: a whole chat-completions answer, or garbage.
            auto whole = json::parse(exchange.buffer, nullptr, false);
            if (whole.is_object() && whole.contains("choices") && whole["choices"].is_array() && !whole["choices"].empty()) {
                const auto& message = whole["choices"][0].value("message", json::object());
                if (message.is_object() && message.contains("content") && message["content"].is_string()) {
                    exchange.text = message["content"].get<std::string>();
                    sink.delta(exchange.text);
                    return {exchange.text, {}};
                }
            }
            throw EngineFailure("PROVIDER_ERROR", "the model endpoint answered something that is not a chat completion");
        }
        // A stream that ended without any content is an error, not an empty answer.
        if (exchange.text.empty()) throw EngineFailure("PROVIDER_ERROR", "the model answered no text");
        return {exchange.text, {}};
    }

private:
    EngineSettings settings_;
};

}  // namespace

EngineSettings EngineSettings::fromEnvironment() {
    // Unset variables read as empty strings; the timeouts keep their defaults, and the model is
    // used only when base URL and model are both non-empty.
    auto read = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    EngineSettings settings;
    settings.baseUrl = read("TAVIO_AI_BASE_URL");
    settings.model = read("TAVIO_AI_MODEL");
    settings.apiKey = read("TAVIO_AI_API_KEY");
    return settings;
}

std::unique_ptr<Engine> makeModelEngine(EngineSettings settings) { return std::make_unique<ModelEngine>(std::move(settings)); }

}  // namespace tavio::engine
