// The real desktop window under Xvfb, driven through WebDriver: the embedded interface
// loads through the application's scheme with its policy, local and plug-in commands
// answer through the bridge, an HTTP request goes through the host to a loopback server
// standing in for the service, and the window draws nothing over the signed-in page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bridge/content_policy.hpp"
#include "bridge/deployment.hpp"
#include "bridge/http_scope.hpp"
#include "loopback_http_server.hpp"
#include "screen_grab.hpp"
#include "webdriver_client.hpp"

namespace tavio {
namespace {

namespace fs = std::filesystem;
using testing::Connection;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;

class DesktopE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program keeps its registry under the user's data folder: use a fresh one.
        dataHome_ = fs::temp_directory_path() / ("tavio-e2e-" + std::to_string(::getpid()));
        fs::create_directories(dataHome_);
        ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dataHome_.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", dataHome_.c_str(), 1);
        // Keep the test away from the user's own credential store: with no session bus
        // the token store falls back to memory.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=tavio-e2e-no-session-bus", 1);

        // The service stands in on the loopback origin this build was made for.
        const auto service = bridge::parseOrigin(bridge::builtInSettings().serviceBaseUrl);
        if (service && service->scheme == "http" && service->host == "127.0.0.1") {
            service_ = std::make_unique<LoopbackHttpServer>(
                [](const ReceivedRequest& r, Connection& c) {
                    const std::string body = "你好，Tavio " + r.method + " " + r.target + " " + r.body;
                    c.write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nX-Stand-In: yes\r\n"
                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
                },
                service->port);
        }
        session_ = std::make_unique<testing::WebDriverSession>(TAVIO_DESKTOP_PROGRAM,
                                                               std::vector<std::string>{"--automation"});
    }

    static void TearDownTestSuite() {
        if (session_ && session_->ok()) {
            fs::create_directories(TAVIO_E2E_ARTIFACTS);
            std::ofstream(fs::path(TAVIO_E2E_ARTIFACTS) / "desktop-main.png", std::ios::binary)
                << session_->screenshotPng();
        }
        session_.reset();
        service_.reset();
        std::error_code ignored;
        fs::remove_all(dataHome_, ignored);
    }

    void SetUp() override { ASSERT_TRUE(session_->ok()) << session_->error(); }

    // Runs `body` (which ends by calling done(value)) in the page and returns the value.
    static nlohmann::json inPage(const std::string& body) {
        return session_->executeAsync("const done = arguments[arguments.length - 1];"
                                      "const bridge = window.__TAVIO_BRIDGE__;"
                                      "(async () => { " + body + " })().catch(e => done('threw: ' + e));");
    }

    static inline fs::path dataHome_;
    static inline std::unique_ptr<LoopbackHttpServer> service_;
    static inline std::unique_ptr<testing::WebDriverSession> session_;
};

TEST_F(DesktopE2E, TheInterfaceLoadsFromTheEmbeddedAssetsUnderItsPolicy) {
    // The interface has drawn itself (the screenshot at the end shows it).
    EXPECT_EQ(inPage("for (let i = 0; i < 100 && !document.getElementById('root')?.childElementCount; i++)"
                     "  await new Promise(r => setTimeout(r, 100));"
                     "done(document.getElementById('root').childElementCount > 0)"),
              true);
    EXPECT_EQ(session_->title(), "Tavio桌面端");
    EXPECT_EQ(session_->url().rfind("tavio://localhost/", 0), 0u) << session_->url();
    const auto policy = inPage("const r = await fetch('/some/client/route'); "
                               "done([r.headers.get('Content-Security-Policy'), r.headers.get('Content-Type'),"
                               " (await r.text()).includes('<title>Tavio桌面端</title>')]);");
    ASSERT_TRUE(policy.is_array()) << policy.dump();
    EXPECT_EQ(policy[0], bridge::contentSecurityPolicy(bridge::builtInSettings()));
    EXPECT_EQ(policy[1], "text/html; charset=utf-8");
    EXPECT_EQ(policy[2], true);
    // The policy is in force: no string evaluation of scripts.
    EXPECT_EQ(inPage("try { eval('1'); done('evaluated'); } catch (e) { done(e.name); }"), "EvalError");
}

TEST_F(DesktopE2E, TheWindowHasItsSizeAndStopsAtTheMinimum) {
    EXPECT_EQ(session_->execute("return [innerWidth, innerHeight]"), nlohmann::json({1440, 920}));
    session_->setWindowSize(700, 500);
    EXPECT_EQ(inPage("await new Promise(r => setTimeout(r, 300)); done([innerWidth, innerHeight])"),
              nlohmann::json({960, 680}));
    session_->setWindowSize(1440, 920);
}

TEST_F(DesktopE2E, TheBridgeAnswersLocalAndPluginCommands) {
    EXPECT_EQ(inPage("done(bridge.currentWindowLabel)"), "main");
    EXPECT_EQ(inPage("done(await bridge.invoke('plugin:app|version'))"), bridge::builtInSettings().version);
    EXPECT_EQ(inPage("done(await bridge.invoke('list_local_cases'))"), nlohmann::json::array());
    EXPECT_EQ(inPage("try { await bridge.invoke('plugin:dialog|save', {}); done('allowed'); } catch (e) { done(e); }"),
              "命令未获授权：plugin:dialog|save");
    EXPECT_EQ(inPage("try { await bridge.invoke('scan_case_root', {}); done('ok'); } catch (e) { done(typeof e); }"),
              "string");
    // The session token survives in the credential store (or in memory where none is reachable).
    EXPECT_EQ(inPage("await bridge.invoke('plugin:credentials|set_token', {token: 'e2e-token'});"
                     "done(await bridge.invoke('plugin:credentials|get_token'))"),
              "e2e-token");
}

TEST_F(DesktopE2E, AnHttpRequestGoesThroughTheHostPlugin) {
    ASSERT_TRUE(service_ && service_->port() != 0)
        << "the loopback port of the service base URL is taken; stop what listens there";
    const std::string url = service_->url("/api/echo?q=1");
    const auto answer = inPage(
        "const rid = await bridge.invoke('plugin:http|fetch', {clientConfig: {method: 'POST', url: '" + url +
        "', headers: [['Content-Type', 'text/plain']], data: new TextEncoder().encode('体')}});"
        "const head = await bridge.invoke('plugin:http|fetch_send', {rid});"
        "const parts = [];"
        "for (;;) { const chunk = new Uint8Array(await bridge.invoke('plugin:http|fetch_read_body', {rid: head.rid}));"
        "  if (chunk[chunk.length - 1] === 1) break; parts.push(chunk.slice(0, -1)); }"
        "const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0)); let at = 0;"
        "for (const p of parts) { all.set(p, at); at += p.length; }"
        "done({status: head.status, standIn: head.headers.find(h => h[0] === 'X-Stand-In')[1],"
        " text: new TextDecoder().decode(all)});");
    ASSERT_TRUE(answer.is_object()) << answer.dump();
    EXPECT_EQ(answer["status"], 200);
    EXPECT_EQ(answer["standIn"], "yes");
    EXPECT_EQ(answer["text"], "你好，Tavio POST /api/echo?q=1 体");

    const std::string outside = "http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/api/echo";
    EXPECT_EQ(inPage("try { await bridge.invoke('plugin:http|fetch', {clientConfig: {method: 'GET', url: '" + outside +
                     "', headers: [], data: null}}); done('allowed'); } catch (e) { done(e); }"),
              bridge::HttpScope::refusal(outside));
}

TEST_F(DesktopE2E, TheWindowDrawsNothingOverTheSignedInRail) {
    // Signed in as far as the interface can tell: a token in the credential store and a
    // tenant chosen. The service's answers do not matter to the frame's rail.
    ASSERT_EQ(inPage("await bridge.invoke('plugin:credentials|set_token', {token: 'e2e-token'});"
                     "localStorage.setItem('tavio.auth.tenantId', 'e2e-tenant');"
                     "localStorage.setItem('tavio.auth.email', 'e2e@example.com'); done(true)"),
              true);
    session_->navigate(session_->url());
    const auto shown = inPage(
        "for (let i = 0; i < 150 && !document.querySelector('nav.rail button'); i++)"
        "  await new Promise(r => setTimeout(r, 100));"
        "await new Promise(r => setTimeout(r, 800));"  // the frame's entry animation
        "done(document.querySelector('nav.rail button')?.getAttribute('aria-label') ?? 'no rail')");
    ASSERT_EQ(shown, "搜索");
    fs::create_directories(TAVIO_E2E_ARTIFACTS);
    std::ofstream(fs::path(TAVIO_E2E_ARTIFACTS) / "desktop-signed-in.png", std::ios::binary) << session_->screenshotPng();

    // The rail's first button painted one flat colour by the page; on the screen, where the
    // window system composed the title bar and the page, every pixel of it must still be
    // that colour. Window buttons drawn over the page would cover some of them.
    const auto rect = inPage(
        "const button = document.querySelector('nav.rail button');"
        "for (const [name, value] of [['background', '#ff00ff'], ['border', 'none'], ['border-radius', '0'],"
        "  ['outline', 'none'], ['box-shadow', 'none'], ['transition', 'none']])"
        "  button.style.setProperty(name, value, 'important');"
        "for (const child of button.children) child.style.setProperty('visibility', 'hidden', 'important');"
        "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
        "await new Promise(r => setTimeout(r, 300));"
        "const box = button.getBoundingClientRect();"
        "done({width: box.width * devicePixelRatio, height: box.height * devicePixelRatio})");
    ASSERT_TRUE(rect.is_object()) << rect.dump();
    const auto screen = testing::grabScreen();
    inPage("const button = document.querySelector('nav.rail button'); button.removeAttribute('style');"
           "for (const child of button.children) child.removeAttribute('style'); done(true)");
    ASSERT_TRUE(screen) << "the X screen cannot be read";

    auto painted = [](std::uint32_t rgb) {
        const int r = static_cast<int>(rgb >> 16 & 0xff), g = static_cast<int>(rgb >> 8 & 0xff),
                  b = static_cast<int>(rgb & 0xff);
        return r >= 250 && g <= 5 && b >= 250;
    };
    int left = screen->width, top = screen->height, right = -1, bottom = -1;
    for (int y = 0; y < screen->height; ++y) {
        for (int x = 0; x < screen->width; ++x) {
            if (!painted(screen->at(x, y))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "the rail's first button is nowhere on the screen";
    // Edges on fractions of a pixel are blended; the rest of the button shows whole.
    EXPECT_GE(right - left + 1, static_cast<int>(rect["width"].get<double>()) - 1);
    EXPECT_GE(bottom - top + 1, static_cast<int>(rect["height"].get<double>()) - 1);
    int covered = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) covered += painted(screen->at(x, y)) ? 0 : 1;
    }
    EXPECT_EQ(covered, 0) << "pixels of the rail's first button covered at " << left << "," << top << " to " << right
                          << "," << bottom;
}

}  // namespace
}  // namespace tavio
