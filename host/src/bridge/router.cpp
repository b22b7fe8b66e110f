#include "bridge/router.hpp"

#include "bridge/permissions.hpp"

#include <stdexcept>

namespace tavio::bridge {

Router::Router(LocalCommands local) : local_(std::move(local)), localWorker_(std::make_unique<SerialWorker>()) {}

void Router::add(std::string name, Handler handler) {
    if (handlers_.contains(name)) throw std::logic_error("命令重复注册：" + name);
    handlers_.emplace(std::move(name), std::move(handler));
}

void Router::invoke(const std::string& name, const nlohmann::json& args, Reply reply) {
    if (!args.is_object()) {
        reply(fail("命令参数必须是一个对象"));
        return;
    }
    if (local_.isLocal && local_.isLocal(name)) {
        localWorker_->post([this, name, args, reply = std::move(reply)] { reply(local_.dispatch(name, args)); });
        return;
    }
    if (!isPermittedPluginCommand(name)) {
        reply(fail(refusedCommandMessage(name)));
        return;
    }
    auto it = handlers_.find(name);
    if (it == handlers_.end()) {
        reply(fail("命令不可用：" + name));
        return;
    }
    try {
        it->second(args, reply);
    } catch (const std::exception& e) {
        // A handler that throws (e.g. on a JSON type error) must still answer the page.
        reply(fail(std::string("命令执行失败：") + e.what()));
    }
}

Result<std::uint64_t> unsignedArg(const nlohmann::json& args, std::string_view name) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number_unsigned()) {
        if (it != args.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0) {
            return static_cast<std::uint64_t>(it->get<std::int64_t>());
        }
        return fail("参数 " + std::string(name) + " 缺失或不是非负整数");
    }
    return it->get<std::uint64_t>();
}

}  // namespace tavio::bridge
