#pragma once
// The built interface, compiled into the program.

#include <cstddef>
#include <cstdint>

#include "bridge/assets.hpp"

namespace tavio::app {

const bridge::AssetTable& embedded_assets();
std::size_t embedded_asset_count();

}  // namespace tavio::app
