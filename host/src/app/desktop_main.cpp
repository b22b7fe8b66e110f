// Start-up of the desktop program: configuration, plug-in services, local commands,
// then the window and its event loop.

#include "app/desktop_main.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/page_bridge.hpp"
#include "app/startup_config.hpp"
#include "bridge/page_script.hpp"
#include "bridge/resources.hpp"
#include "bridge/router.hpp"
#include "bridge/scheme_server.hpp"
#include "commands/dispatcher.hpp"
#include "platform/desktop.hpp"
#include "plugins/basic_plugins.hpp"
#include "plugins/credentials/credentials_plugin.hpp"
#include "plugins/http/http_plugin.hpp"
#include "plugins/updater/updater_plugin.hpp"
#include "plugins/websocket/websocket_plugin.hpp"

namespace tavio::app {

namespace {

constexpr const char* kUsage =
    "用法：\n"
    "  tavio-desktop [--automation]\n"
    "      有图形显示（DISPLAY 或 WAYLAND_DISPLAY）时打开 Tavio律师桌面工作台 窗口；\n"
    "      --automation 允许 WebDriver（WebKitWebDriver）驱动窗口，用于端到端测试。\n"
    "  tavio-desktop invoke <命令> [<JSON 参数>]\n"
    "      在命令行执行一条本地命令（例如 list_local_cases），不需要图形显示；\n"
    "      tavio-desktop invoke --help 列出全部命令，invoke <命令> --help 说明该命令的参数。\n";

bool automationRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) return true;
    }
    const char* env = std::getenv("TAVIO_AUTOMATION");
    return env && std::strcmp(env, "1") == 0;
}

[[noreturn]] void abortStart(const std::string& error) {
    std::cerr << "启动Tavio桌面端失败: " << error << std::endl;
    std::abort();
}

}  // namespace

int runDesktop(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
    }
    if (!platform::displayAvailable()) {
        std::cout << "没有可用的图形显示，无法打开窗口。\n" << kUsage;
        return 0;
    }

    // 1. The static configuration, built on its own thread with a large stack.
    auto config = buildConfigOnLargeStack();
    if (!config) {
        std::cerr << "Tavio: 无法构建应用配置：" << config.message() << std::endl;
        return 101;
    }

    std::vector<std::string> arguments(argv, argv + argc);
    auto desktop = platform::createDesktop(argc, argv);
    if (!desktop) abortStart(desktop.message());
    platform::Desktop& kit = **desktop;

    // The engine outlives the resource table: closing a resource cancels its transfer.
    plugins::http::HttpEngine httpEngine(plugins::http::engineOptionsFor(*config->scope));
    plugins::websocket::WebSocketService websocketService;
    plugins::updater::UpdaterService updaterService({config->settings.updateManifestUrl, config->settings.updatePubkey,
                                                     config->settings.version, plugins::updater::runningProgram()});
    plugins::credentials::TokenStore tokenStore(plugins::credentials::makeLibsecretBackend());
    bridge::SerialWorker credentialsWorker;
    bridge::ResourceTable resources;
    auto page = std::make_shared<WebViewCallbacks>(kit);

    // 3. The local commands run through the command table, the only handler besides
    // the plug-in services.
    bridge::Router router(bridge::LocalCommands{
        [](std::string_view name) { return commands::isLocalCommand(name); },
        [](std::string_view name, const nlohmann::json& args) -> Result<bridge::Value> {
            return commands::dispatch(name, args);
        },
    });

    // 2. The plug-in services, in their order. A command registered twice is a wiring
    // fault that stops start-up here rather than leaving one handler unreachable.
    try {
        plugins::registerDialog(router, kit);
        plugins::http::registerHttp(router, httpEngine, resources, *config->scope);
        plugins::websocket::registerWebsocket(router, websocketService, *config->scope, page);
        plugins::registerOpener(router, kit);
        plugins::updater::registerUpdater(router, updaterService, resources, page);
        plugins::registerProcess(router, arguments);
        plugins::registerApp(router, config->settings.version);
        plugins::registerWindow(router, kit, config->window.label);
        plugins::registerResources(router, resources);
        plugins::credentials::registerCredentials(router, tokenStore, credentialsWorker);
    } catch (const std::logic_error& e) {
        abortStart(e.what());
    }

    bridge::SchemeServer server(*config->assets, config->contentPolicy, router);

    // 4. The window and the event loop; returns when the window is closed.
    platform::WebViewSpec webView;
    webView.scheme = "tavio";
    webView.startPath = "/index.html";
    webView.userScript = std::string(bridge::pageBridgeScript());
    webView.automation = automationRequested(argc, argv);
    auto ran = kit.run(config->window, webView,
                       [&server](const platform::SchemeRequest& request, platform::SchemeResponder respond) {
                           server.handle(request, std::move(respond));
                       });
    // 5. A window kit that fails to run aborts the program.
    if (!ran) abortStart(ran.message());
    return 0;
}

}  // namespace tavio::app
