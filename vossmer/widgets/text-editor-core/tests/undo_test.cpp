/*
 * Tests the undo stack: how single-character edits merge into one entry, how undo and redo restore
 * both the text and the caret, how the fixed entry limit drops the oldest edits, and how
 * multi-cursor steps are grouped. Each edit is made first with the buffer helpers, and the delta
 * they return is then handed to the stack, which only records it. This is why a stack with zero
 * capacity still changes the buffer.
 */
#include "vossmer-text-editor-core/undo.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vossmer::editor {
namespace {

// Types `text` at the cursor, one character per delta, through push_coalesce.
void type(Buffer& buffer, Cursor& cursor, UndoStack& stack, std::string_view text,
          Coalesce allow = Coalesce::yes) {
    // Each iteration takes one whole code point. UTF-8 continuation bytes match 10xxxxxx, so for
    // "abç" the two bytes of ç (0xC3 0xA7) are sent as one delta with n = 2.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        stack.push_coalesce(replace_selection(buffer, cursor, text.substr(i, n)), allow);
        i += n;
    }
}

TEST(Undo, TypingRunMergesAndUndoesAtOnce) {
    Buffer buffer = Buffer::from_str("xy");
    // The caret sits after the x, as the redo result "xabçy" shows.
    Cursor cursor{std::nullopt, 0, 1, 1};
    const Cursor start = cursor;
    UndoStack stack;
    type(buffer, cursor, stack, "abç");
    ASSERT_EQ(stack.undo_len(), 1u);
    EXPECT_EQ(stack.undo_entry(0).inserted, "abç");
    EXPECT_EQ(stack.undo_entry(0).cursor_before, start);
    EXPECT_EQ(stack.undo_entry(0).cursor_after, cursor);

    const Cursor typed = cursor;
    Cursor moved;
    // Undo writes the entry's cursor_before into moved, so the caret returns to where typing
    // began.
    EXPECT_TRUE(stack.undo(buffer, moved));
    EXPECT_EQ(buffer.text(), "xy");
    EXPECT_EQ(moved, start);
    // All three characters merged into one entry, so a single undo empties the stack.
    EXPECT_FALSE(stack.undo(buffer, moved));
    EXPECT_TRUE(stack.redo(buffer, moved));
    EXPECT_EQ(buffer.text(), "xabçy");
    EXPECT_EQ(moved, typed);
    EXPECT_FALSE(stack.redo(buffer, moved));
}

// Each row: what is typed or done in order, and the entries' inserted texts
// that result ("-" marks a deletion entry).
TEST(Undo, CoalescingRunsTable) {
    struct Step {
        enum Kind { type, type_apart, enter, enter_indented, backspace, paste, no_merge } kind;
        std::string text;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> entries;
    };
    const Row rows[] = {
        {"one run", {{Step::type, "abc"}}, {"abc"}},
        {"caret moved between", {{Step::type, "ab"}, {Step::type_apart, "cd"}}, {"ab", "cd"}},
        {"LF alone ends a run",
         {{Step::type, "ab"}, {Step::enter, ""}, {Step::type, "cd"}},
         {"ab", "\n", "cd"}},
        {"LF with indentation does not",
         {{Step::type, "ab"}, {Step::enter_indented, ""}, {Step::type, "cd"}},
         {"ab", "\n  cd"}},
        {"deletion splits the run",
         {{Step::type, "ab"}, {Step::backspace, ""}, {Step::type, "c"}},
         {"ab", "-", "c"}},
        {"insertion holding LF not merged", {{Step::type, "ab"}, {Step::paste, "x\ny"}}, {"ab", "x\ny"}},
        {"entry holding LF takes typing", {{Step::paste, "x\ny"}, {Step::type, "z"}}, {"x\nyz"}},
        {"merging not allowed", {{Step::type, "a"}, {Step::no_merge, "b"}}, {"a", "b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The two leading spaces give the line an indent. That is why enter_indented inserts "\n
        // " and later typing can merge onto it, unlike a bare "\n".
        Buffer buffer = Buffer::from_str("  w");
        Cursor cursor{std::nullopt, 0, 3, 3};
        UndoStack stack;
        for (const Step& step : row.steps) {
            switch (step.kind) {
                case Step::type:
                    type(buffer, cursor, stack, step.text);
                    break;
                case Step::type_apart:
                    // Moving the caret to the start breaks contiguity with the previous entry, so
                    // "cd" opens a new one.
                    cursor.set_caret(buffer, 0, 0);
                    type(buffer, cursor, stack, step.text);
                    break;
                case Step::enter:
                    stack.push_coalesce(replace_selection(buffer, cursor, "\n"), Coalesce::yes);
                    break;
                case Step::enter_indented:
                    stack.push_coalesce(insert_newline_auto_indent(buffer, cursor), Coalesce::yes);
                    break;
                case Step::backspace:
                    stack.push_coalesce(*delete_backward(buffer, cursor), Coalesce::yes);
                    break;
                case Step::paste:
                    stack.push_coalesce(replace_selection(buffer, cursor, step.text), Coalesce::yes);
                    break;
                case Step::no_merge:
                    type(buffer, cursor, stack, step.text, Coalesce::no);
                    break;
            }
        }
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < stack.undo_len(); ++i) {
            const EditDelta& entry = stack.undo_entry(i);
            // Deletions insert nothing, so an empty inserted text identifies them here.
            entries.push_back(entry.inserted.empty() ? "-" : entry.inserted);
        }
        EXPECT_EQ(entries, row.entries);
        // Undoing everything gives the first text back.
        while (stack.undo(buffer, cursor)) {
        }
        // Merged, split and deletion entries alike must invert exactly back to the initial buffer.
        EXPECT_EQ(buffer.text(), "  w");
    }
}

TEST(Undo, LimitDropsOldestAndRedoEnds) {
    Buffer buffer;
    Cursor cursor;
    UndoStack stack;
    // The default limit is 256 entries.
    EXPECT_EQ(stack.limit(), 256u);
    for (int i = 0; i < 300; ++i) {
        Cursor at{std::nullopt, 0, static_cast<std::size_t>(i), static_cast<std::size_t>(i)};
        stack.push(replace_selection(buffer, at, "x"));
    }
    ASSERT_EQ(stack.undo_len(), 256u);
    // 300 pushes against a limit of 256 discard the oldest 300 - 256 = 44, so the first kept edit
    // is the one made at position 44.
    EXPECT_EQ(stack.undo_entry(0).pos, 44u);  // the first 44 edits are gone
    EXPECT_EQ(stack.undo_entry(255).pos, 299u);
    int undone = 0;
    while (stack.undo(buffer, cursor))
        ++undone;
    EXPECT_EQ(undone, 256);
    // Only the 256 kept edits can be undone, so the 44 dropped x characters stay in the buffer.
    EXPECT_EQ(buffer.len_chars(), 44u);
    EXPECT_EQ(stack.redo_len(), 256u);

    ASSERT_TRUE(stack.redo(buffer, cursor));
    EXPECT_EQ(buffer.len_chars(), 45u);
    // A fresh push discards the whole redo side. The undo side then holds the redone edit plus
    // this y, which makes 2.
    stack.push(replace_selection(buffer, cursor, "y"));
    EXPECT_EQ(stack.redo_len(), 0u);
    EXPECT_FALSE(stack.redo(buffer, cursor));
    EXPECT_EQ(stack.undo_len(), 2u);

    stack.clear();
    EXPECT_EQ(stack.undo_len(), 0u);
    EXPECT_FALSE(stack.undo(buffer, cursor));
}

TEST(Undo, SmallLimitsWrapAndZeroKeepsNothing) {
    Buffer buffer;
    Cursor cursor;
    // With zero capacity, edits still reach the buffer, but push and push_coalesce keep no entry.
    UndoStack none = UndoStack::with_capacity(0);
    none.push(replace_selection(buffer, cursor, "a"));
    none.push_coalesce(replace_selection(buffer, cursor, "b"), Coalesce::yes);
    EXPECT_EQ(none.undo_len(), 0u);
    EXPECT_FALSE(none.undo(buffer, cursor));
    EXPECT_EQ(buffer.text(), "ab");

    // A ring of 3 wrapped several times, undone and redone across its seam.
    UndoStack three = UndoStack::with_capacity(3);
    // Every insert goes at offset 0, so the buffer reads in reverse order. After 7 pushes the ring
    // of 3 holds only "5", "6" and "7".
    for (const char* text : {"1", "2", "3", "4", "5", "6", "7"}) {
        cursor.set_caret(buffer, 0, 0);
        three.push(replace_selection(buffer, cursor, text));
    }
    EXPECT_EQ(buffer.text(), "7654321ab");
    // Undoing "7" and then "6" leaves "54321ab". The redo below restores "6", and pushing "8"
    // drops the pending redo of "7".
    ASSERT_TRUE(three.undo(buffer, cursor));
    ASSERT_TRUE(three.undo(buffer, cursor));
    EXPECT_EQ(buffer.text(), "54321ab");
    ASSERT_TRUE(three.redo(buffer, cursor));
    cursor.set_caret(buffer, 0, 0);
    three.push(replace_selection(buffer, cursor, "8"));
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < three.undo_len(); ++i)
        entries.push_back(three.undo_entry(i).inserted);
    EXPECT_EQ(entries, (std::vector<std::string>{"5", "6", "8"}));
    while (three.undo(buffer, cursor)) {
    }
    // Undo reaches only "8", "6" and "5", so the older inserts "4" through "1" remain.
    EXPECT_EQ(buffer.text(), "4321ab");
}

TEST(Undo, AStepsEntriesShareItsCaretsAndNeverMerge) {
    Buffer buffer = Buffer::from_str("ab");
    Cursor at_end{std::nullopt, 0, 2, 2};
    Cursor at_one{std::nullopt, 0, 1, 1};
    // Both entries of the step share these carets: before holds one cursor per caret, and after is
    // empty here.
    const StepCarets carets{.before = {at_end, at_one}, .after = {}};
    UndoStack stack;
    type(buffer, at_end, stack, "x");
    std::vector<EditDelta> step;
    step.push_back(replace_selection(buffer, at_end, "y"));
    step.push_back(replace_selection(buffer, at_one, "y"));
    // The two deltas give "abx" → "abxy" → "aybxy". They are stored as separate entries under one
    // step, and the typed x before them stays its own entry.
    stack.push_step(std::move(step), carets);
    EXPECT_EQ(buffer.text(), "aybxy");
    ASSERT_EQ(stack.undo_len(), 3u) << "the typed x takes no merge from the step";
    ASSERT_NE(stack.undo_step(), nullptr);
    EXPECT_EQ(*stack.undo_step(), carets);

    Cursor moved;
    ASSERT_TRUE(stack.undo(buffer, moved));
    const auto step_left = stack.undo_step();
    // After one of the step's two entries is undone, that step is reported on both the undo side
    // and the redo side.
    EXPECT_EQ(step_left, stack.redo_step()) << "one step on both sides of its undone entry";
    ASSERT_TRUE(stack.undo(buffer, moved));
    EXPECT_EQ(stack.undo_step(), nullptr) << "the typed entry stands alone";
    EXPECT_EQ(buffer.text(), "abx");
    // New typing clears the redo side, and with it the step that was still pending there.
    type(buffer, moved, stack, "z");
    EXPECT_EQ(stack.redo_len(), 0u);
    EXPECT_EQ(stack.redo_step(), nullptr);

    stack.push_step({}, carets);
    EXPECT_EQ(stack.undo_step(), nullptr) << "an empty step pushes nothing";
}

}  // namespace
}  // namespace vossmer::editor
