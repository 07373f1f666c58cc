/*
 * Tests parse_language_id. It accepts tags separated by "-" or "_" in any letter case and returns
 * a value whose to_string is canonical: lowercase language, titlecase script, uppercase region,
 * and variants as written. Malformed tags fail with an error saying whether the language subtag or
 * a later subtag was wrong.
 */
#include "tresk-localize/language_id.hpp"

#include <gtest/gtest.h>

namespace tresk {
namespace {

TEST(LanguageId, ParsesAndCanonicalisesValidTags) {
    struct Case {
        std::string_view tag;
        std::string_view canonical;
    };
    // The cases include a three-digit region (419), numeric and alphabetic variants, and the
    // undetermined language "und".
    const Case cases[] = {
        {"es-PE", "es-PE"},
        {"es_PE", "es-PE"},
        {"ES-pe", "es-PE"},
        {"es", "es"},
        {"qu", "qu"},
        {"und", "und"},
        {"sr_latn_rs", "sr-Latn-RS"},
        {"es-419", "es-419"},
        {"de-CH-1996", "de-CH-1996"},
        {"sl-rozaj-biske", "sl-rozaj-biske"},
        {"en-Latn", "en-Latn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto id = parse_language_id(c.tag);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(id->to_string(), c.canonical);
    }
    // Language, script and region are also readable as separate fields.
    auto full = parse_language_id("sr-Latn-RS");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->language, "sr");
    EXPECT_EQ(full->script, "Latn");
    EXPECT_EQ(full->region, "RS");
}

TEST(LanguageId, RejectsMalformedTags) {
    struct Case {
        std::string_view tag;
        LanguageIdError error;
    };
    // A language subtag of one letter, eleven letters or with a digit is invalid, as is a missing
    // one. Later subtags fail when they are empty, out of order (a script after the region), a
    // single letter, contain a blank, or repeat a variant.
    const Case cases[] = {
        {"", LanguageIdError::InvalidLanguage},
        {"e", LanguageIdError::InvalidLanguage},
        {"no es un tag", LanguageIdError::InvalidLanguage},
        {"toolongname", LanguageIdError::InvalidLanguage},
        {"e5", LanguageIdError::InvalidLanguage},
        {"-PE", LanguageIdError::InvalidLanguage},
        {"es-", LanguageIdError::InvalidSubtag},
        {"es--PE", LanguageIdError::InvalidSubtag},
        {"es-PE-Latn", LanguageIdError::InvalidSubtag},
        {"es-PE-x", LanguageIdError::InvalidSubtag},
        {"es-P E", LanguageIdError::InvalidSubtag},
        {"de-1996-1996", LanguageIdError::InvalidSubtag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto id = parse_language_id(c.tag);
        ASSERT_FALSE(id.has_value());
        EXPECT_EQ(id.error(), c.error);
        // Every error kind has a non-empty text.
        EXPECT_FALSE(to_string(id.error()).empty());
    }
}

}  // namespace
}  // namespace tresk
