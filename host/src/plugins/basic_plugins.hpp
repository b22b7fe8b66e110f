#pragma once
// The small services: folder dialog, URL opener, process restart, installed version,
// window dragging and maximising, and closing host resources.

#include <string>
#include <vector>

#include "bridge/resources.hpp"
#include "bridge/router.hpp"
#include "platform/desktop.hpp"

namespace tavio::plugins {

void register_dialog(bridge::Router& router, platform::Dialogs& dialogs);

// Only web, mail and phone addresses are opened, in the system's default handler.
void register_opener(bridge::Router& router, platform::Opener& opener);
bool is_openable_url(std::string_view url);

// Replaces the running program with a fresh start of the installed one.
void register_process(bridge::Router& router, std::vector<std::string> argv);

void register_app(bridge::Router& router, std::string version);
void register_window(bridge::Router& router, platform::Window& window, std::string label);
void register_resources(bridge::Router& router, bridge::ResourceTable& resources);

// The error a command gives for a resource id that is not (or no longer) there.
std::string invalid_resource_message(std::uint64_t rid);

}  // namespace tavio::plugins
