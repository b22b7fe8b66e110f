#include "ai/routes.hpp"

#include <limits>

#include "api/api_error.hpp"
#include "api/paging.hpp"
#include "api/validation.hpp"

namespace tavio::ai {

using api::ApiError;
using api::BodyReader;
using api::Call;
namespace op = api::op;
using nlohmann::json;

namespace {
constexpr std::size_t kQuestionLimit = 4000;   // characters of one question
constexpr std::size_t kAttachmentLimit = 10;   // attachments and focus references together
constexpr api::TextRule kId{.minLength = 1, .maxLength = 64};
constexpr api::TextRule kTitle{.minLength = 1, .maxLength = 60};

Owner ownerOf(const Call& call) { return {call.tenant().tenantId, call.user().userId}; }

std::optional<std::int64_t> contextVersion(BodyReader& in) {
    return in.integer("expectedContextVersion", 0, std::numeric_limits<std::int64_t>::max(), false);
}

// A list of ids from the body; problems are recorded on the reader.
std::vector<std::string> idList(const json& body, BodyReader& in, const char* name, std::size_t limit, bool required) {
    std::vector<std::string> ids;
    if (!body.contains(name) || body[name].is_null()) {
        if (required) in.problem(name, "Required");
        return ids;
    }
    const auto& list = body[name];
    if (!list.is_array()) {
        in.problem(name, "Invalid input: expected array");
        return ids;
    }
    if (list.size() > limit) {
        in.problem(name, "Array must contain at most " + std::to_string(limit) + " element(s)");
        return ids;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        if (!item.is_string() || item.get_ref<const std::string&>().empty() || item.get_ref<const std::string&>().size() > 64) {
            in.problem(std::string(name) + "." + std::to_string(i), "Invalid input: expected id");
            continue;
        }
        if (std::find(ids.begin(), ids.end(), item.get<std::string>()) == ids.end()) ids.push_back(item.get<std::string>());
    }
    return ids;
}

[[noreturn]] void refuseQuestion(const std::string& message, const std::string& problem) {
    auto details = ApiError::validation({{"text", problem}}).body()["details"];
    throw ApiError(400, "VALIDATION_FAILED", message).withType("validation").withField("text").withExtra("details", details);
}

// The question of a send: refused in plain Chinese when empty or too long.
std::string questionText(const json& body) {
    if (!body.contains("text") || !body["text"].is_string()) refuseQuestion("问题不能为空", "Required");
    auto text = api::trimmed(body["text"].get<std::string>());
    if (text.empty()) refuseQuestion("问题不能为空", "Required");
    if (api::characterCount(text) > kQuestionLimit) {
        refuseQuestion("问题太长，请精简到 4000 字以内，或拆成几个问题", "Must contain at most 4000 character(s)");
    }
    return text;
}
}  // namespace

api::RouteTable routes(Conversations& conversations, RunManager& runs, DeadlineExplainer& explainer) {
    api::RouteTable table;
    auto add = [&](const api::Operation& operation, api::Handler handler, std::string idempotencyMember = {},
                   std::size_t bodyLimit = api::kDefaultBodyLimit) {
        api::RouteOptions options;
        options.idempotencyMember = std::move(idempotencyMember);
        options.bodyLimit = bodyLimit;
        table.add(operation, std::move(options), std::move(handler));
    };

    // Conversations.
    add(op::ai_conversations_list, [&](Call& call) {
        auto page = api::readPage(call);
        return api::ok(conversations.list(ownerOf(call), page, call.query("matterId")));
    });
    add(op::ai_conversations_create, [&](Call& call) {
            BodyReader in(call.object());
            auto title = in.optionalText("title", {.minLength = 0, .maxLength = 60}).value_or("");
            std::optional<std::string> matterId;
            if (call.object().contains("matterId") && !call.object()["matterId"].is_null()) matterId = in.text("matterId", kId);
            in.finish();
            return api::created(conversations.create(ownerOf(call), title, matterId));
        },
        "idempotencyKey");
    add(op::ai_conversations_get, [&](Call& call) { return api::ok(conversations.detail(ownerOf(call), call.param("conversationId"))); });
    add(op::ai_conversations_patch, [&](Call& call) {
        BodyReader in(call.object());
        ConversationChanges changes;
        changes.title = in.optionalText("title", kTitle);
        changes.status = in.choice("status", {"active", "archived"}, false);
        changes.version = in.integer("version", 0, std::numeric_limits<std::int32_t>::max(), false);
        in.finish();
        return api::ok(conversations.patch(ownerOf(call), call.param("conversationId"), changes));
    });
    add(op::ai_conversations_delete, [&](Call& call) {
        runs.abandon(conversations.remove(ownerOf(call), {call.param("conversationId")}));
        return api::Response::noContent();
    });
    add(op::ai_conversations_batchDelete, [&](Call& call) {
        BodyReader in(call.object());
        auto ids = idList(call.object(), in, "ids", 100, true);
        if (in.ok() && ids.empty()) in.problem("ids", "Array must contain at least 1 element(s)");
        in.finish();
        runs.abandon(conversations.remove(ownerOf(call), ids));
        return api::ok({{"deleted", ids.size()}});
    });

    // Messages and runs.
    add(op::ai_conversations_messages, [&](Call& call) {
        return api::ok(conversations.messages(ownerOf(call), call.param("conversationId"), api::readPage(call, 100)));
    });
    add(op::ai_conversations_message, [&](Call& call) {
        return api::ok(conversations.message(ownerOf(call), call.param("conversationId"), call.param("messageId")));
    });
    add(op::ai_conversations_send, [&](Call& call) {
            const auto& body = call.object();
            Question question;
            question.text = questionText(body);
            BodyReader in(body);
            question.fileIds = idList(body, in, "fileIds", kAttachmentLimit, false);
            if (body.contains("interruptRunId") && !body["interruptRunId"].is_null()) {
                question.interruptRunId = in.text("interruptRunId", kId);
            }
            question.expectedContextVersion = contextVersion(in);
            in.finish();
            return api::created(runs.send(ownerOf(call), call.param("conversationId"), question));
        },
        "idempotencyKey", 256 * 1024);
    add(op::ai_conversations_getRun, [&](Call& call) {
        return api::ok(runs.get(ownerOf(call), call.param("conversationId"), call.param("runId")));
    });
    add(op::ai_conversations_stopRun, [&](Call& call) {
        return api::ok(runs.stop(ownerOf(call), call.param("conversationId"), call.param("runId")));
    });
    add(op::ai_conversations_retryRun, [&](Call& call) {
            BodyReader in(call.object());
            auto version = contextVersion(in);
            in.finish();
            return api::created(runs.retry(ownerOf(call), call.param("conversationId"), call.param("runId"), version));
        },
        "idempotencyKey");
    add(op::ai_conversations_eventsUrl, [&](Call& call) {
        std::int64_t afterSeq = 0;
        if (auto text = call.query("afterSeq"); text && !text->empty()) {
            char* end = nullptr;
            long long value = std::strtoll(text->c_str(), &end, 10);
            if (*end != '\0' || value < 0 || text->size() > 18) throw ApiError::validation({{"afterSeq", "Invalid input: expected a position"}});
            afterSeq = value;
        }
        return runs.events(ownerOf(call), call.param("conversationId"), call.param("runId"), afterSeq);
    });
    add(op::ai_conversations_sourceExcerpts, [&](Call& call) {
        const auto& body = call.object();
        BodyReader in(body);
        const auto& selections = body.contains("selections") ? body["selections"] : json();
        if (!selections.is_array() || selections.empty() || selections.size() > 50) {
            in.problem("selections", selections.is_array() && selections.size() > 50 ? "Array must contain at most 50 element(s)" : "Required");
        } else {
            static const json kEmpty = json::object();
            for (std::size_t i = 0; i < selections.size(); ++i) {
                BodyReader item(selections[i].is_object() ? selections[i] : kEmpty, "selections." + std::to_string(i) + ".");
                item.text("messageId", kId);
                auto start = item.integer("start", 0, 1000000);
                auto end = item.integer("end", 0, 1000000);
                if (start && end && *end < *start) item.problem("end", "Number must be greater than or equal to start");
                if (!item.ok()) item.finish();
            }
        }
        in.finish();
        return api::ok(conversations.excerpts(ownerOf(call), call.param("conversationId"), selections));
    });

    // Practice helpers.
    add(op::ai_practiceExtract, [](Call& call) {
        return api::ok(extractEvents(readExtractionRequest(call.object())));
    });
    add(op::ai_practiceExplain, [&](Call& call) {
        auto answer = explainDeadline(call.object());
        // The rule steps, and the engine's explanation of them.
        const auto& task = call.object()["task"];
        DeadlineStory story;
        story.title = task.contains("title") && task["title"].is_string() ? task["title"].get<std::string>() : "";
        for (const auto& step : answer["steps"]) story.lines.push_back(step.get<std::string>() + "。");
        if (task.contains("trace") && task["trace"].is_object() && task["trace"].contains("basis") && task["trace"]["basis"].is_string()) {
            story.basis = basisNamedIn(task["trace"]["basis"].get<std::string>(), explainer.corpus());
        }
        auto told = explainer.explain(story);
        answer["explanation"] = told["text"];
        answer["engine"] = told["engine"];
        return api::ok(answer);
    });
    return table;
}

}  // namespace tavio::ai
