/*
 * Small builders and helpers for view attributes: semantics created on first use, an aligned text
 * spec, an alpha clamp and a preset enter animation.
 */
#include "vossmer-compositor/view.hpp"

#include <algorithm>
#include <cmath>

namespace vossmer::compositor {

SemanticsSpec& ViewAttrs::semantics_mut() {
    // Creates default semantics on first use, so callers can set single fields without checking.
    if (!semantics) semantics.emplace();
    return *semantics;
}

TextSpec text_aligned_spec(std::string text, float size, raster::Color color, text::TextAlignment align) {
    TextSpec spec;
    spec.text = std::move(text);
    spec.size = size;
    spec.color = color;
    spec.align = align;
    return spec;
}

float clamp_alpha(float value) {
    // NaN comes back as is. Other values are pinned to [0, 1], e.g. 1.4 gives 1 and -0.2 gives 0.
    if (std::isnan(value)) return value;
    return std::clamp(value, 0.0f, 1.0f);
}

AnimSpec enter_animation(std::uint64_t key, std::chrono::nanoseconds duration, bool exit,
                         std::optional<raster::Affine> enter_from) {
    AnimSpec anim;
    anim.key = key;
    anim.duration = duration;
    // Always eases out cubic and always fades. Only the exit flag and the starting transform vary.
    anim.easing = motion::ease_out_cubic;
    anim.enter_from = enter_from;
    anim.enter = true;
    anim.exit = exit;
    anim.fade = true;
    return anim;
}

}  // namespace vossmer::compositor
