/*
 * Registers bridge commands on a Router: the file dialog, opening URLs, restart, the version,
 * window actions and closing resources. Each handler checks its JSON arguments, calls a platform
 * interface or the resource table, and answers once through Reply with a Value or a failure. The
 * option readers here are lenient: a missing or wrongly typed option takes its default instead of
 * failing.
 */
#include "plugins/basic_plugins.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/chosen_folders.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

namespace tavio::plugins {

using bridge::Reply;
using bridge::Value;
using nlohmann::json;

namespace {

// A missing or non-boolean option counts as false.
bool optionalBool(const json& options, const char* name) {
    auto it = options.find(name);
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

std::string optionalText(const json& options, const char* name) {
    auto it = options.find(name);
    return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An absent or null label stands for the one window. Any other value must equal the label exactly,
// or the command fails.
Result<void> checkLabel(const json& args, const std::string& label) {
    auto it = args.find("label");
    if (it == args.end() || it->is_null()) return {};
    if (!it->is_string() || it->get<std::string>() != label) return fail("窗口不存在：" + it->dump());
    return {};
}

}  // namespace

std::string invalidResourceMessage(std::uint64_t rid) {
    // Worded like the window kit's own message, which the interface recognises and
    // silences for bodies that are already gone.
    return "resource id " + std::to_string(rid) + " is invalid";
}

void registerDialog(bridge::Router& router, platform::Dialogs& dialogs) {
    router.add("plugin:dialog|open", [&dialogs](const json& args, Reply reply) {
        // Missing or non-object options become an empty object, so every option takes its default.
        const json options = args.contains("options") && args["options"].is_object() ? args["options"] : json::object();
        platform::OpenDialogOptions open;
        open.directory = optionalBool(options, "directory");
        open.multiple = optionalBool(options, "multiple");
        open.title = optionalText(options, "title");
        open.defaultPath = optionalText(options, "defaultPath");
        dialogs.open(open, [directory = open.directory, multiple = open.multiple, reply](platform::DialogChoice choice) {
            // A folder the user picked may be listed before it is registered.
            if (choice && directory) {
                for (const auto& folder : *choice) core::rememberChosenFolder(core::pathFromText(folder));
            }
            // A cancel or an empty choice answers null. A multiple choice answers the array of
            // paths. Otherwise the answer is the first path as text.
            if (!choice || choice->empty()) {
                reply(Value(nullptr));
            } else if (multiple) {
                reply(Value(*choice));
            } else {
                reply(Value(choice->front()));
            }
        });
    });
}

bool isOpenableUrl(std::string_view url) {
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = text::asciiLower(url.substr(0, colon));
    if (scheme == "mailto" || scheme == "tel") return colon + 1 < url.size();
    if (scheme == "http" || scheme == "https") return url.substr(colon, 3) == "://" && colon + 3 < url.size();
    return false;
}

void registerOpener(bridge::Router& router, platform::Opener& opener) {
    router.add("plugin:opener|open_url", [&opener](const json& args, Reply reply) {
        auto url = args.find("url");
        if (url == args.end() || !url->is_string()) return reply(fail("参数 url 缺失或不是文本"));
        auto with = args.find("with");
        // Any non-null "with" is refused, because only the system's default handler is used.
        if (with != args.end() && !with->is_null()) return reply(fail("不支持指定打开方式"));
        const std::string& text = url->get_ref<const std::string&>();
        if (!isOpenableUrl(text)) return reply(fail("不允许打开该地址：" + text));
        auto opened = opener.openUrl(text);
        reply(opened ? Result<Value>(Value(nullptr)) : Result<Value>(opened.error()));
    });
}

void registerProcess(bridge::Router& router, std::vector<std::string> argv) {
    router.add("plugin:process|restart", [argv = std::move(argv)](const json&, Reply reply) {
        std::vector<char*> args;
        // The pointers point into the captured strings, which live as long as the handler.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Buffered stdio output is flushed, or it would be lost when the process image is
        // replaced.
        std::fflush(nullptr);
        // The program file may just have been replaced by an update: start the file that
        // is installed now, with the arguments this process was started with.
        ::execv("/proc/self/exe", args.data());
        // This is reached only when execv fails, because a successful execv never returns.
        reply(fail(std::string("重启失败：") + std::strerror(errno)));
    });
}

void registerApp(bridge::Router& router, std::string version) {
    router.add("plugin:app|version", [version = std::move(version)](const json&, Reply reply) {
        reply(Value(version));
    });
}

void registerWindow(bridge::Router& router, platform::Window& window, std::string label) {
    router.add("plugin:window|toggle_maximize", [&window, label](const json& args, Reply reply) {
        if (auto ok = checkLabel(args, label); !ok) return reply(ok.error());
        window.toggleMaximize();
        reply(Value(nullptr));
    });
    router.add("plugin:window|start_dragging", [&window, label](const json& args, Reply reply) {
        if (auto ok = checkLabel(args, label); !ok) return reply(ok.error());
        window.startDragging();
        reply(Value(nullptr));
    });
}

void registerResources(bridge::Router& router, bridge::ResourceTable& resources) {
    router.add("plugin:resources|close", [&resources](const json& args, Reply reply) {
        auto rid = bridge::unsignedArg(args, "rid");
        if (!rid) return reply(rid.error());
        // An id that does not fit in 32 bits gets the same answer as an unknown id.
        if (*rid > UINT32_MAX || !resources.close(static_cast<std::uint32_t>(*rid))) {
            return reply(fail(invalidResourceMessage(*rid)));
        }
        reply(Value(nullptr));
    });
}

}  // namespace tavio::plugins
