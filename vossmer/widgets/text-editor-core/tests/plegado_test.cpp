/*
 * Tests indentation-based folding. It checks each line's indentation width, the fold regions found
 * over a buffer or over plain line texts, the per-line region queries, and the chain of enclosing
 * blocks above a line. Whole-buffer scans are compared with per-line answers, both on fixed rows
 * and on random texts.
 */
#include "vossmer-text-editor-core/plegado.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vossmer::editor::plegado {
namespace {

using Widths = std::vector<std::optional<std::size_t>>;
// The width of a line with nothing but spaces and tabs before its end or break; such a line has no
// indentation.
constexpr std::nullopt_t blank = std::nullopt;

TEST(Plegado, IndentationOfOneLine) {
    struct Row {
        const char* name;
        std::string_view text;
        std::optional<std::size_t> width;
    };
    // A TAB advances to the next multiple of 4: "\t x" gives 4+1=5, "  \tx" gives 4, and five
    // spaces then a TAB give 8. VT, FF and NBSP end the indentation as content, so "  \v" is 2.
    const Row rows[] = {
        {"tab then space", "\t x", 5},
        {"two spaces then tab", "  \tx", 4},
        {"tab after five spaces", "     \tx", 8},
        {"no indentation", "x", 0},
        {"empty", "", blank},
        {"spaces only", "   ", blank},
        {"spaces to LF", "  \n", blank},
        {"spaces to CR LF", " \t\r\n", blank},
        {"VT is content", "  \v", 2},
        {"FF is content", "\f", 0},
        {"a multi-byte character", " \u00a0", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sangria(row.text), row.width);
        const Buffer buffer = Buffer::from_str(row.text);
        EXPECT_EQ(sangria_de_linea(buffer, 0), row.width);
        EXPECT_EQ(sangrias(buffer).front(), row.width);
    }
    // A line index past the end gives blank rather than failing.
    EXPECT_EQ(sangria_de_linea(Buffer::from_str("x"), 1), blank);
}

// The one-pass scan, the per-line reading and the text of each line agree on
// every kind of line break, also across the rope's chunks.
TEST(Plegado, IndentationScanAgreesWithEachLine) {
    const std::vector<std::string> pieces = {" ", "\t", "x",  "\n",     "\r\n",   "\r",     "\v",  "\f",
                                             "ñ", "€",  "  ", "\u0085", "\u2028", "\u2029", "\n\n"};
    std::mt19937 rng(39);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        // Thirty short rounds, then ten of 4000 pieces, so that line breaks fall across the rope's
        // chunks.
        const int length = round < 30 ? 40 : 4000;
        for (int i = 0; i < length; ++i)
            text += pieces[rng() % pieces.size()];
        const Buffer buffer = Buffer::from_str(text);
        const Widths all = sangrias(buffer);
        // One width for each line, including the last line.
        ASSERT_EQ(all.size(), buffer.len_lines());
        for (std::size_t line = 0; line < all.size(); ++line) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " line " << line);
            EXPECT_EQ(all[line], sangria(buffer.line(line)));
            EXPECT_EQ(all[line], sangria_de_linea(buffer, line));
        }
    }
}

TEST(Plegado, Regions) {
    struct Row {
        const char* name;
        std::string_view text;
        std::vector<Region> regions;
    };
    // Regions are {header line, last line}. With tabs counted as 4, "\ta" and "    b" are both
    // width 4, so the only region is {1, 2}, under "    b", whose last line "\t x" has width 5.
    const Row rows[] = {
        {"a trailing blank line stays out", "a\n  b\n\nc", {{0, 1}}},
        {"an inner blank line belongs", "a\n  b\n\n  c", {{0, 3}}},
        {"header on the last line", "a\n  b\nc", {{0, 1}}},
        {"header followed by blank lines only", "a\n\n  \n", {}},
        {"nested", "a\n  b\n    c\n  d\ne", {{0, 3}, {1, 2}}},
        {"siblings and a deeper tail", "a\n b\nc\n d\n  e", {{0, 1}, {2, 4}, {3, 4}}},
        {"dedent below the header closes it", "  a\n    b\nc\n  d", {{0, 1}, {2, 3}}},
        {"no regions", "a\nb\n\nc", {}},
        {"tabs count as four", "\ta\n    b\n\t c", {{1, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Buffer buffer = Buffer::from_str(row.text);
        EXPECT_EQ(plegables(buffer), row.regions);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < buffer.len_lines(); ++i)
            texts.push_back(buffer.line(i));
        const std::vector<std::string_view> views(texts.begin(), texts.end());
        // The overload over plain line texts must find the same regions as the one over the
        // buffer.
        EXPECT_EQ(plegables(std::span<const std::string_view>(views)), row.regions);
        // This runs to one past the last line, so out-of-range queries must give no region too;
        // plegable_en over the expected regions is the reference.
        for (std::size_t line = 0; line <= buffer.len_lines(); ++line) {
            SCOPED_TRACE(::testing::Message() << "line " << line);
            EXPECT_EQ(plegable_desde(buffer, line), plegable_en(row.regions, line));
            EXPECT_EQ(hay_plegable_en(buffer, line), plegable_en(row.regions, line).has_value());
        }
    }
}

// The stack scan finds exactly the regions the per-line scan finds.
TEST(Plegado, StackScanMatchesPerLineScan) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        // One to thirty lines: about one in five is blank (0 to 2 spaces), and the rest have 0 to
        // 3 indent units of TAB or two spaces before x.
        const int lines = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < lines; ++i) {
            if (rng() % 5 == 0) {
                text += std::string(rng() % 3, ' ') + "\n";
                continue;
            }
            for (unsigned d = rng() % 4; d > 0; --d)
                text += rng() % 3 == 0 ? "\t" : "  ";
            text += "x\n";
        }
        const Buffer buffer = Buffer::from_str(text);
        std::vector<Region> expected;
        // The per-line reference lists regions in header order, so plegables must return nested
        // regions after their enclosing one.
        for (std::size_t line = 0; line < buffer.len_lines(); ++line)
            if (const auto region = plegable_desde(buffer, line)) expected.push_back(*region);
        ASSERT_EQ(plegables(buffer), expected) << text;
    }
}

TEST(Plegado, EnclosingBlocks) {
    const Buffer buffer = Buffer::from_str(
        "root\n"           // 0
        "    block\n"      // 1
        "        inner\n"  // 2
        "\n"               // 3
        "            x\n"  // 4
        "        y\n"      // 5
        "other\n"          // 6
        "  z");            // 7
    struct Row {
        const char* name;
        std::size_t line;
        std::size_t limit;
        std::vector<std::size_t> chain;
    };
    const Row rows[] = {
        {"innermost line", 4, kLimitePegajosas, {0, 1, 2}},
        {"a blank line uses the next non-blank line", 3, kLimitePegajosas, {0, 1, 2}},
        {"a sibling skips its sibling", 5, kLimitePegajosas, {0, 1}},
        {"a top-level line has none", 6, kLimitePegajosas, {}},
        {"the chain stops at indentation 0", 7, kLimitePegajosas, {6}},
        {"the limit bounds the backward walk", 4, 2, {2}},
        {"the limit bounds the forward search", 3, 1, {}},
        {"past the text", 9, kLimitePegajosas, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cadena_de_bloques(buffer, row.line, row.limit), row.chain);
    }
}

}  // namespace
}  // namespace vossmer::editor::plegado
