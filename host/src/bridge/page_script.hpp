#pragma once
// The script the web view runs before any page script: it defines the bridge object.

#include <string_view>

namespace tavio::bridge {

std::string_view pageBridgeScript();

}  // namespace tavio::bridge
