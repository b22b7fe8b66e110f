// Drafting runs against a real store: what a run streams and the version it writes agree,
// a stopped or failed run keeps the last good version, and locked sections stay as they are.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <span>
#include <stdexcept>
#include <thread>

#include "api/api_error.hpp"
#include "documents/document_store.hpp"
#include "documents/drafting_runs.hpp"
#include "documents/schema.hpp"
#include "documents/template_catalog.hpp"
#include "documents/template_library.hpp"

namespace {

using nlohmann::json;
using namespace tavio;
using namespace std::chrono_literals;

// Keeps what a run's stream writes, and says when the stream was closed.
class CollectingWriter : public api::StreamWriter {
public:
    // Every write succeeds, so the run never sees its stream refuse data.
    bool write(std::string chunk) override {
        std::lock_guard lock(mutex_);
        text_ += chunk;
        return true;
    }
    void close() override {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    bool open() const override {
        std::lock_guard lock(mutex_);
        return !closed_;
    }
    std::size_t queued() const override { return 0; }
    // Nothing is ever queued, so the resume callback runs at once.
    void whenDrained(std::function<void()> resume) override { resume(); }

    // The envelopes of the stream once it has ended.
    std::vector<json> events() {
        std::unique_lock lock(mutex_);
        // The wait lasts at most 20 seconds; on a timeout the failure is recorded, and whatever
        // text has arrived is still parsed.
        EXPECT_TRUE(changed_.wait_for(lock, 20s, [&] { return closed_; })) << "the stream did not end";
        std::vector<json> out;
        std::size_t at = 0;
        // Each event's JSON follows "data: " up to the end of its line, so the parse starts six
        // characters after the match.
        while ((at = text_.find("data: ", at)) != std::string::npos) {
            auto end = text_.find('\n', at);
            out.push_back(json::parse(text_.substr(at + 6, end - at - 6)));
            at = end;
        }
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    bool closed_ = false;
};

const std::string kTenant = "t1";

documents::DraftingContext complaintCase() {
    documents::DraftingContext c;
    c.caseName = "张三诉李四民间借贷纠纷";
    c.court = "北京市朝阳区人民法院";
    c.causeName = "民间借贷纠纷";
    c.today = "2026-03-07";
    c.parties = {{"张三", "plaintiff", "ours", "natural", "北京市朝阳区某路1号", "13800000000", json::object()},
                 {"李四", "defendant", "opposing", "natural", "", "", json::object()}};
    c.events = {{"2025-01-05", "出借款项"}};
    c.materials = {{"m1", "借条", "证据", ""}};
    return c;
}

class DraftingRunsTest : public ::testing::Test {
protected:
    DraftingRunsTest()
        : db_(":memory:", std::span<const storage::Schema>(&schema_, 1)),
          library_(documents::TemplateLibrary::loadEmbedded()),
          catalog_(db_, library_),
          store_(db_, catalog_, [](const std::string&, const documents::ContainerRef&) {}) {}

    std::string createComplaint() {
        documents::NewDocument request;
        request.container = {"matter", "m1"};
        request.form = "complaint";
        request.stance = "claimant";
        // Creating the document writes version 1, the skeleton, which the tests compare against
        // later.
        auto view = store_.create(kTenant, "u1", request);
        return view["document"]["id"].get<std::string>();
    }

    documents::DraftingSources sources(std::function<documents::DraftingContext()> context) {
        // The context function is called on every request, so a test can block or throw inside the
        // run's context stage.
        return {[context](const std::string&, const documents::ContainerRef&) { return context(); },
                [](const std::string&, int) {
                    return std::vector<documents::StatuteQuote>{
                        {"L1", "中华人民共和国民法典", "第六百七十五条", "借款人应当按照约定的期限返还借款。"}};
                }};
    }

    // Every event of a run, read from its stream after the run ended.
    std::vector<json> streamOf(documents::DraftingRuns& runs, const std::string& documentId, const std::string& runId) {
        auto writer = std::make_shared<CollectingWriter>();
        // Reading from position 0 replays the whole run, even when the stream is opened after the
        // run has ended.
        auto response = runs.events(kTenant, "u1", documentId, runId, 0);
        response.stream(writer);
        return writer->events();
    }

    json sectionsNow(const std::string& documentId) { return store_.view(kTenant, documentId)["version"]["sections"]; }

    storage::Schema schema_ = documents::schema();
    storage::Database db_;
    documents::TemplateLibrary library_;
    documents::TemplateCatalog catalog_;
    documents::DocumentStore store_;
};

TEST_F(DraftingRunsTest, TheStreamedSectionsAreTheVersionTheRunWrites) {
    documents::DraftingRuns runs(db_, store_, sources(complaintCase));
    auto id = createComplaint();
    auto runId = runs.start(kTenant, "u1", id, {});
    auto events = streamOf(runs, id, runId);

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["type"], "run.started");
    EXPECT_EQ(events.back()["type"], "run.finished");
    EXPECT_EQ(events.back()["payload"]["status"], "completed");

    std::map<std::string, std::string> streamed;  // text of the deltas, by section
    std::map<std::string, json> finalized;
    for (const auto& e : events) {
        // Deltas of one section are joined in arrival order, to be compared with that section's
        // finalised text.
        if (e["type"] == "section.delta") streamed[e["payload"]["sectionKey"]] += e["payload"]["text"].get<std::string>();
        if (e["type"] == "section.finalized") finalized[e["payload"]["section"]["key"]] = e["payload"]["section"];
    }
    auto view = store_.view(kTenant, id);
    // Version 2, because creating the document wrote version 1.
    EXPECT_EQ(view["document"]["currentVersionNo"], 2);
    EXPECT_EQ(view["version"]["author"], "ai");
    for (const auto& section : view["version"]["sections"]) {
        const auto key = section["key"].get<std::string>();
        // Every section in the written version must also have been streamed as finalised, with the
        // same content.
        ASSERT_TRUE(finalized.count(key)) << key << " was written without being streamed";
        EXPECT_EQ(finalized[key]["content"], section["content"]) << key;
    }
    EXPECT_EQ(streamed["facts"], finalized["facts"]["content"]["text"]);
    EXPECT_NE(streamed["court"].find("北京市朝阳区人民法院"), std::string::npos);
    auto facts = finalized["facts"]["content"]["text"].get<std::string>();
    EXPECT_NE(facts.find("《中华人民共和国民法典》第六百七十五条规定：“借款人应当按照约定的期限返还借款。”[L1]"), std::string::npos);
    // The case has no description, so the facts keep the placeholder for the course of events.
    EXPECT_NE(facts.find("【待补：案件事实经过】"), std::string::npos);
    EXPECT_EQ(store_.view(kTenant, id)["drafting"]["status"], "completed");
}

TEST_F(DraftingRunsTest, LockedSectionsAreKeptAndOnlyTheOthersAreStreamed) {
    documents::DraftingRuns runs(db_, store_, sources(complaintCase));
    auto id = createComplaint();
    // Version 1 is the base for this patch, which gives the facts the lawyer's text and locks the
    // section.
    store_.patchSections(kTenant, id, 1, {{"facts", json{{"kind", "prose"}, {"text", "律师写的事实"}}, true}}, std::nullopt);
    auto events = streamOf(runs, id, runs.start(kTenant, "u1", id, {}));
    for (const auto& e : events) {
        // A locked section is never started, so it sends no deltas either.
        if (e["type"] == "section.started") {
            EXPECT_NE(e["payload"]["sectionKey"], "facts");
        }
    }
    for (const auto& section : sectionsNow(id)) {
        if (section["key"] == "facts") {
            EXPECT_EQ(section["content"]["text"], "律师写的事实");
        }
    }
}

TEST_F(DraftingRunsTest, AStoppedRunKeepsTheLastGoodVersion) {
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    documents::DraftingRuns runs(db_, store_, sources([&] {
        // The test waits on this promise to know that the run has entered its context stage.
        entered.set_value();
        released.wait();  // the run is in its context stage until the test lets it go
        return complaintCase();
    }));
    auto id = createComplaint();
    auto before = sectionsNow(id);
    auto runId = runs.start(kTenant, "u1", id, {});
    entered.get_future().wait();
    // While the run is active the document is busy, so requireIdle throws.
    EXPECT_THROW(runs.requireIdle(kTenant, id), api::ApiError);
    // The stop comes before the release, so the run is cancelled before it can write a new
    // version.
    runs.stop(kTenant, id, runId);
    release.set_value();
    auto events = streamOf(runs, id, runId);

    EXPECT_EQ(events.back()["payload"]["status"], "stopped");
    // The run reports stopped with RUN_CANCELLED, while the document's drafting state below
    // records the outcome as failed.
    EXPECT_EQ(events.back()["payload"]["errorCode"], "RUN_CANCELLED");
    auto view = store_.view(kTenant, id);
    // No new version is written; version 1 and its sections stay exactly as they were before the
    // run.
    EXPECT_EQ(view["document"]["currentVersionNo"], 1);
    EXPECT_EQ(view["version"]["sections"], before);
    EXPECT_EQ(view["drafting"]["status"], "failed");
    // Once the run has ended, the document counts as idle again.
    EXPECT_NO_THROW(runs.requireIdle(kTenant, id));
}

TEST_F(DraftingRunsTest, AFailedRunKeepsTheLastGoodVersion) {
    // The context stage throws, which ends the run as failed with AI_RUN_FAILED and leaves version
    // 1 current.
    documents::DraftingRuns runs(db_, store_, sources([]() -> documents::DraftingContext { throw std::runtime_error("disk"); }));
    auto id = createComplaint();
    auto events = streamOf(runs, id, runs.start(kTenant, "u1", id, {}));
    EXPECT_EQ(events.back()["payload"]["status"], "failed");
    EXPECT_EQ(events.back()["payload"]["errorCode"], "AI_RUN_FAILED");
    EXPECT_EQ(store_.view(kTenant, id)["document"]["currentVersionNo"], 1);
}

}  // namespace
