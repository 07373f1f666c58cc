/*
 * Tests of Reader, a pull parser that the caller walks in document order with begin_object,
 * next_key, next_element, the read_ calls and skip_value. The tables check decoded strings, exact
 * error messages with 1-based line and column, and error kinds. Further tests cover the nesting
 * budget that enter() and skip_value share, byte versus character columns, the split between
 * next_name and read_colon, and describe_value's text. The helper skip_all drives most error cases
 * through skip_value followed by finish.
 */
#include <suite-json/reader.hpp>

#include <string>

#include <gtest/gtest.h>

namespace suite::json {
namespace {

// Skips one value of `text` and then requires the end of the text.
[[nodiscard]] Result<void> skip_all(std::string_view text) {
    Reader reader(text);
    // The skip error is returned as it is, so the first failure is the one the tests compare.
    if (auto skip = reader.skip_value(); !skip) return skip;
    return reader.finish();
}

TEST(Reader, ReadsScalarsAndContainers) {
    Reader r(R"( { "a" : [1, -2.5e3, true, false, null, "x"], "b": {} } )");
    ASSERT_TRUE(r.begin_object());
    // The result wraps an optional name: failure is an error, and an absent name (as at the end of
    // the test) marks the object's closing brace.
    auto key = r.next_key();
    ASSERT_TRUE(key && *key);
    EXPECT_EQ(**key, "a");
    ASSERT_TRUE(r.begin_array());
    // true means another element follows. At ']' it gives false, consumes the bracket, and the
    // walk goes back to the object's keys.
    ASSERT_EQ(r.next_element(), true);
    auto one = r.read_number();
    ASSERT_TRUE(one);
    EXPECT_EQ(one->text, "1");
    EXPECT_TRUE(one->integral);
    ASSERT_EQ(r.next_element(), true);
    auto big = r.read_number();
    ASSERT_TRUE(big);
    EXPECT_EQ(big->text, "-2.5e3");
    // A fraction or exponent makes a number non-integral, so "-2.5e3" is flagged false here.
    EXPECT_FALSE(big->integral);
    EXPECT_TRUE(big->negative);
    ASSERT_EQ(r.next_element(), true);
    EXPECT_EQ(r.read_bool(), true);
    ASSERT_EQ(r.next_element(), true);
    EXPECT_EQ(r.read_bool(), false);
    ASSERT_EQ(r.next_element(), true);
    EXPECT_TRUE(r.read_null());
    ASSERT_EQ(r.next_element(), true);
    EXPECT_EQ(r.read_string(), "x");
    ASSERT_EQ(r.next_element(), false);
    key = r.next_key();
    ASSERT_TRUE(key && *key);
    EXPECT_EQ(**key, "b");
    ASSERT_TRUE(r.skip_value());
    key = r.next_key();
    ASSERT_TRUE(key);
    EXPECT_FALSE(*key);
    // finish succeeds only when nothing but white space follows the last value.
    EXPECT_TRUE(r.finish());
}

TEST(Reader, DecodesStringEscapes) {
    struct Case {
        const char* json;
        std::string text;
    };
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("q\"b\\s\/")", "q\"b\\s/"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9\u65E5")", "Aé日"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\u0000")", std::string("\0", 1)},
        {"\"ñandú\"", "ñandú"},
        {R"("a\nb" )", "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Reader r(c.json);
        auto s = r.read_string();
        ASSERT_TRUE(s) << to_string(s.error());
        EXPECT_EQ(*s, c.text);
    }
}

TEST(Reader, SyntaxErrorsCarryTheirPosition) {
    struct Case {
        std::string json;
        const char* message;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 1"},
        {"   ", "EOF while parsing a value at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[tru]", "expected ident at line 1 column 5"},
        {"[nul", "EOF while parsing a value at line 1 column 5"},
        {"[01]", "invalid number at line 1 column 3"},
        {"[1.]", "invalid number at line 1 column 4"},
        {"[-]", "invalid number at line 1 column 3"},
        {"[1e]", "invalid number at line 1 column 4"},
        {"[+1]", "expected value at line 1 column 2"},
        {"[\"a\\x\"]", "invalid escape at line 1 column 5"},
        {"[\"a\tb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
        {"[\"\\ud800\"]", "lone leading surrogate in hex escape at line 1 column 3"},
        {"[\"\\udc00\"]", "lone trailing surrogate in hex escape at line 1 column 3"},
        {"[\"\\u12G4\"]", "invalid escape at line 1 column 7"},
        {"[\"\xff\"]", "invalid unicode code point at line 1 column 3"},
        {"[\"\xc0\xaf\"]", "invalid unicode code point at line 1 column 3"},
        {"[\"\xed\xa0\x80\"]", "invalid unicode code point at line 1 column 3"},
        {"[\"abc", "EOF while parsing a string at line 1 column 6"},
        {"[1,\n  2,\n  ", "EOF while parsing a list at line 3 column 3"},
        {"{\"a\":\n  [1,\n   x]}", "expected value at line 3 column 4"},
        {"[\"ñandú\", ?]", "expected value at line 1 column 11"},
        {"{\"a\": 1", "EOF while parsing an object at line 1 column 8"},
        {"[1", "EOF while parsing a list at line 1 column 3"},
        {"[] x", "trailing characters at line 1 column 4"},
        {"{} {}", "trailing characters at line 1 column 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = skip_all(c.json);
        ASSERT_FALSE(result);
        EXPECT_EQ(to_string(result.error()), c.message);
    }
}

TEST(Reader, SkipsAnyWellFormedValue) {
    const char* texts[] = {
        "null",
        "true",
        "-0.5e-3",
        R"("s\u00e9")",
        "[]",
        "{}",
        R"({"a": [1, {"b": [[], {}]}], "c": null})",
        " [ [ [ 1 ] ] , { } ] ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto result = skip_all(text);
        EXPECT_TRUE(result) << to_string(result.error());
    }
}

TEST(Reader, DeepNestingIsAnErrorNotAStackOverflow) {
    const std::size_t depth = 1'000'000;
    // With a million levels the error names column 129 rather than the end of the text, so the
    // reader stops there and does not descend further.
    const std::string balanced = std::string(depth, '[') + std::string(depth, ']');
    auto arrays = skip_all(balanced);
    ASSERT_FALSE(arrays);
    EXPECT_EQ(arrays.error().kind, ErrorKind::recursion_limit);
    EXPECT_EQ(to_string(arrays.error()), "recursion limit exceeded at line 1 column 129");

    // These objects never close, yet the depth error is reported rather than end of input.
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i)
        objects += "{\"a\":";
    auto nested = skip_all(objects);
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().kind, ErrorKind::recursion_limit);

    // The limit itself is fine.
    const std::size_t limit = Options{}.max_depth;
    EXPECT_TRUE(skip_all(std::string(limit, '[') + std::string(limit, ']')));
}

TEST(Reader, ColumnsCountCharactersNotBytes) {
    Reader r("{\"ñ\": x}");
    // error_at takes a zero-based byte offset: byte 7 is 'x', and since ñ takes two bytes it lands
    // on character column 7.
    const Error e = r.error_at(7, ErrorKind::syntax, "m");
    EXPECT_EQ(e.line, 1u);
    EXPECT_EQ(e.column, 7u);
}

TEST(Reader, BytesColumnsAndTheUtf8MessageAreTheCallersChoice) {
    const Options options{.columns = Columns::bytes, .invalid_utf8 = "invalid UTF-8 in string"};
    Reader bytes("{\"ñ\":\n \"ñ\xff\"}", options);
    auto skip = bytes.skip_value();
    ASSERT_FALSE(skip);
    EXPECT_EQ(to_string(skip.error()), "invalid UTF-8 in string at line 2 column 5");
    EXPECT_EQ(skip.error().kind, ErrorKind::invalid_string);
}

TEST(Reader, ErrorKindsTellEndOfInputStringsAndCommasApart) {
    struct Case {
        const char* json;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"[1,", ErrorKind::end_of_input},         {"\"ab", ErrorKind::end_of_input},
        {R"(["\q"])", ErrorKind::invalid_string}, {R"(["\udc00"])", ErrorKind::invalid_string},
        {"[1,]", ErrorKind::trailing_comma},      {"[1 1]", ErrorKind::syntax},
        {"1 1", ErrorKind::trailing_characters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = skip_all(c.json);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
    }
}

TEST(Reader, TheNestingBudgetIsSharedWithCallersThatDescend) {
    // Two levels entered by the caller leave three for a skipped value.
    const std::string text = "[[[[]]]]";
    // A budget of 5 with two levels already entered: the fresh reader passes the 4-deep text, but
    // counted fails at column 4, its sixth level.
    Reader counted(text, {.max_depth = 5});
    ASSERT_TRUE(counted.enter());
    ASSERT_TRUE(counted.enter());
    EXPECT_TRUE(Reader(text, {.max_depth = 5}).skip_value());
    auto over = counted.skip_value();
    ASSERT_FALSE(over);
    EXPECT_EQ(to_string(over.error()), "recursion limit exceeded at line 1 column 4");
    // The failed skip left the count at two, so three more enters reach 5, and the sixth is
    // refused until leave frees one.
    ASSERT_TRUE(counted.enter());
    ASSERT_TRUE(counted.enter());
    ASSERT_TRUE(counted.enter());
    EXPECT_FALSE(counted.enter());
    counted.leave();
    EXPECT_TRUE(counted.enter());

    // A reader that skips freely walks any depth; its own levels stay limited.
    const std::size_t depth = 100'000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    // With free skipping, skip_value ignores the budget for skipped levels, while enter() still
    // stops at max_depth 1.
    Reader free(deep, {.max_depth = 1, .skipped = Skipped::free});
    ASSERT_TRUE(free.enter());
    EXPECT_TRUE(free.skip_value());
    EXPECT_FALSE(free.enter());
}

TEST(Reader, NextNameLeavesTheColonForTheCaller) {
    Reader r(R"({"a" : 1, "b" 2})");
    ASSERT_TRUE(r.begin_object());
    auto a = r.next_name();
    ASSERT_TRUE(a && *a);
    EXPECT_EQ(**a, "a");
    // next_name stops just past the closing quote: offset 4 is the space before the colon.
    EXPECT_EQ(r.offset(), 4u);
    ASSERT_TRUE(r.read_colon());
    ASSERT_TRUE(r.skip_value());
    auto b = r.next_name();
    ASSERT_TRUE(b && *b);
    auto colon = r.read_colon();
    ASSERT_FALSE(colon);
    // Column 15 is the '2' that stands where the colon should be.
    EXPECT_EQ(to_string(colon.error()), "expected `:` at line 1 column 15");
}

TEST(Reader, DescribesFoundValues) {
    struct Case {
        const char* json;
        const char* text;
    };
    // "6e3" is described by its value as 6000.0, while "1e400" keeps its source text. Strings are
    // shown quoted with their escapes, arrays as "sequence" and objects as "map".
    const Case cases[] = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"-12", "integer `-12`"},
        {"6000.0", "floating point `6000.0`"},
        {"6e3", "floating point `6000.0`"},
        {"0.25", "floating point `0.25`"},
        {"1e400", "floating point `1e400`"},
        {R"("a\"b")", R"(string "a\"b")"},
        {"[1]", "sequence"},
        {"{}", "map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Reader r(c.json);
        auto d = r.describe_value();
        ASSERT_TRUE(d);
        EXPECT_EQ(*d, c.text);
    }
}

}  // namespace
}  // namespace suite::json
