/*
 * Assembles the fixed startup configuration from the built-in deployment settings and the embedded
 * interface. It rejects a build whose settings yield no HTTP origin or whose interface lacks its
 * entry page. buildConfigOnLargeStack runs that same build on a separate pthread with an 8 MiB
 * stack. The result comes back through a Job object on the caller's stack, which the thread fills
 * before it is joined.
 */
#include "app/startup_config.hpp"

#include <pthread.h>

#include <cstring>

#include "app/embedded_assets.hpp"
#include "bridge/content_policy.hpp"

namespace tavio::app {

Result<AppConfig> buildConfig() {
    AppConfig config;
    config.productName = "Tavio";
    config.identifier = "cn.tavio.desktop";
    config.description = "Tavio律师桌面工作台";
    config.settings = bridge::builtInSettings();
    config.window = platform::WindowSpec{"main", "Tavio", 1440, 920, 960, 680, 16, 16};
    // The policy and the scope below are derived from settings, so settings must be assigned
    // first.
    config.contentPolicy = bridge::contentSecurityPolicy(config.settings);
    config.scope = bridge::HttpScope::fromSettings(config.settings);
    // fromSettings drops URLs that do not parse or are not http/https, so an empty list means
    // neither the service URL nor the storage origin is usable.
    if (config.scope->origins().empty()) {
        return fail("服务地址配置无效：" + config.settings.serviceBaseUrl);
    }
    config.assets = &embeddedAssets();
    if (!config.assets->find("index.html")) return fail("内嵌界面缺少 index.html");
    return config;
}

Result<AppConfig> buildConfigOnLargeStack() {
    struct Job {
        std::optional<Result<AppConfig>> result;
    } job;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return fail("无法创建配置线程");
    pthread_attr_setstacksize(&attributes, 8u * 1024u * 1024u);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto* job = static_cast<Job*>(data);
            try {
                // Failures from buildConfig arrive as a Result; only thrown std::exceptions reach
                // the catch below.
                job->result.emplace(buildConfig());
            } catch (const std::exception& e) {
                job->result.emplace(fail(std::string("构建配置失败：") + e.what()));
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (created != 0) return fail(std::string("无法创建配置线程：") + std::strerror(created));
    pthread_join(thread, nullptr);
    // The thread emplaces a result on both its paths before returning, so after the join the
    // optional is engaged.
    return std::move(*job.result);
}

}  // namespace tavio::app
