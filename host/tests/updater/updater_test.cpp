// Update manifests, minisign signatures (keys and signatures made here with the
// `minisign` tool) and the whole check → download → verify → install path.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <sstream>

#include "core/digest.hpp"
#include "loopback_http_server.hpp"
#include "plugins/updater/manifest.hpp"
#include "plugins/updater/minisign.hpp"
#include "plugins/updater/updater_plugin.hpp"

namespace tavio::plugins::updater {
namespace {

namespace fs = std::filesystem;
using bridge::Value;
using nlohmann::json;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream flushes and closes at the end of the statement, so the file is complete
// when the next line runs.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Views the string's bytes without copying; the view is valid only while that string lives
// unchanged.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Two release keys and a signed package, made once for the whole suite.
class Keys : public ::testing::Test {
protected:
    // gtest runs this once per suite built on the fixture, UpdaterFlow's included, and
    // TearDownTestSuite removes the folder in between, so each suite gets fresh keys. The process
    // id in the folder name keeps concurrent runs apart. minisign reads /dev/null as stdin so it
    // can never wait for input. A failed ASSERT here only leaves this function early.
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("tavio-updater-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        for (const char* name : {"good", "other"}) {
            const std::string command = "minisign -G -W -p " + (dir_ / name).string() + ".pub -s " +
                                        (dir_ / name).string() + ".key </dev/null >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << "minisign is needed (Debian package minisign)";
        }
        // The literal is split so the hex escape ends after 7f; otherwise the following E would be
        // read as part of it. The package is 1 + 24 + 200000 = 200025 bytes, the size that the
        // progress test expects in its events.
        package_ = "\x7f" "ELF tavio-desktop 0.2.0 " + std::string(200000, 'p');
        writeText(dir_ / "package", package_);
        // The trusted comment names version 0.2.0. Verification must match it against the offered
        // version, which is why offering this package as 0.3.0 is refused below.
        const std::string sign = "minisign -S -s " + (dir_ / "good.key").string() + " -m " + (dir_ / "package").string() +
                                 " -t 'tavio-desktop 0.2.0' </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(sign.c_str()), 0);
        signatureFile_ = readText(dir_ / "package.minisig");
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // The release key setting: base64 of the whole public-key file (152 characters).
    static std::string keySetting(const char* name) { return core::base64Encode(readText(dir_ / (std::string(name) + ".pub"))); }
    // The manifest's "signature" field carries the whole .minisig text in base64.
    static std::string manifestSignature() { return core::base64Encode(signatureFile_); }

    // Shared by all tests of the suite and by the UpdaterFlow fixture that derives from it.
    static inline fs::path dir_;
    static inline std::string package_;
    static inline std::string signatureFile_;
};

TEST_F(Keys, SignaturesVerifyOnlyForTheRightKeyFileAndComment) {
    EXPECT_EQ(keySetting("good").size(), 152u);
    auto key = parsePublicKey(keySetting("good"));
    ASSERT_TRUE(key.ok()) << key.message();
    auto other = parsePublicKey(keySetting("other"));
    ASSERT_TRUE(other.ok());
    // The bare key line is accepted too.
    const std::string pub = readText(dir_ / "good.pub");
    // A .pub file has a comment line and then the key line; this takes the text after the first
    // newline and, on the next line, cuts it at the second newline.
    const auto line = pub.substr(pub.find('\n') + 1);
    ASSERT_TRUE(parsePublicKey(line.substr(0, line.find('\n'))).ok());

    auto signature = parseSignature(manifestSignature());
    ASSERT_TRUE(signature.ok()) << signature.message();
    EXPECT_EQ(signature->trustedComment, "tavio-desktop 0.2.0");
    EXPECT_TRUE(verifySignature(*key, *signature, bytesOf(package_)).ok());
    // The raw file text is accepted as well as its base64 form.
    EXPECT_TRUE(parseSignature(signatureFile_).ok());  // the file text itself

    std::string tampered = package_;
    // Flips one bit inside the run of 'p' bytes; the signature must no longer match.
    tampered[100] ^= 1;
    EXPECT_FALSE(verifySignature(*key, *signature, bytesOf(tampered)).ok());
    EXPECT_FALSE(verifySignature(*other, *signature, bytesOf(package_)).ok());
    // The trusted comment is covered by the signature, so altering only that text must fail
    // verification.
    Signature forgedComment = *signature;
    forgedComment.trustedComment = "tavio-desktop 9.9.9";
    EXPECT_FALSE(verifySignature(*key, forgedComment, bytesOf(package_)).ok());

    // Each of these inputs (empty, not base64, and well-formed base64 that is not a key or
    // signature file) must be refused by both parsers.
    for (const char* bad : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKeAo="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parsePublicKey(bad).ok());
        EXPECT_FALSE(parseSignature(bad).ok());
    }
}

TEST(ManifestTest, FollowsTheFeedRules) {
    // The primary platform key comes first; the second is the fallback that the "fallback platform
    // key" case relies on.
    const std::vector<std::string> keys = {"linux-x86_64", "linux-x86_64-bin"};
    // The date is spliced in as raw JSON, so a case can pass the bare literal null as well as a
    // quoted string.
    const auto manifest = [](const std::string& version, const std::string& date, const std::string& platform) {
        return R"({"version":")" + version + R"(","notes":"修复若干问题","pub_date":)" + date +
               R"(,"platforms":{")" + platform + R"(":{"url":"https://files.tavio.cn/t","signature":"c2ln"}}})";
    };
    struct Case {
        const char* name;
        long status;
        std::string body;
        bool ok;
        bool found;
    };
    // The running version is 0.1.2. "v0.1.10" must count as newer, so components compare as
    // numbers: as text, "0.1.10" would sort before "0.1.2". A pre-release of 0.1.2 ranks below it
    // and offers nothing. `ok` false means an error; `ok` true with `found` false means no update.
    // A 204 is no update, while a manifest without a matching platform entry is an error.
    const Case cases[] = {
        {"newer release", 200, manifest("0.2.0", "\"2025-05-01T08:00:00Z\"", "linux-x86_64"), true, true},
        {"v prefix and offset date", 200, manifest("v0.1.10", "\"2025-05-01T08:00:00.5+08:00\"", "linux-x86_64"), true, true},
        {"fallback platform key", 200, manifest("0.2.0", "null", "linux-x86_64-bin"), true, true},
        {"same version", 200, manifest("0.1.2", "\"2025-05-01T08:00:00Z\"", "linux-x86_64"), true, false},
        {"older version", 200, manifest("0.1.1", "\"2025-05-01T08:00:00Z\"", "linux-x86_64"), true, false},
        {"pre-release of the running version", 200, manifest("0.1.2-rc.1", "null", "linux-x86_64"), true, false},
        {"no content", 204, "", true, false},
        {"bad pub_date", 200, manifest("0.2.0", "\"yesterday\"", "linux-x86_64"), false, false},
        {"impossible pub_date", 200, manifest("0.2.0", "\"2025-02-30T08:00:00Z\"", "linux-x86_64"), false, false},
        {"missing platform entry", 200, manifest("0.2.0", "null", "darwin-aarch64"), false, false},
        {"server error", 500, "oops", false, false},
        {"not found", 404, "", false, false},
        {"not JSON", 200, "<html>", false, false},
        {"bad version", 200, manifest("latest", "null", "linux-x86_64"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto release = readManifest(c.status, c.body, "0.1.2", keys);
        // The failure message is printed only when the result is an error. Being an ASSERT, it
        // stops at the first mismatching case.
        ASSERT_EQ(release.ok(), c.ok) << (release.ok() ? "" : release.message());
        if (c.ok) {
            EXPECT_EQ(release->has_value(), c.found);
        }
    }
    auto found = readManifest(200, manifest("0.2.0", "\"2025-05-01T08:00:00Z\"", "linux-x86_64"), "0.1.2", keys);
    ASSERT_TRUE(found.ok() && found->has_value());
    EXPECT_EQ((*found)->url, "https://files.tavio.cn/t");
    EXPECT_EQ((*found)->notes, "修复若干问题");
}

// Records each payload sent to the page. The mutex guards `records`, and the tests take it before
// reading them.
struct RecordingPage : bridge::PageCallbacks {
    std::mutex mutex;
    std::vector<Value> records;
    void call(std::uint64_t, const Value& payload) override {
        std::lock_guard lock(mutex);
        records.push_back(payload);
    }
};

class UpdaterFlow : public Keys {
protected:
    void SetUp() override {
        installDir_ = dir_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(installDir_);
        program_ = installDir_ / "tavio-desktop";
        writeText(program_, "old program");
        server_ = std::make_unique<testing::LoopbackHttpServer>([this](const testing::ReceivedRequest& r, testing::Connection& c) {
            // Reads manifest_ and servedPackage_ through `this` at request time, so tests can
            // change them between cases without restarting the server. Any target other than the
            // manifest path gets the package.
            std::string body = r.target == "/desktop/latest.json" ? manifest_ : servedPackage_;
            c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        });
        servedPackage_ = package_;
        offer("0.2.0");
    }

    // The manifest offers the signed package under `version`.
    void offer(const std::string& version) {
        offered_ = version;
        // Always offers the package signed as 0.2.0, under the first platform key, whatever
        // `version` says.
        manifest_ = json{{"version", version},
                         {"notes", "新版本"},
                         {"pub_date", "2025-05-01T08:00:00Z"},
                         {"platforms",
                          {{platformKeys().front(), {{"url", server_->url("/pkg")}, {"signature", manifestSignature()}}}}}}
                        .dump();
    }

    // Turns the router's callback into a blocking call and gives up after 20 s with a "timed out"
    // failure.
    Result<Value> call(bridge::Router& router, const std::string& name, const json& args) {
        std::promise<Result<Value>> done;
        router.invoke(name, args, [&done](Result<Value> r) { done.set_value(std::move(r)); });
        auto future = done.get_future();
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return fail("timed out");
        return future.get();
    }

    // check, then download_and_install; returns the outcome of the install.
    Result<Value> updateWithKey(const std::string& key, std::shared_ptr<RecordingPage> page) {
        // The service gets the manifest URL, the release key setting, the running version 0.1.2
        // and the program path to replace.
        UpdaterService service({server_->url("/desktop/latest.json"), key, "0.1.2", program_});
        bridge::ResourceTable resources;
        bridge::Router router{bridge::LocalCommands{}};
        registerUpdater(router, service, resources, page);
        auto found = call(router, "plugin:updater|check", {{"timeout", 15000}});
        if (!found) return found;
        EXPECT_EQ((*found)["version"], offered_);
        EXPECT_EQ((*found)["currentVersion"], "0.1.2");
        EXPECT_EQ((*found)["body"], "新版本");
        // The "rid" from check names the found release in the resource table. The onEvent channel
        // makes download events reach the page, where RecordingPage records them.
        return call(router, "plugin:updater|download_and_install", {{"rid", (*found)["rid"]}, {"onEvent", "__CHANNEL__:8"}});
    }

    fs::path installDir_;
    fs::path program_;
    std::string offered_;
    std::string manifest_;
    std::string servedPackage_;
    std::unique_ptr<testing::LoopbackHttpServer> server_;
};

TEST_F(UpdaterFlow, AGoodReleaseInstallsWithProgress) {
    auto page = std::make_shared<RecordingPage>();
    auto installed = updateWithKey(keySetting("good"), page);
    ASSERT_TRUE(installed.ok()) << installed.message();
    EXPECT_EQ(readText(program_), package_);
    struct stat info {};
    ASSERT_EQ(::stat(program_.c_str(), &info), 0);
    // The installed program must be executable as well as hold the package bytes.
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    std::lock_guard lock(page->mutex);
    const auto& r = page->records;
    // Expected records: Started, at least one Progress, Finished, then a final record marking the
    // end of the channel.
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r.front()["message"]["event"], "Started");
    // contentLength must equal the 200025 package bytes.
    EXPECT_EQ(r.front()["message"]["data"]["contentLength"], package_.size());
    std::size_t progress = 0;
    // Walks every record between the first and the last two, so each must be a Progress event;
    // their chunk lengths must add up to the package size.
    for (std::size_t i = 1; i + 2 < r.size(); ++i) {
        EXPECT_EQ(r[i]["message"]["event"], "Progress");
        progress += r[i]["message"]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(progress, package_.size());
    EXPECT_EQ(r[r.size() - 2]["message"]["event"], "Finished");
    EXPECT_EQ(r.back()["end"], true);
    // Nothing is left beside the program.
    EXPECT_EQ(std::distance(fs::directory_iterator(installDir_), fs::directory_iterator()), 1);
}

TEST_F(UpdaterFlow, NothingIsInstalledWithoutAValidSignature) {
    struct Case {
        const char* name;
        std::string key;
        bool tamper;
        std::string version;  // offered in the manifest; the package is signed as 0.2.0
        std::string message;
    };
    const Case cases[] = {
        {"wrong key", keySetting("other"), false, "0.2.0", "更新签名不是由发布密钥签署的"},
        {"tampered package", keySetting("good"), true, "0.2.0", ""},
        {"no key configured", "", false, "0.2.0", "未配置更新签名公钥，拒绝安装更新"},
        // An older signed build offered as newer: the signature names its own version.
        {"signature of another version", keySetting("good"), false, "0.3.0", "更新签名与版本号不符，拒绝安装更新"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on every case because an earlier case may have tampered with it.
        servedPackage_ = package_;
        // Flips one bit of byte 10 of the served copy, while the signature stays that of the
        // original package.
        if (c.tamper) servedPackage_[10] ^= 1;
        offer(c.version);
        auto installed = updateWithKey(c.key, std::make_shared<RecordingPage>());
        ASSERT_FALSE(installed.ok());
        // The tampered case checks no message text, only that nothing was installed.
        if (!c.message.empty()) {
            EXPECT_EQ(installed.message(), c.message);
        }
        // After each refusal the old program is untouched, and no download remains beside it.
        EXPECT_EQ(readText(program_), "old program");
        EXPECT_EQ(std::distance(fs::directory_iterator(installDir_), fs::directory_iterator()), 1);
    }
}

// Closing the update while its package downloads stops the download; nothing changes.
TEST_F(UpdaterFlow, ADownloadCanBeCancelled) {
    std::atomic<bool> release = false;
    // Sends the manifest normally, but for the package it promises 1000000 bytes, sends 7, and
    // then holds the connection for up to 20 s (400 × 50 ms) unless released.
    testing::LoopbackHttpServer stalled([&](const testing::ReceivedRequest& r, testing::Connection& c) {
        if (r.target == "/desktop/latest.json") {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(manifest_.size()) + "\r\n\r\n" + manifest_);
            return;
        }
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\npartial");
        for (int i = 0; i < 400 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    // Points the manifest's package URL at the stalled server; the check below also fetches the
    // manifest from it.
    manifest_.replace(manifest_.find(server_->url("/pkg")), server_->url("/pkg").size(), stalled.url("/pkg"));
    UpdaterService service({stalled.url("/desktop/latest.json"), keySetting("good"), "0.1.2", program_});
    bridge::ResourceTable resources;
    bridge::Router router{bridge::LocalCommands{}};
    registerUpdater(router, service, resources, std::make_shared<RecordingPage>());
    auto found = call(router, "plugin:updater|check", {{"timeout", 15000}});
    ASSERT_TRUE(found.ok()) << found.message();

    std::promise<Result<Value>> done;
    router.invoke("plugin:updater|download_and_install", {{"rid", (*found)["rid"]}},
                  [&done](Result<Value> r) { done.set_value(std::move(r)); });
    // Gives the download time to start before the release's resource is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Closing the release's resource must cancel the download in progress and make
    // download_and_install fail within 10 s.
    ASSERT_TRUE(resources.close((*found)["rid"].get<std::uint32_t>()));
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto installed = future.get();
    // Lets the stalled handler return early instead of sleeping out its 20 s.
    release = true;
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.message(), "更新已取消");
    EXPECT_EQ(readText(program_), "old program");
}

TEST_F(UpdaterFlow, NoContentMeansNoUpdate) {
    testing::LoopbackHttpServer empty([](const testing::ReceivedRequest&, testing::Connection& c) {
        c.write("HTTP/1.1 204 No Content\r\n\r\n");
    });
    UpdaterService service({empty.url("/desktop/latest.json"), keySetting("good"), "0.1.2", program_});
    bridge::ResourceTable resources;
    bridge::Router router{bridge::LocalCommands{}};
    registerUpdater(router, service, resources, std::make_shared<RecordingPage>());
    auto found = call(router, "plugin:updater|check", {{"timeout", 15000}});
    ASSERT_TRUE(found.ok()) << found.message();
    EXPECT_TRUE(found->is_null());
    // No release means nothing is registered in the resource table.
    EXPECT_EQ(resources.size(), 0u);
}

}  // namespace
}  // namespace tavio::plugins::updater
