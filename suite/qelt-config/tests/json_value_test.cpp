/*
 * Tests for JsonValue's parser and pretty writer. Parsing keeps unsigned, negative and floating
 * numbers apart, iterates object keys in byte order with the last duplicate winning, resolves
 * string escapes, and rejects malformed text with a typed error and a text position. Each
 * table-driven test wraps its cases in SCOPED_TRACE so that a failure names its input. The
 * pretty-text test also parses every written form again, so the writer and the parser must agree
 * on each case.
 */
#include "qelt-config/json_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qelt {
namespace {

// An integer keeps an integer kind only while it fits. Non-negative values up to 2^64-1 are
// unsigned, and values down to INT64_MIN are negative. One step past either end becomes floating.
// A fraction or an exponent always gives a float, even for integral values such as 92.0 or 1e2,
// and an exponent that underflows rounds to 0.0 instead of failing.
TEST(JsonValueParse, NumbersKeepTheirThreeKinds) {
    struct Case {
        const char* text;
        JsonValue expected;
    };
    const Case cases[] = {
        {"0", JsonValue::unsigned_integer(0)},
        {"18446744073709551615", JsonValue::unsigned_integer(18446744073709551615ull)},
        {"18446744073709551616", JsonValue::floating(18446744073709551616.0)},
        {"-1", JsonValue::negative_integer(-1)},
        {"-9223372036854775808", JsonValue::negative_integer(std::numeric_limits<std::int64_t>::min())},
        {"-9223372036854775809", JsonValue::floating(-9223372036854775809.0)},
        {"92.0", JsonValue::floating(92.0)},
        {"1e2", JsonValue::floating(100.0)},
        {"1e-400", JsonValue::floating(0.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = JsonValue::parse(c.text);
        ASSERT_TRUE(v) << to_string(v.error());
        EXPECT_EQ(*v, c.expected);
    }
    // Minus zero is the float minus zero, not an integer.
    auto minus_zero = JsonValue::parse("-0");
    ASSERT_TRUE(minus_zero);
    ASSERT_EQ(minus_zero->kind(), JsonValue::Kind::floating);
    // The check uses signbit because -0.0 and 0.0 compare equal as doubles.
    EXPECT_TRUE(std::signbit(minus_zero->as_floating()));
    // Integers of different kinds never compare equal, nor does a NaN.
    EXPECT_NE(JsonValue::unsigned_integer(1), JsonValue::floating(1.0));
    // A NaN value is unequal even to another NaN, so no equality check can expect a NaN to match
    // itself.
    EXPECT_NE(JsonValue::floating(std::nan("")), JsonValue::floating(std::nan("")));
}

TEST(JsonValueParse, ObjectsKeepTheLaterOfRepeatedKeysInByteOrder) {
    auto v = JsonValue::parse(R"({"b": 1, "a": {"x": true}, "b": "two", "\u00e9": null, "B": []})");
    ASSERT_TRUE(v);
    const auto& o = v->as_object();
    std::string keys;
    for (const auto& [k, _] : o)
        keys += k + ",";
    // Each key is appended with a comma, so the expected string ends in one.
    EXPECT_EQ(keys, "B,a,b,\xC3\xA9,");
    EXPECT_EQ(*v->find("b"), JsonValue("two"));
}

TEST(JsonValueParse, StringsResolveEscapesAndRefuseBrokenText) {
    auto v = JsonValue::parse(R"("a\"\\\/\b\f\n\r\t\u0041\u00e9\ud83d\ude00")");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->as_string(), "a\"\\/\b\f\n\r\tA\xC3\xA9\xF0\x9F\x98\x80");

    struct Bad {
        std::string text;
        DecodeErrorKind kind;
    };
    // Faults inside a string, whether escaped or in raw bytes, all report invalid_string. Text
    // that stops early reports end_of_input, even a cut-off literal such as "tru". A wrong byte
    // inside a literal or number ("nul!", "1.e3") is a syntax error, and so is an exponent that
    // overflows (1e999), unlike the underflow above.
    const Bad bad[] = {
        {"\"\\ud83d\"", DecodeErrorKind::invalid_string},           // lone leading surrogate
        {"\"\\ude00\"", DecodeErrorKind::invalid_string},           // lone trailing surrogate
        {"\"\\x\"", DecodeErrorKind::invalid_string},               // unknown escape
        {"\"a\tb\"", DecodeErrorKind::invalid_string},              // raw control character
        {"\"\xC0\xAF\"", DecodeErrorKind::invalid_string},          // overlong form
        {"\"\xED\xA0\x80\"", DecodeErrorKind::invalid_string},      // encoded surrogate
        {"\"\xF4\x90\x80\x80\"", DecodeErrorKind::invalid_string},  // above U+10FFFF
        {"\"abc", DecodeErrorKind::end_of_input},
        {"\xEF\xBB\xBF{}", DecodeErrorKind::syntax},  // a byte-order mark is not skipped
        {"{} x", DecodeErrorKind::trailing_characters},
        {"[1,]", DecodeErrorKind::trailing_comma},
        {"{\"a\":1,}", DecodeErrorKind::trailing_comma},
        {"{\"a\" 1}", DecodeErrorKind::syntax},
        {"{1:1}", DecodeErrorKind::syntax},
        {"[1 2]", DecodeErrorKind::syntax},
        {"tru", DecodeErrorKind::end_of_input},
        {"nul!", DecodeErrorKind::syntax},
        {"-", DecodeErrorKind::end_of_input},
        {"1.", DecodeErrorKind::end_of_input},
        {"1.e3", DecodeErrorKind::syntax},
        {"1e999", DecodeErrorKind::syntax},
        {"", DecodeErrorKind::end_of_input},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        auto r = JsonValue::parse(b.text);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, b.kind) << to_string(r.error());
        // Every failure carries a position, including the one for empty input.
        EXPECT_TRUE(r.error().where);
    }
}

TEST(JsonValueParse, ErrorsCarryLineAndColumn) {
    auto r = JsonValue::parse("{\n  \"a\": 1,\n  \"b\": x\n}");
    ASSERT_FALSE(r);
    ASSERT_TRUE(r.error().where);
    // Lines and columns count from 1. On line three, two spaces, the quoted b, the colon and a
    // space take columns 1 to 7, so x sits at column 8.
    EXPECT_EQ(*r.error().where, (TextPosition{3, 8}));
    EXPECT_EQ(to_string(r.error()), "expected value at line 3 column 8");
}

TEST(JsonValueParse, NestingBudgetAllows127OpenLevels) {
    // nested(n) builds n opening brackets followed by n closing ones; nested(2) is "[[]]".
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The budget counts open containers, so 127 brackets is the deepest accepted input and the
    // 128th is refused.
    EXPECT_TRUE(JsonValue::parse(nested(127)));
    auto r = JsonValue::parse(nested(128));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DecodeErrorKind::recursion_limit);
    // A million levels give the same error, not a stack overflow.
    auto deep = JsonValue::parse(nested(1'000'000));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().kind, DecodeErrorKind::recursion_limit);
}

// The pretty form uses a two-space indent per level and one space after each colon. Keys come out
// in byte order whatever the insertion order: titila_idle is inserted first but written after
// reactiva. Empty containers stay on one line as {} or [], and a default JsonValue is written as
// null.
TEST(JsonValuePrettyText, MatchesTheWrittenForm) {
    struct Case {
        const char* name;
        JsonValue value;
        const char* text;
    };
    JsonValue::Object dovrint{{"titila_idle", true}, {"reactiva", true}};
    JsonValue::Object nested{
        {"b", JsonValue::Array{JsonValue::unsigned_integer(1), JsonValue::negative_integer(-2)}},
        {"a", JsonValue::object()}};
    const Case cases[] = {
        {"two flags", dovrint, "{\n  \"reactiva\": true,\n  \"titila_idle\": true\n}"},
        {"array holding an empty object", JsonValue::Array{JsonValue::object()}, "[\n  {}\n]"},
        {"empty containers", JsonValue::Array{JsonValue::array(), JsonValue()}, "[\n  [],\n  null\n]"},
        {"nesting", nested, "{\n  \"a\": {},\n  \"b\": [\n    1,\n    -2\n  ]\n}"},
        {"escapes", JsonValue("q\" b\\ t\t u\x01 s/ \xC3\xA1 \x7F"),
         "\"q\\\" b\\\\ t\\t u\\u0001 s/ \xC3\xA1 \x7F\""},
        {"control escapes", JsonValue("\b\f\n\r\x1f"), "\"\\b\\f\\n\\r\\u001f\""},
        {"largest count", JsonValue::unsigned_integer(18446744073709551615ull), "18446744073709551615"},
        {"integral float keeps its point", JsonValue::floating(2.0), "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.to_pretty_text(), c.text);
        // What is written reads back as the same value.
        auto back = JsonValue::parse(c.value.to_pretty_text());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.value);
    }
}

}  // namespace
}  // namespace qelt
