// The model adapter against a stand-in for an OpenAI-compatible endpoint: answers stream
// through the run, invented articles come out flagged, and every way an endpoint fails
// ends the run with its code while the conversation keeps the question.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "fake_model.hpp"
#include "support/http_client.hpp"
#include "support/test_server.hpp"

namespace {

using nlohmann::json;
using tavio::testing::FakeModel;

// Drives the public interface as one registered user. It registers with a mailed code and then
// opens a session whose token every later request carries.
class Lawyer {
public:
    Lawyer(tavio::testing::TestServer& server, const std::string& name) : client_(server.origin()) {
        std::string email = name + "@example.test", password = "password-" + name;
        // The code itself is read from the test server's outbox, and this answer supplies only the
        // verificationId used in the next call.
        auto code = call("POST", "/api/iam/email-verifications", {{"email", email}, {"purpose", "registration"}});
        auto mailed = server.outbox().lastCode(email, tavio::iam::OutgoingMail::Kind::RegistrationCode);
        auto user = call("POST", "/api/iam/users",
                         {{"email", email}, {"verificationId", code["verificationId"]}, {"code", *mailed}, {"password", password}});
        // The personal tenant from registration scopes every ai path that this user builds.
        tenant_ = user["personalTenantId"].get<std::string>();
        // token_ is still empty during the three calls above, so they go out without an
        // Authorization header.
        token_ = call("POST", "/api/iam/sessions", {{"email", email}, {"method", "password"}, {"password", password}})["token"];
    }

    // The body is parsed without throwing, so a non-JSON error body still shows in the failure
    // message. Any status of 300 or above fails the test, but the parsed value is returned anyway.
    json call(const std::string& method, const std::string& path, const json& body = nullptr) {
        auto answer = raw(method, path, body);
        auto parsed = json::parse(answer.body, nullptr, false);
        EXPECT_LT(answer.status, 300) << method << " " << path << ": " << answer.body;
        return parsed;
    }

    tavio::testing::HttpAnswer raw(const std::string& method, const std::string& path, const json& body = nullptr) {
        std::vector<std::string> headers = {"Content-Type: application/json"};
        if (!token_.empty()) headers.push_back("Authorization: Bearer " + token_);
        // A null body sends no body at all, while json::object() sends "{}".
        std::string text = body.is_null() ? "" : body.dump();
        return client_.send(method, path, headers, body.is_null() ? nullptr : &text);
    }

    std::string ai(const std::string& path) const { return "/api/ai/tenants/" + tenant_ + path; }
    const std::string& tenant() const { return tenant_; }

    // Asks in a new conversation and reads the run's stream to its end.
    struct Asked {
        std::string conversation, run, stream;
        json record;
    };
    Asked ask(const std::string& question) {
        Asked a;
        a.conversation = call("POST", ai("/conversations"), json::object())["id"];
        a.run = call("POST", ai("/conversations/" + a.conversation + "/messages"), {{"text", question}})["id"];
        // The events answer is read raw because an event stream is not one JSON value.
        a.stream = raw("GET", ai("/conversations/" + a.conversation + "/runs/" + a.run + "/events")).body;
        // The run record is fetched after the stream has been read, so the assertions see the
        // state the run ended in.
        a.record = call("GET", ai("/conversations/" + a.conversation + "/runs/" + a.run));
        return a;
    }

private:
    tavio::testing::HttpClient client_;
    std::string tenant_, token_;
};

// A one-second idle timeout keeps the silent case short. The API key is checked below: it must
// reach the endpoint and must never reach the client.
tavio::engine::EngineSettings modelAt(const FakeModel& model) {
    tavio::engine::EngineSettings settings;
    settings.baseUrl = model.baseUrl();
    settings.model = "stand-in";
    settings.apiKey = "sk-test-secret";
    settings.idleTimeoutSeconds = 1;
    settings.totalTimeoutSeconds = 10;
    return settings;
}

TEST(ModelEngine, StreamsTheAnswerAndFlagsAnInventedArticle) {
    FakeModel model;
    // The third piece cites an article number that is not among the retrieved sources. The test
    // expects that article listed as uncertain and the whole answer's validation to be failed.
    model.streamAnswer({"诉讼时效期间为三年", "[L1]。", "另依《民法典》第一千五百条", "，时效可以约定延长。"});
    tavio::testing::TestServer server({.ai = modelAt(model)});
    Lawyer alice(server, "alice");

    auto asked = alice.ask("诉讼时效期间是多久");
    // The first piece must appear on the run stream as its own text delta, which shows the answer
    // was relayed piece by piece as well as stored whole.
    EXPECT_NE(asked.stream.find("\"text\":\"诉讼时效期间为三年\""), std::string::npos) << asked.stream;
    const auto& run = asked.record["run"];
    ASSERT_EQ(run["status"], "completed") << asked.record.dump();
    EXPECT_EQ(run["engine"], "model");
    const auto& answer = asked.record["message"]["answer"];
    EXPECT_EQ(answer["text"], "诉讼时效期间为三年[L1]。另依《民法典》第一千五百条，时效可以约定延长。");
    EXPECT_EQ(answer["validation"], "failed");
    bool retrievedKept = false, inventedFlagged = false;
    for (const auto& s : answer["sources"]) {
        // The retrieved article behind marker [L1] must stay verified, while the article cited
        // from outside retrieval is the one marked uncertain.
        if (s["articleNo"] == "第一百八十八条") retrievedKept = s["applicability"] == "verified";
        if (s["articleNo"] == "第一千五百条") inventedFlagged = s["applicability"] == "uncertain";
    }
    EXPECT_TRUE(retrievedKept) << answer.dump();
    EXPECT_TRUE(inventedFlagged) << answer.dump();

    // The prompt carried the retrieved article with its marker; the key went only to the model.
    auto prompt = model.lastRequest()["messages"].back()["content"].get<std::string>();
    // The last message is the user prompt, and it must number the retrieved article with the same
    // marker that the answer cites.
    EXPECT_NE(prompt.find("[L1] 《中华人民共和国民法典》第一百八十八条"), std::string::npos) << prompt;
    // The adapter asks for a streamed answer, yet the next test shows that a single whole answer
    // is accepted too.
    EXPECT_EQ(model.lastRequest()["stream"], true);
    EXPECT_EQ(model.lastAuthorization(), "Bearer sk-test-secret");
    EXPECT_EQ(asked.stream.find("sk-test-secret"), std::string::npos);
    EXPECT_EQ(asked.record.dump().find("sk-test-secret"), std::string::npos);
}

TEST(ModelEngine, AServerThatDoesNotStreamStillAnswers) {
    FakeModel model;
    // A non-streamed answer arrives as one JSON message. Because it cites only [L1], validation
    // stays verified.
    model.answerWhole("上诉期限为十五日[L1]。");
    tavio::testing::TestServer server({.ai = modelAt(model)});
    Lawyer alice(server, "alice");
    auto asked = alice.ask("上诉期限");
    EXPECT_EQ(asked.record["run"]["status"], "completed") << asked.record.dump();
    EXPECT_EQ(asked.record["message"]["answer"]["validation"], "verified");
}

// Each way an endpoint fails ends the run with the code the interface explains; the question stays.
TEST(ModelEngine, FailuresEndTheRunWithTheirCodeAndKeepTheQuestion) {
    // Each row arranges one failure on the shared endpoint and names the error code the run must
    // end with.
    struct Row {
        const char* name;
        std::function<void(FakeModel&)> arrange;
        const char* code;
    };
    const Row table[] = {
        {"busy", [](FakeModel& m) { m.refuseWith(429, R"({"error":{"message":"rate limited"}})"); }, "RATE_LIMITED"},
        {"broken", [](FakeModel& m) { m.refuseWith(500, R"({"error":{"message":"boom"}})"); }, "PROVIDER_ERROR"},
        {"context", [](FakeModel& m) { m.refuseWith(400, R"({"error":{"message":"maximum context length exceeded"}})"); }, "CONTEXT_TOO_LONG"},
        {"garbage", [](FakeModel& m) { m.answerGarbage("<html>hello</html>"); }, "PROVIDER_ERROR"},
        {"silent", [](FakeModel& m) { m.stayQuiet(); }, "TIMEOUT"},
    };
    // All rows share one endpoint, one server and one user. Each row's arrange replaces the
    // previous mode before the next question is asked.
    FakeModel model;
    tavio::testing::TestServer server({.ai = modelAt(model)});
    Lawyer alice(server, "alice");
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        row.arrange(model);
        auto asked = alice.ask("解除劳动合同的经济补偿");
        EXPECT_EQ(asked.record["run"]["status"], "failed");
        EXPECT_EQ(asked.record["run"]["errorCode"], row.code);
        // The error code must also reach the client on the event stream, not only the stored run
        // record.
        EXPECT_NE(asked.stream.find("\"errorCode\":\"" + std::string(row.code) + "\""), std::string::npos);
        auto messages = alice.call("GET", alice.ai("/conversations/" + asked.conversation + "/messages"));
        // A total of one means the question was kept and the failed run added no answer message to
        // the conversation.
        ASSERT_EQ(messages["total"], 1);
        EXPECT_EQ(messages["records"][0]["text"], "解除劳动合同的经济补偿");
    }
}

TEST(ModelEngine, AnEndpointThatIsDownIsUnavailable) {
    // Only the base URL and model are set, so the run fails on connecting rather than on any
    // answer from the endpoint.
    tavio::engine::EngineSettings settings;
    settings.baseUrl = "http://127.0.0.1:9/v1";  // the discard port: nothing listens
    settings.model = "stand-in";
    tavio::testing::TestServer server({.ai = settings});
    Lawyer alice(server, "alice");
    auto asked = alice.ask("上诉期限");
    EXPECT_EQ(asked.record["run"]["errorCode"], "UNAVAILABLE");
}

// With a model configured, the model writes a drafted document's prose from the built-in
// draft, streamed into the section; a model that fails leaves the last good version.
TEST(ModelEngine, WritesTheProseOfADraftedDocument) {
    FakeModel model;
    model.streamAnswer({"原告张三与被告李四系朋友关系", "，被告借款后到期未还[L1]。"});
    tavio::testing::TestServer server({.ai = modelAt(model)});
    Lawyer alice(server, "alice");
    // The matter is the container that each drafted document below is created in.
    auto matter = alice.call("POST", "/api/main/tenants/" + alice.tenant() + "/matters",
                             {{"title", "张三诉李四民间借贷纠纷"}, {"caseType", "civil"}, {"role", "plaintiff"}, {"causeCode", "MS040116"}});
    // Each call creates a new document from the same template and reads its drafting run's stream
    // before fetching the document, so the view shows how that run ended.
    auto draft = [&] {
        auto created = alice.call("POST", "/api/main/tenants/" + alice.tenant() + "/documents",
                                  {{"containerType", "matter"}, {"containerId", matter["matter"]["id"]}, {"form", "complaint"},
                                   {"stance", "claimant"}, {"templateId", "sys-complaint-claimant"}});
        std::string id = created["document"]["id"], run = created["drafting"]["runId"];
        auto stream = alice.raw("GET", alice.ai("/documents/" + id + "/runs/" + run + "/events")).body;
        return std::make_pair(alice.call("GET", "/api/main/tenants/" + alice.tenant() + "/documents/" + id), stream);
    };

    auto [view, stream] = draft();
    EXPECT_NE(stream.find("\"text\":\"原告张三与被告李四系朋友关系\""), std::string::npos) << stream;
    ASSERT_EQ(view["drafting"]["status"], "completed") << view.dump();
    for (const auto& section : view["version"]["sections"]) {
        // Only the facts section is checked: the streamed prose must land there and be marked as
        // generated by ai.
        if (section["key"] != "facts") continue;
        EXPECT_EQ(section["content"]["text"], "原告张三与被告李四系朋友关系，被告借款后到期未还[L1]。");
        EXPECT_EQ(section["generatedBy"], "ai");
    }
    auto request = model.lastRequest();
    const auto& messages = request["messages"];
    // The first message is the system prompt and the last is the user prompt, and each is checked
    // only for one phrase it must contain.
    EXPECT_NE(messages.front()["content"].get<std::string>().find("文书起草助手"), std::string::npos);
    EXPECT_NE(messages.back()["content"].get<std::string>().find("撰写《民事起诉状》中"), std::string::npos);

    // The same endpoint now refuses, so the second document's drafting run fails with the
    // rate-limit code.
    model.refuseWith(429, R"({"error":{"message":"rate limited"}})");
    auto [failed, failedStream] = draft();
    EXPECT_EQ(failed["drafting"]["status"], "failed");
    EXPECT_EQ(failed["drafting"]["error"]["code"], "RATE_LIMITED") << failed.dump();
    // The refused document must still have current version number 1.
    EXPECT_EQ(failed["document"]["currentVersionNo"], 1);
}

}  // namespace
