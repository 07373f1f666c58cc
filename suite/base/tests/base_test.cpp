/*
 * Tests small base helpers: clamping in saturate_cast, the fatal message of check, UTF-8
 * validation, encoding and counting, hex digit parsing, field quoting, and the FNV-1a hasher with
 * its byte-order and framing rules. Most tests run a table of cases under SCOPED_TRACE, so a
 * failure names its row.
 */
#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(SaturateCast, NanInfinityAndRangeEdges) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN has no nearest integer and becomes 0; infinities and values past the range clamp to the
    // nearer end.
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(nan), 0);
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(inf), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(1e30f), std::numeric_limits<std::int64_t>::max());
    // A negative value clamps to 0 for an unsigned target, and 300.0 clamps to 255 for uint8_t.
    EXPECT_EQ(suite::saturate_cast<std::uint32_t>(-3.5f), 0u);
    EXPECT_EQ(suite::saturate_cast<std::uint8_t>(300.0), 255);
    // Within range, the fraction is dropped toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(suite::saturate_cast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(suite::saturate_cast<std::int32_t>(2.9f), 2);
}

TEST(Check, StopsWithTheMessage) {
    // check ends the process and prints its message, which EXPECT_DEATH matches against the
    // child's standard error.
    EXPECT_DEATH(suite::check(false, "cell_size debe ser positivo"), "cell_size debe ser positivo");
    // A passing check returns and prints nothing.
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
        // Each row is judged as a whole; the invalid rows hold overlong forms, an encoded
        // surrogate, a value past the last code point, a cut sequence or a bare continuation byte.
        EXPECT_EQ(suite::is_valid_utf8(c.text), c.valid);
    }
}

TEST(Utf8, EncodeRoundTripsThroughTheValidator) {
    for (const char32_t cp : {U'A', U'\u00F1', U'\u20AC', U'\U0001F600', U'\U0010FFFF'}) {
        std::string out;
        suite::append_utf8(out, cp);
        EXPECT_TRUE(suite::is_valid_utf8(out));
        // ASCII output is one byte and skips utf8_sequence_length; for the others, the length it
        // reports from the text must equal the number of bytes written.
        EXPECT_EQ(out.size() == 1 ? 1u : suite::utf8_sequence_length(out), out.size());
    }
    // Hex digits are accepted in either case, and anything else gives -1.
    EXPECT_EQ(suite::hex_digit_value('b'), 11);
    EXPECT_EQ(suite::hex_digit_value('F'), 15);
    EXPECT_EQ(suite::hex_digit_value('g'), -1);
}

}  // namespace

#include <suite-base/quote.hpp>

namespace {

TEST(QuotedField, EscapesWhatWouldEndOrBreakAField) {
    // Fields are wrapped in double quotes, and a quote or backslash inside gets a backslash before
    // it.
    EXPECT_EQ(suite::quoted_field("plain"), "\"plain\"");
    EXPECT_EQ(suite::quoted_field("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(suite::quoted_field(std::string("\n\x1f\x01", 3)), "\"\\u{a}\\u{1f}\\u{1}\"");
    // Non-ASCII text and DEL pass through unchanged.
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
        // Only the C1 range is escaped: its first and last code points become escapes, while
        // U+00A0 and é stay raw, and a lead byte cut off at the end is copied as it is.
        EXPECT_EQ(suite::quoted_field(c.text), c.quoted);
    }
}

}  // namespace

#include <suite-base/fnv1a.hpp>

namespace {

TEST(Fnv1a, KnownVectorsAndLittleEndianWords) {
    struct Case {
        const char* text;
        std::uint64_t hash;
    };
    // These are known digests; the empty row pins the hash's starting value because no byte is
    // fed.
    for (const Case& c : {Case{"", 0xcbf29ce484222325ULL}, Case{"a", 0xaf63dc4c8601ec8cULL},
                          Case{"foobar", 0x85944171f73967e8ULL}}) {
        SCOPED_TRACE(c.text);
        suite::Fnv1a h;
        h.bytes(c.text, std::string_view(c.text).size());
        EXPECT_EQ(h.value(), c.hash);
    }
    // Words go in low byte first; a float by its bits, so -0 is not 0.
    suite::Fnv1a word, bytes;
    word.u64(0x0102030405060708ULL);
    // Feeding the bytes 8 down to 1 is the little-endian order of the word above, so both hashers
    // must agree.
    for (const std::uint8_t b : {8, 7, 6, 5, 4, 3, 2, 1})
        bytes.byte(b);
    EXPECT_EQ(word.value(), bytes.value());
    suite::Fnv1a zero, negative_zero;
    zero.f32(0.0f);
    negative_zero.f32(-0.0f);
    // 0.0f and -0.0f compare equal as floats but differ in the sign bit, so their hashes differ.
    EXPECT_NE(zero.value(), negative_zero.value());
    // A text's length goes first: "ab" + "c" differs from "a" + "bc".
    suite::Fnv1a split_late, split_early;
    split_late.text("ab");
    split_late.text("c");
    split_early.text("a");
    split_early.text("bc");
    EXPECT_NE(split_late.value(), split_early.value());
}

}  // namespace

namespace {

TEST(Utf8, LeadBytesCountAndCutCharacters) {
    // ASCII bytes and lead bytes start a character; a continuation byte does not.
    EXPECT_TRUE(suite::is_utf8_lead('a'));
    EXPECT_TRUE(suite::is_utf8_lead('\xC3'));
    EXPECT_FALSE(suite::is_utf8_lead('\xA9'));
    struct Case {
        std::string_view text;
        std::size_t chars;
        std::size_t prefix_of_two;
    };
    // "é" is two bytes, "€" three.
    for (const Case& c :
         {Case{"", 0, 0}, Case{"ab", 2, 2}, Case{"abc", 3, 2}, Case{"\xC3\xA9t\xC3\xA9", 3, 3},
          Case{"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3, 6}, Case{"a\xE2\x82\xAC", 2, 4}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(suite::utf8_char_count(c.text), c.chars);
        // utf8_prefix_length gives the byte length of the first two characters, or of the whole
        // text when it has fewer: for "a€" that is 1 + 3 = 4, and for "été" it is 2 + 1 = 3.
        EXPECT_EQ(suite::utf8_prefix_length(c.text, 2), c.prefix_of_two);
    }
}

}  // namespace
