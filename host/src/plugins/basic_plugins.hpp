#pragma once
// The small services: folder dialog, URL opener, process restart, installed version,
// window dragging and maximising, and closing host resources.

#include <string>
#include <vector>

#include "bridge/resources.hpp"
#include "bridge/router.hpp"
#include "platform/desktop.hpp"

namespace tavio::plugins {

void registerDialog(bridge::Router& router, platform::Dialogs& dialogs);

// Only web, mail and phone addresses are opened, in the system's default handler.
void registerOpener(bridge::Router& router, platform::Opener& opener);
bool isOpenableUrl(std::string_view url);

// Replaces the running program with a fresh start of the installed one.
void registerProcess(bridge::Router& router, std::vector<std::string> argv);

void registerApp(bridge::Router& router, std::string version);
void registerWindow(bridge::Router& router, platform::Window& window, std::string label);
void registerResources(bridge::Router& router, bridge::ResourceTable& resources);

// The error a command gives for a resource id that is not (or no longer) there.
std::string invalidResourceMessage(std::uint64_t rid);

}  // namespace tavio::plugins
