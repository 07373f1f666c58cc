// From a menu item's glyph to an icon: trimming, the emoji presentation
// selector, one code point only, and the table itself.

#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <suite-base/utf8.hpp>

#include "vossmer-icons/icon.hpp"

namespace vossmer::icons {
namespace {

TEST(GlyphsTest, OneGlyphAfterTrimming) {
    struct Row {
        const char* what;
        std::string text;
        std::optional<Icon> expected;
    };
    // Built as strings so the rows can add white space, U+FE0F or stray bytes before and after the
    // code point.
    const std::string check = "\u2713";
    const std::string fe0f = "\uFE0F";
    // Leading and trailing white space, including U+3000, U+00A0 and U+2029, is trimmed first. Any
    // number of U+FE0F is then accepted, but only directly after the one code point. Malformed
    // UTF-8, such as truncated, overlong, surrogate or stray continuation bytes, gives no icon.
    const Row rows[] = {
        {"check mark alone", check, Icon::check},
        {"between spaces", "  " + check + " ", Icon::check},
        {"between other white space", "\t\u3000" + check + "\u00A0\n\u2029", Icon::check},
        {"one U+FE0F", check + fe0f, Icon::check},
        {"two U+FE0F", check + fe0f + fe0f, Icon::check},
        {"U+FE0F then a space, trimmed first", check + fe0f + " ", Icon::check},
        {"empty", "", std::nullopt},
        {"white space alone", " \t\u3000", std::nullopt},
        {"U+FE0F alone", fe0f, std::nullopt},
        {"U+FE0F before the check mark", fe0f + check, std::nullopt},
        {"a space between the check mark and U+FE0F", check + " " + fe0f, std::nullopt},
        {"two check marks", check + check, std::nullopt},
        {"a Latin letter", "a", std::nullopt},
        {"a symbol without a row", "\u23EF", std::nullopt},
        {"U+FFFD", "\uFFFD", std::nullopt},
        {"a truncated check mark", "\xE2\x9C", std::nullopt},
        {"a stray continuation byte after it", check + "\x80", std::nullopt},
        {"an overlong plus", "\xC0\xAB", std::nullopt},
        {"an encoded surrogate", "\xED\xA0\x80", std::nullopt},
        {"plus", "+", Icon::plus},
        {"multiplication sign", "\u00D7", Icon::x},
        {"black right-pointing triangle", "\u25B6", Icon::play},
        {"white right-pointing triangle", "\u25B7", Icon::chevron_right},
        {"double triangles are skips", "\u23EA", Icon::skip_back},
        {"outside the basic plane", "\U0001F4C1\uFE0F", Icon::folder},
        {"supplementary symbol", "\U00010A55", Icon::grid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // std::nullopt marks text that matches no icon.
        EXPECT_EQ(from_glyph(row.text), row.expected);
    }
}

TEST(GlyphsTest, TableHolds135CodePointsFor51Icons) {
    const auto table = glyph_table();
    // A count of 135 rows mapping to 51 icons means several code points share one icon, as U+23EA
    // does with skip_back.
    EXPECT_EQ(table.size(), 135u);
    std::set<char32_t> code_points;
    std::set<Icon> icons;
    for (const GlyphEntry& row : table) {
        code_points.insert(row.code_point);
        icons.insert(row.icon);
    }
    // If a code point appeared in two rows, the set would be smaller than the table.
    EXPECT_EQ(code_points.size(), table.size()) << "a code point has two rows";
    EXPECT_EQ(icons.size(), 51u);
    // No glyph leads to the seek icons.
    EXPECT_FALSE(icons.contains(Icon::rewind));
    EXPECT_FALSE(icons.contains(Icon::fast_forward));
    // std::set orders icons by their numbers, so rbegin() is the highest icon that has a glyph;
    // copy is 70.
    EXPECT_EQ(*icons.rbegin(), Icon::copy) << "only icons up to 70 have glyphs";
}

TEST(GlyphsTest, EveryRowIsFoundFromItsText) {
    for (const GlyphEntry& row : glyph_table()) {
        std::string text;
        // Encodes the row's code point as UTF-8, so every entry is checked through the same text
        // path that menu items use.
        suite::append_utf8(text, row.code_point);
        SCOPED_TRACE(text);
        EXPECT_EQ(from_glyph(text), row.icon);
        // The same code point with a leading space and a trailing U+FE0F must still find its icon.
        EXPECT_EQ(from_glyph(" " + text + "\uFE0F"), row.icon);
    }
}

}  // namespace
}  // namespace vossmer::icons
