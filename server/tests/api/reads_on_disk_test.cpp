// Matter reads on a service that keeps its data on disk, where reads go through the pool of
// read connections while the writer works: every answer is whole, stays in its tenant and
// is never older than one given before it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/http_client.hpp"
#include "support/test_server.hpp"

namespace {

using nlohmann::json;

// A signed-in account: its bearer token and the URL prefix of its personal tenant, under which
// every matter path in this test is built.
struct User {
    std::string token, tenant;
};

// Sends one request with a JSON content type, and a bearer header only when the token is
// non-empty; a null body sends no body at all. A wrong status is recorded as a non-fatal failure
// and the answer is still returned. A body that is not JSON parses to a discarded value instead of
// throwing, and an empty body gives null.
json call(tavio::testing::HttpClient& client, const std::string& method, const std::string& path, const json& body,
          const std::string& token, long status) {
    std::vector<std::string> headers = {"Content-Type: application/json"};
    if (!token.empty()) headers.push_back("Authorization: Bearer " + token);
    std::string text = body.dump();
    auto answer = client.send(method, path, headers, body.is_null() ? nullptr : &text);
    EXPECT_EQ(answer.status, status) << method << " " << path << ": " << answer.body;
    return answer.body.empty() ? json() : json::parse(answer.body, nullptr, false);
}

// Registers the way a person would: the verification id from the first answer and the newest
// registration code in the server's outbox go into the user creation, then a password sign-in
// gives the token. A missing code becomes an empty string, so the creation's status check fails
// instead of the test crashing.
User signUp(tavio::testing::TestServer& server, const std::string& email) {
    tavio::testing::HttpClient client(server.origin());
    auto verification = call(client, "POST", "/api/iam/email-verifications", {{"email", email}, {"purpose", "registration"}}, "", 201);
    auto code = server.outbox().lastCode(email, tavio::iam::OutgoingMail::Kind::RegistrationCode).value_or("");
    auto user = call(client, "POST", "/api/iam/users",
                     {{"email", email}, {"verificationId", verification["verificationId"]}, {"code", code},
                      {"password", "a-long-test-password"}}, "", 201);
    auto session = call(client, "POST", "/api/iam/sessions",
                        {{"email", email}, {"method", "password"}, {"password", "a-long-test-password"}}, "", 200);
    return {session["token"], "/api/main/tenants/" + user["personalTenantId"].get<std::string>()};
}

TEST(ReadsOnDisk, ListsAndDetailsStayWholeAndInTheirTenantWhileMattersChange) {
    // Named by process id so two runs at once keep apart, and wiped first so matters left by an
    // earlier run cannot change the totals below.
    auto dataDir = std::filesystem::temp_directory_path() / ("tavio-reads-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    {
        // The inner scope stops the server before its directory is removed.
        tavio::testing::TestServer server({.dataDir = dataDir});
        auto alice = signUp(server, "alice@example.com");
        auto mallory = signUp(server, "mallory@example.com");
        tavio::testing::HttpClient setup(server.origin());
        std::set<std::string> alices;
        std::vector<json> matters;
        for (int i = 0; i < 25; ++i) {
            auto answer = call(setup, "POST", alice.tenant + "/matters",
                               {{"title", "张某" + std::to_string(i) + "诉某公司买卖合同纠纷"}, {"caseType", "civil"}, {"role", "plaintiff"}},
                               alice.token, 201);
            alices.insert(answer["matter"]["id"].get<std::string>());
            matters.push_back(answer["matter"]);
        }
        auto theirs = call(setup, "POST", mallory.tenant + "/matters",
                           {{"title", "张某诉王某借款合同纠纷"}, {"caseType", "civil"}, {"role", "plaintiff"}}, mallory.token, 201);
        std::string malloryMatter = theirs["matter"]["id"];

        // One client renames alice's matters (the search text still matches) while others read.
        std::atomic<bool> writing{true};
        // Each PATCH sends the version from the previous answer, and the matter is replaced by
        // that answer so the next round carries the new version. Three rounds append the same
        // suffix three times, which is what the final keyword search counts.
        std::thread writer([&] {
            tavio::testing::HttpClient client(server.origin());
            for (int round = 0; round < 3; ++round) {
                for (auto& m : matters) {
                    auto answer = call(client, "PATCH", alice.tenant + "/matters/" + m["id"].get<std::string>(),
                                       {{"title", m["title"].get<std::string>() + "改"}, {"version", m["version"]}},
                                       alice.token, 200);
                    m = answer["matter"];
                }
            }
            writing = false;
        });
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
            readers.emplace_back([&] {
                tavio::testing::HttpClient client(server.origin());
                int reads = 0;
                std::int64_t renamedThrice = 0;
                // Readers keep going while the writer runs and still make at least five passes if
                // the writer finished first.
                while (writing || reads < 5) {
                    ++reads;
                    // Matches read once are kept until the next change: an answer never goes
                    // back to fewer matches than one read before it.
                    auto renamed = call(client, "GET", alice.tenant + "/matters?pageSize=20&keyword=%E6%94%B9%E6%94%B9%E6%94%B9",
                                        json(), alice.token, 200);
                    EXPECT_GE(renamed["total"].get<std::int64_t>(), renamedThrice);
                    renamedThrice = renamed["total"];
                    // No keyword, then two keywords that every one of alice's titles contains
                    // before and after renaming, so each search totals 25. With 20 per page, page
                    // 2 holds the last 5, and every id on it must be one of alice's.
                    for (const char* keyword : {"", "&keyword=%E5%90%88%E5%90%8C%E7%BA%A0%E7%BA%B7", "&keyword=%E5%BC%A0%E6%9F%90"}) {
                        auto page = call(client, "GET", alice.tenant + "/matters?current=2&pageSize=20" + std::string(keyword),
                                         json(), alice.token, 200);
                        EXPECT_EQ(page["total"], 25);
                        EXPECT_EQ(page["records"].size(), 5u);
                        for (const auto& m : page["records"]) EXPECT_TRUE(alices.count(m["id"].get<std::string>()));
                        // mallory's tenant, under the same filters, shows only her one matter.
                        auto own = call(client, "GET", mallory.tenant + "/matters?pageSize=20" + std::string(keyword), json(),
                                        mallory.token, 200);
                        EXPECT_EQ(own["total"], 1);
                        EXPECT_EQ(own["records"][0]["id"], malloryMatter);
                    }
                    const auto& some = *alices.begin();
                    EXPECT_EQ(call(client, "GET", alice.tenant + "/matters/" + some, json(), alice.token, 200)["matter"]["id"], some);
                    // Reading another tenant's matter by id, or listing a tenant the token does
                    // not belong to, answers 404 in every direction tried.
                    call(client, "GET", mallory.tenant + "/matters/" + some, json(), mallory.token, 404);
                    call(client, "GET", alice.tenant + "/matters/" + malloryMatter, json(), alice.token, 404);
                    call(client, "GET", alice.tenant + "/matters", json(), mallory.token, 404);
                }
            });
        }
        // The final check runs only after all threads have joined, when every matter has been
        // renamed three times.
        writer.join();
        for (auto& t : readers) t.join();
        // "改改改": every matter after the third round.
        auto renamed = call(setup, "GET", alice.tenant + "/matters?pageSize=20&keyword=%E6%94%B9%E6%94%B9%E6%94%B9", json(),
                            alice.token, 200);
        EXPECT_EQ(renamed["total"], 25);
    }
    std::filesystem::remove_all(dataDir);
}

}  // namespace
