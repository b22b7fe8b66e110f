// The folder import in the real desktop window under Xvfb, against the real local service:
// a lawyer's case tree on disk is chosen in the host's folder dialog (driven with xdotool
// as a user would type it), scanned, reviewed, registered, and its matters created in the
// cloud; they then show in the case list with their folders bound in the local registry.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

#include "bridge/deployment.hpp"
#include "bridge/origin.hpp"
#include "local_service.hpp"
#include "webdriver_client.hpp"

namespace tavio {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDialogTitle = "选择在办案件的根文件夹";

// Runs xdotool with `args`; its standard output when `output` is given.
bool xdotool(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string command = "xdotool";
    for (const auto& arg : args) {
        std::string quoted;
        for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " '" + quoted + "'";
    }
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[256];
    std::string text;
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    const int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The X window of the visible folder dialog, or empty.
std::string dialogWindow() {
    std::string found;
    if (!xdotool({"search", "--onlyvisible", "--name", std::string("^") + kDialogTitle + "$"}, &found)) return {};
    return found.substr(0, found.find('\n'));
}

// Waits for `probe` to hold, checking every 100 ms for at most `seconds`.
template <typename Probe>
bool waitUntil(Probe probe, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!probe()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A small tree as lawyers keep them: case folders directly under the root, one named
// "年份-案由-当事人" holding only files, a templates folder, and a year folder of cases.
void writeCaseTree(const fs::path& root) {
    writeFile(root / "张三诉李四买卖合同纠纷" / "起诉状.docx", "起诉状 原告张三 被告李四");
    writeFile(root / "张三诉李四买卖合同纠纷" / "证据目录.docx", "证据目录");
    writeFile(root / "张三诉李四买卖合同纠纷" / "买卖合同.pdf", "买卖合同");
    writeFile(root / "2023-刑事-赵六涉嫌诈骗罪辩护" / "辩护词.docx", "辩护词");
    writeFile(root / "2023-刑事-赵六涉嫌诈骗罪辩护" / "起诉书.pdf", "起诉书");
    writeFile(root / "模板" / "起诉状模板.docx", "起诉状模板");
    writeFile(root / "模板" / "答辩状模板.docx", "答辩状模板");
    writeFile(root / "2024" / "王五诉华信公司劳动争议" / "起诉状.docx", "起诉状 原告王五");
    writeFile(root / "2024" / "王五诉华信公司劳动争议" / "劳动合同.pdf", "劳动合同");
    writeFile(root / "2024" / "孙七诉周八民间借贷纠纷" / "答辩状.docx", "答辩状 被告周八");
    writeFile(root / "2024" / "孙七诉周八民间借贷纠纷" / "借条.pdf", "借条");
}

class DesktopImportE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = fs::temp_directory_path() / ("tavio-import-e2e-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_);
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=tavio-e2e-no-session-bus", 1);
        // Without recent files the chooser opens on a folder, where a typed location is chosen
        // (in its recent-files view a typed folder cannot be chosen).
        writeFile(home_ / "config" / "gtk-3.0" / "settings.ini", "[Settings]\ngtk-recent-files-enabled=false\n");
        root_ = home_ / "cases";
        writeCaseTree(root_);

        const auto origin = bridge::parseOrigin(bridge::builtInSettings().serviceBaseUrl);
        if (!origin || origin->scheme != "http" || origin->host != "127.0.0.1") return;  // nothing to run against
        service_ = std::make_unique<testing::LocalService>(TAVIO_SERVER_PROGRAM, origin->port, home_ / "service");
        if (!service_->ok()) return;
        token_ = service_->registerAndSignIn("import-desktop@example.com", "import-pass-1");
        const auto tenants = service_->call("GET", "/api/iam/users/me/tenants", nullptr, token_);
        if (tenants.body.is_array() && !tenants.body.empty()) tenantId_ = tenants.body[0].value("id", "");
        session_ = std::make_unique<testing::WebDriverSession>(TAVIO_DESKTOP_PROGRAM,
                                                               std::vector<std::string>{"--automation"});
    }

    static void TearDownTestSuite() {
        if (session_ && session_->ok()) {
            fs::create_directories(TAVIO_E2E_ARTIFACTS);
            std::ofstream(fs::path(TAVIO_E2E_ARTIFACTS) / "desktop-import.png", std::ios::binary)
                << session_->screenshotPng();
        }
        session_.reset();
        service_.reset();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    void SetUp() override {
        ASSERT_TRUE(service_) << "the service base URL of this build is not a loopback http origin";
        ASSERT_TRUE(service_->ok()) << service_->error();
        ASSERT_FALSE(tenantId_.empty()) << service_->error();
        ASSERT_TRUE(session_->ok()) << session_->error();
    }

    // Runs `body` (which ends by calling done(value)) in the page, with helpers: until(probe)
    // waits for a condition, button(name) finds a button by its text or label.
    static nlohmann::json inPage(const std::string& body) {
        return session_->executeAsync(
            "const done = arguments[arguments.length - 1];"
            "const bridge = window.__TAVIO_BRIDGE__;"
            "const until = async (probe, ms = 20000) => { const end = Date.now() + ms;"
            "  for (;;) { const value = probe(); if (value) return value;"
            "    if (Date.now() > end) throw new Error('waited in vain for ' + probe);"
            "    await new Promise(r => setTimeout(r, 100)); } };"
            "const button = (name) => [...document.querySelectorAll('button')].find(b =>"
            "  b.textContent.trim() === name || b.getAttribute('aria-label') === name);"
            "(async () => { " + body + " })().catch(e => done('threw: ' + e));");
    }

    static nlohmann::json matters() {
        return service_->call("GET", "/api/main/tenants/" + tenantId_ + "/matters?current=1&pageSize=100", nullptr,
                              token_)
            .body["records"];
    }

    static inline fs::path home_;
    static inline fs::path root_;
    static inline std::string token_;
    static inline std::string tenantId_;
    static inline std::unique_ptr<testing::LocalService> service_;
    static inline std::unique_ptr<testing::WebDriverSession> session_;
};

TEST_F(DesktopImportE2E, ACaseTreeChosenInTheFolderDialogBecomesMattersInTheCaseList) {
    // Signed in with a real session of the service.
    ASSERT_EQ(inPage("await bridge.invoke('plugin:credentials|set_token', {token: '" + token_ + "'});"
                     "localStorage.setItem('tavio.auth.tenantId', '" + tenantId_ + "');"
                     "localStorage.setItem('tavio.auth.email', 'import-desktop@example.com'); done(true)"),
              true);
    session_->navigate(session_->url());
    ASSERT_EQ(inPage("await until(() => button('导入')); button('导入').click();"
                     "await until(() => button('选择文件夹并扫描'));"
                     "button('选择文件夹并扫描').click(); done(true)"),
              true);

    // The host's folder dialog: the location typed in as a user would, then accepted.
    std::string dialog;
    ASSERT_TRUE(waitUntil([&] { return !(dialog = dialogWindow()).empty(); }, 20)) << "no folder dialog appeared";
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", dialog}));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+l"}));
    // The trailing "/" takes the chooser into the folder, which it then accepts. When the
    // chooser's completion list is up, the first Return only closes the list: press it again.
    ASSERT_TRUE(xdotool({"type", "--delay", "20", root_.string() + "/"}));
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        ASSERT_TRUE(xdotool({"key", "Return"}));
        closed = waitUntil([] { return dialogWindow().empty(); }, 4);
    }
    ASSERT_TRUE(closed) << "the folder dialog stayed open";

    // The review: what the scan found, row by row.
    const auto candidates = inPage(
        "await until(() => document.querySelector('table[aria-label=\"案件候选\"]'));"
        "done([...document.querySelectorAll('[data-testid=import-candidate]')].map(row => ({"
        "  name: row.querySelector('input[aria-label=\"案件名称\"]').value,"
        "  folder: row.querySelector('.import-folder').textContent,"
        "  role: row.querySelector('input[aria-label$=\"的代理角色\"]').value,"
        "  status: row.querySelector('[data-testid=import-status]').textContent,"
        "  selected: row.querySelector('input[type=checkbox]').checked})))");
    ASSERT_TRUE(candidates.is_array()) << candidates.dump();
    std::map<std::string, nlohmann::json> byFolder;
    for (const auto& candidate : candidates) byFolder[candidate["folder"].get<std::string>()] = candidate;
    // Every folder directly under the root is accounted for; the year folder's cases are found below it.
    for (const char* folder : {"张三诉李四买卖合同纠纷", "2023-刑事-赵六涉嫌诈骗罪辩护", "模板", "王五诉华信公司劳动争议",
                               "孙七诉周八民间借贷纠纷"}) {
        EXPECT_TRUE(byFolder.count(folder)) << folder << " is missing from " << candidates.dump(1);
    }
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(byFolder["张三诉李四买卖合同纠纷"]["role"], "原告代理");
    EXPECT_EQ(byFolder["王五诉华信公司劳动争议"]["role"], "原告代理");
    EXPECT_EQ(byFolder["孙七诉周八民间借贷纠纷"]["role"], "被告代理");
    EXPECT_EQ(byFolder["2023-刑事-赵六涉嫌诈骗罪辩护"]["role"], "刑事辩护");

    // The lawyer's review: the templates folder is no case, the criminal defence is; then create.
    const auto chosen = inPage(
        "const rows = () => [...document.querySelectorAll('[data-testid=import-candidate]')];"
        "const folder = (row) => row.querySelector('.import-folder').textContent;"
        "for (const row of rows()) {"
        "  const box = row.querySelector('input[type=checkbox]');"
        "  if (box.checked !== (folder(row) !== '模板')) box.click(); }"
        "await until(() => rows().every(row => row.querySelector('input[type=checkbox]').checked === (folder(row) !== '模板')));"
        "const names = rows().filter(row => folder(row) !== '模板')"
        "  .map(row => [folder(row), row.querySelector('input[aria-label=\"案件名称\"]').value]);"
        "const create = await until(() => { const b = button('确认并创建 ' + names.length + ' 个案件'); return b && !b.disabled && b; });"
        "create.click();"
        "const complete = await until(() => document.querySelector('[data-testid=import-complete]'), 25000);"
        "done({names, complete: complete.textContent})");
    ASSERT_TRUE(chosen.is_object()) << chosen.dump();
    EXPECT_EQ(chosen["complete"].get<std::string>().rfind("新建 4 个云端案件，跳过 1 个目录。", 0), 0u) << chosen["complete"];

    // The matters are in the cloud under the reviewed names, each bound to its folder here.
    std::map<std::string, std::string> folderOfName;
    for (const auto& pair : chosen["names"]) folderOfName[pair[1].get<std::string>()] = pair[0].get<std::string>();
    ASSERT_EQ(folderOfName.size(), 4u) << chosen.dump();
    std::map<std::string, std::string> matterOfName;
    for (const auto& matter : matters()) matterOfName[matter.value("title", "")] = matter.value("id", "");
    ASSERT_EQ(matterOfName.size(), 4u) << matters().dump(1);
    const auto locals = inPage("done(await bridge.invoke('list_local_cases'))");
    ASSERT_TRUE(locals.is_array()) << locals.dump();
    std::map<std::string, std::string> boundPathOfMatter;
    for (const auto& local : locals) {
        if (local["cloudCaseId"].is_string()) boundPathOfMatter[local["cloudCaseId"]] = local.value("sourcePath", "");
    }
    for (const auto& [name, folder] : folderOfName) {
        ASSERT_TRUE(matterOfName.count(name)) << name << " is no matter: " << matters().dump(1);
        const fs::path bound = boundPathOfMatter[matterOfName[name]];
        EXPECT_EQ(bound.filename(), folder) << name << " is bound to " << bound << ": " << locals.dump(1);
        EXPECT_TRUE(fs::equivalent(bound.parent_path(), root_) || fs::equivalent(bound.parent_path(), root_ / "2024"))
            << bound;
    }

    // And the case list shows them.
    nlohmann::json names = nlohmann::json::array();
    for (const auto& [name, folder] : folderOfName) names.push_back(name);
    EXPECT_EQ(inPage("button('查看案件').click();"
                     "const names = " + names.dump() + ";"
                     "await until(() => { const list = document.querySelector('table[aria-label=\"全部案件列表\"]');"
                     "  return list && names.every(name => list.textContent.includes(name)); });"
                     "done(true)"),
              true);
}

}  // namespace
}  // namespace tavio
