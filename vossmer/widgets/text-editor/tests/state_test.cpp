/*
 * Tests the core bookkeeping of EditorState: its defaults, the resets done by set_text, line and
 * selection access, deep copies, guard lines and moving cursors off them, and find-and-replace.
 * compute_input_edit converts an EditDelta, whose pos and removed length count characters, into a
 * TSInputEdit counted in bytes and LF-separated rows. registrar_edicion raises the version,
 * records an undo entry and queues that edit in pending_edits. highlighted_spans drains the queue
 * and caches its result per version and language.
 */
#include "vossmer-text-editor/state.hpp"

#include <gtest/gtest.h>

#include "suite-base/utf8.hpp"

namespace vossmer::editor {
namespace {

// Only pos, removed and inserted matter to these tests, so both cursors stay empty.
EditDelta delta_at(std::size_t pos, std::string removed, std::string inserted) {
    return EditDelta{.cursor_before = {},
                     .cursor_after = {},
                     .removed = std::move(removed),
                     .inserted = std::move(inserted),
                     .pos = pos};
}

TEST(EditorState, StartsEmptyWithTheDefaultOptions) {
    const EditorState state;
    // The defaults are compared field by field in declaration order.
    EXPECT_EQ(state.options, (EditorOptions{"//", 2, 12, true, false, true}));
    EXPECT_TRUE(state.is_empty());
    EXPECT_EQ(state.line_count(), 1u);
    EXPECT_EQ(state.cursor, Cursor{});
    EXPECT_EQ(state.version, 0u);
    EXPECT_EQ(state.undo.limit(), 256u);
    EXPECT_TRUE(state.reveal_caret);
    EXPECT_EQ(state.click_count, 0u);
    EXPECT_EQ(state.drag_active, DragState::Idle);
    EXPECT_EQ(EditorState::with_options({.single_line = true}).options.single_line, true);
}

TEST(EditorState, SetTextPutsTheCaretAtTheEndClearsUndoAndKeepsExtraCursors) {
    EditorState state;
    state.set_text("ab\ncd");
    // The edit is registered only so that set_text has an undo entry to clear.
    state.registrar_edicion(delta_at(0, "", "x"));
    state.buffer.insert(0, "x");
    state.add_cursor_at(0, 1);
    state.set_guard_lines({1});
    const std::uint64_t before = state.version;

    // Clearing the text resets the caret, the undo history and the guard lines, and raises the
    // version once. The extra cursor survives.
    state.set_text("");
    EXPECT_EQ(state.line_count(), 1u);
    EXPECT_EQ(state.cursor, Cursor{});
    EXPECT_EQ(state.undo.undo_len(), 0u);
    EXPECT_EQ(state.version, before + 1);
    EXPECT_TRUE(state.guard_lines.empty());
    EXPECT_EQ(state.extra_cursors.size(), 1u);

    // A trailing line break leaves an empty third line, so the caret goes to (2, 0).
    state.set_text("one\ntwo\r\n");
    EXPECT_EQ(state.cursor.caret(), (Position{2, 0}));
    state.set_text("one\ntwo\r\nthree");
    EXPECT_EQ(state.cursor.caret(), (Position{2, 5}));
    EXPECT_EQ(state.cursor.preferred_col, 5u);
}

TEST(EditorState, TextAccess) {
    EditorState state;
    state.set_text("héllo\r\nworld");
    // A line keeps its own terminator, here "\r\n", and a line past the end gives nullopt.
    EXPECT_EQ(state.linea_o_nada(0), "héllo\r\n");
    EXPECT_EQ(state.linea_o_nada(1), "world");
    EXPECT_EQ(state.linea_o_nada(2), std::nullopt);
    EXPECT_EQ(state.selected_text(), std::nullopt);
    state.cursor = Cursor{.anchor = Position{1, 2}, .line = 1, .col = 2, .preferred_col = 2};
    EXPECT_EQ(state.selected_text(), std::nullopt) << "anchor equal to the caret";
    state.cursor.anchor = Position{0, 1};
    // Columns count characters: column 1 falls after "h", so the selection starts at "é".
    EXPECT_EQ(state.selected_text(), "éllo\r\nwo");
    state.add_cursor_at(1, 0);
    const std::vector<Cursor> all = state.all_cursors();
    ASSERT_EQ(all.size(), 2u);
    // all_cursors lists the primary cursor first, then the extra cursors.
    EXPECT_EQ(all[0], state.cursor);
    EXPECT_EQ(all[1].caret(), (Position{1, 0}));
}

TEST(EditorState, CopiesAreDeep) {
    EditorState state;
    state.set_text("abc");
    EditorState copy = state;
    copy.buffer.insert(0, "x");
    copy.cursor.col = 0;
    EXPECT_EQ(state.text(), "abc");
    EXPECT_EQ(state.cursor.col, 3u);
    EXPECT_EQ(copy.text(), "xabc");
}

TEST(EditorState, GuardLinesAreSortedWithoutDuplicatesAndDoNotMoveTheCaret) {
    EditorState state;
    state.set_text("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    state.set_caret_at(5, 0);
    state.set_guard_lines({5, 2, 5, 9});
    EXPECT_EQ(state.guard_lines, (std::vector<std::size_t>{2, 5, 9}));
    EXPECT_EQ(state.cursor.line, 5u);
    EXPECT_TRUE(state.is_guard_line(9));
    EXPECT_FALSE(state.is_guard_line(4));
}

TEST(EditorState, SnappingOffGuardLines) {
    struct Case {
        const char* name;
        std::vector<std::size_t> guards;
        std::size_t line;
        int direction;
        std::size_t expected;
    };
    // Text of six lines 0..5.
    const Case cases[] = {
        {"not a guard line", {2}, 1, 1, 1},
        {"down to the next free line", {2, 3}, 2, 1, 4},
        {"direction 0 counts as down", {2, 3}, 3, 0, 4},
        {"up", {2, 3}, 3, -1, 1},
        {"up when nothing is free above goes down", {0, 1}, 1, -1, 2},
        {"direction 0 on the last line goes up", {4, 5}, 5, 0, 3},
        {"every line guarded stays", {0, 1, 2, 3, 4, 5}, 3, 1, 3},
        {"stale line past the end counts as the last", {5}, 40, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state;
        state.set_text("aaaa\nbb\ncccccc\nd\neeeee\nffffff");
        state.set_guard_lines(c.guards);
        Cursor cursor{.anchor = Position{0, 0}, .line = c.line, .col = 0, .preferred_col = 5};
        state.snap_cursor_off_guard(cursor, c.direction);
        // A cursor that cannot move keeps its line and its anchor.
        if (c.expected == c.line) {
            EXPECT_EQ(cursor.line, c.line);
            EXPECT_TRUE(cursor.anchor.has_value());
            continue;
        }
        EXPECT_EQ(cursor.line, c.expected);
        // The column becomes the preferred column 5 clamped to the target line, for example 2 on
        // "bb". A moved cursor loses its anchor.
        EXPECT_EQ(cursor.col, std::min<std::size_t>(5, state.buffer.line_len_chars(c.expected)));
        EXPECT_EQ(cursor.preferred_col, 5u);
        EXPECT_FALSE(cursor.anchor.has_value());
    }
}

TEST(EditorState, SnapOffGuardsMovesEveryCursor) {
    EditorState state;
    state.set_text("a\nb\nc\nd");
    state.set_caret_at(1, 0);
    state.add_cursor_at(2, 0);
    state.set_guard_lines({1, 2});
    state.snap_off_guards(-1);
    EXPECT_EQ(state.cursor.line, 0u);
    EXPECT_EQ(state.extra_cursors[0].line, 0u);
}

TEST(ComputeInputEdit, CountsRowsByLineFeedAndColumnsInBytes) {
    struct Case {
        const char* name;
        const char* before;
        EditDelta delta;
        TSInputEdit expected;
    };
    // Case 1: pos 2 is byte 3 because the second character takes two bytes. The five inserted
    // bytes end at byte 8, row 1, column 2. Case 2: the lone CR keeps pos 3 on row 0, and "c\nd"
    // ends at byte 6, (1, 1). Case 3: pos 5 is "d" at (1, 1). The removed "d\r\ne" is four bytes
    // and ends at (2, 1). "Z" ends at byte 6, (1, 2).
    const Case cases[] = {
        {"insert after a multi-byte character",
         "añb",
         delta_at(2, "", "é\nxy"),
         {3, 3, 8, {0, 3}, {0, 3}, {1, 2}}},
        {"a lone CR does not start a row",
         "a\rbc\nd",
         delta_at(3, "c\nd", ""),
         {3, 6, 3, {0, 3}, {1, 1}, {0, 3}}},
        {"CR LF is one row break",
         "ab\r\ncd\r\nef",
         delta_at(5, "d\r\ne", "Z"),
         {5, 9, 6, {1, 1}, {2, 1}, {1, 2}}},
        {"at the end of the text", "x\n", delta_at(2, "", "\n\n"), {2, 2, 4, {1, 0}, {1, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buffer = Buffer::from_str(c.before);
        // delete_range takes character positions, so the removed text is measured in decoded
        // characters, not bytes.
        buffer.delete_range(c.delta.pos, c.delta.pos + suite::decode_utf8(c.delta.removed).size());
        buffer.insert(c.delta.pos, c.delta.inserted);
        // The edit is computed from the buffer after the change; the old end comes from
        // delta.removed.
        const TSInputEdit edit = compute_input_edit(buffer, c.delta);
        EXPECT_EQ(edit.start_byte, c.expected.start_byte);
        EXPECT_EQ(edit.old_end_byte, c.expected.old_end_byte);
        EXPECT_EQ(edit.new_end_byte, c.expected.new_end_byte);
        for (const auto& [got, want] : {std::pair{edit.start_point, c.expected.start_point},
                                        std::pair{edit.old_end_point, c.expected.old_end_point},
                                        std::pair{edit.new_end_point, c.expected.new_end_point}}) {
            EXPECT_EQ(got.row, want.row);
            EXPECT_EQ(got.column, want.column);
        }
    }
}

TEST(EditorState, RegistrarEdicionQueuesRecordsAnUndoEntryAndRaisesTheVersion) {
    EditorState state;
    state.set_text("abc");
    const std::uint64_t before = state.version;
    state.buffer.insert(1, "Z");
    state.registrar_edicion(delta_at(1, "", "Z"));
    EXPECT_EQ(state.version, before + 1);
    EXPECT_EQ(state.undo.undo_len(), 1u);
    ASSERT_EQ(state.pending_edits.size(), 1u);
    // "Z" inserted at byte 1 ends at byte 2.
    EXPECT_EQ(state.pending_edits[0].new_end_byte, 2u);
}

TEST(EditorState, FindAndReplaceWrappers) {
    EditorState state;
    state.set_text("one two one two");
    const std::uint64_t before = state.version;
    // An empty needle or one that is not found changes nothing and records no undo entry.
    EXPECT_EQ(state.reemplazar_todo({.needle = ""}, "x"), 0u);
    EXPECT_FALSE(state.reemplazar_siguiente({.needle = ""}, "x"));
    EXPECT_FALSE(state.reemplazar_siguiente({.needle = "three"}, "x"));
    EXPECT_EQ(state.version, before);
    EXPECT_EQ(state.undo.undo_len(), 0u);

    state.set_caret_at(0, 0);
    state.add_cursor_at(0, 15);
    state.extra_cursors.back().anchor = Position{0, 12};
    // The search starts from the caret at (0, 0), so the first "one" is replaced. Replacing three
    // characters with one shifts the later extra cursor left by 2: 15 becomes 13 and 12 becomes
    // 10.
    EXPECT_TRUE(state.reemplazar_siguiente({.needle = "one"}, "1"));
    EXPECT_EQ(state.text(), "1 two one two");
    EXPECT_EQ(state.extra_cursors.back().caret(), (Position{0, 13})) << "extra cursor moved with its text";
    EXPECT_EQ(state.extra_cursors.back().anchor, (Position{0, 10}));

    // Two matches are replaced case-insensitively, yet the version, the undo log and the queue
    // each grow by one per wrapper call, to 2 in total.
    EXPECT_EQ(state.reemplazar_todo({.needle = "TWO", .case_sensitive = false}, "2"), 2u);
    EXPECT_EQ(state.text(), "1 2 one 2");
    EXPECT_TRUE(state.extra_cursors.empty()) << "moved onto the primary caret and merged";
    EXPECT_EQ(state.cursor.caret(), (Position{0, 9}));
    EXPECT_EQ(state.version, before + 2);
    EXPECT_EQ(state.undo.undo_len(), 2u);
    EXPECT_EQ(state.pending_edits.size(), 2u);
}

TEST(EditorState, HighlightedSpansAreComputedOncePerVersionAndLanguage) {
    EditorState state;
    state.set_text("fn main() {}\nlet x = 1;");
    state.buffer.insert(0, "\n");
    state.registrar_edicion(delta_at(0, "", "\n"));
    ASSERT_EQ(state.pending_edits.size(), 1u);

    // Plain text yields no spans and does not drain the pending edits.
    EXPECT_TRUE(state.highlighted_spans(Language::Text)->empty());
    EXPECT_EQ(state.pending_edits.size(), 1u) << "Text leaves the queue alone";

    // A highlighting language drains the queue.
    const SharedSpans first = state.highlighted_spans(Language::Rust);
    EXPECT_TRUE(state.pending_edits.empty());
    EXPECT_EQ(first->size(), 3u);
    // A repeat call with the same version and language returns the same shared object.
    EXPECT_EQ(state.highlighted_spans(Language::Rust), first) << "the same shared result, not recomputed";

    const SharedSpans other = state.highlighted_spans(Language::Python);
    EXPECT_NE(other, first);
    EXPECT_EQ(state.highlighted_spans(Language::Python), other);

    // set_text raises the version, so the next call builds a new result.
    state.set_text("x");
    const SharedSpans after_edit = state.highlighted_spans(Language::Python);
    EXPECT_NE(after_edit, other);
    EXPECT_EQ(after_edit->size(), 1u);
    EXPECT_EQ(*state.highlighted_spans(Language::Python), *after_edit);
}

}  // namespace
}  // namespace vossmer::editor
