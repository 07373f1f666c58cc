/*
 * Checks the CSS-style parsers. parse_font_stack splits on commas outside quotes, trims and
 * collapses spaces in unquoted names, keeps quoted names as written, skips empty entries and maps
 * unquoted generic keywords to GenericFamily regardless of case. The feature and variation parsers
 * are checked on valid and malformed entries, and every generic name must parse back to its
 * enumerator.
 */
#include <vossmer-text/font.hpp>

#include <gtest/gtest.h>

namespace vossmer::text {
namespace {

TEST(FontStack, ParsesCssFamilyLists) {
    struct Case {
        const char* css;
        FontStack want;
    };
    // Quoting makes a keyword a family name: quoted "Sans-Serif" stays a string, while unquoted
    // SANS-SERIF maps to sans_serif.
    const Case cases[] = {
        {"Inter", {std::string("Inter")}},
        {"Liberation Mono, monospace", {std::string("Liberation Mono"), GenericFamily::monospace}},
        {"'Fira  Code', \"Sans-Serif\", SANS-SERIF",
         {std::string("Fira  Code"), std::string("Sans-Serif"), GenericFamily::sans_serif}},
        {"  DejaVu   Sans ,, emoji ", {std::string("DejaVu Sans"), GenericFamily::emoji}},
        {"'a, b', c", {std::string("a, b"), std::string("c")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(parse_font_stack(c.css), c.want);
    }
}

TEST(FontStack, ParsesFeatureAndVariationSettings) {
    // A feature tag alone counts as 1, "on" as 1, "off" as 0, and other integers are kept. In the
    // second call, an unquoted tag, a five-letter tag and a non-numeric value are each skipped,
    // while "c2sc" alone becomes 1.
    EXPECT_EQ(parse_font_features("\"liga\" 0, 'tnum', \"ss01\" on, \"kern\" off, \"salt\" 3"),
              (std::vector<FontFeature>{{make_tag('l', 'i', 'g', 'a'), 0},
                                        {make_tag('t', 'n', 'u', 'm'), 1},
                                        {make_tag('s', 's', '0', '1'), 1},
                                        {make_tag('k', 'e', 'r', 'n'), 0},
                                        {make_tag('s', 'a', 'l', 't'), 3}}));
    // Malformed entries are skipped, the rest kept.
    EXPECT_EQ(parse_font_features("liga, \"toolong\" 1, \"smcp\" x, \"c2sc\""),
              (std::vector<FontFeature>{{make_tag('c', '2', 's', 'c'), 1}}));
    // A variation needs a number, so "opsz" without one is dropped, while fractional and negative
    // values are kept.
    EXPECT_EQ(parse_font_variations("\"wght\" 650, 'wdth' 80.5, \"opsz\", \"slnt\" -10"),
              (std::vector<FontVariation>{{make_tag('w', 'g', 'h', 't'), 650.0f},
                                          {make_tag('w', 'd', 't', 'h'), 80.5f},
                                          {make_tag('s', 'l', 'n', 't'), -10.0f}}));
}

TEST(FontStack, GenericNamesRoundTrip) {
    // Casting each index below generic_family_count covers every enumerator only while they are
    // numbered from 0 without gaps.
    for (std::size_t i = 0; i < generic_family_count; ++i) {
        auto g = GenericFamily(i);
        EXPECT_EQ(generic_family_from_name(to_string(g)), g);
    }
    EXPECT_FALSE(generic_family_from_name("Inter").has_value());
}

}  // namespace
}  // namespace vossmer::text
