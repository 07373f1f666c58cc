/*
 * Maps the configured variant to a named theme through qelt's canonical name, or else copies the
 * fallback. Then both accents are overwritten when the accent word is in a five-entry table
 * matched byte for byte.
 */
#include <vossmer-theme-qelt/theme_from_qelt.hpp>

#include <qelt-config/config.hpp>

namespace vossmer::theme {

namespace {

struct Accent {
    std::string_view word;
    Rgba colour;
};

constexpr Accent accents[] = {
    {"zorel", rgb8(232, 155, 110)},   {"karvon", rgb8(232, 201, 122)},  {"vandrimo", rgb8(110, 140, 220)},
    {"belmora", rgb8(185, 201, 232)}, {"strovik", rgb8(143, 181, 140)},
};

}  // namespace

std::optional<Rgba> accent_color(std::string_view accent) {
    for (const Accent& entry : accents)
        if (entry.word == accent) return entry.colour;
    return std::nullopt;
}

Theme theme_from_qelt(const qelt::QeltConfig& config, const Theme& fallback) {
    Theme theme = fallback;
    // A canonical name that Theme::by_name cannot resolve also leaves the fallback.
    if (const auto canonical = qelt::canonical_theme_name(config.theme_variant))
        if (auto named = Theme::by_name(*canonical)) theme = *named;
    if (const auto colour = accent_color(config.accent)) {
        theme.accent = *colour;
        theme.accent_alt = *colour;
    }
    return theme;
}

}  // namespace vossmer::theme
