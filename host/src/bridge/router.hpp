#pragma once
// The one place where interface calls arrive: it refuses plug-in commands outside the
// permission set, hands local commands to the command table on a worker thread (so the
// window stays responsive during a long scan), and plug-in commands to their service.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/serial_worker.hpp"
#include "core/result.hpp"

namespace tavio::bridge {

using Value = nlohmann::ordered_json;
// Answers one call exactly once, from any thread.
using Reply = std::function<void(Result<Value>)>;
using Handler = std::function<void(const nlohmann::json& args, Reply reply)>;

struct LocalCommands {
    std::function<bool(std::string_view)> isLocal;
    std::function<Result<Value>(std::string_view, const nlohmann::json&)> dispatch;
};

class Router {
public:
    explicit Router(LocalCommands local);

    // A second registration of the same name is a wiring fault: it throws, so the
    // program stops at start-up instead of serving one of the two handlers silently.
    void add(std::string name, Handler handler);

    void invoke(const std::string& name, const nlohmann::json& args, Reply reply);

private:
    LocalCommands local_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::unique_ptr<SerialWorker> localWorker_;
};

// Reads an unsigned integer member (e.g. "rid") or explains what is wrong.
Result<std::uint64_t> unsignedArg(const nlohmann::json& args, std::string_view name);

}  // namespace tavio::bridge
