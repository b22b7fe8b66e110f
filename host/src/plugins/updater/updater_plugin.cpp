/*
 * Registers the updater commands and runs their network and disk work on the service's worker
 * thread. check fetches the manifest with libcurl and stores a newer release as an UpdateResource
 * whose id the page keeps. download and download_and_install fetch the package, sending Started,
 * Progress and Finished over an optional channel. The package is accepted only after its
 * signature, signed version and version order check out, and install later writes a package kept
 * by download. Closing the resource or the service stopping aborts a transfer at libcurl's next
 * progress callback.
 */
#include "plugins/updater/updater_plugin.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "plugins/basic_plugins.hpp"
#include "plugins/updater/manifest.hpp"
#include "plugins/updater/minisign.hpp"

namespace tavio::plugins::updater {

using bridge::Reply;
using bridge::Value;
using nlohmann::json;

namespace {

// The largest package accepted, 1 GiB; onBody stops the transfer once the body would grow past it.
constexpr std::size_t kMaxPackage = 1u << 30;
// A download gives up when it takes longer than this in all, or when fewer than
// kLowSpeedBytes arrive per second for kLowSpeedSeconds in a row.
constexpr long kDownloadTimeoutMs = 30L * 60 * 1000;
constexpr long kCheckTimeoutMs = 30L * 1000;
constexpr long kLowSpeedBytes = 1024;
constexpr long kLowSpeedSeconds = 60;
// The first word a trusted comment must have for signedVersion to read a version from it.
constexpr std::string_view kProductWord = "tavio-desktop";

// cancelled is atomic so close() can set it while the worker's transfer reads it; mutex guards
// verifiedPackage between a download job and an install job.
class UpdateResource final : public bridge::Resource {
public:
    explicit UpdateResource(Release release) : release(std::move(release)) {}
    // Closing the update (the page drops it) cancels its download.
    void close() override { cancelled = true; }
    Release release;
    std::atomic<bool> cancelled = false;
    std::mutex mutex;
    std::optional<std::vector<std::uint8_t>> verifiedPackage;  // set once downloaded and verified
};

struct Fetched {
    long status = 0;
    std::vector<std::uint8_t> body;
};

// Request state reached by the libcurl callbacks through their user pointer; httpGet sets curl so
// that onHeader can query the response.
struct Transfer {
    CURL* curl = nullptr;
    Fetched fetched;
    std::function<void(std::optional<std::uint64_t>)> onStart;
    std::function<void(std::size_t)> onBytes;
    bool started = false;
    bool tooLarge = false;
    std::vector<const std::atomic<bool>*> cancelledBy;  // any of them set stops the transfer
};

// Returning non-zero makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which httpGet reports as a
// cancelled update.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<Transfer*>(user);
    for (const auto* flag : t.cancelledBy) {
        if (*flag) return 1;
    }
    return 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Returning fewer bytes than given makes libcurl fail the transfer, and tooLarge lets httpGet
    // report the size limit instead. For example, with 10 bytes left below the limit, a 16-byte
    // chunk stops it.
    if (t.fetched.body.size() + length > kMaxPackage) {
        t.tooLarge = true;
        return 0;
    }
    t.fetched.body.insert(t.fetched.body.end(), data, data + length);
    if (t.onBytes) t.onBytes(length);
    return length;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // A blank line ends a response head, and redirects bring several heads. Only the first 2xx
    // head fires onStart, once, and a length of -1 means no size was announced.
    if ((line == "\r\n" || line == "\n") && !t.started && t.onStart) {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && status <= 299) {
            curl_off_t length = -1;
            curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            t.started = true;
            t.onStart(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
        }
    }
    return size * count;
}

// One blocking GET (run on the updater's worker thread), given up after `timeoutMs` in
// all or when it stalls below the low speed.
Result<Fetched> httpGet(const std::string& url, long timeoutMs, Transfer& transfer) {
    CURL* curl = curl_easy_init();
    if (!curl) return fail("无法创建网络请求");
    transfer.curl = curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for timeouts, which matters when it runs off the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects may only go to https, while the first URL may also be plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Progress must be on for onProgress, and so the cancel check, to run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "tavio-desktop");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    // The status is read even when perform failed. The size check comes before the result code
    // because a stopped write also fails the code.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.fetched.status);
    curl_easy_cleanup(curl);
    if (transfer.tooLarge) return fail("更新包过大");
    if (code == CURLE_ABORTED_BY_CALLBACK) return fail("更新已取消");
    if (code == CURLE_OPERATION_TIMEDOUT) return fail("网络请求超时，请稍后重试");
    if (code != CURLE_OK) return fail(std::string("网络请求失败：") + curl_easy_strerror(code));
    return std::move(transfer.fetched);
}

Value event(const char* name, Value data = Value::object()) {
    Value message = Value::object();
    message["event"] = name;
    message["data"] = std::move(data);
    return message;
}

// Runs on the worker thread; channel may be null, and then no events are sent.
Result<std::vector<std::uint8_t>> downloadVerified(const UpdaterService& service, UpdateResource& update,
                                                   bridge::Channel* channel) {
    const auto& options = service.options();
    const Release& release = update.release;
    // Key and signature are parsed before any download, so bad ones fail without network traffic.
    if (options.publicKey.empty()) return fail("未配置更新签名公钥，拒绝安装更新");
    auto key = parsePublicKey(options.publicKey);
    if (!key) return key.error();
    auto signature = parseSignature(release.signature);
    if (!signature) return signature.error();
    // The signature names the version it was made for, so an older signed build cannot
    // be offered under a newer version number; and that version must be newer.
    if (compareVersions(signedVersion(signature->trustedComment), release.version) != 0) {
        // A trusted comment "tavio-desktop 1.4.0" yields 1.4.0, but one without the product word
        // yields an empty version. That version does not parse, so the comparison gives nothing
        // and the update is refused.
        return fail("更新签名与版本号不符，拒绝安装更新");
    }
    // Any result other than 1, including an unparsable version, refuses the update.
    if (compareVersions(release.version, options.currentVersion) != 1) return fail("更新版本不比当前版本新，拒绝安装更新");

    Transfer transfer;
    transfer.cancelledBy = {&update.cancelled, &service.stopping()};
    // Progress is reported in steps of at least 64 KiB so the page is not flooded.
    std::size_t pending = 0;
    // "Started" carries the announced size, known once the answer's head is in.
    transfer.onStart = [channel](std::optional<std::uint64_t> length) {
        Value data = Value::object();
        if (length) data["contentLength"] = *length;
        if (channel) channel->send(event("Started", std::move(data)));
    };
    // Runs inside httpGet on this thread, so capturing pending by reference is valid. With 16 KiB
    // chunks, a Progress of 65536 goes out after every fourth chunk.
    transfer.onBytes = [&](std::size_t n) {
        pending += n;
        if (pending >= 64 * 1024 && channel) {
            channel->send(event("Progress", Value::object({{"chunkLength", pending}})));
            pending = 0;
        }
    };
    auto fetched = httpGet(release.url, kDownloadTimeoutMs, transfer);
    if (!fetched) return fetched.error();
    if (fetched->status < 200 || fetched->status > 299) {
        return fail("更新包下载失败：服务器返回状态 " + std::to_string(fetched->status));
    }
    // If no 2xx head fired onStart, Started is sent here without a length, so the page sees it
    // before the last Progress and Finished.
    if (!transfer.started && channel) channel->send(event("Started", Value::object()));
    if (pending > 0 && channel) channel->send(event("Progress", Value::object({{"chunkLength", pending}})));
    if (channel) channel->send(event("Finished"));
    // The signature is checked on the full body only after Finished is sent; no package is
    // returned unless it verifies.
    if (auto verified = verifySignature(*key, *signature, fetched->body); !verified) return verified.error();
    return std::move(fetched->body);
}

// Writes a hidden temp file in target's folder so the rename stays within one filesystem. The file
// is made executable and flushed, then renamed over target, and finally the folder is flushed so
// the rename itself is stored.
Result<void> installProgram(const std::filesystem::path& target, const std::vector<std::uint8_t>& package) {
    if (package.empty()) return fail("更新包为空");
    const auto folder = target.parent_path();
    std::string temp = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(std::string("无法写入更新：") + std::strerror(errno));
    // errno goes into the message before close and unlink can change it, and the temp file is
    // removed on each failure after it was created.
    const auto abandon = [&](const char* what) {
        const std::string error = std::string(what) + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error);
    };
    std::size_t written = 0;
    // write may take fewer bytes than asked or be interrupted, so the loop continues until every
    // byte is written and retries on EINTR.
    while (written < package.size()) {
        const ssize_t n = ::write(fd, package.data() + written, package.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("写入更新失败：");
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0755) != 0) return abandon("设置权限失败：");
    // The data must be on disk before the rename makes it the installed program.
    if (::fsync(fd) != 0) return abandon("写入更新失败：");
    ::close(fd);
    // One rename: the installed program is either the old file or the new one, never half.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string error = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail("替换程序文件失败：" + error);
    }
    // Failing to open or sync the folder is ignored, because the new program is already in place.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

Value releaseRecord(std::uint32_t rid, const UpdaterOptions& options, const Release& release) {
    Value record = Value::object();
    record["rid"] = rid;
    record["currentVersion"] = options.currentVersion;
    record["version"] = release.version;
    record["date"] = release.pubDate.empty() ? Value(nullptr) : Value(release.pubDate);
    record["body"] = release.notes;
    // rawJson is a body that readManifest parsed as an object, so reparsing it yields that object
    // again.
    record["rawJson"] = Value::parse(release.rawJson, nullptr, false);
    return record;
}

Result<std::shared_ptr<UpdateResource>> updateArg(const json& args, bridge::ResourceTable& resources) {
    auto rid = bridge::unsignedArg(args, "rid");
    if (!rid) return rid.error();
    // A rid beyond 32 bits gets the same invalid-resource error as an unknown id.
    auto update = *rid <= UINT32_MAX ? resources.get<UpdateResource>(static_cast<std::uint32_t>(*rid)) : nullptr;
    if (!update) return fail(invalidResourceMessage(*rid));
    return update;
}

// An absent or unparsable onEvent gives no channel, and the download then runs without events.
std::shared_ptr<bridge::Channel> channelArg(const json& args, const std::shared_ptr<bridge::PageCallbacks>& page) {
    if (!args.contains("onEvent")) return nullptr;
    auto id = bridge::parseChannelId(args["onEvent"]);
    return id ? std::make_shared<bridge::Channel>(page, *id) : nullptr;
}

}  // namespace

// Returns the second word when the first is kProductWord: "tavio-desktop 1.4.0 linux" gives
// "1.4.0". Any other comment gives an empty string.
std::string signedVersion(std::string_view trustedComment) {
    const auto space = trustedComment.find(' ');
    if (space == std::string_view::npos || trustedComment.substr(0, space) != kProductWord) return "";
    const auto rest = trustedComment.substr(space + 1);
    return std::string(rest.substr(0, rest.find(' ')));
}

UpdaterService::~UpdaterService() { stopping_ = true; }

// Reads the /proc/self/exe link, which names the running program on Linux, and returns an empty
// path when it cannot be read.
std::filesystem::path runningProgram() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

void registerUpdater(bridge::Router& router, UpdaterService& service, bridge::ResourceTable& resources,
                     std::shared_ptr<bridge::PageCallbacks> page) {
    router.add("plugin:updater|check", [&service, &resources](const json& args, Reply reply) {
        long timeout = kCheckTimeoutMs;
        // A given timeout is used only when it is a positive unsigned number; otherwise the
        // 30-second default applies.
        if (args.contains("timeout") && args["timeout"].is_number_unsigned() && args["timeout"].get<long>() > 0) {
            timeout = args["timeout"].get<long>();
        }
        // The check blocks on the network, so it runs on the service's worker instead of in the
        // router's caller.
        service.worker().post([&service, &resources, timeout, reply] {
            const auto& options = service.options();
            Transfer transfer;
            transfer.cancelledBy = {&service.stopping()};
            auto fetched = httpGet(options.manifestUrl, timeout, transfer);
            if (!fetched) return reply(fetched.error());
            const std::string body(fetched->body.begin(), fetched->body.end());
            auto release = readManifest(fetched->status, body, options.currentVersion, platformKeys());
            if (!release) return reply(release.error());
            if (!*release) return reply(Value(nullptr));
            // The release is copied into a new resource whose id the page passes to the download
            // or install commands.
            const auto rid = resources.add(std::make_shared<UpdateResource>(**release));
            reply(releaseRecord(rid, options, **release));
        });
    });
    // With install true, the verified package is written over installPath at once; with false, it
    // is kept in the resource for a later install command.
    const auto download = [&service, &resources, page](const json& args, Reply reply, bool install) {
        auto update = updateArg(args, resources);
        if (!update) return reply(update.error());
        auto channel = channelArg(args, page);
        service.worker().post([&service, update = *update, channel, reply, install] {
            auto package = downloadVerified(service, *update, channel.get());
            // The channel is ended before the reply on success and failure alike.
            if (channel) channel->end();
            if (!package) return reply(package.error());
            if (install) {
                auto installed = installProgram(service.options().installPath, *package);
                return reply(installed ? Result<Value>(Value(nullptr)) : Result<Value>(installed.error()));
            }
            std::lock_guard lock(update->mutex);
            update->verifiedPackage = std::move(*package);
            reply(Value(nullptr));
        });
    };
    router.add("plugin:updater|download",
               [download](const json& args, Reply reply) { download(args, std::move(reply), false); });
    router.add("plugin:updater|download_and_install",
               [download](const json& args, Reply reply) { download(args, std::move(reply), true); });
    router.add("plugin:updater|install", [&service, &resources](const json& args, Reply reply) {
        auto update = updateArg(args, resources);
        if (!update) return reply(update.error());
        service.worker().post([&service, update = *update, reply] {
            // The lock is held through the install, so a download storing a new package for this
            // update waits until it ends.
            std::lock_guard lock(update->mutex);
            if (!update->verifiedPackage) return reply(fail("更新尚未下载"));
            auto installed = installProgram(service.options().installPath, *update->verifiedPackage);
            reply(installed ? Result<Value>(Value(nullptr)) : Result<Value>(installed.error()));
        });
    });
}

}  // namespace tavio::plugins::updater
