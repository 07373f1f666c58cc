/*
 * Exercises Typesetter with only the embedded fonts: family lookup, font stacks, stretch from
 * width, letter and word spacing, OpenType features, the two-generation shape cache, clamping with
 * an ellipsis, coloured runs, styled spans and degenerate numbers. The helpers inner and clamped
 * fix every layout argument except the few under test. That way, two calls share a cache key
 * exactly when a case means them to. clamped_step_by_step is a reference for the ellipsis cut,
 * compared with layout_clamped for cases flagged as_steps.
 */
#include <vossmer-text/typesetter.hpp>

#include <vossmer-text-test-fonts/test_fonts.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace vossmer::text {
namespace {

// Only text, family, letter spacing and width vary, so cache entries differ only in those. Width
// 100 gives stretch 1 and 75 gives 0.75.
Layout inner(Typesetter& ts, std::string_view text, std::optional<std::string_view> family = std::nullopt,
             float letter_spacing = 0.0f, float width = 100.0f) {
    return ts.layout_inner(text, 14.0f, std::nullopt, TextAlignment::Start, 1.2f, false, family, 400.0f,
                           false, false, letter_spacing, 0.0f, false, {}, {}, width);
}

// Requires at least one line whose run list is not empty; front() on an empty list is undefined.
const RunStyle& first_style(const Layout& l) {
    return l.style(l.runs(l.lines()[0]).front());
}

TEST(Typesetter, KnowsItsEmbeddedFamilies) {
    Typesetter ts;
    // Family lookup ignores case: "inter" and "DEJAVU SANS" match the embedded names.
    EXPECT_TRUE(ts.hay_familia("inter"));
    EXPECT_TRUE(ts.hay_familia("DEJAVU SANS"));
    EXPECT_TRUE(ts.hay_familia("Liberation Mono"));
    EXPECT_FALSE(ts.hay_familia("Comic Sans"));
    // The tests' font folder is empty: only the embedded fonts, and no emoji
    // font (the symbol font is a fallback, not the generic emoji family).
    EXPECT_EQ(ts.familias_disponibles(),
              (std::vector<std::string>{"DejaVu Sans", "Inter", "Liberation Mono", "Symbola"}));
    EXPECT_FALSE(ts.hay_fuente_de_emoji());
    // With no other monospace font installed, the monospace list is the single embedded name.
    EXPECT_EQ(ts.monospace_families(), "Liberation Mono");
}

// Switches fontconfig to the folder holding "Test Mono Nerd Font" for one scope.
struct NerdFontConfig : test_fonts::ScopedFontConfig {
    NerdFontConfig() : ScopedFontConfig(FV_TEXT_NERD_FONTCONFIG) {}
};

TEST(Typesetter, LiberationMonoBecomesTheMonospaceListOnlyWhenExact) {
    NerdFontConfig nerd;
    Typesetter ts;
    // With the nerd-font folder active, both monospace families are listed, Liberation Mono first.
    EXPECT_EQ(ts.monospace_families(), "Liberation Mono, Test Mono Nerd Font");
    struct Case {
        const char* family;
        FontStack want;
    };
    // Only the exact spelling "Liberation Mono", standing alone, expands to the whole monospace
    // list. A lowercase spelling, or a list with another entry, is kept as given, and "serif"
    // becomes the generic family.
    const Case cases[] = {
        {"Liberation Mono", {std::string("Liberation Mono"), std::string("Test Mono Nerd Font")}},
        {"liberation mono", {std::string("liberation mono")}},
        {"Liberation Mono, serif", {std::string("Liberation Mono"), GenericFamily::serif}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(first_style(inner(ts, "abc", c.family)).font_stack, c.want);
    }
    // Text spans keep their family as written.
    TextSpan span;
    span.end = 3;
    span.family = "Liberation Mono";
    const Layout spans = ts.layout_spans("abc", 14, {}, 400, 1.2f, false, std::nullopt, false, false,
                                         {&span, 1}, std::nullopt, TextAlignment::Start);
    EXPECT_EQ(first_style(spans).font_stack, FontStack{std::string("Liberation Mono")});
}

TEST(Typesetter, WidthSetsStretchOnlyBeyondOneHundredth) {
    Typesetter ts;
    // 100.005 is close enough to 100 that stretch stays exactly 1, while 75 gives 75 / 100 = 0.75.
    EXPECT_EQ(first_style(inner(ts, "abc", std::nullopt, 0, 100.005f)).stretch, 1.0f);
    EXPECT_EQ(first_style(inner(ts, "abc", std::nullopt, 0, 75.0f)).stretch, 0.75f);
}

TEST(Typesetter, NegativeZeroLetterSpacingIsAnotherKeyButNoSpacing) {
    Typesetter ts;
    const Layout zero = inner(ts, "spacing", std::nullopt, 0.0f);
    const Layout negative_zero = inner(ts, "spacing", std::nullopt, -0.0f);
    // 0.0f and -0.0f compare equal as floats, yet they make two cache entries. The layouts still
    // report zero spacing and the same width.
    EXPECT_EQ(ts.shape_cache().current().size(), 2u);
    EXPECT_EQ(first_style(negative_zero).letter_spacing, 0.0f);
    EXPECT_EQ(negative_zero.width(), zero.width());
    const Layout spaced = inner(ts, "spacing", std::nullopt, 2.0f);
    // "spacing" has seven letters and each gets 2 extra units: the width grows by 7 * 2 = 14.
    EXPECT_NEAR(spaced.width(), zero.width() + 7 * 2.0f, 1e-3);
}

// The cache keeps two generations. A miss with current at 512 entries moves current to previous
// and starts a new current. A hit in previous moves that entry back into current.
TEST(Typesetter, CacheRotatesAtCapacityAndPromotesBack) {
    Typesetter ts;
    const Layout first = inner(ts, "entry 0");
    // Entry 0 plus entries 1 to 511 fill current with exactly 512 distinct layouts.
    for (int i = 1; i < 512; ++i)
        inner(ts, "entry " + std::to_string(i));
    EXPECT_EQ(ts.shape_cache().current().size(), 512u);
    EXPECT_TRUE(ts.shape_cache().previous().empty());
    // A hit does not grow the cache.
    inner(ts, "entry 7");
    EXPECT_EQ(ts.shape_cache().current().size(), 512u);

    // A miss while current is full: the 512 entries become previous, and the new layout is
    // current's only entry.
    inner(ts, "entry 512");  // the 513th distinct layout
    EXPECT_EQ(ts.shape_cache().current().size(), 1u);
    EXPECT_EQ(ts.shape_cache().previous().size(), 512u);

    // Found in previous, entry 0 is promoted: current goes to 2, previous to 511, and the width is
    // unchanged.
    const Layout again = inner(ts, "entry 0");
    EXPECT_EQ(ts.shape_cache().current().size(), 2u);
    EXPECT_EQ(ts.shape_cache().previous().size(), 511u);
    EXPECT_EQ(again.width(), first.width());

    // Asking for mutable access to the font context clears both generations.
    ts.font_context_mut();
    EXPECT_TRUE(ts.shape_cache().current().empty());
    EXPECT_TRUE(ts.shape_cache().previous().empty());
}

// Clamped layout at size 16 in which only text, max width, line limit and ellipsis vary.
Layout clamped(Typesetter& ts, std::string_view text, float max_width, std::optional<std::size_t> max_lines,
               bool ellipsis) {
    return ts.layout_clamped(text, 16.0f, max_width, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f,
                             max_lines, ellipsis, false, false, 0.0f, 0.0f, false, {}, {}, 100.0f);
}

// After clamping, the layout's text holds only the kept part plus any ellipsis.
std::string kept_text(const Layout& l) {
    return std::string(l.text());
}

TEST(Typesetter, ClampsToALineCount) {
    Typesetter ts;
    const std::string text = "alpha beta gamma delta epsilon zeta eta theta";
    const Layout full = clamped(ts, text, 100.0f, std::nullopt, false);
    ASSERT_GT(full.lines().size(), 2u);
    // A limit of 0 lines acts as no limit: even with the ellipsis asked for, every line remains.
    EXPECT_EQ(clamped(ts, text, 100.0f, 0, true).lines().size(), full.lines().size());

    const Layout two = clamped(ts, text, 100.0f, 2, false);
    EXPECT_EQ(two.lines().size(), 2u);
    // The kept text ends one byte before line two's end, dropping the blank that ended that line.
    EXPECT_EQ(kept_text(two), text.substr(0, full.lines()[1].text.end - 1));  // trailing blank removed

    const Layout dots = clamped(ts, text, 100.0f, 2, true);
    EXPECT_EQ(dots.lines().size(), 2u);
    const std::string d = kept_text(dots);
    // The ellipsis is three UTF-8 bytes, and the byte before it is not a space, so trailing blanks
    // go before it is appended.
    EXPECT_EQ(d.substr(d.size() - 3), "\u2026");
    EXPECT_NE(d[d.size() - 4], ' ');

    // One word too long for a line, broken anywhere: characters go until the
    // word and "…" fit on the allowed lines, or only "…" remains.
    auto anywhere = [&](std::string_view t, float w) {
        return ts.layout_clamped(t, 16.0f, w, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f, 1,
                                 true, false, false, 0.0f, 0.0f, true, {}, {}, 100.0f);
    };
    const Layout word = anywhere("Incomprehensibilities", 50.0f);
    EXPECT_EQ(word.lines().size(), 1u);
    EXPECT_LE(word.width(), 50.0f);
    EXPECT_TRUE(kept_text(word).starts_with("Inc"));
    EXPECT_TRUE(kept_text(word).ends_with("\u2026"));
    // At width 0.5 not even one letter fits beside the ellipsis, so only the ellipsis remains.
    EXPECT_EQ(kept_text(anywhere("abc def", 0.5f)), "\u2026");
}

// The width of a text laid out on one line, as the boxes below are given.
float width_of(Typesetter& ts, std::string_view text) {
    return clamped(ts, text, std::numeric_limits<float>::infinity(), std::nullopt, false).width();
}

// The clamp with an ellipsis as its steps read, one character at a time: the
// text to the end of the last allowed line without trailing white space, then
// characters leave its end (with the white space before them) until "kept…"
// takes few enough lines. Where what these steps give fits the box and every
// grapheme is one code point, layout_clamped gives the same.
std::string clamped_step_by_step(Typesetter& ts, std::string_view text, float box, std::size_t max_lines) {
    const Layout full = clamped(ts, text, box, std::nullopt, false);
    // Text that already fits in max_lines is returned unchanged, with no ellipsis.
    if (full.lines().size() <= max_lines) return std::string(text);
    std::string kept(
        text.substr(0, std::min<std::size_t>(full.lines()[max_lines - 1].text.end, text.size())));
    auto trim = [&] {
        while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\n'))
            kept.pop_back();
    };
    trim();
    for (;;) {
        const Layout l = clamped(ts, kept + "\u2026", box, std::nullopt, false);
        // Stops once the kept text plus ellipsis fits in max_lines, or when nothing is left and
        // only the ellipsis line is returned.
        if (kept.empty() || l.lines().size() <= max_lines) return kept_text(l);
        do
            kept.pop_back();
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80);
        trim();
    }
}

TEST(Typesetter, EllipsisCutFollowsTheLinesAndCutsOnlyALongWordInside) {
    Typesetter ts;
    // One word much wider than any box below, so every cut of it falls inside the word.
    const std::string name = "ConsejoSupremoDeLaRepublicaFederalDeLosValles0123456789ABCDE";
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one grapheme, three glyphs
    struct Case {
        const char* name;
        std::string text;
        std::string box;  // the box is as wide as this text on one line
        std::size_t max_lines;
        std::string want;       // the kept text before "…"
        bool as_steps = false;  // the result of clamped_step_by_step
    };
    const Case cases[] = {
        {"one long word", name, "ConsejoSupremo\u2026", 1, "ConsejoSupremo"},
        {"several words stop at the end of the line", "Consejo Supremo de la Republica Federal",
         "Consejo Supremo de la Repu\u2026", 1, "Consejo Supremo de la", true},
        {"hyphens stop at the end of the line", "Consejo-Supremo-de-la-Republica",
         "Consejo-Supremo-de-la-Rep\u2026", 1, "Consejo-Supremo-de-la-", true},
        {"a line without room for the ellipsis is cut inside its second word", "Consejo Supremo y los valles",
         "Consejo Supremo", 1, "Consejo Supre", true},
        {"the second of two lines is cut inside its last word", "Consejo Supremo de la Republica Federal",
         "de la Republica", 2, "Consejo Supremo de l", true},
        {"a short first line stops at its end", "El Consejo Supremo", "El Cons\u2026", 1, "El", true},
        {"a hard break ends the last allowed line", "Primera linea\nSegunda linea", "Primera linea y mas", 1,
         "Primera linea", true},
        {"a hard break, and no room for the ellipsis", "Primera linea\nSegunda linea", "Primera linea", 1,
         "Primera lin", true},
        // The steps alone would keep "Supremo…", wider than its box.
        {"a word that fills the last line leaves room for the ellipsis", "Consejo Supremo Federal", "Supremo",
         2, "Consejo Supre"},
        {"a list row's bullet and a long word", "\u00B7  " + name, "\u00B7  ConsejoSupremo\u2026", 1,
         "\u00B7  ConsejoSupremo"},
        {"a button's bullet and a long word", "\u2022 " + name + "  (\u270E renombrar)",
         "\u2022 Consejo\u2026", 1, "\u2022 Consejo"},
        {"a short word and a long one", "de " + name, "de ConsejoSup\u2026", 1, "de ConsejoSup"},
        {"combining marks stay on their letter", "Cafe\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         "Cafe\u0301e\u0301\u2026", 1, "Cafe\u0301e\u0301"},
        {"a ZWJ sequence is kept whole or not at all", "Familia" + family + family, "Familia" + family, 1,
         "Familia"},
        {"a ZWJ sequence that does not fit with the ellipsis goes whole", "\u00B7  " + family + family,
         "\u00B7  " + family, 1, "\u00B7"},
        {"a width for one grapheme and the ellipsis", name, "C\u2026", 1, "C"},
        {"a width for the ellipsis alone", name, "\u2026", 1, ""},
        {"the last of two lines holds a long word", "Consejo Supremo " + name, "ConsejoSupremoDeLa\u2026", 2,
         "Consejo Supremo ConsejoSupremoDeLa"},
        {"the first of two lines is too wide", name + " y los valles", "ConsejoSupremo\u2026", 2,
         "ConsejoSupremo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each box is the one-line width of c.box, so widths are given as text rather than
        // numbers.
        const float box = width_of(ts, c.box);
        const Layout l = clamped(ts, c.text, box, c.max_lines, true);
        const std::string got = kept_text(l);
        ASSERT_TRUE(got.ends_with("\u2026")) << got;
        // Strips the ellipsis by its UTF-8 byte length, 3.
        const std::string kept = got.substr(0, got.size() - std::string_view("\u2026").size());
        EXPECT_EQ(kept, c.want);
        if (c.as_steps) {
            EXPECT_EQ(got, clamped_step_by_step(ts, c.text, box, c.max_lines));
        }
        EXPECT_TRUE(std::string_view(c.text).starts_with(kept)) << kept;
        const Layout full = clamped(ts, c.text, box, std::nullopt, false);
        // Mapping the kept length to a cursor gives back the same byte index only when the cut
        // falls on a grapheme boundary.
        EXPECT_EQ(Cursor::from_byte_index(full, kept.size(), Affinity::Downstream).index, kept.size())
            << "the cut splits a grapheme";
        EXPECT_LE(l.lines().size(), c.max_lines);
        // Each line's advance, excluding trailing white space, stays within the box, with 1e-3 of
        // slack for float rounding.
        for (const Line& line : l.lines())
            EXPECT_LE(line.metrics.advance - line.metrics.trailing_whitespace, box + 1e-3f);
    }
    // Narrower than "…" (as when measuring the narrowest width) nothing fits:
    // the text keeps to its first line, a word shortened only while "word…"
    // takes more lines.
    EXPECT_EQ(kept_text(clamped(ts, name, 0.0f, 1, true)), name);
    // "Consejo Supremo" wraps at a zero box, so the first word is kept with the ellipsis after it.
    EXPECT_EQ(kept_text(clamped(ts, "Consejo Supremo", 0.0f, 1, true)), "Consejo\u2026");
}

TEST(Typesetter, ColouredRunsAndSpans) {
    Typesetter ts;
    const RunBrush black{0, 0, 0, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // The runs overlap, one is empty, and one reaches byte 99 of an 8-byte text.
    const std::vector<ColoredRun> runs = {{0, 4, red}, {2, 6, blue}, {5, 5, red}, {3, 99, red}};
    const Layout l = ts.layout_runs("aaaaaaaa", 14, black, runs, TextAlignment::Start, 1.2f, 400, false,
                                    false, std::nullopt);
    std::vector<std::pair<TextRange, RunBrush>> got;
    for (const GlyphRun& r : l.runs(l.lines()[0]))
        got.emplace_back(r.text, l.style(r).brush);
    // Red [0,2), blue [2,6), then the default black from 6. The empty run and the run reaching
    // byte 99 leave no trace.
    const std::vector<std::pair<TextRange, RunBrush>> want = {{{0, 2}, red}, {{2, 6}, blue}, {{6, 8}, black}};
    EXPECT_EQ(got, want);

    std::vector<TextSpan> spans(2);
    spans[0].end = 3;
    spans[0].size = 28.0f;
    spans[0].underline = true;
    spans[0].color = red;
    spans[1].start = 2;
    spans[1].end = 5;
    // Span 1 explicitly turns off the italic and underline that the layout-wide flags give, as run
    // [5,6) shows.
    spans[1].italic = false;
    spans[1].underline = false;
    const Layout s = ts.layout_spans("abcdef", 14, black, 400, 1.2f, true, std::nullopt, true, false, spans,
                                     std::nullopt, TextAlignment::Start);
    auto sr = s.runs(s.lines()[0]);
    ASSERT_EQ(sr.size(), 4u);  // [0,2) [2,3) [3,5) [5,6)
    EXPECT_EQ(sr[0].font_size, 28.0f);
    EXPECT_TRUE(s.style(sr[0]).underline);
    EXPECT_TRUE(s.style(sr[0]).italic);
    EXPECT_EQ(s.style(sr[0]).brush, red);
    // [2,3) lies in both spans: size and colour come from span 0, while italic and underline come
    // from span 1's explicit false.
    EXPECT_EQ(sr[1].font_size, 28.0f);
    EXPECT_FALSE(s.style(sr[1]).underline);
    EXPECT_FALSE(s.style(sr[1]).italic);
    EXPECT_EQ(s.style(sr[1]).brush, red);
    // [3,5) lies in span 1 only: base size 14 and the layout's black.
    EXPECT_EQ(sr[2].font_size, 14.0f);
    EXPECT_FALSE(s.style(sr[2]).underline);
    EXPECT_EQ(s.style(sr[2]).brush, black);
    EXPECT_TRUE(s.style(sr[3]).underline);
    EXPECT_TRUE(s.style(sr[3]).italic);
    // The tallest run sets the line.
    EXPECT_EQ(s.lines()[0].metrics.line_height, std::round(28 * 1.2f));
}

}  // namespace
}  // namespace vossmer::text

namespace vossmer::text {
namespace {

TEST(Typesetter, SpacingFeaturesAndVariationsReachTheShaper) {
    Typesetter ts;
    auto width = [&](std::string_view text, float word_spacing, std::string_view features,
                     std::string_view variations) {
        return ts
            .layout_inner(text, 16.0f, std::nullopt, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f,
                          false, false, 0.0f, word_spacing, false, features, variations, 100.0f)
            .width();
    };
    const float base = width("a b c", 0, {}, {});
    // Word spacing 3 over two spaces adds 2 * 3 = 6.
    EXPECT_NEAR(width("a b c", 3.0f, {}, {}), base + 2 * 3.0f, 1e-3);  // two word separators
    // Inter's digits are proportional unless tabular figures are asked for.
    EXPECT_NE(width("1111", 0, "\"tnum\"", {}), width("1111", 0, {}, {}));
    // A feature with value 0 is off, so the width matches the default.
    EXPECT_EQ(width("1111", 0, "\"tnum\" 0", {}), width("1111", 0, {}, {}));
    // A static font ignores variation settings.
    EXPECT_EQ(width("Hola", 0, {}, "\"wght\" 700"), width("Hola", 0, {}, {}));
}

}  // namespace
}  // namespace vossmer::text

namespace vossmer::text {
namespace {

TEST(Typesetter, OddNumbersDoNotBreakLayouts) {
    Typesetter ts;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float size;
        std::optional<float> max_width;
        float line_height, spacing;
    };
    // NaN, zero, negative and huge sizes, widths, line heights and spacings. Each must still give
    // at least one line and a cursor query that completes.
    const Case cases[] = {{nan, 100.0f, 1.2f, 0.0f},   {0.0f, 50.0f, 1.2f, 0.0f},
                          {-12.0f, 30.0f, 1.2f, 0.0f}, {14.0f, nan, 1.2f, 0.0f},
                          {14.0f, -5.0f, 1.2f, 0.0f},  {14.0f, inf, nan, 0.0f},
                          {14.0f, 0.0f, 0.0f, nan},    {1e30f, 10.0f, 1e30f, -1e30f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.max_width.value_or(-1) << " " << c.line_height);
        for (TextAlignment a : {TextAlignment::Start, TextAlignment::Justify, TextAlignment::Center}) {
            const Layout l = ts.layout_clamped("uno dos tres cuatro", c.size, c.max_width, a, c.line_height,
                                               false, std::nullopt, 400.0f, 2, true, true, false, c.spacing,
                                               c.spacing, true, {}, {}, 100.0f);
            EXPECT_GE(l.lines().size(), 1u);
            (void)Cursor::from_point(l, 3.0f, 3.0f).geometry(l, 1.0f);
        }
    }
    // A layout that equals a cached NaN key is found again.
    const Layout a = ts.layout("x", nan, std::nullopt, TextAlignment::Start, 1.2f, false, std::nullopt, 400,
                               false, false, 0, 0);
    // A plain float == never matches NaN. An unchanged entry count shows that the second lookup
    // hits anyway.
    const std::size_t entries = ts.shape_cache().current().size();
    ts.layout("x", nan, std::nullopt, TextAlignment::Start, 1.2f, false, std::nullopt, 400, false, false, 0,
              0);
    EXPECT_EQ(ts.shape_cache().current().size(), entries);
}

}  // namespace
}  // namespace vossmer::text
