#pragma once
// The permission set of the main window: the plug-in commands the interface may call.
// The application's own local commands are always allowed and are not listed here.

#include <span>
#include <string>
#include <string_view>

namespace tavio::bridge {

// Every plug-in command the interface may call, e.g. "plugin:http|fetch".
std::span<const std::string_view> permitted_plugin_commands();

bool is_permitted_plugin_command(std::string_view name);

// The sentence shown when a command is refused.
std::string refused_command_message(std::string_view name);

}  // namespace tavio::bridge
