/*
 * Tests of JSON output. number_text formats a float through append_number, and a table pins the
 * exact shortest text, with a point or an exponent and null for non-finite values. A random sample
 * over float bit patterns checks that the text reads back to the same bits, and another table
 * checks string escaping, including U+FFFD for malformed UTF-8. The Writer tests check the
 * indented layout of nested containers and an undecorated top-level scalar.
 */
#include <suite-json/writer.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace suite::json {
namespace {

std::string number_text(float value) {
    std::string out;
    append_number(out, value);
    return out;
}

TEST(JsonNumberText, ShortestFormWithPointOrExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // The limits of positional form show here: 1e12 and 0.000001 stay positional while 1e13 and
    // 1e-7 switch to exponents. 123456789012.0f has the shortest digits 12345679 with exponent 11,
    // so zeros pad it to "123456790000.0".
    const Case cases[] = {
        {0.4f, "0.4"},
        {6000.0f, "6000.0"},
        {0.000001f, "0.000001"},
        {1e13f, "1e+13"},
        {1.5e-7f, "1.5e-7"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {1.0f, "1.0"},
        {150.0f, "150.0"},
        {2.5f, "2.5"},
        {12.34f, "12.34"},
        {0.05f, "0.05"},
        {-0.05f, "-0.05"},
        {18.0f, "18.0"},
        {1e12f, "1000000000000.0"},
        {1.5e12f, "1500000000000.0"},
        {123456789012.0f, "123456790000.0"},
        {1e-7f, "1e-7"},
        {0.0000012f, "0.0000012"},
        {3.4028235e38f, "3.4028235e+38"},
        {-3.4028235e38f, "-3.4028235e+38"},
        {1e-45f, "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {16777216.0f, "16777216.0"},
        {0.1f + 0.2f, "0.3"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

// Every finite f32 written reads back as the same bits, through the same text
// a JSON reader parses; sampled over the whole bit space.
TEST(JsonNumberText, RoundTripsRandomFloats) {
    // A fixed seed makes each run test the same patterns.
    std::mt19937 rng(7);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t bits = rng();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // Non-finite patterns (exponent field all ones) are 1 in 256 of the bit space, about 781
        // of 200000, which is why at least 190000 are expected to be checked.
        if (!std::isfinite(value)) continue;
        const std::string text = number_text(value);
        float back = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(ec, std::errc()) << text;
        // The whole text must be consumed, so no trailing characters are left unparsed.
        ASSERT_EQ(end, text.data() + text.size()) << text;
        std::uint32_t back_bits;
        std::memcpy(&back_bits, &back, sizeof back);
        // Bits are compared rather than values so that -0.0 and 0.0 are told apart.
        ASSERT_EQ(back_bits, bits) << text;
        ++checked;
    }
    EXPECT_GT(checked, 190000);
}

TEST(JsonStringText, EscapesQuotesBackslashesAndControls) {
    struct Case {
        std::string in;
        const char* out;
    };
    // '/' and the DEL byte 0x7f go out unescaped. A truncated sequence gives one U+FFFD, and a
    // stray continuation byte is replaced while the valid sequence after it passes through.
    const Case cases[] = {
        {"iglesia", R"("iglesia")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"l1\nl2", R"("l1\nl2")"},
        {"\b\t\f\r", R"("\b\t\f\r")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"/", R"("/")"},
        {"\x7f", "\"\x7f\""},
        {"año ñandú 日本", "\"año ñandú 日本\""},
        {"", R"("")"},
        // Malformed UTF-8: U+FFFD for each maximal invalid subpart.
        {"a\xFF"
         "b",
         "\"a\uFFFDb\""},
        {"\xE6\x97", "\"\uFFFD\""},
        {"\xC0\xAF\n", "\"\uFFFD\uFFFD\\n\""},
        {"\x80\xE6\x97\xA5", "\"\uFFFD\xE6\x97\xA5\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::string out;
        append_string(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(Writer, IndentsMembersAndElementsOnePerLine) {
    std::string out;
    Writer w(out);
    w.begin_object();
    w.key("a");
    w.number(1.0f);
    w.key("empty_object");
    w.begin_object();
    w.end_object();
    w.key("empty_array");
    w.begin_array();
    w.end_array();
    w.key("list");
    w.begin_array();
    w.unsigned_integer(4294967295u);
    w.begin_object();
    w.key("t");
    w.boolean(true);
    w.end_object();
    w.null();
    w.end_array();
    w.key("s");
    w.string("x");
    w.end_object();
    // Empty containers stay on one line, and an object inside an array opens on the element's own
    // line.
    EXPECT_EQ(out,
              "{\n"
              "  \"a\": 1.0,\n"
              "  \"empty_object\": {},\n"
              "  \"empty_array\": [],\n"
              "  \"list\": [\n"
              "    4294967295,\n"
              "    {\n"
              "      \"t\": true\n"
              "    },\n"
              "    null\n"
              "  ],\n"
              "  \"s\": \"x\"\n"
              "}");
    // level() is back to zero once every container opened has been closed.
    EXPECT_EQ(w.level(), 0u);
}

TEST(Writer, TopLevelScalarHasNoDecoration) {
    std::string out;
    Writer w(out);
    w.number(-0.0f);
    // No newline or indent surrounds a value written outside any container.
    EXPECT_EQ(out, "-0.0");
}

}  // namespace
}  // namespace suite::json
