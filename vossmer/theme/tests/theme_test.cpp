/*
 * Checks the built-in palettes against text tables parsed at run time, so each of the eleven
 * themes is compared with a copy built independently of the library's constants. The comparisons
 * use float bits rather than ==, which pins down the multiply-by-scale rule for every channel.
 * Further tests cover case-sensitive lookup across both lists, the cycling order and its fallback,
 * and the sunken shade. slots and slot_names share one order that matches the table rows, and
 * parse depends on it.
 */
#include <vossmer-theme/theme.hpp>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vossmer::theme::Rgba;
using vossmer::theme::Theme;

// The palettes as 8-bit channels, one slot a row, one theme a column.
constexpr const char* cycled_table = R"(
| Slot | Ruxo | Dark | Light | Aurora | Sunset |
| `background` | 20 19 17 | 14 16 22 | 244 246 250 | 8 18 22 | 22 14 14 |
| `panel` | 30 28 26 | 22 26 36 | 232 236 242 | 14 28 34 | 34 22 22 |
| `header` | 25 24 22 | 18 22 30 | 224 230 240 | 12 24 30 | 28 18 18 |
| `input` | 24 23 21 | 16 20 28 | 255 255 255 | 10 22 28 | 28 18 18 |
| `hover` | 32 30 28 | 20 26 38 | 250 252 255 | 14 30 38 | 36 24 22 |
| `pressed` | 42 40 37 | 36 42 56 | 220 226 236 | 20 44 52 | 54 34 28 |
| `active` | 56 53 49 | 54 64 86 | 200 210 226 | 30 66 78 | 78 50 38 |
| `selection` | 26 74 64 | 58 78 128 | 160 180 220 | 30 90 100 | 120 64 38 |
| `raised` | 40 38 35 | 36 44 60 | 214 222 236 | 20 46 56 | 56 36 28 |
| `text` | 232 230 224 | 214 222 232 | 24 32 45 | 214 232 232 | 238 220 200 |
| `text_secondary` | 160 154 144 | 140 152 170 | 86 98 116 | 130 168 168 | 174 142 120 |
| `text_muted` | 112 107 99 | 95 105 122 | 140 150 168 | 90 120 120 | 120 96 80 |
| `danger` | 232 116 97 | 220 110 110 | 168 48 48 | 220 110 110 | 220 100 100 |
| `border` | 54 51 47 | 46 54 70 | 190 199 214 | 38 70 78 | 70 46 36 |
| `accent` | 43 217 166 | 110 140 220 | 48 92 196 | 80 200 200 | 232 140 70 |
| `accent_alt` | 43 217 166 | 110 140 220 | 48 92 196 | 80 200 200 | 232 140 70 |
)";

// Uses the same layout for the six themes outside the cycle. A cell may end in "(alpha N)", which
// parse reads as a non-opaque alpha; the macOS header is the only such cell.
constexpr const char* further_table = R"(
| Slot | Print | WinXP | macOS | Breeze | Win3.1 | CDE |
| `background` | 255 255 255 | 236 240 249 | 246 246 248 | 239 240 241 | 0 128 128 | 45 70 90 |
| `panel` | 255 255 255 | 214 223 247 | 236 236 240 | 252 252 252 | 192 192 192 | 174 178 195 |
| `header` | 246 246 246 | 60 100 190 | 242 242 245 (alpha 235) | 49 54 59 | 0 0 128 | 120 130 150 |
| `input` | 255 255 255 | 255 255 255 | 255 255 255 | 255 255 255 | 255 255 255 | 220 222 230 |
| `hover` | 248 248 248 | 248 250 255 | 252 252 255 | 248 252 254 | 255 255 255 | 235 237 244 |
| `pressed` | 238 238 238 | 222 230 246 | 228 228 233 | 224 226 228 | 192 192 192 | 160 166 185 |
| `active` | 224 224 224 | 198 214 244 | 214 214 221 | 208 211 214 | 208 208 208 | 176 182 200 |
| `selection` | 220 220 220 | 49 106 197 | 10 132 255 | 61 174 233 | 0 0 128 | 90 130 130 |
| `raised` | 240 240 240 | 214 226 248 | 232 234 240 | 227 229 231 | 200 200 200 | 168 174 192 |
| `text` | 0 0 0 | 20 30 50 | 28 28 32 | 35 38 41 | 0 0 0 | 20 24 32 |
| `text_secondary` | 90 90 90 | 78 92 120 | 110 110 120 | 99 104 109 | 64 64 64 | 64 72 84 |
| `text_muted` | 140 140 140 | 130 142 168 | 160 160 170 | 150 155 160 | 112 112 112 | 100 108 120 |
| `danger` | 0 0 0 | 176 32 32 | 215 58 50 | 218 68 83 | 128 0 0 | 140 40 40 |
| `border` | 0 0 0 | 122 152 206 | 208 208 215 | 188 192 196 | 128 128 128 | 108 116 134 |
| `accent` | 0 0 0 | 49 106 197 | 10 132 255 | 61 174 233 | 0 0 128 | 64 132 132 |
| `accent_alt` | 0 0 0 | 36 94 220 | 10 132 255 | 61 174 233 | 0 0 128 | 64 132 132 |
)";

// slot_names[i] must name the member that slots[i] points to. parse checks the table rows only
// against slot_names, so a mismatch between these two arrays would write colours into the wrong
// members unnoticed.
constexpr std::array<Rgba Theme::*, 16> slots = {
    &Theme::background, &Theme::panel,   &Theme::header,         &Theme::input,
    &Theme::hover,      &Theme::pressed, &Theme::active,         &Theme::selection,
    &Theme::raised,     &Theme::text,    &Theme::text_secondary, &Theme::text_muted,
    &Theme::danger,     &Theme::border,  &Theme::accent,         &Theme::accent_alt,
};
constexpr std::array<const char*, 16> slot_names = {
    "background", "panel", "header",         "input",      "hover",  "pressed", "active", "selection",
    "raised",     "text",  "text_secondary", "text_muted", "danger", "border",  "accent", "accent_alt",
};

// Repeats the literal of theme::channel_scale so that the expected values do not come from the
// library.
constexpr float k = 0.003921569f;

// Strips spaces only, not other whitespace. An empty or all-space string gives "", and e - b + 1
// is the length of the kept span.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Splits on '|' and drops the text before the first bar. The trailing bar adds no empty cell,
// because the last getline extracts nothing and fails. For example, "| Slot | Ruxo |" gives
// {"Slot", "Ruxo"}.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|'))
        out.push_back(trim(cell));
    return out;
}

// The themes a table describes, built independently of the library.
std::vector<Theme> parse(const char* table) {
    // The raw strings begin with a newline, so the first line is empty and skipped. The "Slot"
    // header sets the theme count and names, and each later row fills one slot in slots order.
    std::stringstream in(table);
    std::string line;
    std::vector<std::string> names;
    std::vector<Theme> themes;
    int row = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> c = cells(line);
        if (c[0] == "Slot") {
            names.assign(c.begin() + 1, c.end());
            themes.resize(names.size());
            for (std::size_t t = 0; t < names.size(); ++t)
                themes[t].name = names[t];  // points into `names` until replaced below
            continue;
        }
        // Catches table rows that are out of order or misnamed relative to slot_names.
        EXPECT_EQ(c[0], "`" + std::string(slot_names[row]) + "`");
        for (std::size_t t = 0; t < names.size(); ++t) {
            std::stringstream channels(c[t + 1]);
            int r, g, b;
            channels >> r >> g >> b;
            Rgba colour{static_cast<float>(r) * k, static_cast<float>(g) * k, static_cast<float>(b) * k,
                        1.0f};
            std::string word;
            int alpha;
            // Plain cells have nothing after the three numbers, so this read fails and alpha stays
            // 1. In "242 242 245 (alpha 235)", word takes "(alpha" and the int read stops at ")"
            // with 235.
            if (channels >> word >> alpha) colour.a = static_cast<float>(alpha) * k;
            themes[t].*slots[row] = colour;
        }
        ++row;
    }
    // Each table must describe exactly sixteen slots.
    EXPECT_EQ(row, 16);
    // Names must outlive this function: use the library's static names after a lookup.
    for (std::size_t t = 0; t < themes.size(); ++t) {
        const auto found = Theme::by_name(names[t]);
        EXPECT_TRUE(found.has_value()) << names[t];
        // If the lookup fails, the name becomes empty, so expect_same also reports that theme.
        themes[t].name = found ? found->name : "";
    }
    return themes;
}

// Compares the stored bits, so values that differ only in the last bit, such as c * k and c / 255
// for some channels, count as different.
bool bit_equal(const Rgba& a, const Rgba& b) {
    return std::bit_cast<std::uint32_t>(a.r) == std::bit_cast<std::uint32_t>(b.r) &&
           std::bit_cast<std::uint32_t>(a.g) == std::bit_cast<std::uint32_t>(b.g) &&
           std::bit_cast<std::uint32_t>(a.b) == std::bit_cast<std::uint32_t>(b.b) &&
           std::bit_cast<std::uint32_t>(a.a) == std::bit_cast<std::uint32_t>(b.a);
}

void expect_same(const Theme& actual, const Theme& expected) {
    // Traces the theme name and then the slot name, so a failure reports which colour differs.
    SCOPED_TRACE(std::string(expected.name));
    EXPECT_EQ(actual.name, expected.name);
    for (std::size_t s = 0; s < slots.size(); ++s) {
        SCOPED_TRACE(slot_names[s]);
        EXPECT_TRUE(bit_equal(actual.*slots[s], expected.*slots[s]));
    }
}

TEST(Theme, ElevenThemesBitExactFromTheTables) {
    // The scale is the single-precision constant, not a division: the two
    // differ for some channels of the tables, so this comparison tells them apart.
    bool differs = false;
    // Checks all 256 levels. For example, level 3 gives 0x1.818184p-7 by multiply and
    // 0x1.818182p-7 by division.
    for (int c = 0; c <= 255; ++c)
        differs = differs || static_cast<float>(c) * k != static_cast<float>(c) / 255.0f;
    ASSERT_TRUE(differs);

    const std::vector<Theme> cycled = parse(cycled_table);
    const std::vector<Theme> all = Theme::all();
    ASSERT_EQ(all.size(), 5u);
    for (std::size_t i = 0; i < all.size(); ++i)
        expect_same(all[i], cycled[i]);

    const std::vector<Theme> further = parse(further_table);
    // Each further theme is looked up by its table name; the dereference relies on parse having
    // found every name.
    ASSERT_EQ(further.size(), 6u);
    for (const Theme& expected : further)
        expect_same(*Theme::by_name(expected.name), expected);

    // The only non-opaque built-in alpha is 235 * k; every other slot, such as the panel, has
    // alpha exactly 1.
    EXPECT_EQ(Theme::by_name("macOS")->header.a, 235.0f * k);
    EXPECT_EQ(Theme::by_name("macOS")->panel.a, 1.0f);
    expect_same(Theme::default_theme(), cycled[1]);
}

TEST(Theme, ByNameIsCaseSensitiveAndSearchesBothLists) {
    const std::pair<const char*, const char*> cases[] = {
        {"Dark", "Dark"}, {"dark", nullptr},  {"DARK", nullptr},    {"Win3.1", "Win3.1"}, {"CDE", "CDE"},
        {"", nullptr},    {" Dark", nullptr}, {"Sunset", "Sunset"}, {"macos", nullptr},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const auto found = Theme::by_name(name);
        // An ASSERT here ends the whole test at the first case whose presence is wrong.
        ASSERT_EQ(found.has_value(), expected != nullptr);
        if (expected != nullptr) {
            EXPECT_EQ(found->name, expected);
        }
    }
}

TEST(Theme, NextAfterWrapsAndFallsBackToRuxo) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ruxo", "Dark"}, {"Dark", "Light"}, {"Light", "Aurora"}, {"Aurora", "Sunset"}, {"Sunset", "Ruxo"},
        {"CDE", "Ruxo"},  {"Print", "Ruxo"}, {"nadie", "Ruxo"},   {"dark", "Ruxo"},     {"", "Ruxo"},
    };
    // The cases cover the wrap from Sunset, the further themes, unknown names, wrong case and the
    // empty name, all of which fall back to Ruxo.
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Theme::next_after(name).name, expected);
    }
}

TEST(Theme, SunkenDarkensTheBackground) {
    const std::pair<const char*, std::array<int, 4>> cases[] = {
        {"Dark", {7, 8, 11, 255}},       {"Light", {227, 229, 233, 255}},
        {"Ruxo", {10, 10, 9, 255}},       // 20 19 17 halved: 10, 9.5 rounds up, 8.5 rounds up
        {"Print", {237, 237, 237, 255}},  // 255 * 0.93 = 237.15
        {"Win3.1", {0, 64, 64, 255}},     // teal: dark, halved
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const Rgba sunken = Theme::sunken(*Theme::by_name(name));
        // Builds the expected colour with the same multiply, so bit_equal holds only when sunken
        // lands exactly on these levels; an opaque background's alpha is 255 * k.
        const Rgba want{static_cast<float>(expected[0]) * k, static_cast<float>(expected[1]) * k,
                        static_cast<float>(expected[2]) * k, static_cast<float>(expected[3]) * k};
        // Prints the channels scaled back to 0..255, so a failure shows which level came out.
        EXPECT_TRUE(bit_equal(sunken, want))
            << sunken.r * 255 << " " << sunken.g * 255 << " " << sunken.b * 255 << " " << sunken.a * 255;
    }
}

}  // namespace
