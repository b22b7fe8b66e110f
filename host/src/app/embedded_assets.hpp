#pragma once
// The built interface, compiled into the program.

#include <cstddef>
#include <cstdint>

#include "bridge/assets.hpp"

namespace tavio::app {

const bridge::AssetTable& embeddedAssets();
std::size_t embeddedAssetCount();

}  // namespace tavio::app
