#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(SaturateCast, NanInfinityAndRangeEdges) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(nan), 0);
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(inf), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(1e30f), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(suite::saturate_cast<std::uint32_t>(-3.5f), 0u);
    EXPECT_EQ(suite::saturate_cast<std::uint8_t>(300.0), 255);
    EXPECT_EQ(suite::saturate_cast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(suite::saturate_cast<std::int32_t>(2.9f), 2);
}

TEST(Check, StopsWithTheMessage) {
    EXPECT_DEATH(suite::check(false, "cell_size debe ser positivo"), "cell_size debe ser positivo");
    suite::check(true, "never shown");
}

}  // namespace

#include <suite-base/utf8.hpp>

namespace {

TEST(Utf8, WellFormednessTable) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "hola", true},
        {"two, three and four bytes", "ñ€😀", true},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE2\x82", false},
        {"lone continuation", "\x80", false},
        {"U+10FFFF itself", "\xF4\x8F\xBF\xBF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(suite::is_valid_utf8(c.text), c.valid);
    }
}

TEST(Utf8, EncodeRoundTripsThroughTheValidator) {
    for (const char32_t cp : {U'A', U'\u00F1', U'\u20AC', U'\U0001F600', U'\U0010FFFF'}) {
        std::string out;
        suite::append_utf8(out, cp);
        EXPECT_TRUE(suite::is_valid_utf8(out));
        EXPECT_EQ(out.size() == 1 ? 1u : suite::utf8_sequence_length(out), out.size());
    }
    EXPECT_EQ(suite::hex_digit_value('b'), 11);
    EXPECT_EQ(suite::hex_digit_value('F'), 15);
    EXPECT_EQ(suite::hex_digit_value('g'), -1);
}

}  // namespace

#include <suite-base/quote.hpp>

namespace {

TEST(QuotedField, EscapesWhatWouldEndOrBreakAField) {
    EXPECT_EQ(suite::quoted_field("plain"), "\"plain\"");
    EXPECT_EQ(suite::quoted_field("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(suite::quoted_field(std::string("\n\x1f\x01", 3)), "\"\\u{a}\\u{1f}\\u{1}\"");
    EXPECT_EQ(suite::quoted_field("ñ\x7f"), "\"ñ\x7f\"");
}

TEST(QuotedField, EscapesC1ControlsButNotTheLettersAroundThem) {
    struct Case {
        const char* name;
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"CSI", "a\u009b31mb", "\"a\\u{9b}31mb\""},
        {"first and last C1", "\u0080\u009f", "\"\\u{80}\\u{9f}\""},
        {"Latin-1 letters stay", "\u00a0\u00e9", "\"\u00a0\u00e9\""},
        {"lone lead byte at the end", "x\xc2", "\"x\xc2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(suite::quoted_field(c.text), c.quoted);
    }
}

}  // namespace
