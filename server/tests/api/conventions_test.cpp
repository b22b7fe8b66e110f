// The shared conventions below the network: URL decoding, route matching, static files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "api/api_error.hpp"
#include "api/router.hpp"
#include "api/static_files.hpp"
#include "api/url.hpp"
#include "api/validation.hpp"
#include "storage/database.hpp"

namespace {

using namespace tavio::api;

// Each case gives the input, whether plus means space, and the expected result, with nullopt where
// the input must be refused.
TEST(PercentDecode, DecodesAndRefusesMalformedEscapes) {
    struct Case {
        const char* in;
        bool plusIsSpace;
        std::optional<std::string> out;
    } cases[] = {
        {"abc", false, "abc"},
        {"a%2Fb", false, "a/b"},
        {"%E6%81%92", false, "恒"},
        {"a+b", false, "a+b"},
        {"a+b", true, "a b"},
        {"%", false, std::nullopt},
        {"%4", false, std::nullopt},
        {"%zz", false, std::nullopt},
        {"a%00b", false, std::nullopt},  // NUL never reaches a handler
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(percentDecode(c.in, c.plusIsSpace), c.out);
    }
}

TEST(ParseQuery, KeepsOrderAndDropsUndecodablePairs) {
    // The query holds a value joined by plus, an empty segment between the two ampersands, a value
    // with a bad escape, and a bare key.
    auto pairs = parseQuery("q=%E6%81%92+%E8%BF%9C&limit=5&&bad=%zz&flag");
    // Three pairs survive: the empty segment and the pair with the bad escape are dropped, and the
    // bare flag becomes a key with an empty value.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"q", "恒 远"}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"limit", "5"}));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"flag", ""}));
}

// Operations of a made-up service: the router takes any operation, the contract's or these.
constexpr Operation kById{"byId", Method::Get, "/api/main/things/{thingId}", "main", false, "", false};
// Sharing its prefix with kById lets the routing test show that a literal segment wins over a
// parameter.
constexpr Operation kLiteral{"literal", Method::Get, "/api/main/things/special", "main", false, "", false};
constexpr Operation kCreate{"create", Method::Post, "/api/main/things", "main", false, "", false};
constexpr Operation kScoped{"scoped", Method::Get, "/api/main/tenants/{tenantId}/things", "main", true, "", false};
// kAgain differs from kById only by its parameter name, so the two templates match exactly the
// same paths.
constexpr Operation kAgain{"again", Method::Get, "/api/main/things/{other}", "main", false, "", false};
// kTeams has no tenantId segment, and registering it with Member access is expected to throw.
constexpr Operation kTeams{"open", Method::Get, "/api/iam/teams/{teamId}", "iam", false, "", false};
// kUpload is only ever registered with rawBody set.
constexpr Operation kUpload{"upload", Method::Post, "/api/storage/forms", "storage", false, "", false};
constexpr Operation kBoom{"boom", Method::Get, "/api/ai/boom", "ai", false, "", false};
constexpr Operation kMake{"make", Method::Post, "/api/main/makes", "main", false, "", false};
// Routes added with kPublic answer without a token, whereas the routes added below without options
// must answer 401 when no token is sent.
const RouteOptions kPublic{.access = Access::Public};

// Accepts only the token "good" and knows only tenant t1, so every other token counts as stale and
// every other tenant has no membership.
class NobodyAuthenticator : public Authenticator {
public:
    std::optional<Principal> authenticate(std::string_view token) override {
        if (token == "good") return Principal{"u1", "u1@example.test", "s1"};
        return std::nullopt;
    }
    std::optional<Membership> membership(const Principal&, std::string_view tenantId) override {
        if (tenantId == "t1") return Membership{"t1", "member", "team"};
        return std::nullopt;
    }
};

// The in-memory database is given only the idempotency store's schema, because the store is the
// only part of these tests that needs tables.
const tavio::storage::Schema kSchemas[] = {IdempotencyStore::schema()};

class RouterTest : public ::testing::Test {
protected:
    // Members are built in declaration order (auth, db, idempotency, router), and these
    // initializers rely on that order: the store needs the database, and the router needs both the
    // authenticator and the store.
    RouterTest() : db(":memory:", kSchemas), idempotency(db), router(auth, idempotency) {
        // Each echo route answers with its own name and its decoded path parameters, so a case can
        // tell which template matched and what that template captured.
        auto echo = [](std::string name) {
            return [name](Call& call) {
                nlohmann::json params = nlohmann::json::object();
                for (const auto& [k, v] : call.params) params[k] = v;
                return ok({{"route", name}, {"params", params}});
            };
        };
        RouteTable table;
        table.add(kById, kPublic, echo("byId"));
        table.add(kLiteral, kPublic, echo("literal"));
        table.add(kCreate, echo("create"));
        table.add(kScoped, echo("scoped"));
        router.add(std::move(table));
    }

    // Despite its name it takes any method, and an empty token sends no Authorization header.
    Response get(std::string path, Method method = Method::Get, std::string token = "") {
        Request r;
        r.method = method;
        r.path = std::move(path);
        if (!token.empty()) r.headers.emplace_back("authorization", "Bearer " + token);
        return router.dispatch(r);
    }

    NobodyAuthenticator auth;
    tavio::storage::Database db;
    IdempotencyStore idempotency;
    Router router;
};

TEST_F(RouterTest, MatchesTemplatesAndChecksAccess) {
    struct Case {
        const char* path;
        Method method;
        const char* token;
        int status;
        const char* route;  // expected route, when answered 200
    } cases[] = {
        {"/api/main/things/special", Method::Get, "", 200, "literal"},  // a literal wins over a parameter
        {"/api/main/things/abc", Method::Get, "", 200, "byId"},
        {"/api/main/things/a%2Fb", Method::Get, "", 200, "byId"},  // an encoded "/" stays in its segment
        {"/api/main/things/abc", Method::Head, "", 200, "byId"},   // HEAD is answered by GET
        {"/api/main/things/abc/more", Method::Get, "", 404, nullptr},
        {"/api/main/things/abc", Method::Delete, "", 405, nullptr},
        {"/api/main/things/%zz", Method::Get, "", 404, nullptr},
        {"/api/main/things", Method::Post, "", 401, nullptr},
        {"/api/main/things", Method::Post, "stale", 401, nullptr},
        {"/api/main/things", Method::Post, "good", 200, "create"},
        {"/api/main/tenants/t1/things", Method::Get, "good", 200, "scoped"},
        {"/api/main/tenants/t2/things", Method::Get, "good", 404, nullptr},  // not a member
        {"/api/main/tenants/t1/things", Method::Get, "", 401, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = get(c.path, c.method, c.token);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Every answer, success or error, must be JSON, and an error must carry a string code and
        // a string message.
        auto body = nlohmann::json::parse(r.body);
        if (c.route) {
            EXPECT_EQ(body["route"], c.route);
        } else {
            EXPECT_TRUE(body["code"].is_string());
            EXPECT_TRUE(body["message"].is_string());
        }
    }
    // The escaped slash counts as part of one segment while matching, and the handler still
    // receives thingId decoded as a/b.
    EXPECT_EQ(nlohmann::json::parse(get("/api/main/things/a%2Fb").body)["params"]["thingId"], "a/b");
}

TEST_F(RouterTest, RefusesAmbiguousAndUncheckedTables) {
    RouteTable twice;
    twice.add(kAgain, kPublic, [](Call&) { return ok({}); });
    // Because kAgain cannot be told apart from the existing kById, adding it must throw.
    EXPECT_THROW(router.add(std::move(twice)), std::logic_error);

    RouteTable unchecked;
    // Member access on a path with no tenantId leaves no tenant to check membership against, so
    // the table is refused when added.
    unchecked.add(kTeams, {.access = Access::Member}, [](Call&) { return ok({}); });
    EXPECT_THROW(router.add(std::move(unchecked)), std::logic_error);
}

TEST_F(RouterTest, OnlyRawBodyRoutesTakeBodiesThatAreNotJson) {
    RouteTable uploads;
    uploads.add(kUpload, {.access = Access::Public, .rawBody = true},
                [](Call& call) { return ok({{"received", call.request.body.size()}}); });
    router.add(std::move(uploads));

    Request form;
    form.method = Method::Post;
    form.path = "/api/storage/forms";
    form.headers.emplace_back("content-type", "multipart/form-data; boundary=x");
    form.body = "--x\r\ncontent\r\n--x--\r\n";
    auto r = router.dispatch(form);
    // The multipart body reaches the raw-body handler unchanged, as the byte count it echoes
    // shows.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(nlohmann::json::parse(r.body)["received"], form.body.size());

    form.path = "/api/main/things";
    form.headers.emplace_back("authorization", "Bearer good");
    // The same multipart body sent to an ordinary JSON route, now with a valid token so that
    // access passes, is refused as an unsupported media type.
    EXPECT_EQ(router.dispatch(form).status, 415);
}

TEST_F(RouterTest, AHandlerFailureIsAnswered500WithoutDetail) {
    RouteTable failing;
    // The exception text holds a filesystem path, which must not appear in the answer.
    failing.add(kBoom, kPublic, [](Call&) -> Response { throw std::runtime_error("disk on fire at /secret/path"); });
    router.add(std::move(failing));
    auto r = get("/api/ai/boom");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(r.body)["code"], "INTERNAL_ERROR");
}

// On the first request the handler writes a row and then throws. The row and any stored answer
// must vanish together, and a later success must be replayed rather than run again.
TEST_F(RouterTest, AnIdempotentCreationAndItsStoredAnswerAreOneTransaction) {
    db.lock().exec("CREATE TABLE made (n INTEGER)");
    int runs = 0;
    bool failAfterWriting = true;
    RouteTable table;
    // idempotencyMember names the body field "key", which carries k1 in every request below.
    table.add(kMake, {.idempotencyMember = "key"}, [&](Call&) {
        ++runs;
        db.lock().query("INSERT INTO made (n) VALUES (?)").with(runs).run();
        // Throwing after the insert checks that the refusal undoes the write made in the same
        // transaction.
        if (failAfterWriting) throw ApiError::conflict("REFUSED", "不能创建");
        return created({{"run", runs}});
    });
    router.add(std::move(table));
    auto make = [&] {
        Request r;
        r.method = Method::Post;
        r.path = "/api/main/makes";
        r.headers = {{"authorization", "Bearer good"}, {"content-type", "application/json"}};
        r.body = R"({"key": "k1"})";
        return router.dispatch(r);
    };
    auto rows = [&] {
        auto connection = db.lock();
        auto q = connection.query("SELECT COUNT(*) FROM made");
        q.next();
        return q.integer(0);
    };

    EXPECT_EQ(make().status, 409);
    EXPECT_EQ(rows(), 0);  // the failed creation left nothing behind, and no stored answer
    failAfterWriting = false;
    // This retry with the same key runs the handler again, because the refusal stored no answer.
    auto first = make();
    EXPECT_EQ(first.status, 201);
    // The repeat returns the stored status and body without calling the handler, so runs stays at
    // 2 and the table holds one row.
    auto repeat = make();
    EXPECT_EQ(repeat.status, 201);
    EXPECT_EQ(repeat.body, first.body);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rows(), 1);
}

class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes from sharing a folder, and the folder is
        // wiped first in case an earlier run left it behind.
        base = std::filesystem::temp_directory_path() / ("tavio-static-" + std::to_string(::getpid()));
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base / "dist/assets");
        write(base / "dist/index.html", "<html>app</html>");
        write(base / "dist/assets/app-1234.js", "console.log(1)");
        // A dot file, a file outside dist and a symlink that points out of dist are the cases the
        // server must refuse.
        write(base / "dist/.env", "SECRET=1");
        write(base / "outside.txt", "private");
        std::filesystem::create_symlink(base / "outside.txt", base / "dist/link.txt");
    }
    void TearDown() override { std::filesystem::remove_all(base); }
    static void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

    std::filesystem::path base;
};

TEST_F(StaticFilesTest, ServesOnlyFilesInsideTheFolder) {
    StaticFiles files(base / "dist");
    struct Case {
        const char* path;
        int status;
        const char* servedFile;  // relative to dist, when served
    } cases[] = {
        {"/", 200, "index.html"},
        {"/assets/app-1234.js", 200, "assets/app-1234.js"},
        {"/cases/42", 200, "index.html"},  // an interface route falls back to the page
        {"/assets/missing.js", 404, nullptr},
        {"/../outside.txt", 404, nullptr},
        {"/assets/..%2F..%2Foutside.txt", 404, nullptr},
        {"/%2e%2e/outside.txt", 404, nullptr},
        {"/.env", 404, nullptr},
        {"/link.txt", 404, nullptr},  // a link out of the folder is not followed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Request r;
        r.path = c.path;
        auto answer = files.serve(r);
        EXPECT_EQ(answer.status, c.status);
        if (c.servedFile) {
            ASSERT_TRUE(answer.filePath.has_value());
            // Both paths are compared in canonical form, so the served path must resolve to
            // exactly that file inside dist.
            EXPECT_EQ(std::filesystem::path(*answer.filePath),
                      std::filesystem::canonical(base / "dist" / c.servedFile));
        } else {
            EXPECT_FALSE(answer.filePath.has_value());
        }
    }
}

}  // namespace

namespace {

// Valid characters pass unchanged, while control characters, C1 controls and bytes that are not
// UTF-8 become escapes that cannot start or rewrite a console line.
TEST(Printable, EscapesWhatCouldFakeAConsoleLine) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"团队 A", "团队 A"},
        {"a\nb", "a\\x0Ab"},
        {"\x1b[2J", "\\x1B[2J"},
        {"x\r[注册验证码]", "x\\x0D[注册验证码]"},
        {"\xC2\x9B" "31m", "\\u009B31m"},  // C1 control sequence introducer
        {"\xFF\xFE", "\\xFF\\xFE"},       // not UTF-8
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases) {
        // The trace shows the expected, escaped text, because some inputs, such as the
        // screen-clearing sequence, would disturb the console if printed raw.
        SCOPED_TRACE(c.out);
        EXPECT_EQ(printable(c.in), c.out);
    }
}

}  // namespace
