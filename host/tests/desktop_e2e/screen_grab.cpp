/*
 * Captures the whole root window of the default X display as a ScreenImage of 0xRRGGBB values.
 * grabScreen opens the display, reads the root window's size, fetches a ZPixmap image of that
 * area, and converts each pixel through three Channel objects built from the image's colour masks.
 * Each Channel rescales its channel to 0–255, whatever its bit width. The display and the image
 * are held by unique_ptrs, so every early return releases whatever was opened so far.
 */
#include "screen_grab.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace tavio::testing {

namespace {

// The position of a colour channel in a pixel and its width, from the visual's mask.
struct Channel {
    int shift = 0;
    unsigned long max = 0;
    // Shifts the mask right until its lowest set bit reaches bit 0, counting the shifts. For
    // example, 0xF800 gives shift 11 and max 0x1F, and 0xFF0000 gives shift 16 and max 0xFF.
    explicit Channel(unsigned long mask) {
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    std::uint32_t eightBits(unsigned long pixel) const {
        // With max 0x1F, a value of 31 becomes 255 and 16 becomes 16*255/31 = 131. A zero mask
        // yields 0 rather than dividing by zero.
        return max == 0 ? 0 : static_cast<std::uint32_t>(((pixel >> shift) & max) * 255 / max);
    }
};

}  // namespace

std::optional<ScreenImage> grabScreen() {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return std::nullopt;
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), root, &attributes) == 0) return std::nullopt;
    // XDestroyImage is a macro, so the deleter wraps it.
    auto destroy = [](XImage* image) { XDestroyImage(image); };
    // Declared after the display, so the image is destroyed before the display is closed.
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display.get(), root, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap),
        destroy);
    if (!image) return std::nullopt;
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    ScreenImage screen{attributes.width, attributes.height, {}};
    screen.pixels.reserve(static_cast<std::size_t>(screen.width) * screen.height);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            // Packs the three 8-bit values into the 0xRRGGBB layout that ScreenImage::at returns.
            screen.pixels.push_back(red.eightBits(pixel) << 16 | green.eightBits(pixel) << 8 | blue.eightBits(pixel));
        }
    }
    return screen;
}

}  // namespace tavio::testing
