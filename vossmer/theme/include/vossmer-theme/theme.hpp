#pragma once
// The palettes views and widgets paint with: a name and sixteen colours with
// fixed roles. Eleven are built in; five of them are the ones the user cycles
// through and the configuration can name.

#include <optional>
#include <string_view>
#include <vector>

namespace vossmer::theme {

// Red, green, blue, alpha in 0..1, sRGB, straight alpha.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    bool operator==(const Rgba&) const = default;
};

// The single-precision 1/255 every built-in 8-bit channel is multiplied by
// (it differs from c / 255 in the last bit for some channels).
inline constexpr float channel_scale = 0.003921569f;

// A colour from 8-bit channels: each multiplied by `channel_scale`.
constexpr Rgba rgba8(int r, int g, int b, int a) {
    return {static_cast<float>(r) * channel_scale, static_cast<float>(g) * channel_scale,
            static_cast<float>(b) * channel_scale, static_cast<float>(a) * channel_scale};
}

// An opaque colour from 8-bit channels; alpha exactly 1.0.
constexpr Rgba rgb8(int r, int g, int b) {
    Rgba c = rgba8(r, g, b, 0);
    c.a = 1.0f;
    return c;
}

// A palette. Themes are plain values, copied freely; `name` is static text.
struct Theme {
    std::string_view name;
    Rgba background;
    Rgba panel;
    Rgba header;
    Rgba input;
    Rgba hover;
    Rgba pressed;
    Rgba active;
    Rgba selection;
    Rgba raised;
    Rgba text;
    Rgba text_secondary;
    Rgba text_muted;
    Rgba danger;
    Rgba border;
    Rgba accent;
    Rgba accent_alt;

    // "Ruxo", "Dark", "Light", "Aurora", "Sunset", in that order.
    static std::vector<Theme> all();
    // The theme whose name equals `name` byte for byte (case matters): the
    // five of `all`, then "Print", "WinXP", "macOS", "Breeze", "Win3.1", "CDE".
    static std::optional<Theme> by_name(std::string_view name);
    // The theme after the named one in `all`, wrapping from "Sunset" to
    // "Ruxo"; "Ruxo" for any other name, the six further themes included.
    static Theme next_after(std::string_view name);
    // A darker shade of `theme.background`, quantised to 8 bits per channel:
    // halved on dark backgrounds (luminance below 0.5), times 0.93 on light ones.
    static Rgba sunken(const Theme& theme);
    // The "Dark" theme.
    static Theme default_theme();

    bool operator==(const Theme&) const = default;
};

}  // namespace vossmer::theme
