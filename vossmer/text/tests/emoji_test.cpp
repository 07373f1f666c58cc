/*
 * Checks emoji detection in two ways. rangos_emoji is compared against expected byte ranges for
 * default presentation, the text and emoji variation selectors, ZWJ sequences, flags and keycaps.
 * The presentation table is checked for order and merged ranges, and presentacion_emoji must
 * accept both ends of every range and reject the code points just outside them.
 */
#include <vossmer-text/emoji.hpp>

#include <gtest/gtest.h>

namespace vossmer::text {
namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(Emoji, RangesOfEmojiClusters) {
    struct Case {
        const char* name;
        std::string text;
        Ranges want;
    };
    // Ranges are half-open byte offsets. In "a\U0001F600b" the face takes four bytes after 'a', so
    // it is {1, 5}. Two adjacent faces merge into {0, 8}, and the 'x' at byte 8 ends that range.
    const Case cases[] = {
        {"empty", "", {}},
        {"plain", "hola mundo", {}},
        {"grinning face between letters", "a\U0001F600b", {{1, 5}}},
        {"U+263A text by default", "\u263A", {}},
        {"U+263A with VS16", "\u263A\uFE0F", {{0, 6}}},
        {"U+231A emoji by default", "\u231A", {{0, 3}}},
        {"U+231A with VS15", "\u231A\uFE0E", {}},
        {"adjacent clusters merge", "\U0001F600\U0001F601x\U0001F602", {{0, 8}, {9, 13}}},
        {"ZWJ family is one cluster", "x\U0001F468\u200D\U0001F469\u200D\U0001F467", {{1, 19}}},
        {"flag", "\U0001F1F5\U0001F1EA!", {{0, 8}}},
        {"digit keycap with VS16", "1\uFE0F\u20E3", {{0, 7}}},
        {"digit alone", "1", {}},
        {"new in Unicode 16 (harp)", "\U0001FA89", {{0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE adds the case name to any failure, because all cases share one test.
        EXPECT_EQ(rangos_emoji(c.text), c.want);
    }
}

TEST(Emoji, PresentationTableIsSortedDisjointAndSearched) {
    auto table = emoji::presentation_table();
    EXPECT_EQ(table.front(), (std::pair<std::uint32_t, std::uint32_t>{0x231A, 0x231B}));
    EXPECT_EQ(table.back(), (std::pair<std::uint32_t, std::uint32_t>{0x1FAF0, 0x1FAF8}));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_LE(table[i].first, table[i].second);
        if (i > 0) {
            // A gap of at least one code point between ranges means touching ranges were joined,
            // which makes the edge checks below exact.
            EXPECT_GT(table[i].first, table[i - 1].second + 1) << "ranges must be merged";
        }
        EXPECT_TRUE(emoji::presentacion_emoji(table[i].first));
        EXPECT_TRUE(emoji::presentacion_emoji(table[i].second));
        // first - 1 and second + 1 lie in the gaps, so presentacion_emoji must not treat a gap as
        // inside a neighbouring range.
        EXPECT_FALSE(emoji::presentacion_emoji(table[i].first - 1));
        EXPECT_FALSE(emoji::presentacion_emoji(table[i].second + 1));
    }
    EXPECT_FALSE(emoji::presentacion_emoji(0));
    EXPECT_FALSE(emoji::presentacion_emoji(0x10FFFF));
}

}  // namespace
}  // namespace vossmer::text
