/*
 * Tests the Fluent subset parser and the Bundle formatter. parse turns source text into a resource
 * of messages plus syntax errors that carry a line and column, and bundle_of feeds that resource
 * into an es-PE Bundle. format then resolves a message through format_message, collecting resolver
 * errors. The tests cover what a message may hold, how one bad entry is dropped while the lines
 * after it still parse, the nesting limit of 32, the placeholders and errors for what cannot be
 * resolved, the placeable budget, isolation marks, and which of several definitions of an id wins.
 */
#include "tresk-localize/fluent.hpp"

#include <gtest/gtest.h>

namespace tresk::fluent {
namespace {

using Kind = Expression::Kind;

// A pattern made of a single text element, for messages without placeables.
Pattern text(std::string s) {
    return Pattern{{std::move(s)}};
}

// Parse and add errors are only EXPECTs, so a failing source still yields a bundle and the test
// goes on. The locale is fixed at es-PE, and isolation is off by default so expected strings carry
// no marks.
Bundle bundle_of(std::string_view source, bool isolating = false) {
    ParseResult parsed = parse(source);
    EXPECT_TRUE(parsed.errors.empty()) << to_debug(parsed.errors);
    Bundle bundle(*parse_language_id("es-PE"));
    bundle.set_use_isolating(isolating);
    EXPECT_TRUE(bundle.add_resource(parsed.resource).empty());
    return bundle;
}

std::string format(const Bundle& bundle, std::string_view id, const Arguments* args,
                   std::vector<ResolverError>* errors_out = nullptr) {
    std::vector<ResolverError> errors;
    auto out = bundle.format_message(id, args, errors);
    if (errors_out) *errors_out = errors;
    return out.value_or("<none>");
}

TEST(FluentParse, ReadsMessagesCommentsAndPlaceables) {
    // Covers comments of levels one to three and a bare "#", trailing blanks after a value, a CRLF
    // line end, an entry without spaces around "=", string escapes, a negative number literal and
    // a placeable nested inside another.
    const ParseResult parsed = parse(
        "# comment\n"
        "## group\n"
        "### resource\n"
        "#\n"
        "\n"
        "hello = Hola mundo   \n"
        "with-var = { $count } activos\r\n"
        "literal=a{\"x\\\"y\\\\z\\u00e9\\U01F600\"}b\n"
        "ref = ver { hello } y {-12.5} y { { $n } }\n"
        "   \n"
        "last = fin");
    ASSERT_TRUE(parsed.errors.empty()) << to_debug(parsed.errors);
    // Comments give no messages, and trailing blanks are trimmed from "Hola mundo". The escapes
    // come out decoded, the number keeps its source text "-12.5", and "{ { $n } }" collapses to a
    // single Variable expression.
    const std::vector<Message> expected = {
        {"hello", text("Hola mundo")},
        {"with-var", Pattern{{Expression{Kind::Variable, "count"}, std::string(" activos")}}},
        {"literal",
         Pattern{{std::string("a"), Expression{Kind::String, "x\"y\\z\u00e9\U0001F600"}, std::string("b")}}},
        {"ref",
         Pattern{{std::string("ver "), Expression{Kind::Message, "hello"}, std::string(" y "),
                  Expression{Kind::Number, "-12.5"}, std::string(" y "), Expression{Kind::Variable, "n"}}}},
        {"last", text("fin")},
    };
    EXPECT_EQ(parsed.resource.messages, expected);
}

// `depth` placeables around one variable, as in "{ { $x } }".
std::string nested(std::size_t depth) {
    // For example, nested(2) gives "{ { $x } }".
    std::string open, close;
    for (std::size_t i = 0; i < depth; ++i) {
        open += "{ ";
        close += " }";
    }
    return open + "$x" + close;
}

TEST(FluentParse, ReportsSyntaxErrorsAndKeepsTheOtherLines) {
    // Nesting is bounded at 32 levels: the 33rd brace is in error.
    const std::string unclosed_braces = "a = " + std::string(100000, '{');
    // One brace more than nested(32), so 33 levels. "a = " takes four columns and the outer brace
    // is column 5. Nested braces then sit at columns 6, 8, …, so the 32nd of them, the 33rd brace,
    // is at 6 + 2·31 = 68. For unclosed_braces the 33rd brace is at 4 + 33 = 37.
    const std::string braces_33_deep = "a = {" + nested(32) + "}";
    // The kind of the single expected error and its 1-based position.
    struct Case {
        std::string_view source;
        SyntaxErrorKind kind;
        std::size_t line, column;
    };
    // Positions point at where parsing stopped. In "id value" that is column 4, where "=" was
    // expected after the blank. A comment marker needs a following space, so "#comment" fails at
    // column 2. Indented or continuation lines are reported as Unsupported at their first
    // non-blank column. A junk line swallows its indented continuation with a single error.
    const Case cases[] = {
        {"ok = 1\nid value", SyntaxErrorKind::ExpectedToken, 2, 4},
        {"ok = 1\nempty =   ", SyntaxErrorKind::ExpectedValue, 2, 11},
        {"#comment", SyntaxErrorKind::ExpectedToken, 1, 2},
        {"####  too deep", SyntaxErrorKind::ExpectedToken, 1, 5},
        {"1abc = x", SyntaxErrorKind::ExpectedEntry, 1, 1},
        {"  indented = x", SyntaxErrorKind::ExpectedEntry, 1, 1},
        {"a = b }", SyntaxErrorKind::UnbalancedClosingBrace, 1, 7},
        {"a = { }", SyntaxErrorKind::ExpectedExpression, 1, 7},
        {"a = { $x", SyntaxErrorKind::ExpectedToken, 1, 9},
        {"a = { $ }", SyntaxErrorKind::ExpectedToken, 1, 8},
        {"a = { \"open }", SyntaxErrorKind::UnterminatedString, 1, 7},
        {"a = { \"\\n\" }", SyntaxErrorKind::InvalidEscape, 1, 8},
        {"a = { \"\\uD800\" }", SyntaxErrorKind::InvalidEscape, 1, 8},
        {"a = { \"\\u12\" }", SyntaxErrorKind::InvalidEscape, 1, 8},
        {"-term = x", SyntaxErrorKind::Unsupported, 1, 1},
        {"a = { -term }", SyntaxErrorKind::Unsupported, 1, 7},
        {"a = { b.attr }", SyntaxErrorKind::Unsupported, 1, 8},
        {"a = { NUMBER($n) }", SyntaxErrorKind::Unsupported, 1, 13},
        {"a = { $n ->", SyntaxErrorKind::Unsupported, 1, 10},
        {"a = b\n    continued", SyntaxErrorKind::Unsupported, 2, 5},
        {"a = b\n    .attr = c", SyntaxErrorKind::Unsupported, 2, 5},
        {"a = b\n\n    more\n    and more", SyntaxErrorKind::Unsupported, 3, 5},
        {"a b\n    still junk", SyntaxErrorKind::ExpectedToken, 1, 3},
        {"-term = x\n    .attr = y", SyntaxErrorKind::Unsupported, 1, 1},
        {unclosed_braces, SyntaxErrorKind::TooDeep, 1, 37},
        {braces_33_deep, SyntaxErrorKind::TooDeep, 1, 68},
    };
    // Appending "\nafter = ok" checks recovery: there is exactly one error, the broken "a" entry
    // is dropped whole, and the next line is still parsed as the last message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const ParseResult parsed = parse(std::string(c.source) + "\nafter = ok");
        ASSERT_EQ(parsed.errors.size(), 1u) << to_debug(parsed.errors);
        EXPECT_EQ(parsed.errors[0].kind, c.kind);
        EXPECT_EQ(parsed.errors[0].line, c.line);
        EXPECT_EQ(parsed.errors[0].column, c.column);
        ASSERT_FALSE(parsed.resource.messages.empty());
        EXPECT_EQ(parsed.resource.messages.back().id, "after");
        for (const Message& m : parsed.resource.messages)
            EXPECT_NE(m.id, "a");
    }
    // A syntax error renders in Spanish as line, column and the expected token held in its last
    // field.
    EXPECT_EQ(to_string(SyntaxError{SyntaxErrorKind::ExpectedToken, 2, 4, "="}),
              "línea 2, columna 4: se esperaba «=»");
}

TEST(FluentParse, NestingUpToTheLimitParses) {
    // Exactly 32 levels are accepted and collapse to one variable.
    const ParseResult parsed = parse("a = " + nested(32));
    ASSERT_TRUE(parsed.errors.empty()) << to_debug(parsed.errors);
    ASSERT_EQ(parsed.resource.messages.size(), 1u);
    EXPECT_EQ(parsed.resource.messages[0].value, (Pattern{{Expression{Kind::Variable, "x"}}}));
    // For TooDeep the last field holds the limit, which appears in the message.
    EXPECT_EQ(to_string(SyntaxError{SyntaxErrorKind::TooDeep, 1, 37, "32"}),
              "línea 1, columna 37: más de 32 «{» anidados");
}

// Empty input gives neither messages nor errors. A leading UTF-8 byte order mark is skipped, so
// the first id reads "hello" rather than starting with those bytes.
TEST(FluentParse, ToleratesEdgesOfTheText) {
    EXPECT_TRUE(parse("").resource.messages.empty());
    EXPECT_TRUE(parse("").errors.empty());
    const ParseResult bom = parse("\xEF\xBB\xBFhello = hi\n");
    ASSERT_TRUE(bom.errors.empty());
    ASSERT_EQ(bom.resource.messages.size(), 1u);
    EXPECT_EQ(bom.resource.messages[0].id, "hello");
}

TEST(FluentFormat, ResolvesPlaceables) {
    const Bundle bundle = bundle_of(
        "name = Florvane\n"
        "greet = Hola { $who }, bienvenido a { name }{ \"!\" }\n"
        "number = { 42 } y { -0.50 }\n"
        "chain = [{ greet }]\n"
        "pair = { $a }-{ $b }");
    // "a" is set twice, and the later value 3 wins, so "pair" gives "3-2".
    Arguments args;
    args.set("who", "Ana");
    args.set("a", "1");
    args.set("b", "2");
    args.set("a", "3");
    // Message references resolve recursively, and the string literal "!" is inserted as is. The
    // number literal keeps its source text, "-0.50" and not "-0.5".
    EXPECT_EQ(format(bundle, "greet", &args), "Hola Ana, bienvenido a Florvane!");
    EXPECT_EQ(format(bundle, "number", nullptr), "42 y -0.50");
    EXPECT_EQ(format(bundle, "chain", &args), "[Hola Ana, bienvenido a Florvane!]");
    EXPECT_EQ(format(bundle, "pair", &args), "3-2");
    std::vector<ResolverError> none;
    // A missing id yields an empty optional, not a formatted placeholder.
    EXPECT_FALSE(bundle.format_message("missing", nullptr, none));
}

TEST(FluentFormat, ReplacesWhatCannotBeResolvedAndReportsIt) {
    const Bundle bundle = bundle_of(
        "count = { $count } activos\n"
        "dangling = ver { nowhere }\n"
        "self = a { self }\n"
        "ping = { pong }\n"
        "pong = { ping }\n"
        "many = { $x }{ $x }{ $x }{ $x }{ $x }{ $x }{ $x }{ $x }{ $x }{ $x }\n"
        "bomb = { many }{ many }{ many }{ many }{ many }{ many }{ many }{ many }{ many }{ many }{ many }");
    struct Case {
        std::string_view id;
        std::string_view text;
        std::vector<ResolverError> errors;
    };
    // Each unresolved placeable is replaced by its own source in braces, with one error naming it.
    // The cycle ping → pong → ping is reported under "ping", the message whose second entry closes
    // it.
    const Case cases[] = {
        {"count", "{$count} activos", {{ResolverErrorKind::UnknownVariable, "count"}}},
        {"dangling", "ver {nowhere}", {{ResolverErrorKind::UnknownMessage, "nowhere"}}},
        {"self", "a {self}", {{ResolverErrorKind::Cyclic, "self"}}},
        {"ping", "{ping}", {{ResolverErrorKind::Cyclic, "ping"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<ResolverError> errors;
        EXPECT_EQ(format(bundle, c.id, nullptr, &errors), c.text);
        EXPECT_EQ(errors, c.errors);
    }
    Arguments args;
    args.set("x", "x");
    std::vector<ResolverError> errors;
    // Counting each reference and each variable as a placeable, 11 references to "many" with 10
    // variables each make 121, past the budget of 100. The result must stay short and carry a
    // single TooManyPlaceables error, however many placeables lie beyond the limit.
    const std::string bomb = format(bundle, "bomb", &args, &errors);
    EXPECT_LT(bomb.size(), 100u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, ResolverErrorKind::TooManyPlaceables);
    EXPECT_EQ(to_debug(std::vector<ResolverError>{{ResolverErrorKind::UnknownVariable, "count"}}),
              "[UnknownVariable { name: \"count\" }]");
}

TEST(FluentFormat, AChainPastTheBudgetGivesThePlaceholderOfTheFirstLinkLeftOut) {
    // m0 refers to m1, m1 to m2, … m150 is text. Each reference is a placeable,
    // so the 101st, to m101, is past the budget.
    std::string source;
    for (int i = 0; i < 150; ++i)
        source += "m" + std::to_string(i) + " = { m" + std::to_string(i + 1) + " }\n";
    source += "m150 = fin";
    const Bundle bundle = bundle_of(source);
    std::vector<ResolverError> errors;
    // The reference to m1 is placeable 1, so the reference to m101 is placeable 101. Its
    // placeholder propagates up the whole chain as the text of m0.
    EXPECT_EQ(format(bundle, "m0", nullptr, &errors), "{m101}");
    EXPECT_EQ(errors, (std::vector<ResolverError>{{ResolverErrorKind::TooManyPlaceables, "m101"}}));
    // From m60 the chain has 90 references (m61 to m150), which is under the budget. format
    // overwrote errors, so the check below sees only this call.
    EXPECT_EQ(format(bundle, "m60", nullptr, &errors), "fin") << "a shorter chain resolves";
    EXPECT_TRUE(errors.empty());
}

// When isolating, a variable is wrapped in U+2068 and U+2069. A string literal is not wrapped, and
// neither is a pattern made of one variable alone.
TEST(FluentFormat, IsolatesVariablesOnlyWhenAsked) {
    Arguments args;
    args.set("n", "7");
    const Bundle plain = bundle_of("m = tick { $n } de { \"x\" }\nalone = { $n }", false);
    const Bundle isolated = bundle_of("m = tick { $n } de { \"x\" }\nalone = { $n }", true);
    EXPECT_EQ(format(plain, "m", &args), "tick 7 de x");
    EXPECT_EQ(format(isolated, "m", &args), "tick \u20687\u2069 de x");
    EXPECT_EQ(format(isolated, "alone", &args), "7");
}

TEST(FluentBundle, FirstDefinitionWinsUnlessOverriding) {
    // The resource itself repeats "a". The first definition, "uno", is kept and the repeat is
    // returned as an OverridingError.
    const ParseResult first = parse("a = uno\nb = dos\na = otra vez");
    ASSERT_TRUE(first.errors.empty());
    Bundle bundle(*parse_language_id("en-US"));
    const std::vector<OverridingError> repeated = bundle.add_resource(first.resource);
    EXPECT_EQ(repeated, std::vector<OverridingError>{{"a"}});
    EXPECT_EQ(to_debug(repeated), "[Overriding { kind: \"message\", id: \"a\" }]");
    EXPECT_EQ(format(bundle, "a", nullptr), "uno");

    // add_resource keeps an existing id across calls too, so "b" stays "dos".
    EXPECT_EQ(bundle.add_resource(parse("b = tres\nc = cuatro").resource),
              std::vector<OverridingError>{{"b"}});
    EXPECT_EQ(format(bundle, "b", nullptr), "dos");
    EXPECT_EQ(format(bundle, "c", nullptr), "cuatro");

    // add_resource_overriding replaces existing ids. Inside its own resource the first of two "b"
    // entries still wins, so the result is "cinco" and not "seis". The distinct ids a, b, c and d
    // make a size of 4.
    bundle.add_resource_overriding(parse("b = cinco\nb = seis\nd = siete").resource);
    EXPECT_EQ(format(bundle, "b", nullptr), "cinco");
    EXPECT_EQ(format(bundle, "d", nullptr), "siete");
    EXPECT_EQ(bundle.size(), 4u);
}

}  // namespace
}  // namespace tresk::fluent
