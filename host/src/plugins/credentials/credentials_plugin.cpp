/*
 * Registers the three router commands that read, replace and delete the session token. Each
 * handler queues its TokenStore call on the serial worker and answers from that queued task, so
 * the store is never called on the thread that dispatched the command.
 */
#include "plugins/credentials/credentials_plugin.hpp"

namespace tavio::plugins::credentials {

using bridge::Reply;
using bridge::Value;
using nlohmann::json;

void registerCredentials(bridge::Router& router, TokenStore& store, bridge::SerialWorker& worker) {
    // The reply is null when no token is known, in the credential store or in memory.
    router.add("plugin:credentials|get_token", [&store, &worker](const json&, Reply reply) {
        worker.post([&store, reply] {
            auto token = store.get();
            reply(token ? Value(*token) : Value(nullptr));
        });
    });
    router.add("plugin:credentials|set_token", [&store, &worker](const json& args, Reply reply) {
        auto token = args.find("token");
        // Bad arguments are answered at once, without queueing work on the worker.
        if (token == args.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
            return reply(fail("参数 token 缺失或不是非空文本"));
        }
        // The limit is 16 × 1024 = 16384 bytes: a 16384-byte token is accepted and a 16385-byte
        // one is refused.
        if (token->get_ref<const std::string&>().size() > 16 * 1024) return reply(fail("令牌过长"));
        // The token is copied into the task because `args` is only a reference for the duration of
        // this handler, while the task runs later.
        worker.post([&store, value = token->get<std::string>(), reply] {
            store.set(value);
            // The interface tells the user when the sign-in will not outlive this run.
            reply(Value{{"persistent", store.persistent()}});
        });
    });
    router.add("plugin:credentials|delete_token", [&store, &worker](const json&, Reply reply) {
        worker.post([&store, reply] {
            store.remove();
            reply(Value(nullptr));
        });
    });
}

}  // namespace tavio::plugins::credentials
