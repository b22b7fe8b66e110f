/*
 * Tests origin parsing, the HTTP scope built from DeploymentSettings, and the
 * Content-Security-Policy text derived from the same settings. parseOrigin reduces a URL to
 * scheme, host and port, or refuses it. HttpScope admits a URL only when its parsed origin exactly
 * equals an allowed one. The policy lists those same origins, plus the websocket form of the
 * service origin.
 */
#include <gtest/gtest.h>

#include "bridge/content_policy.hpp"
#include "bridge/http_scope.hpp"

namespace tavio::bridge {
namespace {

// In this scope, the first two fields become the allowed origins, and the policy below shows the
// same two.
DeploymentSettings production() {
    return {"https://api.tavio.cn/", "https://files.tavio.cn", "https://files.tavio.cn/desktop/latest.json", "", "0.1.2"};
}

TEST(OriginTest, ReadsAndRefuses) {
    struct Case {
        const char* url;
        bool ok;
        const char* text;
    };
    // Normalisation is shown by the accepted cases: the host is lowercased, the default port 443
    // is dropped, a trailing dot is removed, and IPv6 brackets are kept. The refused cases are:
    // user information before the host, port 0, ports above 65535, a non-numeric port, an empty
    // host, a missing "//", a non-hierarchical scheme, and a backslash or space in the host.
    const Case cases[] = {
        {"https://API.Tavio.cn/v1/x?y=1", true, "https://api.tavio.cn"},
        {"https://api.tavio.cn:443/", true, "https://api.tavio.cn"},
        {"http://127.0.0.1:8787", true, "http://127.0.0.1:8787"},
        {"http://[::1]:9000/a", true, "http://[::1]:9000"},
        {"https://api.tavio.cn.", true, "https://api.tavio.cn"},
        {"https://evil.cn@api.tavio.cn/", false, ""},  // user information disguises the host
        {"https://api.tavio.cn:0/", false, ""},
        {"https://api.tavio.cn:70000/", false, ""},
        {"https://api.tavio.cn:44x/", false, ""},
        {"https:///path", false, ""},
        {"api.tavio.cn/path", false, ""},
        {"mailto:a@b.cn", false, ""},
        {"https://api\\.tavio.cn/", false, ""},
        {"https://a b.cn/", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto origin = parseOrigin(c.url);
        ASSERT_EQ(origin.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(origin->text(), c.text);
        }
    }
}

TEST(HttpScopeTest, AllowsExactlyTheServiceAndStorageOrigins) {
    const HttpScope scope = HttpScope::fromSettings(production());
    struct Case {
        const char* url;
        bool allowed;
    };
    // Scheme, host and port must all match. A different port, the parent domain, a longer host
    // that starts with the allowed one, and user information naming the allowed host all fail. An
    // empty string is refused rather than treated as a relative URL.
    const Case cases[] = {
        {"https://api.tavio.cn/api/iam/login", true},
        {"https://api.tavio.cn", true},
        {"https://API.TAVIO.CN:443/x", true},
        {"https://files.tavio.cn/bucket/a.pdf?sig=1", true},
        {"http://api.tavio.cn/api/iam/login", false},        // scheme differs
        {"https://api.tavio.cn:8443/api/iam/login", false},  // port differs
        {"https://tavio.cn/api/iam/login", false},           // parent domain
        {"https://api.tavio.cn.evil.cn/api/iam/login", false},
        {"https://evil.cn/api/iam/login", false},            // valid path, other host
        {"https://api.tavio.cn@evil.cn/", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(scope.allows(c.url), c.allowed);
    }
    // Websocket URLs are checked against the service origin with its scheme swapped, https to wss.
    // So ws, plain https and any other host are refused.
    EXPECT_TRUE(scope.allowsWebsocket("wss://api.tavio.cn/api/ai/speech/stream"));
    EXPECT_FALSE(scope.allowsWebsocket("ws://api.tavio.cn/api/ai/speech/stream"));
    EXPECT_FALSE(scope.allowsWebsocket("https://api.tavio.cn/api/ai/speech/stream"));
    EXPECT_FALSE(scope.allowsWebsocket("wss://evil.cn/api/ai/speech/stream"));
}

TEST(HttpScopeTest, LocalBuildAllowsTheLoopbackServiceOnly) {
    DeploymentSettings local{"http://127.0.0.1:8787", "http://127.0.0.1:8787", "", "", "0.1.2"};
    const HttpScope scope = HttpScope::fromSettings(local);
    EXPECT_EQ(scope.origins().size(), 1u);
    EXPECT_TRUE(scope.allows("http://127.0.0.1:8787/api/main/matters"));
    EXPECT_FALSE(scope.allows("http://127.0.0.1:8788/api/main/matters"));
    EXPECT_FALSE(scope.allows("http://localhost:8787/api/main/matters"));
    EXPECT_TRUE(scope.allowsWebsocket("ws://127.0.0.1:8787/api/ai/speech/stream"));
}

TEST(ContentPolicyTest, FollowsTheDeploymentSettings) {
    // connect-src gets a websocket entry only for the service origin. The storage origin appears
    // once, as https.
    EXPECT_EQ(contentSecurityPolicy(production()),
              "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob:; font-src 'self' data:; "
              "connect-src 'self' https://api.tavio.cn wss://api.tavio.cn https://files.tavio.cn; "
              "media-src 'self' blob:");
    DeploymentSettings local{"http://127.0.0.1:8787", "http://127.0.0.1:8787", "", "", "0.1.2"};
    const std::string policy = contentSecurityPolicy(local);
    // With the two URLs identical, the origin appears once, and the ws form follows it directly.
    EXPECT_NE(policy.find("connect-src 'self' http://127.0.0.1:8787 ws://127.0.0.1:8787;"), std::string::npos);
}

}  // namespace
}  // namespace tavio::bridge
