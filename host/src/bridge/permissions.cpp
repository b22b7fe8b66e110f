#include "bridge/permissions.hpp"

#include <algorithm>
#include <array>

namespace tavio::bridge {

namespace {

// Only what the interface uses: no dialog save/message/ask/confirm, no opener open-path
// or reveal (files go through open_case_path, which checks the path), no process exit.
constexpr std::array<std::string_view, 21> kPermitted = {
    "plugin:window|start_dragging",
    "plugin:window|toggle_maximize",
    "plugin:dialog|open",
    "plugin:http|fetch",
    "plugin:http|fetch_send",
    "plugin:http|fetch_read_body",
    "plugin:http|fetch_cancel",
    "plugin:http|fetch_cancel_body",
    "plugin:websocket|connect",
    "plugin:websocket|send",
    "plugin:opener|open_url",
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:updater|download_and_install",
    "plugin:process|restart",
    "plugin:app|version",
    "plugin:resources|close",
    // The session token lives in the platform credential store.
    "plugin:credentials|get_token",
    "plugin:credentials|set_token",
    "plugin:credentials|delete_token",
};

}  // namespace

std::span<const std::string_view> permittedPluginCommands() { return kPermitted; }

bool isPermittedPluginCommand(std::string_view name) {
    return std::find(kPermitted.begin(), kPermitted.end(), name) != kPermitted.end();
}

std::string refusedCommandMessage(std::string_view name) {
    return "命令未获授权：" + std::string(name);
}

}  // namespace tavio::bridge
