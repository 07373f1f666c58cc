/*
 * Tests indentation-based folding on EditorState. In each sample text a region runs from a header
 * line through the following lines indented deeper than it. plegados holds the folded header lines
 * in sorted order, and tramos_plegados turns them into the spans of hidden lines. The tests cover
 * toggling, folding everything, revealing a line by opening the folds around it, moving the
 * primary caret out of a region as it folds, and the sticky header lines shown above a given line.
 * Each test builds its own state through editor(), so no test sees another's folds.
 */
#include <gtest/gtest.h>

#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

using Lines = std::vector<std::size_t>;

// set_text also leaves the caret at the end of the text, and FoldAllSkipsNestedRegions relies on
// that.
EditorState editor(std::string_view text) {
    EditorState state;
    state.set_text(text);
    return state;
}

// Regions (0, 5), (1, 3) and (6, 8).
constexpr std::string_view kNested =
    "a\n"    // 0
    " b\n"   // 1
    "  c\n"  // 2
    "  d\n"  // 3
    " e\n"   // 4
    " f\n"   // 5
    "g\n"    // 6
    " h\n"   // 7
    " i";    // 8

TEST(EditorFolding, ToggleFoldsAndUnfolds) {
    EditorState state = editor(kNested);
    EXPECT_EQ(state.plegables(), (std::vector<plegado::Region>{{0, 5}, {1, 3}, {6, 8}}));
    EXPECT_EQ(state.plegable_en_linea(1), (plegado::Region{1, 3}));
    EXPECT_FALSE(state.hay_plegable_en(4));

    // A failed toggle returns false and leaves plegados untouched.
    EXPECT_FALSE(state.alternar_pliegue(4)) << "line 4 heads no region";
    EXPECT_TRUE(state.plegados.empty());
    EXPECT_TRUE(state.alternar_pliegue(6));
    EXPECT_TRUE(state.alternar_pliegue(1));
    EXPECT_EQ(state.plegados, (Lines{1, 6}));
    EXPECT_TRUE(state.esta_plegado(6));
    // Each span runs from the line after the header to the region's end: (1, 3) hides 2..3 and (6,
    // 8) hides 7..8.
    EXPECT_EQ(state.tramos_plegados(), (std::vector<LineasOcultas>{{2, 3}, {7, 8}}));
    EXPECT_TRUE(state.alternar_pliegue(6)) << "a folded header unfolds";
    EXPECT_EQ(state.plegados, (Lines{1}));
    EXPECT_FALSE(state.esta_plegado(6));

    // A header whose region went away hides nothing but stays folded.
    state.plegados = {1, 4};
    // Header 4 heads no region, so it adds no span, yet it stays in plegados.
    EXPECT_EQ(state.tramos_plegados(), (std::vector<LineasOcultas>{{2, 3}}));
    state.set_text("x\ny");
    EXPECT_EQ(state.plegados, (Lines{1, 4})) << "set_text keeps the folds";
    EXPECT_TRUE(state.tramos_plegados().empty());
}

// plegar_todo replaces plegados with the outermost headers only, which drops the nested header 1
// and the stale entry 4.
TEST(EditorFolding, FoldAllSkipsNestedRegions) {
    EditorState state = editor(kNested);
    state.plegados = {1, 4};
    state.plegar_todo();
    EXPECT_EQ(state.plegados, (Lines{0, 6}));
    // The caret started at (8, 2), the end of the text, inside region (6, 8), so folding moved it
    // to the start of that region's header.
    EXPECT_EQ(state.cursor.caret(), (Position{6, 0})) << "the caret at the end went to its header";
}

TEST(EditorFolding, RevealOpensEveryEnclosingFold) {
    // Regions (0, 5) and (2, 4).
    const std::string_view text = "a\n b\n c\n  d\n  e\n f";
    // Lines are 0 "a", 1 " b", 2 " c", 3 "  d", 4 "  e", 5 " f". Each row gives the folds that
    // remain after revealing one line, starting from both folds {0, 2}.
    struct Row {
        const char* name;
        std::size_t line;
        Lines folded_after;
    };
    const Row rows[] = {
        {"inside both", 3, {}},
        {"below the inner region", 5, {2}},
        {"on the inner header", 2, {2}},
        {"on the outer header", 0, {0, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorState state = editor(text);
        state.plegados = {0, 2};
        state.revelar(row.line);
        EXPECT_EQ(state.plegados, row.folded_after);
    }
    EditorState state = editor(text);
    state.plegados = {0, 2, 3};
    state.cursor.set_caret(state.buffer, 4, 0);
    state.revelar_caret();
    EXPECT_EQ(state.plegados, (Lines{3})) << "a header heading no region is left alone";
}

// Lines: 0 "a", 1 " b", 2 "  c", 3..6 "   d".."   g", 7 "  h", 8 "  i", 9 "j", 10 " k".
TEST(EditorFolding, CaretRescue) {
    // Regions (0, 8), (1, 8), (2, 6) and (9, 10).
    const std::string_view text = "a\n b\n  c\n   d\n   e\n   f\n   g\n  h\n  i\nj\n k";
    {
        SCOPED_TRACE("folding the caret's region");
        EditorState state = editor(text);
        state.cursor.set_caret(state.buffer, 3, 2);
        state.add_cursor_at(4, 1);
        ASSERT_TRUE(state.alternar_pliegue(0));
        // The caret at (3, 2) lay inside (0, 8). It moves to the header's start, and its anchor
        // and preferred column are reset.
        EXPECT_EQ(state.cursor, (Cursor{.anchor = std::nullopt, .line = 0, .col = 0, .preferred_col = 0}));
        EXPECT_EQ(state.extra_cursors.at(0).caret(), (Position{4, 1})) << "extra cursors are not rescued";
    }
    {
        SCOPED_TRACE("a nested fold inside a folded region goes to the outer header");
        EditorState state = editor(text);
        state.cursor.set_caret(state.buffer, 0, 0);
        ASSERT_TRUE(state.alternar_pliegue(0));
        state.cursor.set_caret(state.buffer, 5, 1);
        ASSERT_TRUE(state.alternar_pliegue(2));
        EXPECT_EQ(state.cursor.caret(), (Position{0, 0}));
    }
    {
        SCOPED_TRACE("a caret outside the folded region stays");
        EditorState state = editor(text);
        state.cursor.set_caret(state.buffer, 10, 1);
        ASSERT_TRUE(state.alternar_pliegue(2));
        EXPECT_EQ(state.cursor.caret(), (Position{10, 1}));
    }
    {
        SCOPED_TRACE("the rescued caret steps off a guard line");
        EditorState state = editor(text);
        state.set_guard_lines({2});
        state.cursor.set_caret(state.buffer, 4, 0);
        ASSERT_TRUE(state.alternar_pliegue(2));
        // Header 2 is a guard line, so the caret lands on the next line down, (3, 0).
        EXPECT_EQ(state.cursor.caret(), (Position{3, 0}));
    }
}

TEST(EditorFolding, StickyLines) {
    const EditorState state = editor(
        "fn a\n"           // 0
        "    block\n"      // 1
        "        line\n"   // 2
        "\n"               // 3
        "        other\n"  // 4
        "end");            // 5
    // Each row asks for the headers enclosing line, limited to count, outermost first.
    struct Row {
        const char* name;
        std::size_t line;
        std::size_t count;
        Lines sticky;
    };
    const Row rows[] = {
        {"count 0", 2, 0, {}},
        {"all enclosing headers", 2, 5, {0, 1}},
        {"count 1 keeps the innermost", 2, 1, {1}},
        {"a blank line takes the next line's indentation", 3, 5, {0, 1}},
        {"a top-level line", 5, 5, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(state.lineas_pegajosas(row.line, row.count), row.sticky);
    }
}

}  // namespace
}  // namespace vossmer::editor
