// Layout behaviour through the Typesetter: wrapping, alignment, bidi, font
// fallback, emoji family, metrics, cursor and selection geometry.
#include <vossmer-text/typesetter.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vossmer::text {
namespace {

// One Typesetter is built on first use and shared by every test in this file, so font loading
// happens once.
Typesetter& ts() {
    static Typesetter t;
    return t;
}

// The two falses after the weight are the decorations the decoration test switches on with true,
// true; the line height factor is fixed at 1.2.
Layout plain(std::string_view text, std::optional<float> max_width = std::nullopt,
             TextAlignment align = TextAlignment::Start, float size = 16.0f) {
    return ts().layout(text, size, max_width, align, 1.2f, false, std::nullopt, 400.0f, false, false, 0.0f,
                       0.0f);
}

// The width that counts against the maximum: trailing whitespace hangs past the edge and is left
// out.
float content_width(const Line& l) {
    return l.metrics.advance - l.metrics.trailing_whitespace;
}

// Line::text is a byte range into the laid-out text.
std::string line_text(std::string_view text, const Line& l) {
    return std::string(text.substr(l.text.start, l.text.size()));
}

constexpr std::string_view kParagraph =
    "The quick brown fox jumps over the lazy dog and keeps running far away";

TEST(Layout, WrapsAtTheMaximumWidthAtWordBoundaries) {
    const Layout l = plain(kParagraph, 120.0f);
    ASSERT_GT(l.lines().size(), 2u);
    std::size_t expected_start = 0;
    // Each line must start where the previous one ended, so the lines tile the paragraph with no
    // gap or overlap.
    for (const Line& line : l.lines()) {
        SCOPED_TRACE(line_text(kParagraph, line));
        EXPECT_EQ(line.text.start, expected_start);
        EXPECT_LE(content_width(line), 120.0f);
        // Lines end after a space (or at the end), never inside a word.
        EXPECT_TRUE(line.text.end == kParagraph.size() || kParagraph[line.text.end - 1] == ' ');
        expected_start = line.text.end;
    }
    EXPECT_EQ(expected_start, kParagraph.size());
    EXPECT_LE(l.width(), 120.0f);
    // Without a maximum only hard breaks break.
    EXPECT_EQ(plain(kParagraph).lines().size(), 1u);
    // Four lines: \n and \r\n each end a line, and the final \n leaves an empty fourth line.
    EXPECT_EQ(plain("one\ntwo\r\nthree\n").lines().size(), 4u);
}

TEST(Layout, LongWordOverflowsUnlessBreakAnywhere) {
    const std::string_view word = "Supercalifragilisticexpialidocious";
    // Without breaking anywhere, a single word has no break opportunity, so it stays on one line
    // and overflows the width of 60.
    const Layout normal = plain(word, 60.0f);
    EXPECT_EQ(normal.lines().size(), 1u);
    EXPECT_GT(normal.width(), 60.0f);
    // The true after the two zeros lets lines break between any clusters, so the word splits into
    // more than three lines, each within 60.
    const Layout anywhere =
        ts().layout_inner(word, 16.0f, 60.0f, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f, false,
                          false, 0.0f, 0.0f, true, {}, {}, 100.0f);
    EXPECT_GT(anywhere.lines().size(), 3u);
    for (const Line& line : anywhere.lines())
        EXPECT_LE(content_width(line), 60.0f);
}

TEST(Layout, AlignsEachLine) {
    struct Case {
        TextAlignment align;
        std::optional<float> max_width;
    };
    // With no maximum width, Center and End align within the widest line, because `box` falls back
    // to the layout's width.
    const Case cases[] = {{TextAlignment::Start, 200.0f},
                          {TextAlignment::Center, 200.0f},
                          {TextAlignment::End, 200.0f},
                          {TextAlignment::Center, std::nullopt},
                          {TextAlignment::End, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.align) << " max " << c.max_width.value_or(-1));
        const Layout l = plain(kParagraph, c.max_width.value_or(0) > 0 ? c.max_width : std::nullopt, c.align);
        const Layout multi = ts().layout("short\nmuch longer line\nmid line", 16, c.max_width, c.align, 1.2f,
                                         false, std::nullopt, 400, false, false, 0, 0);
        const float box = c.max_width.value_or(multi.width());
        for (const Line& line : multi.lines()) {
            // free is the room left on the line. With box 200 and content 80, Start gives offset
            // 0, Center 60 and End 120.
            const float free = box - content_width(line);
            const float want = c.align == TextAlignment::Start    ? 0.0f
                               : c.align == TextAlignment::Center ? free / 2
                                                                  : free;
            EXPECT_NEAR(line.metrics.offset, want, 1e-3);
            // The first run's offset must equal its line's offset, so runs carry the alignment
            // shift themselves.
            EXPECT_NEAR(l.runs(l.lines()[0]).front().offset, l.lines()[0].metrics.offset, 1e-3);
        }
    }
}

// Every justified line keeps offset 0. Every line but the last stretches until its rightmost
// non-whitespace edge reaches 150, and the last line keeps its natural width.
TEST(Layout, JustifyStretchesAllLinesButTheLast) {
    const Layout l = plain(kParagraph, 150.0f, TextAlignment::Justify);
    ASSERT_GT(l.lines().size(), 2u);
    for (std::size_t i = 0; i < l.lines().size(); ++i) {
        const Line& line = l.lines()[i];
        auto clusters = l.clusters(line);
        float right = 0;
        for (const Cluster& c : clusters)
            if (!c.whitespace) right = std::max(right, c.x + c.advance);
        // Whitespace clusters are left out of `right`, because trailing spaces hang past the edge.
        SCOPED_TRACE(i);
        if (i + 1 < l.lines().size())
            EXPECT_NEAR(right, 150.0f, 0.01f);
        else
            EXPECT_NEAR(right, content_width(line), 0.01f);
        EXPECT_EQ(line.metrics.offset, 0.0f);
    }
    // A line ended by a hard break is not stretched either.
    const Layout hard = plain("a b\nc d e f g h i j k l m n o p", 150.0f, TextAlignment::Justify);
    EXPECT_EQ(hard.lines()[0].break_reason, BreakReason::Explicit);
    auto first = hard.clusters(hard.lines()[0]);
    EXPECT_LT(first.back().x, 50.0f);
}

TEST(Layout, BidiReordersRightToLeftRuns) {
    // "abc " then Hebrew: the Hebrew run has level 1 and its clusters run right to left.
    const std::string text = "abc \u05D0\u05D1\u05D2 def";
    const Layout l = plain(text);
    ASSERT_EQ(l.lines().size(), 1u);
    // The paragraph is left-to-right because its first strong character is Latin.
    EXPECT_FALSE(l.is_rtl());
    auto runs = l.runs(l.lines()[0]);
    ASSERT_GE(runs.size(), 3u);
    const GlyphRun* hebrew = nullptr;
    for (const GlyphRun& r : runs)
        if (r.text.start == 4) hebrew = &r;
    ASSERT_NE(hebrew, nullptr);
    EXPECT_TRUE(hebrew->is_rtl());
    // Logical order of the Hebrew letters is visual right to left.
    float x_alef = 0, x_gimel = 0;
    // Alef comes first logically but must sit to the right of gimel on screen.
    for (const Cluster& c : l.clusters(l.lines()[0])) {
        if (c.text.start == 4) x_alef = c.x;
        if (c.text.start == 8) x_gimel = c.x;
    }
    EXPECT_GT(x_alef, x_gimel);
    // Runs are laid out left to right without gaps.
    float pen = runs.front().offset;
    for (const GlyphRun& r : runs) {
        EXPECT_NEAR(r.offset, pen, 1e-3);
        pen += r.advance;
    }

    // A right-to-left paragraph starts at the right.
    const Layout rtl = plain("\u05E9\u05DC\u05D5\u05DD abc", 300.0f);
    EXPECT_TRUE(rtl.is_rtl());
    // Here the first strong character is Hebrew, so the line is pushed right: its offset is 300
    // minus its content width.
    EXPECT_NEAR(rtl.lines()[0].metrics.offset, 300.0f - content_width(rtl.lines()[0]), 1e-3);
    // The Latin word sits at the visual left of the Hebrew one.
    auto rruns = rtl.runs(rtl.lines()[0]);
    // The Latin run is visually leftmost, and the Hebrew run is last.
    EXPECT_FALSE(rruns.front().is_rtl());
    EXPECT_TRUE(rruns.back().is_rtl());
}

TEST(Layout, FallsBackToDejaVuForCommonSymbolsInterLacks) {
    // The chess knight is in DejaVu Sans, not in Inter.
    const std::string text = "ab\u265E";
    const Layout l = plain(text);
    auto runs = l.runs(l.lines()[0]);
    // Exactly two runs: "ab" in the primary font and the knight in the fallback font.
    ASSERT_EQ(runs.size(), 2u);
    // Fonts are told apart by size, comparing the loaded font's bytes against the embedded files
    // named by the build.
    const auto dejavu_size = std::filesystem::file_size(FV_TEXT_DEJAVU);
    const auto inter_size = std::filesystem::file_size(FV_TEXT_INTER);
    EXPECT_EQ(l.font(runs[0]).bytes().size(), inter_size);
    EXPECT_EQ(l.font(runs[1]).bytes().size(), dejavu_size);
    // Glyph id 0 is the missing glyph, so a non-zero id shows the fallback font really covers the
    // character.
    EXPECT_NE(l.glyphs(runs[1]).front().id, 0u) << "DejaVu has the glyph";
}

TEST(Layout, FallsBackToTheSymbolFontForEmojiTheTextFontsLack) {
    // With no emoji font installed, emoji (with or without emoji
    // presentation) come from the embedded symbol font, not as missing glyphs.
    const auto symbola_size = std::filesystem::file_size(FV_TEXT_SYMBOLA);
    // The last case adds VS16; the selector must stay in the emoji's run and still resolve to the
    // symbol font.
    for (const char* emoji : {"\U0001F4BE", "\U0001F4C2", "\U0001F5D1", "\U0001F5D1\uFE0F"}) {
        SCOPED_TRACE(emoji);
        const std::string text = std::string("ab ") + emoji;
        const Layout l = plain(text);
        auto runs = l.runs(l.lines()[0]);
        // Two runs, "ab " and the emoji, so a selector never forms a run of its own.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(l.font(runs[1]).bytes().size(), symbola_size);
        EXPECT_NE(l.glyphs(runs[1]).front().id, 0u);
        EXPECT_GT(runs[1].advance, 0.0f);
    }
}

TEST(Layout, EmojiClustersGetTheEmojiFamily) {
    // Bytes 3..15 are the grinning face, then the thumbs up with a skin-tone modifier (4 bytes
    // each), and '!' is at 15.
    const std::string text = "hi \U0001F600\U0001F44D\U0001F3FD!";
    const Layout l = plain(text);
    bool saw_emoji = false;
    for (const GlyphRun& r : l.runs(l.lines()[0])) {
        // A run inside bytes 3..15 must use the emoji family, and every other run an empty stack.
        const bool emoji_range = r.text.start >= 3 && r.text.end <= text.size() - 1;
        SCOPED_TRACE(r.text.start);
        if (emoji_range) {
            saw_emoji = true;
            EXPECT_EQ(l.style(r).font_stack, FontStack{GenericFamily::emoji});
        } else {
            EXPECT_TRUE(l.style(r).font_stack.empty());
        }
    }
    EXPECT_TRUE(saw_emoji);
}

TEST(Layout, TrailingBlanksAreLeftOutOfTheWidth) {
    const Layout bare = plain("abc");
    const Layout blanks = plain("abc   ");
    EXPECT_FLOAT_EQ(blanks.width(), bare.width());
    EXPECT_GT(blanks.full_width(), bare.full_width());
    // Empty text still produces one line of positive height with zero width.
    EXPECT_EQ(plain("").width(), 0.0f);
    EXPECT_EQ(plain("").lines().size(), 1u);
    EXPECT_GT(plain("").height(), 0.0f);
}

TEST(Layout, LineMetricsAreWholePixels) {
    for (float size : {11.0f, 13.0f, 16.5f, 23.3f}) {
        SCOPED_TRACE(size);
        const Layout l = plain(kParagraph, 100.0f, TextAlignment::Start, size);
        float y = 0;
        for (const Line& line : l.lines()) {
            EXPECT_EQ(line.metrics.baseline, std::round(line.metrics.baseline));
            // Line height is size times 1.2, rounded: 16.5 gives 19.8, so 20, and 23.3 gives
            // 27.96, so 28. min_coord sums the heights above, so lines stack without gaps.
            EXPECT_EQ(line.metrics.line_height, std::round(size * 1.2f));
            EXPECT_EQ(line.metrics.min_coord, y);
            y += line.metrics.line_height;
        }
        EXPECT_EQ(l.height(), y);
    }
}

TEST(Layout, RunsCarryDecorationMetricsOfTheirFont) {
    const Layout l = ts().layout("under", 20.0f, std::nullopt, TextAlignment::Start, 1.2f, false,
                                 std::nullopt, 400, true, true, 0, 0);
    const GlyphRun& r = l.runs(l.lines()[0]).front();
    EXPECT_TRUE(l.style(r).underline);
    EXPECT_TRUE(l.style(r).strikethrough);
    // Offsets point up from the baseline: underline below it is negative, strikethrough above it
    // positive.
    EXPECT_LT(r.metrics.underline_offset, 0.0f);  // below the baseline
    EXPECT_GT(r.metrics.underline_size, 0.0f);
    EXPECT_GT(r.metrics.strikethrough_offset, 0.0f);
    EXPECT_GT(r.metrics.strikethrough_size, 0.0f);
    EXPECT_LT(r.metrics.underline_size, 3.0f);
}

TEST(Layout, CursorNearestToAPoint) {
    const std::string text = "hello world";
    const Layout l = plain(text);
    auto cl = l.clusters(l.lines()[0]);
    const Cluster& e = cl[1];  // 'e'
    struct Case {
        float x, y;
        Cursor want;
    };
    // In the left quarter of 'e', a point snaps to its leading edge, index 1 downstream; in the
    // right quarter, to index 2 upstream. Points left or right of the text give 0 or 11, and y
    // above or below clamps to the only line.
    const Case cases[] = {
        {-10, 5, {0, Affinity::Downstream}},
        {e.x + e.advance * 0.25f, 5, {1, Affinity::Downstream}},
        {e.x + e.advance * 0.75f, 5, {2, Affinity::Upstream}},
        {1000, 5, {11, Affinity::Upstream}},
        {e.x + 1, -50, {1, Affinity::Downstream}},
        {e.x + 1, 500, {1, Affinity::Downstream}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Cursor::from_point(l, c.x, c.y), c.want);
    }
    // The caret of a cursor sits on the cluster edge, full line height.
    const TextRect caret = Cursor{1, Affinity::Downstream}.geometry(l, 1.5f);
    EXPECT_FLOAT_EQ(caret.x, e.x);
    EXPECT_EQ(caret.y, 0.0f);
    EXPECT_EQ(caret.height, l.lines()[0].metrics.line_height);
    EXPECT_FLOAT_EQ((Cursor{11, Affinity::Downstream}.geometry(l, 1).x), l.full_width());
    // Indexes inside a multi-byte character move back to its start.
    const Layout u = plain("a\u00E9b");
    // é is bytes 1..3, so byte 2 moves back to 1, and an index past the end clamps to the length,
    // 4.
    EXPECT_EQ(Cursor::from_byte_index(u, 2, Affinity::Downstream).index, 1u);
    EXPECT_EQ(Cursor::from_byte_index(u, 99, Affinity::Downstream).index, 4u);
}

TEST(Layout, CursorAtSoftAndHardLineEnds) {
    const std::string text = "aaaa bbbb\ncc";
    // At width 45 the text wraps into "aaaa ", "bbbb\n" and "cc".
    const Layout l = plain(text, 45.0f);
    ASSERT_EQ(l.lines().size(), 3u);
    // The end of the soft-wrapped first line stays there with upstream affinity.
    const Cursor end_first = Cursor::from_point(l, 1000, 5);
    EXPECT_EQ(end_first, (Cursor{5, Affinity::Upstream}));
    EXPECT_EQ(end_first.line_index(l), 0u);
    EXPECT_EQ((Cursor{5, Affinity::Downstream}).line_index(l), 1u);
    // Past the end of a line ended by a line break: before the break.
    const float y2 = l.lines()[1].metrics.min_coord + 2;
    EXPECT_EQ(Cursor::from_point(l, 1000, y2), (Cursor{9, Affinity::Downstream}));
    // After a final line break the cursor is on the empty last line.
    const Layout nl = plain("ab\n");
    ASSERT_EQ(nl.lines().size(), 2u);
    // Index 3 after "ab\n" belongs to the empty second line.
    EXPECT_EQ((Cursor{3, Affinity::Downstream}).line_index(nl), 1u);
    EXPECT_EQ(Cursor::from_point(nl, 50, nl.lines()[1].metrics.min_coord + 1),
              (Cursor{3, Affinity::Downstream}));
}

TEST(Layout, SelectionExtendsToAPointAndCoversLines) {
    const Layout l = plain(kParagraph, 120.0f);
    ASSERT_GE(l.lines().size(), 3u);
    const Line& first = l.lines()[0];
    const Line& third = l.lines()[2];
    Selection s = Selection::from_point(l, 0.5f, first.metrics.min_coord + 1);
    EXPECT_TRUE(s.is_collapsed());
    s = s.extend_to_point(l, 1000.0f, third.metrics.min_coord + 1);
    EXPECT_EQ(s.anchor.index, 0u);
    EXPECT_EQ(s.text_range(), (TextRange{0, third.text.end}));
    const std::vector<TextRect> rects = s.geometry(l);
    ASSERT_EQ(rects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].y, l.lines()[i].metrics.min_coord);
        EXPECT_EQ(rects[i].height, l.lines()[i].metrics.line_height);
        EXPECT_NEAR(rects[i].width, l.lines()[i].metrics.advance, 1e-3);
    }
    // Selected line breaks show, so an empty line in the selection is visible.
    const Layout blank = plain("ab\n\ncd");
    // In "ab\n\ncd", the empty middle line still gets a rectangle of positive width.
    const std::vector<TextRect> br =
        Selection{{0, Affinity::Downstream}, {6, Affinity::Downstream}}.geometry(blank);
    ASSERT_EQ(br.size(), 3u);
    EXPECT_GT(br[1].width, 0.0f);
    EXPECT_EQ(br[1].y, blank.lines()[1].metrics.min_coord);
    EXPECT_GT(br[0].width,
              blank.clusters(blank.lines()[0])[1].x + blank.clusters(blank.lines()[0])[1].advance);
    // Backwards selection gives the same range.
    Selection back{s.focus, s.anchor};
    // Swapping anchor and focus still gives an ordered range.
    EXPECT_EQ(back.text_range(), s.text_range());
    // A selection inside one word is one rectangle over its clusters.
    Selection word{{4, Affinity::Downstream}, {9, Affinity::Downstream}};  // "quick"
    // "quick" is bytes 4..9, which are clusters 4..8, since each ASCII letter here is one byte and
    // one cluster.
    auto wr = word.geometry(l);
    ASSERT_EQ(wr.size(), 1u);
    auto cl = l.clusters(first);
    EXPECT_NEAR(wr[0].x, cl[4].x, 1e-3);
    EXPECT_NEAR(wr[0].x + wr[0].width, cl[8].x + cl[8].advance, 1e-3);
}

}  // namespace
}  // namespace vossmer::text

namespace vossmer::text {
namespace {

TEST(Layout, WhiteSpaceWithoutAGlyphDrawsNothing) {
    const Layout tab = plain("a\tb");
    const Layout spaces = plain("a    b");
    for (const GlyphRun& r : tab.runs(tab.lines()[0]))
        for (const Glyph& g : tab.glyphs(r))
            EXPECT_NE(g.id, 0u);
    // No glyph on the tab line may be id 0, so the tab draws no missing-glyph box, and its width
    // equals four spaces.
    EXPECT_NEAR(tab.width(), spaces.width(), 1e-3);  // a tab is four spaces wide
}

TEST(Layout, CursorInRightToLeftClusters) {
    const std::string text = "ab \u05D0\u05D1";  // alef at 3..5, bet at 5..7
    const Layout l = plain(text);
    const Cluster* alef = nullptr;
    for (const Cluster& c : l.clusters(l.lines()[0]))
        if (c.text.start == 3) alef = &c;
    ASSERT_NE(alef, nullptr);
    // Alef covers bytes 3..5 and is right-to-left, so its visual right edge is its logical start.
    ASSERT_TRUE(alef->rtl);
    // The right half of a right-to-left cluster is its logical start.
    EXPECT_EQ(Cursor::from_point(l, alef->x + alef->advance * 0.75f, 5), (Cursor{3, Affinity::Downstream}));
    EXPECT_EQ(Cursor::from_point(l, alef->x + alef->advance * 0.25f, 5), (Cursor{5, Affinity::Upstream}));
    EXPECT_FLOAT_EQ((Cursor{3, Affinity::Downstream}.geometry(l, 1).x), alef->x + alef->advance);
}

TEST(Layout, ToleratesArbitraryBytes) {
    // Invalid UTF-8, controls, tabs, lone combining marks: nothing may crash,
    // clusters tile the text and cursors stay on its boundaries.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // xorshift64 with shifts 13, 7 and 17 from a fixed seed, so every run of the test builds the
    // same 200 texts.
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const char* pieces[] = {"a",      " ",        "\t",           "\n",     "\r\n",       "\xC3",
                            "\xA9",   "\xE2\x80", "\u0301",       "\u05D0", "\U0001F600", "\uFE0F",
                            "\u200D", "\xFF",     "\u0627\u0644", "x"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        // Up to 23 pieces, including lone lead and continuation bytes that form malformed
        // sequences.
        const int n = int(next() % 24);
        for (int i = 0; i < n; ++i)
            text += pieces[next() % std::size(pieces)];
        SCOPED_TRACE(testing::PrintToString(text));
        // Width 40 with random alignment and random breaking anywhere, so wrapping runs through
        // every path.
        const Layout l =
            ts().layout_inner(text, 14.0f, 40.0f, TextAlignment(next() % 4), 1.2f, false, std::nullopt,
                              400.0f, true, false, 0.0f, 0.0f, next() % 2 == 0, {}, {}, 100.0f);
        // The cluster sizes over all lines must add up to the text length, so no byte is lost or
        // counted twice.
        std::size_t covered = 0;
        for (const Line& line : l.lines())
            for (const Cluster& c : l.clusters(line))
                covered += c.text.size();
        EXPECT_EQ(covered, text.size());
        for (int k = 0; k < 8; ++k) {
            // Points range from -10 to 109 on both axes, so some fall outside the layout.
            const float x = float(next() % 120) - 10.0f, y = float(next() % 120) - 10.0f;
            const Cursor c = Cursor::from_point(l, x, y);
            EXPECT_LE(c.index, text.size());
            // A cursor placed from a point must already be on a boundary, so from_byte_index
            // leaves its index unchanged.
            EXPECT_EQ(Cursor::from_byte_index(l, c.index, c.affinity).index, c.index);
            const TextRect r = c.geometry(l, 1.0f);
            EXPECT_TRUE(std::isfinite(r.x));
            // A selection from the start to any point must give rectangles of non-negative width,
            // whatever direction it runs.
            const Selection s = Selection::collapsed({0, Affinity::Downstream}).extend_to_point(l, x, y);
            for (const TextRect& rect : s.geometry(l))
                EXPECT_GE(rect.width, 0.0f);
        }
    }
}

TEST(Layout, MalformedSequencesStayOneClusterAndKeepTheirNeighboursFlags) {
    // A truncated sequence is one grapheme cluster; it is neither white space
    // nor a break, and the characters after it keep their own flags.
    struct Expected {
        std::size_t start, end;
        bool whitespace, newline;
    };
    struct Row {
        std::string_view text;
        std::vector<Expected> clusters;  // in order, over every line
    };
    // \xF0\x9F\x98 is a four-byte lead with only two continuations, so bytes 1..4 form one
    // cluster. In the third row the newline at 5..6 is both whitespace and a newline, and the
    // truncated sequence after it still starts its own cluster.
    const Row rows[] = {
        {"x\xF0\x9F\x98 y",
         {{0, 1, false, false}, {1, 4, false, false}, {4, 5, true, false}, {5, 6, false, false}}},
        {" \xE2\x80 \xE2\x80",
         {{0, 1, true, false}, {1, 3, false, false}, {3, 4, true, false}, {4, 6, false, false}}},
        {"ab \xE2\x80\n\xE2\x80",
         {{0, 1, false, false},
          {1, 2, false, false},
          {2, 3, true, false},
          {3, 5, false, false},
          {5, 6, true, true},
          {6, 8, false, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        const Layout l = plain(row.text);
        // Clusters are gathered over every line because the third row breaks at its newline.
        std::vector<const Cluster*> clusters;
        for (const Line& line : l.lines())
            for (const Cluster& c : l.clusters(line))
                clusters.push_back(&c);
        ASSERT_EQ(clusters.size(), row.clusters.size());
        for (std::size_t k = 0; k < clusters.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(clusters[k]->text.start, row.clusters[k].start);
            EXPECT_EQ(clusters[k]->text.end, row.clusters[k].end);
            EXPECT_EQ(clusters[k]->whitespace, row.clusters[k].whitespace);
            EXPECT_EQ(clusters[k]->newline, row.clusters[k].newline);
        }
    }
}

}  // namespace
}  // namespace vossmer::text

namespace vossmer::text {
namespace {

TEST(Layout, TrailingSpaceOfAWrappedLineHangsAtTheParagraphEnd) {
    // The space between two Hebrew words is right-to-left; when the line wraps
    // there it takes the paragraph's direction and sits at the visual end.
    const std::string text = "abc \u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5";
    // The width of "abc " plus three Hebrew letters, plus 2, forces the wrap at the second space.
    const float first = plain("abc \u05D0\u05D1\u05D2").width();
    const Layout l = plain(text, first + 2.0f);
    ASSERT_EQ(l.lines().size(), 2u);
    const Line& line = l.lines()[0];
    // The first line is bytes 0..11, ending with the space at 10..11.
    ASSERT_EQ(line.text.end, 11u);
    const Cluster* space = nullptr;
    float right = 0;
    for (const Cluster& c : l.clusters(line)) {
        if (c.text.start == 10)
            space = &c;
        else
            right = std::max(right, c.x + c.advance);
    }
    ASSERT_NE(space, nullptr);
    // The space is not right-to-left, although it lies between Hebrew letters.
    EXPECT_FALSE(space->rtl);
    // The space sits to the right of every other cluster rather than between the Latin and Hebrew
    // text, and its left edge is the line's content width.
    EXPECT_NEAR(space->x, right, 1e-3);
    EXPECT_NEAR(right, line.metrics.advance - line.metrics.trailing_whitespace, 1e-3);
}

}  // namespace
}  // namespace vossmer::text
