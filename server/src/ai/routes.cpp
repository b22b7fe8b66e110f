/*
 * Builds the ai service's route table. Each handler reads and checks its query or body with the
 * api readers, takes the owner from the call's tenant and user, and hands off to Conversations,
 * RunManager or the practice helpers. Readers collect problems and throw at finish(), so handlers
 * call finish() before any store work. Creating a conversation, sending and retrying name an
 * idempotency member, and sending also gets a larger body limit. Deleting conversations also flags
 * their unfinished runs to stop.
 */
#include "ai/routes.hpp"

#include <algorithm>
#include <limits>

#include "api/api_error.hpp"
#include "api/validation.hpp"

namespace tavio::ai {

using api::ApiError;
using api::BodyReader;
using api::Call;
namespace op = api::op;
using nlohmann::json;

namespace {
// Counted with characterCount after trimming, not in bytes.
constexpr std::size_t kQuestionLimit = 4000;   // characters of one question
constexpr std::size_t kAttachmentLimit = 10;   // attachments and focus references together
constexpr api::TextRule kId{.minLength = 1, .maxLength = 64};
// A patch needs a title of at least one character. Create accepts an empty title and uses empty
// when none is given.
constexpr api::TextRule kTitle{.minLength = 1, .maxLength = 60};
constexpr api::Field kTitleField{"title", "对话标题"};

// The tenant and user of the call, passed to every Conversations and RunManager call as the owner.
Owner ownerOf(const Call& call) { return {call.tenant().tenantId, call.user().userId}; }

constexpr api::Field kQuestion{"text", "问题"};

// Optional; any non-negative 64-bit value is accepted. When it is absent, RunManager skips the
// version check.
std::optional<std::int64_t> contextVersion(BodyReader& in) {
    return in.integer({"expectedContextVersion", "上下文版本"}, 0, std::numeric_limits<std::int64_t>::max(), false);
}

// A list of ids from the body, each once; problems are recorded on the reader.
std::vector<std::string> idList(BodyReader& in, api::Field field, std::size_t minItems, std::size_t limit, bool required) {
    // Duplicates are dropped and first order is kept, so ["a","b","a"] becomes ["a","b"]. The item
    // limit applies to the list as sent, before duplicates are dropped.
    std::vector<std::string> ids;
    for (auto& id : in.textList(field, minItems, limit, kId, required).value_or(std::vector<std::string>{})) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    return ids;
}

// Builds the usual field details through ApiError::validation, then throws a 400 VALIDATION_FAILED
// on field "text" with this message in place of the generic one.
[[noreturn]] void refuseQuestion(const std::string& message, const std::string& problem) {
    auto details = ApiError::validation({{std::string(kQuestion.name), problem}}).body()["details"];
    throw ApiError(400, "VALIDATION_FAILED", message).withType("validation").withField("text").withExtra("details", details);
}

// The question of a send: refused in plain Chinese when empty or too long.
std::string questionText(const json& body) {
    // Read straight from the body rather than through the reader, so the refusals carry these
    // messages. The text is trimmed before the empty check, so whitespace alone counts as empty.
    if (!body.contains("text") || !body["text"].is_string()) refuseQuestion("问题不能为空", api::says::required(kQuestion.label));
    auto text = api::trimmed(body["text"].get<std::string>());
    if (text.empty()) refuseQuestion("问题不能为空", api::says::required(kQuestion.label));
    // Length is checked in characters after trimming: 4000 passes, 4001 is refused.
    if (api::characterCount(text) > kQuestionLimit) {
        refuseQuestion("问题太长，请精简到 4000 字以内，或拆成几个问题", api::says::tooLong(kQuestion.label, kQuestionLimit));
    }
    return text;
}
}  // namespace

api::RouteTable routes(Conversations& conversations, RunManager& runs, DeadlineExplainer& explainer) {
    api::RouteTable table;
    // Wraps each route's options: the name of its idempotency member, and a body limit that
    // defaults to api::kDefaultBodyLimit.
    auto add = [&](const api::Operation& operation, api::Handler handler, std::string idempotencyMember = {},
                   std::size_t bodyLimit = api::kDefaultBodyLimit) {
        api::RouteOptions options;
        options.idempotencyMember = std::move(idempotencyMember);
        options.bodyLimit = bodyLimit;
        table.add(operation, std::move(options), std::move(handler));
    };

    // Conversations.
    add(op::ai_conversations_list, [&](Call& call) {
        api::QueryReader in(call);
        auto page = in.page();
        // When given, matterId narrows the list to one matter.
        auto matterId = in.text({"matterId", "案件"}, kId);
        in.finish();
        return api::ok(conversations.list(ownerOf(call), page, matterId));
    });
    add(op::ai_conversations_create, [&](Call& call) {
            BodyReader in(call.object());
            auto title = in.optionalText(kTitleField, {.minLength = 0, .maxLength = 60}).value_or("");
            auto matterId = in.optionalText({"matterId", "案件"}, kId);
            in.finish();
            return api::created(conversations.create(ownerOf(call), title, matterId));
        },
        "idempotencyKey");
    add(op::ai_conversations_get, [&](Call& call) { return api::ok(conversations.detail(ownerOf(call), call.param("conversationId"))); });
    add(op::ai_conversations_patch, [&](Call& call) {
        BodyReader in(call.object());
        ConversationChanges changes;
        changes.title = in.optionalText(kTitleField, kTitle);
        changes.status = in.choice({"status", "对话状态"}, {"active", "archived"}, false);
        changes.version = in.version();
        in.finish();
        return api::ok(conversations.patch(ownerOf(call), call.param("conversationId"), changes));
    });
    add(op::ai_conversations_delete, [&](Call& call) {
        // remove returns the ids of runs to stop, and abandon only flags them. The workers end
        // those runs afterwards.
        runs.abandon(conversations.remove(ownerOf(call), {call.param("conversationId")}));
        return api::Response::noContent();
    });
    add(op::ai_conversations_batchDelete, [&](Call& call) {
        BodyReader in(call.object());
        // Takes 1 to 100 ids. The reply counts the distinct ids sent.
        auto ids = idList(in, {"ids", "所选对话"}, 1, 100, true);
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
    // Sends accept bodies up to 256 KiB (256 * 1024 bytes) and name idempotencyKey as their
    // idempotency member.
    add(op::ai_conversations_send, [&](Call& call) {
            const auto& body = call.object();
            Question question;
            question.text = questionText(body);
            BodyReader in(body);
            // Optional, up to 10 attachment ids, without duplicates.
            question.fileIds = idList(in, {"fileIds", "附件"}, 0, kAttachmentLimit, false);
            question.interruptRunId = in.optionalText({"interruptRunId", "要打断的回答"}, kId);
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
        api::QueryReader in(call);
        // With no afterSeq the stream starts from the run's first event. Otherwise only events
        // with a larger seq are sent.
        auto afterSeq = in.integer({"afterSeq", "事件位置"}, 0, std::numeric_limits<std::int64_t>::max()).value_or(0);
        in.finish();
        // The stream response is returned as is, not wrapped in ok.
        return runs.events(ownerOf(call), call.param("conversationId"), call.param("runId"), afterSeq);
    });
    add(op::ai_conversations_sourceExcerpts, [&](Call& call) {
        const auto& body = call.object();
        BodyReader in(body);
        // Each of 1–50 selections is checked for a message id and a 0–1000000 range whose end is
        // not before its start. Afterwards the raw selections from the body are passed on, not
        // values from the reader.
        in.objectList({"selections", "选段"}, 1, 50, [](BodyReader& item, std::size_t) {
            item.text({"messageId", "消息"}, kId);
            auto start = item.integer({"start", "起始位置"}, 0, 1000000);
            auto end = item.integer({"end", "结束位置"}, 0, 1000000);
            if (start && end && *end < *start) item.problem("end", "「结束位置」不能小于「起始位置」");
        }, true);
        in.finish();
        return api::ok(conversations.excerpts(ownerOf(call), call.param("conversationId"), body["selections"]));
    });

    // Practice helpers.
    add(op::ai_practiceExtract, [](Call& call) {
        // Needs no owner and no store: extraction works on the body alone.
        return api::ok(extractEvents(readExtractionRequest(call.object())));
    });
    add(op::ai_practiceExplain, [&](Call& call) {
        auto answer = explainDeadline(call.object());
        // The rule steps, and the engine's explanation of them.
        const auto& task = call.object()["task"];
        DeadlineStory story;
        story.title = task.contains("title") && task["title"].is_string() ? task["title"].get<std::string>() : "";
        // Each rule step gets a full stop, so the story's lines read as sentences.
        for (const auto& step : answer["steps"]) story.lines.push_back(step.get<std::string>() + "。");
        if (task.contains("trace") && task["trace"].is_object() && task["trace"].contains("basis") && task["trace"]["basis"].is_string()) {
            // The basis is looked up in the explainer's corpus only when the trace holds it as a
            // string.
            story.basis = basisNamedIn(task["trace"]["basis"].get<std::string>(), explainer.corpus());
        }
        auto told = explainer.explain(story);
        // The rule answer is kept whole, and the engine's text and engine name are added to it.
        answer["explanation"] = told["text"];
        answer["engine"] = told["engine"];
        return api::ok(answer);
    });
    return table;
}

}  // namespace tavio::ai
