#pragma once
// The X screen the test runs on (the one DISPLAY names), read back as it is shown: what
// the window system composed, title bar and all, not what the page alone drew.

#include <cstdint>
#include <optional>
#include <vector>

namespace tavio::testing {

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Nothing when no display can be opened.
std::optional<ScreenImage> grabScreen();

}  // namespace tavio::testing
