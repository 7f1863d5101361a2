// Paints one pop-up menu level into an RGBA picture with the bitmap fonts:
// a frame, the rows, the highlighted row and the sub-menu marks.
#pragma once

#include <cstdint>

#include "menu_layout.h"
#include "popup_surface.h"

namespace qw::menus {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A colour given as GL takes it, stored as an 8-bit framebuffer holds it.
constexpr Rgb rgbOf(float r, float g, float b) {
    auto channel = [](float f) { return uint8_t(f * 255.0f + 0.5f); };
    return Rgb{channel(r), channel(g), channel(b)};
}

inline constexpr Rgb kFrame = rgbOf(0.35f, 0.35f, 0.38f);
inline constexpr Rgb kBackground = rgbOf(0.93f, 0.93f, 0.93f);
inline constexpr Rgb kText = rgbOf(0.05f, 0.05f, 0.05f);
inline constexpr Rgb kHighlight = rgbOf(0.16f, 0.34f, 0.66f);
inline constexpr Rgb kHighlightText = rgbOf(1.0f, 1.0f, 1.0f);
inline constexpr Rgb kDeadText = rgbOf(0.6f, 0.6f, 0.6f);

// `highlight` and `openItem` are item indexes, -1 for none; both show lit.
MenuImage paintMenu(const Menu& menu, const MenuLayout& layout, int width, int height, int highlight,
                    int openItem);

}  // namespace qw::menus
