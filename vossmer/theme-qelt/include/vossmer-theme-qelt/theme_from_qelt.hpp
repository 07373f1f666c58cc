#pragma once
// The bridge from the suite configuration to a theme: the configured variant
// picks the theme and the configured accent word recolours its two accents.

#include <vossmer-theme/theme.hpp>

#include <optional>
#include <string_view>

namespace qelt {
struct QeltConfig;
}

namespace vossmer::theme {

// The colour of a configured accent word, compared byte for byte (case
// matters, no trimming): "zorel", "karvon", "vandrimo", "belmora", "strovik";
// none for any other word, the empty one included.
std::optional<Rgba> accent_color(std::string_view accent);

// The theme the configuration names: `theme_variant` in any ASCII case picks
// one of the five cycled themes ("aurora", "sunset", "light", "dark", "ruxo"),
// anything else keeps a copy of `fallback`; a known `accent` word then sets
// both `accent` and `accent_alt`, any other leaves them as the theme has them.
Theme theme_from_qelt(const qelt::QeltConfig& config, const Theme& fallback);

}  // namespace vossmer::theme
