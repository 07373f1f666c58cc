/*
 * Tests pointer and input-method handling on EditorState. register_click_at counts quick repeated
 * presses in click_count, and the count picks a caret placement, a word selection or a paragraph
 * selection. pointer_drag turns pixel coordinates into a line and column through MetricasEditor,
 * and grows a selection from a drag anchor. apply_ime_event stores or drops preedit text, or
 * inserts committed text at every cursor, and reports the result as a KeyOutcome. Times are
 * offsets from a default-constructed Clock time point, so no test reads the real clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

using Clock = EditorState::Clock;
using std::chrono::milliseconds;
using K = KeyOutcome;

// Builds a state holding text, with the caret at its end.
EditorState editor(std::string_view text) {
    EditorState state;
    state.set_text(text);
    return state;
}

TEST(EditorPointer, ClickCounting) {
    struct Press {
        std::size_t line;
        std::size_t col;
        int at_ms;
    };
    // presses are fed in order to one fresh state, and counts[i] is the click_count expected after
    // press i.
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<std::uint32_t> counts;
    };
    // A press continues the count only if it comes within 450 ms of the previous one, on the same
    // line, no more than one column away. An earlier instant counts as 0 ms elapsed. In the cycle
    // the count wraps from 3 back to 1, and columns 7, 6, 7, 8 each stay within one column of the
    // press before.
    const Case cases[] = {
        {"450 ms apart, one column apart", {{0, 7, 0}, {0, 8, 450}}, {1, 2}},
        {"451 ms apart", {{0, 7, 0}, {0, 8, 451}}, {1, 1}},
        {"two columns apart", {{0, 7, 0}, {0, 9, 1}}, {1, 1}},
        {"another line", {{0, 7, 0}, {1, 7, 1}}, {1, 1}},
        {"an earlier instant counts as 0 ms", {{0, 7, 1000}, {0, 7, 10}}, {1, 2}},
        {"the cycle", {{0, 7, 0}, {0, 7, 100}, {0, 6, 200}, {0, 7, 300}, {0, 8, 400}}, {1, 2, 3, 1, 2}},
    };
    // The epoch of the clock is the base for every press time.
    const Clock::time_point start{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state = editor("alpha beta gamma\nsecond line");
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            const Press& p = c.presses[i];
            state.register_click_at(p.line, p.col, start + milliseconds(p.at_ms));
            EXPECT_EQ(state.click_count, c.counts[i]) << "press " << i;
        }
    }
}

TEST(EditorPointer, PressesPlaceSelectWordAndParagraph) {
    EditorState state = editor("alpha beta gamma\nsecond line\n\nlast");
    state.add_cursor_at(3, 0);
    const Clock::time_point t{};
    state.reveal_caret = false;
    state.drag_active = DragState::Dragging;
    // A single press puts the caret at (0, 7), drops any selection, sets reveal_caret and ends the
    // drag.
    state.register_click_at(0, 7, t);
    EXPECT_EQ(state.cursor, (Cursor{.anchor = std::nullopt, .line = 0, .col = 7, .preferred_col = 7}));
    EXPECT_TRUE(state.reveal_caret);
    EXPECT_EQ(state.drag_active, DragState::Idle);
    // This is the second press within 100 ms, one column away, so it selects the word around
    // column 8.
    state.register_click_at(0, 8, t + milliseconds(100));
    EXPECT_EQ(state.selected_text(), "beta");
    state.register_click_at(0, 8, t + milliseconds(200));
    EXPECT_EQ(state.selected_text(), "alpha beta gamma\nsecond line");
    EXPECT_EQ(state.extra_cursors.size(), 1u) << "extra cursors stay";

    state.set_guard_lines({1});
    state.register_click_at(1, 40, t + milliseconds(5000));
    EXPECT_EQ(state.cursor.caret(), (Position{2, 0})) << "snapped down off the guard line";
}

TEST(EditorPointer, CaretPlacementAndSelectionExtension) {
    EditorState state = editor("abc\ndefgh");
    // Out-of-range positions clamp to the last line and its end, (1, 5).
    state.set_caret_at(9, 9);
    EXPECT_EQ(state.cursor, (Cursor{.anchor = std::nullopt, .line = 1, .col = 5, .preferred_col = 5}));
    state.set_caret_at(0, 1);
    // With no anchor yet, extending uses the previous caret (0, 1) as the anchor.
    state.extend_selection_to(1, 40);
    EXPECT_EQ(state.cursor, (Cursor{.anchor = Position{0, 1}, .line = 1, .col = 5, .preferred_col = 5}));
    // Extending backwards keeps the anchor, so the selection covers (0, 0)..(0, 1).
    state.extend_selection_to(0, 0);
    EXPECT_EQ(state.cursor.anchor, (Position{0, 1}));
    EXPECT_EQ(state.selected_text(), "a");
    state.select_word_at(1, 2);
    EXPECT_EQ(state.selected_text(), "defgh");
    // The text has no blank line, so the paragraph is the whole text.
    state.select_paragraph_at(0, 0);
    EXPECT_EQ(state.selected_text(), "abc\ndefgh");
}

TEST(EditorPointer, DragSelectsByLinesAndColumns) {
    EditorState state = editor("0123456789\n0123456789\n0123456789");
    // Each line is 20 px tall and each column is 7.2 px wide.
    const MetricasEditor metrics{.tamano = 12, .alto_linea = 20, .avance = 7.2f};
    state.reveal_caret = false;
    state.pointer_drag(metrics, 13.6f, 10, 0, 0);
    EXPECT_EQ(state.cursor.anchor, (Position{0, 1}))
        << "13.6 px is 3.6 px of text, half a column, rounded up";
    EXPECT_EQ(state.cursor.caret(), (Position{0, 1}));
    EXPECT_TRUE(state.reveal_caret);
    EXPECT_EQ(state.drag_active, DragState::Dragging);

    state.pointer_drag(metrics, 13.6f, 10, 20, 20);
    state.pointer_drag(metrics, 13.6f, 10, 5, 0);
    EXPECT_EQ(state.drag_offset, (std::pair<float, float>{25, 20}));
    EXPECT_EQ(state.cursor.anchor, (Position{0, 1}));
    EXPECT_EQ(state.cursor.caret(), (Position{1, 4}));

    state.pointer_drag(metrics, 10, 47, 1000, 1000);
    EXPECT_EQ(state.cursor.anchor, (Position{2, 0})) << "a new press restarts the drag";
    EXPECT_EQ(state.cursor.caret(), (Position{2, 10}));

    state.register_click_at(0, 0, Clock::time_point{});
    EXPECT_EQ(state.drag_active, DragState::Idle);
    state.top_row = 1;
    state.pointer_drag(metrics, 0, 0, 0, 0);
    EXPECT_EQ(state.cursor.anchor, (Position{1, 0})) << "lines count from top_row, the padding clamps to 0";
}

// A zero, negative, NaN or infinite line height or column width collapses both ends of the drag to
// (top_row, 0).
TEST(EditorPointer, DragWithUnusableMetrics) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const MetricasEditor metrics : {MetricasEditor{12, 0, 0}, MetricasEditor{12, -3, -1},
                                         MetricasEditor{12, nan, nan}, MetricasEditor{12, inf, inf}}) {
        EditorState state = editor("abc\ndef\nghi");
        state.top_row = 1;
        state.pointer_drag(metrics, 100, 100, 50, 50);
        EXPECT_EQ(state.cursor.caret(), (Position{1, 0}));
        EXPECT_EQ(state.cursor.anchor, (Position{1, 0}));
    }
    EditorState state = editor("abc\ndef\nghi");
    // NaN coordinates with usable metrics land on (0, 0).
    state.pointer_drag({12, 20, 7}, nan, nan, 0, 0);
    EXPECT_EQ(state.cursor.caret(), (Position{0, 0}));
}

TEST(EditorInputMethod, EventTable) {
    using namespace input;
    // Each case starts from "ab" with the caret between the two letters and a given preedit. It
    // checks the outcome, the preedit after the event, the text, and a version bump only on
    // Edited.
    struct Case {
        const char* name;
        std::optional<Preedit> before;
        ImeEvent event;
        K outcome;
        std::optional<Preedit> after;
        const char* text;
    };
    // A preedit that stands for "something is held".
    const Preedit held{.text = "ka", .cursor = std::nullopt};
    // Builds an optional byte range.
    const auto range = [](std::size_t a, std::size_t b) { return std::optional(std::pair{a, b}); };
    // A preedit range survives only if it is ordered, lies within the text and falls on character
    // boundaries: the escaped character takes three bytes in UTF-8, so (0, 3) keeps it and (0, 1)
    // is dropped. Ill-formed bytes become U+FFFD. An empty preedit, an empty commit and a disable
    // event are Handled when something is held and Ignored otherwise. Commits insert control
    // characters as they are.
    const Case cases[] = {
        {"enabled", held, ImeEnabled{}, K::Ignored, held, "ab"},
        {"preedit stored", std::nullopt, ImePreedit{"\u304b", range(0, 3)}, K::Handled,
         Preedit{"\u304b", range(0, 3)}, "ab"},
        {"preedit replaced", held, ImePreedit{"x", std::nullopt}, K::Handled, Preedit{"x", std::nullopt},
         "ab"},
        {"range inside a character", std::nullopt, ImePreedit{"\u304b", range(0, 1)}, K::Handled,
         Preedit{"\u304b", std::nullopt}, "ab"},
        {"range past the text", std::nullopt, ImePreedit{"a", range(0, 2)}, K::Handled,
         Preedit{"a", std::nullopt}, "ab"},
        {"reversed range", std::nullopt, ImePreedit{"ab", range(2, 1)}, K::Handled,
         Preedit{"ab", std::nullopt}, "ab"},
        {"ill-formed preedit", std::nullopt, ImePreedit{"\xff", range(0, 1)}, K::Handled,
         Preedit{"\ufffd", std::nullopt}, "ab"},
        {"empty preedit drops", held, ImePreedit{"", std::nullopt}, K::Handled, std::nullopt, "ab"},
        {"empty preedit with nothing held", std::nullopt, ImePreedit{"", std::nullopt}, K::Ignored,
         std::nullopt, "ab"},
        {"empty commit drops", held, ImeCommit{""}, K::Handled, std::nullopt, "ab"},
        {"empty commit with nothing held", std::nullopt, ImeCommit{""}, K::Ignored, std::nullopt, "ab"},
        {"commit", held, ImeCommit{"\u304b("}, K::Edited, std::nullopt, "a\u304b(b"},
        {"commit with a control character", std::nullopt, ImeCommit{"\t\n"}, K::Edited, std::nullopt,
         "a\t\nb"},
        {"disabled drops", held, ImeDisabled{}, K::Handled, std::nullopt, "ab"},
        {"disabled with nothing held", std::nullopt, ImeDisabled{}, K::Ignored, std::nullopt, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state = editor("ab");
        state.set_caret_at(0, 1);
        state.preedit = c.before;
        state.reveal_caret = false;
        const std::uint64_t version = state.version;
        EXPECT_EQ(state.apply_ime_event(c.event), c.outcome);
        EXPECT_EQ(state.preedit, c.after);
        EXPECT_EQ(state.text(), c.text);
        EXPECT_EQ(state.version, version + (c.outcome == K::Edited ? 1 : 0));
        // No input-method event sets reveal_caret.
        EXPECT_FALSE(state.reveal_caret);
    }
}

TEST(EditorInputMethod, CommitGoesToEveryCursorWithoutMerging) {
    // The three carets sit at the end of each line, so "ab" is appended to every line.
    EditorState state = editor("a\nb\nc");
    state.set_caret_at(0, 1);
    state.add_cursor_at(1, 1);
    state.add_cursor_at(2, 1);
    EXPECT_EQ(state.apply_ime_event(input::ImeCommit{"ab"}), K::Edited);
    EXPECT_EQ(state.text(), "aab\nbab\ncab");
    // Each cursor's insertion makes its own undo entry and its own pending parser edit.
    EXPECT_EQ(state.undo.undo_len(), 3u);
    EXPECT_EQ(state.pending_edits.size(), 3u);
    EXPECT_EQ(state.apply_ime_event(input::ImeCommit{"c"}), K::Edited);
    // The second commit adds three more entries instead of merging into the first three.
    EXPECT_EQ(state.undo.undo_len(), 6u);
}

TEST(EditorInputMethod, SingleLineCommitsTurnBreaksIntoSpaces) {
    EditorState state(EditorOptions{.single_line = true});
    // Each of CR and LF becomes its own space, so "\r\n" turns into two spaces. U+2028 and the
    // trailing LF become one space each, and the text stays on one line.
    EXPECT_EQ(state.apply_ime_event(input::ImeCommit{"a\r\nb\u2028c\n"}), K::Edited);
    EXPECT_EQ(state.text(), "a  b c ");
    EXPECT_EQ(state.line_count(), 1u);
}

}  // namespace
}  // namespace vossmer::editor
