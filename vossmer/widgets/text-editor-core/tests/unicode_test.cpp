#include "vossmer-text-editor-core/unicode.hpp"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <optional>
#include <string>
#include <vector>

namespace vossmer::editor {
namespace {

TEST(Unicode, CharacterProperties) {
    struct Row {
        char32_t c;
        bool alphabetic, numeric, word, uppercase, white;
    };
    const Row rows[] = {
        {U'a', true, false, true, false, false},        {U'Z', true, false, true, true, false},
        {U'_', false, false, true, false, false},       {U'7', false, true, true, false, false},
        {U'é', true, false, true, false, false},        {U'Ü', true, false, true, true, false},
        {U'ß', true, false, true, false, false},        {U'Σ', true, false, true, true, false},
        {U'ǅ', true, false, true, false, false},  // titlecase is not Uppercase
        {U'ª', true, false, true, false, false},        {U'中', true, false, true, false, false},
        {U'٣', false, true, true, false, false},  // Arabic-Indic digit
        {U'½', false, true, true, false, false},  // other number
        {U'-', false, false, false, false, false},      {U' ', false, false, false, false, true},
        {U'\u00A0', false, false, false, false, true},  {U'\u3000', false, false, false, false, true},
        {U'\u200B', false, false, false, false, false}, {U'\u180E', false, false, false, false, false},
        {U'\r', false, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<unsigned>(row.c));
        EXPECT_EQ(is_alphabetic(row.c), row.alphabetic);
        EXPECT_EQ(is_numeric(row.c), row.numeric);
        EXPECT_EQ(is_word_char(row.c), row.word);
        EXPECT_EQ(is_uppercase(row.c), row.uppercase);
        EXPECT_EQ(is_white_space(row.c), row.white);
    }
}

TEST(Unicode, LowerCasingWithThePositionMap) {
    using Change = LowerCased::Change;
    struct Row {
        const char* name;
        std::string in, out;
        std::vector<Change> changes;
    };
    const Row rows[] = {
        {"dotted capital I grows a combining dot", "xİy", "xi\u0307y", {{1, 1, 2, 1}}},
        {"sharp s stays, capital sharp s lowers to it", "ßẞ", "ßß", {}},
        {"final sigma", "ΟΔΟΣ ΣΑΣ.", "οδος σας.", {}},
        {"accents and plain capitals", "ÁRBOL Ñu", "árbol ñu", {}},
        {"two dotted I", "İİ", "i\u0307i\u0307", {{0, 0, 2, 1}, {2, 1, 2, 1}}},
        {"invalid bytes first replaced",
         "A\xFF"
         "B",
         "a\uFFFDb",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LowerCased lowered = to_lower(row.in);
        EXPECT_EQ(lowered.text, row.out);
        EXPECT_EQ(lowered.changes, row.changes);
    }

    // "xİy" lowers to x, i, U+0307, y: both lowered characters of İ lead back
    // to it, and an end inside its expansion rounds up past it.
    const LowerCased lowered = to_lower("xİy");
    const std::size_t starts[] = {0, 1, 1, 2, 3};
    const std::size_t ends[] = {0, 1, 2, 2, 3};
    for (std::size_t p = 0; p <= 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(lowered.source_start(p), starts[p]);
        EXPECT_EQ(lowered.source_end(p), ends[p]);
    }
    const LowerCased twice = to_lower("İİa");
    EXPECT_EQ(twice.source_start(4), 2u);
    EXPECT_EQ(twice.source_end(3), 2u);
    EXPECT_EQ(twice.source_end(5), 3u);
}

// Character by character, every scalar value lowers as the whole-string
// lowering does, but for the two whose lowering is not one character on its
// own, which are refused.
TEST(Unicode, LowerOneForOneAgreesWithToLower) {
    std::string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == U'\u0130' || c == U'\u03a3') continue;
        suite::append_utf8(all, c);
        suite::append_utf8(all, U' ');
    }
    const std::optional<std::string> one_for_one = lower_one_for_one(all);
    ASSERT_TRUE(one_for_one);
    EXPECT_TRUE(*one_for_one == to_lower(all).text);
    for (const char* refused : {"xİy", "ΟΔΟΣ", "Σ"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(lower_one_for_one(refused), std::nullopt);
    }
    EXPECT_EQ(lower_one_for_one("ÁRBOL Ñu \u212a \u023a"), "árbol ñu k \u2c65");
}

// Lower-casing follows the root locale whatever the process's default is: in
// Turkish, I would lower to a dotless ı.
TEST(Unicode, LowerCasingIgnoresTheDefaultLocale) {
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const std::string text = to_lower("I").text;
    icu::Locale::setDefault(before, status);
    EXPECT_EQ(text, "i");
}

}  // namespace
}  // namespace vossmer::editor
