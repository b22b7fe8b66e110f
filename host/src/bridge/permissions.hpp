#pragma once
// The permission set of the main window: the plug-in commands the interface may call.
// The application's own local commands are always allowed and are not listed here.

#include <span>
#include <string>
#include <string_view>

namespace tavio::bridge {

// Every plug-in command the interface may call, e.g. "plugin:http|fetch".
std::span<const std::string_view> permittedPluginCommands();

bool isPermittedPluginCommand(std::string_view name);

// The sentence shown when a command is refused.
std::string refusedCommandMessage(std::string_view name);

}  // namespace tavio::bridge
