#pragma once
// The eight colour themes: each name selects the background colour of the main screen and the
// accent whose tones colour the button images (src/ui/themeimage.h). Plain data, callable from
// any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorin {

struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Theme {
    std::string_view name;
    Rgba background;  // both canvases
    Rgba accent;      // the colour of the theme's button artwork
};

inline constexpr std::array<Theme, 8> kThemes{{
    {"Yellow", {154, 153, 134, 255}, {232, 184, 40, 255}},
    {"Orange", {154, 147, 134, 255}, {236, 128, 44, 255}},
    {"Red", {154, 135, 134, 255}, {214, 69, 65, 255}},
    {"Pink", {154, 134, 147, 255}, {222, 92, 150, 255}},
    {"Purple", {151, 134, 154, 255}, {140, 92, 204, 255}},
    {"Blue", {134, 140, 154, 255}, {62, 120, 214, 255}},
    {"Green", {134, 154, 138, 255}, {58, 168, 104, 255}},
    {"Gray", {150, 150, 150, 255}, {110, 110, 116, 255}},
}};

inline std::optional<Theme> findTheme(std::string_view name) {
    for (const Theme& t : kThemes)
        if (t.name == name) return t;
    return std::nullopt;
}

}  // namespace quorin
