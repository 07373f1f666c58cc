/*
 * Checks theme_from_qelt against themes built independently for each variant and accent pair. Each
 * expected theme is the named theme, with both accents replaced when the case gives a colour.
 */
#include <vossmer-theme-qelt/theme_from_qelt.hpp>

#include <qelt-config/config.hpp>

#include <gtest/gtest.h>

namespace {

using namespace vossmer::theme;

// opaque scales channel values by k. The cases expect opaque(r, g, b) to equal the accent table's
// rgb8 colour with the same channels.
constexpr float k = 0.003921569f;

Rgba opaque(int r, int g, int b) {
    return {static_cast<float>(r) * k, static_cast<float>(g) * k, static_cast<float>(b) * k, 1.0f};
}

TEST(ThemeFromQelt, VariantPicksTheThemeAndAccentRecolours) {
    // CDE is the fallback, so an unrecognised variant yields CDE.
    const Theme fallback = *Theme::by_name("CDE");
    struct Case {
        const char* variant;
        const char* accent;
        const char* theme;
        std::optional<Rgba> accent_colour;  // none: the theme's own accents
    };
    // Variants ignore case but not spaces, so " dark" falls back. Accent words must match exactly,
    // so "Karvon" and " karvon" keep the theme's own accents.
    const Case cases[] = {
        {"LIGHT", "vandrimo", "Light", opaque(110, 140, 220)},
        {"light", "zorel", "Light", opaque(232, 155, 110)},
        {"Aurora", "karvon", "Aurora", opaque(232, 201, 122)},
        {"sUnSeT", "belmora", "Sunset", opaque(185, 201, 232)},
        {"ruxo", "strovik", "Ruxo", opaque(143, 181, 140)},
        {"dark", "", "Dark", std::nullopt},
        {"dark", "Karvon", "Dark", std::nullopt},
        {"dark", " karvon", "Dark", std::nullopt},
        // Names that are not a cycled variant keep the fallback, accent still applied.
        {"solarizado", "vandrimo", "CDE", opaque(110, 140, 220)},
        {" dark", "vandrimo", "CDE", opaque(110, 140, 220)},
        {"print", "", "CDE", std::nullopt},
        {"", "nada", "CDE", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " / " + c.accent);
        qelt::QeltConfig config;
        config.theme_variant = c.variant;
        config.accent = c.accent;
        const Theme theme = theme_from_qelt(config, fallback);

        Theme expected = *Theme::by_name(c.theme);
        if (c.accent_colour) {
            expected.accent = *c.accent_colour;
            expected.accent_alt = *c.accent_colour;
        }
        EXPECT_EQ(theme, expected);
    }
}

TEST(ThemeFromQelt, DefaultConfigurationIsAuroraWithKarvon) {
    const Theme theme = theme_from_qelt(qelt::QeltConfig{}, Theme::default_theme());
    EXPECT_EQ(theme.name, "Aurora");
    // Both accents equal karvon's colour, so the default configuration names that accent word.
    EXPECT_EQ(theme.accent, opaque(232, 201, 122));
    EXPECT_EQ(theme.accent_alt, opaque(232, 201, 122));
}

}  // namespace
