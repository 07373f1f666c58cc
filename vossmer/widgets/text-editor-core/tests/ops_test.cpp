/*
 * Tests the editing operations in five parts. A table runs single edits and checks the text, the
 * caret, the delta and undo. A second test checks cursor details the table cannot express. Another
 * checks the indent_str and swap_lines_text helpers. A randomized test checks that every delta
 * describes exactly the change made and that undo and apply reverse each other. A last randomized
 * test compares well_formed_text and single_line_text with plain decoding. kOps gives every
 * operation the same signature, so the table can pick one by name and the random test can pick one
 * by index.
 */
#include "vossmer-text-editor-core/ops.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "suite-base/utf8.hpp"

namespace vossmer::editor {
namespace {

using Op = std::optional<EditDelta> (*)(Buffer&, Cursor&);

// The operations as one signature, with the options the editor's defaults use.
struct NamedOp {
    // The key that op_named matches against a table row's op field; the random test also prints it
    // in its trace.
    const char* name;
    Op op;
};
// Operations that take extra arguments are wrapped in lambdas with fixed settings: width 4, soft
// or hard tabs, and "//" as the comment marker. The lambdas capture nothing, so they convert to
// Op. The explicit optional return type makes the result match Op. replace_selection returns a
// plain EditDelta (its .inserted is read directly further down), so "type" and "paste lines"
// always report a change.
const NamedOp kOps[] = {
    {"type",
     [](Buffer& b, Cursor& c) -> std::optional<EditDelta> { return replace_selection(b, c, "x\u00e9"); }},
    {"paste lines",
     [](Buffer& b, Cursor& c) -> std::optional<EditDelta> { return replace_selection(b, c, "p\r\nq\n"); }},
    {"backspace", delete_backward},
    {"delete", delete_forward},
    {"word backspace", delete_word_backward},
    {"word delete", delete_word_forward},
    {"enter",
     [](Buffer& b, Cursor& c) -> std::optional<EditDelta> { return insert_newline_auto_indent(b, c); }},
    {"tab",
     [](Buffer& b, Cursor& c) -> std::optional<EditDelta> {
         // Soft tabs at width 4: the table expects "ab" with the caret at col 1 to become "a
         // b", with the caret at col 5.
         return indent_or_insert_tab(b, c, SoftTabs::yes, 4);
     }},
    {"hard tab",
     [](Buffer& b, Cursor& c) -> std::optional<EditDelta> {
         // Hard tabs insert one TAB whatever the width, so "ab" becomes "a\tb" and the caret moves
         // only to col 2.
         return indent_or_insert_tab(b, c, SoftTabs::no, 4);
     }},
    {"dedent", [](Buffer& b, Cursor& c) { return dedent(b, c, SoftTabs::yes, 4); }},
    {"hard dedent", [](Buffer& b, Cursor& c) { return dedent(b, c, SoftTabs::no, 4); }},
    {"comment", [](Buffer& b, Cursor& c) { return toggle_line_comment(b, c, "//"); }},
    {"duplicate", [](Buffer& b, Cursor& c) -> std::optional<EditDelta> { return duplicate_line(b, c); }},
    {"line up", move_line_up},
    {"line down", move_line_down},
};

// A linear search over kOps by name.
Op op_named(std::string_view name) {
    for (const NamedOp& op : kOps)
        if (name == op.name) return op.op;
    // A misspelt name is a non-fatal failure, and delete_backward is returned so the row still
    // runs instead of calling a null pointer.
    ADD_FAILURE() << "no operation " << name;
    return delete_backward;
}

// A cursor with no anchor. Both trailing members get col; only CursorAfterDetails sets them apart.
Cursor caret(std::size_t line, std::size_t col) {
    return {std::nullopt, line, col, col};
}
// Positions are {line, col}, the same form as a row's caret_after.
Cursor selection(Position anchor, std::size_t line, std::size_t col) {
    return {anchor, line, col, col};
}

// Each row: an operation on a text and cursor, the text after it, the caret
// after it and the delta's parts (no delta when `changes` is false).
TEST(Ops, EditTable) {
    struct Row {
        const char* name;
        const char* op;
        std::string text;
        Cursor cursor;
        std::string after;
        Position caret_after;
        bool changes;
        // Both strings are UTF-8. Block operations replace whole lines here, not just the
        // characters that changed.
        std::string removed, inserted;
        std::size_t pos;
    };
    const Row rows[] = {
        {"backspace at start", "backspace", "ab", caret(0, 0), "ab", {0, 0}, false, "", "", 0},
        {"delete at end", "delete", "ab", caret(0, 2), "ab", {0, 2}, false, "", "", 0},
        {"backspace joins lines", "backspace", "ab\ncd", caret(1, 0), "abcd", {0, 2}, true, "\n", "", 2},
        {"backspace after CR LF takes both",
         "backspace",
         "ab\r\ncd",
         caret(1, 0),
         "abcd",
         {0, 2},
         true,
         "\r\n",
         "",
         2},
        {"delete before CR LF takes both",
         "delete",
         "ab\r\ncd",
         caret(0, 2),
         "abcd",
         {0, 2},
         true,
         "\r\n",
         "",
         2},
        {"backspace after a lone CR", "backspace", "ab\rcd", caret(1, 0), "abcd", {0, 2}, true, "\r", "", 2},
        {"backspace multi-byte", "backspace", "a€b", caret(0, 2), "ab", {0, 1}, true, "€", "", 1},
        {"backspace with empty anchor",
         "backspace",
         "abc",
         selection({0, 2}, 0, 2),
         "ac",
         {0, 1},
         true,
         "b",
         "",
         1},
        {"backspace deletes selection",
         "backspace",
         "abcd",
         selection({0, 3}, 0, 1),
         "ad",
         {0, 1},
         true,
         "bc",
         "",
         1},
        {"type over two lines",
         "type",
         "ab\ncd",
         selection({0, 1}, 1, 1),
         "ax\u00e9d",
         {0, 3},
         true,
         "b\nc",
         "x\u00e9",
         1},
        {"word backspace", "word backspace", "foo bar", caret(0, 7), "foo ", {0, 4}, true, "bar", "", 4},
        {"word backspace at line start",
         "word backspace",
         "ab\ncd",
         caret(1, 0),
         "ab\ncd",
         {1, 0},
         false,
         "",
         "",
         0},
        {"word delete keeps caret",
         "word delete",
         "foo, bar",
         caret(0, 0),
         "bar",
         {0, 0},
         true,
         "foo, ",
         "",
         0},
        {"word delete at CR LF line end",
         "word delete",
         "ab\r\ncd",
         caret(0, 2),
         "ab\r\ncd",
         {0, 2},
         false,
         "",
         "",
         0},
        {"enter keeps indentation",
         "enter",
         "    foo",
         caret(0, 7),
         "    foo\n    ",
         {1, 4},
         true,
         "",
         "\n    ",
         7},
        {"enter inside indentation",
         "enter",
         "    foo",
         caret(0, 2),
         "  \n      foo",
         {1, 4},
         true,
         "",
         "\n    ",
         2},
        {"enter keeps tabs", "enter", "\t x", caret(0, 3), "\t x\n\t ", {1, 2}, true, "", "\n\t ", 3},
        {"tab inserts four spaces", "tab", "ab", caret(0, 1), "a    b", {0, 5}, true, "", "    ", 1},
        {"hard tab inserts TAB", "hard tab", "ab", caret(0, 1), "a\tb", {0, 2}, true, "", "\t", 1},
        {"tab over a one-line selection",
         "tab",
         "abc",
         selection({0, 0}, 0, 2),
         "    c",
         {0, 4},
         true,
         "ab",
         "    ",
         0},
        {"tab block includes line at col 0",
         "tab",
         "x\nab\ncd\nef\ny",
         selection({1, 2}, 3, 0),
         "x\n    ab\n    cd\n    ef\ny",
         {3, 4},
         true,
         "ab\ncd\nef\n",
         "    ab\n    cd\n    ef\n",
         2},
        {"tab block to the last line",
         "tab",
         "a\r\nb",
         selection({1, 1}, 0, 0),
         "    a\r\n    b",
         {0, 4},
         true,
         "a\r\nb",
         "    a\r\n    b",
         0},
        {"dedent two spaces", "dedent", "  text", caret(0, 4), "text", {0, 2}, true, "  ", "", 0},
        {"dedent at most width", "dedent", "      x", caret(0, 7), "  x", {0, 3}, true, "    ", "", 0},
        {"dedent leaves a TAB", "dedent", "\tx", caret(0, 1), "\tx", {0, 1}, false, "", "", 0},
        {"hard dedent removes one TAB",
         "hard dedent",
         "\t\tx",
         caret(0, 3),
         "\tx",
         {0, 2},
         true,
         "\t",
         "",
         0},
        {"hard dedent leaves spaces", "hard dedent", "  x", caret(0, 3), "  x", {0, 3}, false, "", "", 0},
        {"dedent block 4 2 0",
         "dedent",
         "    a\n  b\nc",
         selection({0, 0}, 2, 1),
         "a\nb\nc",
         {2, 0},
         true,
         "    a\n  b\nc",
         "a\nb\nc",
         0},
        {"comment two lines",
         "comment",
         "a\n  b",
         selection({0, 0}, 1, 3),
         "// a\n  // b",
         {1, 3},
         true,
         "a\n  b",
         "// a\n  // b",
         0},
        {"uncomment two lines",
         "comment",
         "// a\n  // b",
         selection({0, 0}, 1, 6),
         "a\n  b",
         {1, 3},
         true,
         "// a\n  // b",
         "a\n  b",
         0},
        {"uncomment without space", "comment", "//x", caret(0, 1), "x", {0, 1}, true, "//x", "x", 0},
        {"comment only blank lines",
         "comment",
         "  \n\t\nx",
         selection({0, 0}, 1, 1),
         "  \n\t\nx",
         {1, 1},
         false,
         "",
         "",
         0},
        {"comment stops before col 0 of line 3",
         "comment",
         "a\nb\nc",
         selection({0, 0}, 2, 0),
         "// a\n// b\nc",
         {2, 0},
         true,
         "a\nb\n",
         "// a\n// b\n",
         0},
        {"comment mixed block comments all",
         "comment",
         "// a\nb\n",
         selection({0, 0}, 1, 1),
         "// // a\n// b\n",
         {1, 1},
         true,
         "// a\nb\n",
         "// // a\n// b\n",
         0},
        {"comment skips blank pieces",
         "comment",
         "a\n\nb",
         selection({0, 0}, 2, 1),
         "// a\n\n// b",
         {2, 1},
         true,
         "a\n\nb",
         "// a\n\n// b",
         0},
        {"duplicate last line", "duplicate", "a\nbc", caret(1, 1), "a\nbc\nbc", {2, 1}, true, "", "\nbc", 4},
        {"duplicate middle line",
         "duplicate",
         "ab\r\ncd",
         caret(0, 2),
         "ab\r\nab\r\ncd",
         {1, 2},
         true,
         "",
         "ab\r\n",
         4},
        {"duplicate a line ending in LS",
         "duplicate",
         "a\u2028b",
         caret(0, 1),
         "a\u2028a\u2028b",
         {1, 1},
         true,
         "",
         "a\u2028",
         2},
        {"line down second-to-last",
         "line down",
         "a\nb",
         caret(0, 1),
         "b\na",
         {1, 1},
         true,
         "a\nb",
         "b\na",
         0},
        {"line down in CR LF text",
         "line down",
         "x\r\na\r\nb",
         caret(1, 1),
         "x\r\nb\r\na",
         {2, 1},
         true,
         "a\r\nb",
         "b\r\na",
         3},
        {"line down on the last line", "line down", "a\nb", caret(1, 0), "a\nb", {1, 0}, false, "", "", 0},
        {"line up", "line up", "a\nbc\nd", caret(1, 2), "bc\na\nd", {0, 2}, true, "a\nbc\n", "bc\na\n", 0},
        {"line up on line 0", "line up", "a\nb", caret(0, 0), "a\nb", {0, 0}, false, "", "", 0},
        {"line up clamps the column",
         "line up",
         "ab\nc",
         caret(1, 5),
         "c\nab",
         {0, 1},
         true,
         "ab\nc",
         "c\nab",
         0},
    };
    // Every row starts from a fresh buffer, so rows do not depend on each other.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Buffer buffer = Buffer::from_str(row.text);
        Cursor cursor = row.cursor;
        // The operation edits buffer and cursor in place and returns the delta describing what it
        // did.
        const std::optional<EditDelta> delta = op_named(row.op)(buffer, cursor);
        EXPECT_EQ(buffer.text(), row.after);
        EXPECT_EQ(cursor.caret(), row.caret_after);
        // ASSERT rather than EXPECT, because the checks below dereference the delta. A mismatch
        // ends the test instead of reading an empty optional.
        ASSERT_EQ(delta.has_value(), row.changes);
        // An operation that changes nothing must also leave the cursor exactly as it was passed.
        if (!delta) {
            EXPECT_EQ(cursor, row.cursor);
            continue;
        }
        EXPECT_EQ(delta->removed, row.removed);
        EXPECT_EQ(delta->inserted, row.inserted);
        EXPECT_EQ(delta->pos, row.pos);
        // The delta carries both cursors, so undo and redo can restore the caret without running
        // the operation again.
        EXPECT_EQ(delta->cursor_before, row.cursor);
        EXPECT_EQ(delta->cursor_after, cursor);
        // Undo writes the old text back into the same buffer and returns cursor_before; the next
        // line confirms the text.
        EXPECT_EQ(delta->undo(buffer), row.cursor);
        EXPECT_EQ(buffer.text(), row.text);
    }
}

// The cursor details the table above does not show.
TEST(Ops, CursorAfterDetails) {
    Buffer buffer = Buffer::from_str("    a\n  b\nc");
    Cursor cursor = selection({0, 4}, 2, 1);
    ASSERT_TRUE(dedent(buffer, cursor, SoftTabs::yes, 4));
    EXPECT_EQ(cursor, selection({0, 1}, 2, 0));  // r = 6 / 3, the anchor shifted too, clamped to its line

    buffer = Buffer::from_str("x\nab\ncd");
    cursor = selection({1, 2}, 2, 0);
    indent_or_insert_tab(buffer, cursor, SoftTabs::no, 4);
    EXPECT_EQ(cursor, selection({1, 3}, 2, 1));

    buffer = Buffer::from_str("ab");
    // An anchor equal to the caret is an empty selection. delete_forward still edits, but leaves
    // the whole cursor as it was, including the 7 in the last member.
    cursor = Cursor{Position{0, 1}, 0, 1, 7};
    ASSERT_TRUE(delete_forward(buffer, cursor));
    EXPECT_EQ(cursor, (Cursor{Position{0, 1}, 0, 1, 7}));  // unchanged, empty anchor kept

    buffer = Buffer::from_str("ab\n");
    cursor = caret(0, 0);
    // The ill-formed byte becomes U+FFFD in both the delta and the buffer. The caret advances two
    // characters (z and the replacement), not three bytes.
    EXPECT_EQ(replace_selection(buffer, cursor, "z\xff").inserted, "z\uFFFD");
    EXPECT_EQ(buffer.text(), "z\uFFFDab\n");
    EXPECT_EQ(cursor, caret(0, 2));
}

TEST(Ops, IndentStrAndSwapLinesText) {
    // A soft indent of width 0 is empty; a hard indent is one TAB whatever the width.
    EXPECT_EQ(indent_str(SoftTabs::yes, 4), "    ");
    EXPECT_EQ(indent_str(SoftTabs::yes, 0), "");
    EXPECT_EQ(indent_str(SoftTabs::no, 8), "\t");

    struct Row {
        std::string text;
        std::size_t line;
        std::optional<LineSwap> swap;
    };
    const Row rows[] = {
        {"a\nb", 0, LineSwap{"a\nb", 0, "b\na"}},
        {"a\nb\n", 0, LineSwap{"a\nb\n", 0, "b\na\n"}},
        {"a\r\nb", 0, LineSwap{"a\r\nb", 0, "b\r\na"}},
        {"x\na\u2028b", 1, LineSwap{"a\u2028b", 2, "b\u2028a"}},
        {"a\u2028b\u2028c", 0, LineSwap{"a\u2028b\u2028", 0, "b\u2028a\u2028"}},
        {"a\nb", 1, std::nullopt},
        {"a", 0, std::nullopt},
        {"a\nb", std::numeric_limits<std::size_t>::max(), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(swap_lines_text(Buffer::from_str(row.text), row.line), row.swap);
    }
}

// Decodes to code points, so positions and lengths are counted in characters, the unit of
// delta->pos.
std::u32string chars(std::string_view text) {
    return suite::decode_utf8(text);
}

// Random texts, cursors and operations: every delta is the replacement it
// claims, undo restores the text and gives cursor_before, apply after undo
// gives the edited text and cursor_after.
TEST(Ops, DeltaPropertyOverRandomEdits) {
    // The pieces cover every break kind, indentation, the comment marker and characters of two to
    // four bytes, so every operation in kOps has something to act on.
    static const char* const kPieces[] = {"a", "b", " ", "  ", "\t", "\n", "\r\n",   "\r", "é",
                                          "€", "😀", "_", "//", "(",  "x1", "\u2028", "İ"};
    std::mt19937 rng(1234);
    // pick(n) lies in [0, n); every call here passes a nonzero n.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Zero to thirteen pieces, so the empty text is one of the cases.
        const std::size_t pieces = pick(14);
        for (std::size_t i = 0; i < pieces; ++i)
            text += kPieces[pick(std::size(kPieces))];
        Buffer buffer = Buffer::from_str(text);
        // One more than the line count, and columns up to 7, so cursors can lie past the last line
        // or past a line's end.
        const std::size_t lines = buffer.len_lines() + 1;
        Cursor cursor{std::nullopt, pick(lines), pick(8), pick(8)};
        if (pick(2)) cursor.anchor = Position{pick(lines), pick(8)};
        const NamedOp& named = kOps[pick(std::size(kOps))];
        SCOPED_TRACE(::testing::Message() << named.name << " on \"" << text << "\" round " << round);

        // Kept because the operation overwrites cursor.
        const Cursor passed = cursor;
        const std::optional<EditDelta> delta = named.op(buffer, cursor);
        const std::string edited = buffer.text();
        // With no delta, the text must be unchanged.
        if (!delta) {
            EXPECT_EQ(edited, text);
            continue;
        }
        EXPECT_EQ(delta->cursor_before, passed);
        EXPECT_EQ(delta->cursor_after, cursor);
        const std::u32string before = chars(text);
        const std::u32string removed = chars(delta->removed);
        // Checked before substr, which throws when pos is past the end, so a bad pos fails here
        // with a readable message.
        ASSERT_LE(delta->pos + removed.size(), before.size());
        EXPECT_EQ(before.substr(delta->pos, removed.size()), removed);
        std::u32string expected = before;
        // The reference result is built by applying the claimed replacement to the code points of
        // the old text.
        expected.replace(delta->pos, removed.size(), chars(delta->inserted));
        EXPECT_EQ(chars(edited), expected);
        EXPECT_EQ(buffer.len_lines() > 0, true);

        // The round trip: undo restores the text and returns the original cursor, then apply
        // redoes the edit and returns the edited cursor.
        EXPECT_EQ(delta->undo(buffer), passed);
        EXPECT_EQ(buffer.text(), text);
        EXPECT_EQ(delta->apply(buffer), cursor);
        EXPECT_EQ(buffer.text(), edited);
    }
}

// Random texts of every line break, multi-byte characters and ill-formed
// bytes, long enough to cross the scans' blocks: the text as one line takes
// it in is the text decoded, each break one space, encoded again; as an edit
// takes it in, the same without the spaces.
TEST(Ops, TextsEnteringAnEditAgreeWithDecodingThem) {
    // Lone lead bytes, truncated sequences and a stray 0xFF sit beside the breaks, so an
    // ill-formed sequence can run into a following break or character. Up to 39 pieces, some of
    // seven bytes, make texts long enough to cross the scans' blocks.
    static const char* const kPieces[] = {"a",    "bcdefgh",  "é",    "€",      "\n",          "\r",
                                          "\r\n", "\v",       "\f",   "\u0085", "\u2028",      "\u2029",
                                          "\xC2", "\xE2\x80", "\xFF", "\t",     "\xE2\x80\xA7"};
    std::mt19937 rng(67);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (std::size_t i = rng() % 40; i > 0; --i)
            text += kPieces[rng() % std::size(kPieces)];
        SCOPED_TRACE(::testing::PrintToString(text));
        std::string decoded, spaced;
        // Decoding and re-encoding gives the reference, with one U+FFFD for each ill-formed
        // sequence that decode_utf8 reports.
        for (const char32_t c : suite::decode_utf8(text)) {
            suite::append_utf8(decoded, c);
            // LF, VT, FF and CR (0x0A to 0x0D), NEL, LS and PS count as breaks. TAB (0x09) is
            // kept. A CR LF pair becomes two spaces, because each code point is replaced on its
            // own.
            const bool breaks = (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
            suite::append_utf8(spaced, breaks ? U' ' : c);
        }
        EXPECT_EQ(well_formed_text(text), decoded);
        EXPECT_EQ(single_line_text(text), spaced);
    }
}

}  // namespace
}  // namespace vossmer::editor
