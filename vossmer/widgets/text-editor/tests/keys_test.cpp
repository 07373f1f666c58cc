/*
 * Checks EditorState::apply_key against tables of key events. Each case builds an editor from
 * text, caret and options, applies one key, and compares the text, caret, extra cursors, version
 * and reveal flag with the expected ones. Further tests cover filtering of typed text, bracket and
 * quote pairing, when typing merges into one undo entry, edits at several cursors, pasting in
 * single-line mode, the clipboard commands and undo/redo. They also cover snapping carets off
 * guard lines, and a seeded random run where the parser records a key queues in pending_edits must
 * replay its change byte for byte.
 */
#include <gtest/gtest.h>

#include <random>

#include "key_test_support.hpp"
#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

using namespace testing;
using input::NamedKey;
using K = KeyOutcome;

// The state gets its options first, then the text, then the caret, so the caret is placed on the
// new text.
EditorState editor(std::string_view text, Position caret, EditorOptions options = {}) {
    EditorState state(options);
    state.set_text(text);
    state.set_caret_at(caret.line, caret.col);
    return state;
}

// One row of a key table: the starting text and caret, the event, the expected outcome, and the
// text, caret and extra-cursor count after it; extras_after defaults to 0, so most rows omit it.
struct KeyCase {
    const char* name;
    const char* text;
    Position caret;
    input::KeyEvent key;
    K outcome;
    const char* after;
    Position caret_after;
    std::size_t extras_after = 0;
};

void run(const KeyCase& c, EditorOptions options = {}) {
    SCOPED_TRACE(c.name);
    EditorState state = editor(c.text, c.caret, options);
    // Cleared so the last expectation shows that apply_key itself raised the flag: any outcome but
    // Ignored must set it.
    state.reveal_caret = false;
    const std::uint64_t version = state.version;
    EXPECT_EQ(state.apply_key(c.key), c.outcome);
    EXPECT_EQ(state.text(), c.after);
    EXPECT_EQ(state.cursor.caret(), c.caret_after);
    EXPECT_EQ(state.extra_cursors.size(), c.extras_after);
    // An Edited key adds exactly one version step; Handled and Ignored keys leave the version
    // unchanged.
    EXPECT_EQ(state.version, version + (c.outcome == K::Edited ? 1 : 0));
    EXPECT_EQ(state.reveal_caret, c.outcome != K::Ignored);
}

// Each named key appears with and without command and alt. Ctrl and meta both act as command:
// command + Backspace on "ab cd" at column 5 removes back to column 3, leaving "ab ", where plain
// Backspace removes one character. Tab inserts two spaces, and Shift + Tab removes two.
TEST(EditorKeys, NamedKeysByModifierRow) {
    const KeyCase cases[] = {
        {"Enter", "ab", {0, 1}, named(NamedKey::Enter), K::Edited, "a\nb", {1, 0}},
        {"command + alt + Enter", "ab", {0, 1}, named(NamedKey::Enter, kCtrlAlt), K::Edited, "a\nb", {1, 0}},
        {"Backspace", "ab cd", {0, 5}, named(NamedKey::Backspace), K::Edited, "ab c", {0, 4}},
        {"command + Backspace", "ab cd", {0, 5}, named(NamedKey::Backspace, kCtrl), K::Edited, "ab ", {0, 3}},
        {"Backspace at the start", "ab", {0, 0}, named(NamedKey::Backspace), K::Ignored, "ab", {0, 0}},
        {"Delete", "ab cd", {0, 0}, named(NamedKey::Delete), K::Edited, "b cd", {0, 0}},
        {"command + alt + Delete",
         "ab cd",
         {0, 0},
         named(NamedKey::Delete, kCtrlAlt),
         K::Edited,
         "cd",
         {0, 0}},
        {"Tab", "ab", {0, 0}, named(NamedKey::Tab), K::Edited, "  ab", {0, 2}},
        {"Shift + Tab", "  ab", {0, 4}, named(NamedKey::Tab, kShift), K::Edited, "ab", {0, 2}},
        {"Shift + Tab without indent", "ab", {0, 1}, named(NamedKey::Tab, kShift), K::Ignored, "ab", {0, 1}},
        {"Home", "  ab", {0, 4}, named(NamedKey::Home), K::Handled, "  ab", {0, 2}},
        {"End", "  ab\ncd", {0, 0}, named(NamedKey::End), K::Handled, "  ab\ncd", {0, 4}},
        {"command + Home", "ab\ncd", {1, 1}, named(NamedKey::Home, kCtrl), K::Handled, "ab\ncd", {0, 0}},
        {"command + alt + End",
         "ab\ncd",
         {0, 1},
         named(NamedKey::End, kCtrlAlt),
         K::Handled,
         "ab\ncd",
         {1, 2}},
        {"PageDown", "a\nb\nc", {0, 0}, named(NamedKey::PageDown, kCtrl), K::Handled, "a\nb\nc", {2, 0}},
        {"PageUp", "a\nb\nc", {2, 1}, named(NamedKey::PageUp), K::Handled, "a\nb\nc", {0, 1}},
        {"ArrowUp", "ab\ncd", {1, 1}, named(NamedKey::ArrowUp), K::Handled, "ab\ncd", {0, 1}},
        {"alt + ArrowUp moves the line",
         "ab\ncd",
         {1, 1},
         named(NamedKey::ArrowUp, kAlt),
         K::Edited,
         "cd\nab",
         {0, 1}},
        {"alt + ArrowUp on line 0",
         "ab\ncd",
         {0, 1},
         named(NamedKey::ArrowUp, kAlt),
         K::Ignored,
         "ab\ncd",
         {0, 1}},
        {"command + ArrowUp",
         "ab\ncd",
         {1, 1},
         named(NamedKey::ArrowUp, kCtrl),
         K::Handled,
         "ab\ncd",
         {0, 1}},
        {"command + alt + ArrowUp adds a cursor",
         "ab\ncd",
         {1, 1},
         named(NamedKey::ArrowUp, kCtrlAlt),
         K::Handled,
         "ab\ncd",
         {1, 1},
         1},
        {"command + alt + ArrowUp on line 0",
         "ab\ncd",
         {0, 1},
         named(NamedKey::ArrowUp, kCtrlAlt),
         K::Ignored,
         "ab\ncd",
         {0, 1}},
        {"ArrowDown", "ab\ncd", {0, 1}, named(NamedKey::ArrowDown), K::Handled, "ab\ncd", {1, 1}},
        {"alt + ArrowDown moves the line",
         "ab\ncd",
         {0, 1},
         named(NamedKey::ArrowDown, kAlt),
         K::Edited,
         "cd\nab",
         {1, 1}},
        {"command + alt + ArrowDown adds a cursor",
         "ab\ncd",
         {0, 1},
         named(NamedKey::ArrowDown, kCtrlAlt),
         K::Handled,
         "ab\ncd",
         {0, 1},
         1},
        {"command + alt + ArrowDown on the last line",
         "ab\ncd",
         {1, 1},
         named(NamedKey::ArrowDown, kCtrlAlt),
         K::Ignored,
         "ab\ncd",
         {1, 1}},
        {"ArrowLeft", "ab cd", {0, 5}, named(NamedKey::ArrowLeft), K::Handled, "ab cd", {0, 4}},
        {"command + ArrowLeft",
         "ab cd",
         {0, 5},
         named(NamedKey::ArrowLeft, kMeta),
         K::Handled,
         "ab cd",
         {0, 3}},
        {"ArrowRight", "ab cd", {0, 0}, named(NamedKey::ArrowRight), K::Handled, "ab cd", {0, 1}},
        {"command + alt + ArrowRight",
         "ab cd",
         {0, 0},
         named(NamedKey::ArrowRight, kCtrlAlt),
         K::Handled,
         "ab cd",
         {0, 3}},
        {"Space types its text", "ab", {0, 1}, named(NamedKey::Space, {}, " "), K::Edited, "a b", {0, 2}},
        {"command + Space", "ab", {0, 1}, named(NamedKey::Space, kCtrl, " "), K::Ignored, "ab", {0, 1}},
        {"F5 without text", "ab", {0, 1}, named(NamedKey::F5), K::Ignored, "ab", {0, 1}},
        {"Other with text",
         "ab",
         {0, 1},
         named(NamedKey::Other, kAlt, "\u00e9"),
         K::Edited,
         "a\u00e9b",
         {0, 2}},
        {"Escape without extra cursors", "ab", {0, 1}, named(NamedKey::Escape), K::Ignored, "ab", {0, 1}},
    };
    // Each row gets a fresh editor with default options, so rows cannot affect one another.
    for (const KeyCase& c : cases)
        run(c);
}

// Command characters. a selects all and leaves the caret at the text end {1, 2}; d duplicates the
// line with the caret following onto the copy; / prefixes "// " and the row expects column 1
// afterwards. c, x, v, z and y are Ignored when there is nothing to copy, cut, paste, undo or
// redo. A command with a two-byte character is Ignored. Alt alone still types, because chr keeps
// the text without ctrl or meta.
TEST(EditorKeys, CommandCharacters) {
    const KeyCase cases[] = {
        {"command + a selects all", "ab\ncd", {0, 1}, chr("a", kCtrl), K::Handled, "ab\ncd", {1, 2}},
        {"command + Shift + A selects all",
         "ab\ncd",
         {0, 1},
         chr("A", kCtrlShift),
         K::Handled,
         "ab\ncd",
         {1, 2}},
        {"command + alt + a", "ab\ncd", {0, 1}, chr("a", kCtrlAlt), K::Ignored, "ab\ncd", {0, 1}},
        {"command + d", "ab", {0, 1}, chr("d", kMeta), K::Edited, "ab\nab", {1, 1}},
        {"command + alt + d", "ab", {0, 1}, chr("d", kCtrlAlt), K::Edited, "ab\nab", {1, 1}},
        {"command + /", "ab", {0, 1}, chr("/", kCtrl), K::Edited, "// ab", {0, 1}},
        {"command + c without selection", "ab", {0, 1}, chr("c", kCtrl), K::Ignored, "ab", {0, 1}},
        {"command + x without selection", "ab", {0, 1}, chr("x", kCtrl), K::Ignored, "ab", {0, 1}},
        {"command + v with nothing to paste", "ab", {0, 1}, chr("v", kCtrl), K::Ignored, "ab", {0, 1}},
        {"command + z with nothing to undo", "ab", {0, 1}, chr("z", kCtrl), K::Ignored, "ab", {0, 1}},
        {"command + y with nothing to redo", "ab", {0, 1}, chr("y", kCtrl), K::Ignored, "ab", {0, 1}},
        {"command + q", "ab", {0, 1}, chr("q", kCtrl), K::Ignored, "ab", {0, 1}},
        {"command + two bytes", "ab", {0, 1}, chr("\u00e9", kCtrl), K::Ignored, "ab", {0, 1}},
        {"alt alone types", "ab", {0, 1}, chr("x", kAlt), K::Edited, "axb", {0, 2}},
    };
    for (const KeyCase& c : cases)
        run(c);
}

// A released event is Ignored, and even the select-all chord then neither reveals the caret nor
// selects. Escape, here with shift, clears the extra cursors but keeps the primary selection; once
// no extras are left, a second Escape is Ignored.
TEST(EditorKeys, ReleasedKeysAndEscape) {
    EditorState state = editor("ab\ncd", {0, 1});
    state.reveal_caret = false;
    input::KeyEvent released = chr("a", kCtrl);
    released.released = true;
    EXPECT_EQ(state.apply_key(released), K::Ignored);
    EXPECT_FALSE(state.reveal_caret);
    // No anchor shows that select-all did not run on the release.
    EXPECT_FALSE(state.cursor.anchor.has_value());

    state.cursor.anchor = Position{0, 0};
    state.add_cursor_at(1, 0);
    EXPECT_EQ(state.apply_key(named(NamedKey::Escape, kShift)), K::Handled);
    EXPECT_TRUE(state.extra_cursors.empty());
    EXPECT_EQ(state.cursor.anchor, (Position{0, 0})) << "the selection stays";
    EXPECT_EQ(state.apply_key(named(NamedKey::Escape)), K::Ignored);
}

// Typed text is judged as one string before anything is inserted. TAB, LF, DEL or NEL anywhere
// rejects the whole string. LS is accepted only when not single-line, PS is rejected in
// single-line mode, and ill-formed UTF-8 goes in as U+FFFD. Rejected keys leave "x" as it was;
// accepted text lands before it because the caret is at column 0.
TEST(EditorKeys, TypedTextFilter) {
    struct Case {
        const char* name;
        std::string text;
        bool single_line;
        K outcome;
        std::string after;
    };
    const Case cases[] = {
        {"two characters never pair", "([", false, K::Edited, "([x"},
        {"TAB", "\t", false, K::Ignored, "x"},
        {"line feed", "a\nb", false, K::Ignored, "x"},
        {"DEL", "\x7f", false, K::Ignored, "x"},
        {"NEL", "\u0085", false, K::Ignored, "x"},
        {"LS in a multi-line editor", "\u2028", false, K::Edited, "\u2028x"},
        {"LS in single-line mode", "\u2028", true, K::Ignored, "x"},
        {"PS in single-line mode", "a\u2029", true, K::Ignored, "x"},
        {"ill-formed UTF-8 enters as U+FFFD", "\xff", false, K::Edited, "\ufffdx"},
        {"empty", "", false, K::Ignored, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state = editor("x", {0, 0}, {.single_line = c.single_line});
        EXPECT_EQ(state.apply_key(typed(c.text)), c.outcome);
        EXPECT_EQ(state.text(), c.after);
    }
    EditorState state = editor("x", {0, 0});
    // A Space event built without text has nothing to type, so the key is Ignored and no space is
    // inserted.
    EXPECT_EQ(state.apply_key(named(NamedKey::Space)), K::Ignored) << "no text";
}

// An opening bracket gets its closer only where no word character follows. Before "abc" or "_a" it
// goes in alone; before a space or at a line end it pairs, with the caret between. Quotes pair
// after a space but not after a letter, whether ASCII or not, and not before a digit. Typing a
// closer or quote in front of the same character steps over it: Handled, with no version step and
// no undo entry.
TEST(EditorKeys, PairingAndSteppingOver) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t col;
        const char* typed;
        K outcome;
        const char* after;
        std::size_t col_after;
    };
    const Case cases[] = {
        {"bracket before a word", "abc", 0, "(", K::Edited, "(abc", 1},
        {"bracket at the end of a line", "a \nb", 2, "(", K::Edited, "a ()\nb", 3},
        {"bracket before _", "_a", 0, "{", K::Edited, "{_a", 1},
        {"bracket before a space", " ", 0, "[", K::Edited, "[] ", 1},
        {"quote after a letter", "a", 1, "\"", K::Edited, "a\"", 2},
        {"quote after a non-ASCII letter", "\u00e9", 1, "'", K::Edited, "\u00e9'", 2},
        {"quote in front of the same quote steps over", "\"\"", 1, "\"", K::Handled, "\"\"", 2},
        {"quote pairs after a space", "a ", 2, "`", K::Edited, "a ``", 3},
        {"quote before a digit", "1", 0, "'", K::Edited, "'1", 1},
        {"closer in front of the same closer", ")", 0, ")", K::Handled, ")", 1},
        {"closer in front of another character", "x", 0, ")", K::Edited, ")x", 1},
        {"other character", "", 0, "<", K::Edited, "<", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state = editor(c.text, {0, c.col});
        const std::uint64_t version = state.version;
        EXPECT_EQ(state.apply_key(typed(c.typed)), c.outcome);
        EXPECT_EQ(state.text(), c.after);
        EXPECT_EQ(state.cursor.col, c.col_after);
        EXPECT_EQ(state.version, version + (c.outcome == K::Edited ? 1 : 0));
        // Each Edited key here leaves one undo entry, so an opener and its closer undo together.
        EXPECT_EQ(state.undo.undo_len(), c.outcome == K::Edited ? 1u : 0u);
    }

    // Conditions that turn pairing off even where a pair would be made: single-line mode,
    // auto_pair off, an extra cursor, or a selection. The text " \n" with the caret at column 1
    // puts the caret at a line end, where "(" would otherwise pair.
    struct NoPair {
        const char* name;
        EditorOptions options;
        bool extra_cursor;
        bool selection;
        const char* after;
    };
    const NoPair no_pairs[] = {
        {"single line", {.single_line = true}, false, false, "(\n"},
        {"auto pair off", {.auto_pair = false}, false, false, "(\n"},
        {"extra cursor", {}, true, false, "(\n("},
        {"selection", {}, false, true, "(\n"},
    };
    for (const NoPair& c : no_pairs) {
        SCOPED_TRACE(c.name);
        EditorState state = editor(" \n", {0, 1}, c.options);
        if (c.extra_cursor) state.add_cursor_at(1, 0);
        if (c.selection) state.cursor.anchor = Position{0, 0};
        EXPECT_EQ(state.apply_key(typed("(")), K::Edited);
        // A selection from {0, 0} makes "(" replace the space, so the expected text drops it; the
        // extra cursor at {1, 0} gets its own "(", giving "(\n(" after the space.
        EXPECT_EQ(state.text(), std::string(c.selection ? "" : " ") + c.after);
    }
}

// With one cursor, three typed characters merge into a single undo entry, yet each key still takes
// its own version step, reaching 4. With two cursors, two keys give four entries: one per cursor
// per key, none merged.
TEST(EditorKeys, TypingMergesWithOneCursorOnly) {
    EditorState state = editor("", {0, 0});
    for (const char* c : {"a", "b", "c"})
        ASSERT_EQ(state.apply_key(typed(c)), K::Edited);
    EXPECT_EQ(state.undo.undo_len(), 1u);
    EXPECT_EQ(state.version, 4u);

    state.set_text("\n");
    state.set_caret_at(0, 0);
    state.add_cursor_at(1, 0);
    for (const char* c : {"a", "b"})
        ASSERT_EQ(state.apply_key(typed(c)), K::Edited);
    EXPECT_EQ(state.text(), "ab\nab");
    EXPECT_EQ(state.undo.undo_len(), 4u);
}

// Carets at columns 0 and 1 of "ab" each type x and then y. Each caret stays after its own
// insertions, so the text becomes "xyaxyb", with the primary at 2 and the extra at 5. Backspace
// then removes the y before each caret, leaving "xaxb".
TEST(EditorKeys, TwoCursorsOnOneLineKeepTheirText) {
    EditorState state = editor("ab", {0, 0});
    state.add_cursor_at(0, 1);
    for (const char* c : {"x", "y"})
        ASSERT_EQ(state.apply_key(typed(c)), K::Edited);
    EXPECT_EQ(state.text(), "xyaxyb");
    EXPECT_EQ(state.cursor.caret(), (Position{0, 2}));
    EXPECT_EQ(state.extra_cursors[0].caret(), (Position{0, 5}));
    ASSERT_EQ(state.apply_key(named(NamedKey::Backspace)), K::Edited);
    EXPECT_EQ(state.text(), "xaxb");
}

// The line has eight leading spaces, and seven carets sit at columns 8 to 14, on 'a' through the
// line end. Four of the seven dedents each remove two spaces, with one undo entry apiece; the
// other three find no indent left. Each caret keeps its character: the primary before 'a' ends at
// 0 and the extras at 1 to 6.
TEST(EditorKeys, LineEditsAtSeveralCursorsOfOneLineKeepEachCaretOnItsText) {
    EditorState state = editor("        abcdef\nx", {0, 8});
    for (std::size_t col = 9; col <= 14; ++col)
        state.add_cursor_at(0, col);
    ASSERT_EQ(state.apply_key(named(NamedKey::Tab, kShift)), K::Edited);
    EXPECT_EQ(state.text(), "abcdef\nx") << "four units removed, the other dedents found none";
    EXPECT_EQ(state.undo.undo_len(), 4u);
    EXPECT_EQ(state.cursor.caret(), (Position{0, 0}));
    ASSERT_EQ(state.extra_cursors.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(state.extra_cursors[i].caret(), (Position{0, i + 1}));
}

// set_text keeps the extra cursor at {2, 3} although the new text has only two lines. The next key
// clamps it to the end of the last line, {1, 1}, so "!" lands after "z" and that caret ends at {1,
// 2}.
TEST(EditorKeys, StaleCursorsAfterSetTextActClamped) {
    EditorState state = editor("abc\ndef\nghi", {0, 0});
    state.add_cursor_at(2, 3);
    state.set_text("xy\nz");
    ASSERT_EQ(state.extra_cursors.size(), 1u);
    state.set_caret_at(0, 0);
    ASSERT_EQ(state.apply_key(typed("!")), K::Edited);
    EXPECT_EQ(state.text(), "!xy\nz!");
    EXPECT_EQ(state.cursor.caret(), (Position{0, 1}));
    ASSERT_EQ(state.extra_cursors.size(), 1u);
    EXPECT_EQ(state.extra_cursors[0].caret(), (Position{1, 2}));
}

// In single-line mode, Enter under any of these modifier sets is Ignored, and so is command + d,
// which duplicates a line. Pasting turns each break character into one space, CR and LF
// separately, so "a\r\nb" pasted at column 1 of "ab" gives "aa  bb" with two spaces.
TEST(EditorKeys, SingleLineMode) {
    const EditorOptions single{.single_line = true};
    for (const Mods mods : {Mods{}, kCtrl, kShift, kCtrlAlt}) {
        EditorState state = editor("ab", {0, 1}, single);
        EXPECT_EQ(state.apply_key(named(NamedKey::Enter, mods)), K::Ignored);
    }
    EditorState state = editor("ab", {0, 1}, single);
    EXPECT_EQ(state.apply_key(chr("d", kCtrl)), K::Ignored);

    struct Case {
        const char* name;
        const char* pasted;
        const char* after;
    };
    const Case cases[] = {
        {"CR LF gives two spaces", "a\r\nb", "aa  bb"},
        {"LS gives one", "a\u2028b", "aa bb"},
        {"every break the buffer counts", "\n\v\f\r\u0085\u2029", "a      b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState field = editor("ab", {0, 1}, single);
        // The in-memory clipboard holds the text that apply_key_with_clipboard pastes.
        clipboard::MemClipboard clipboard;
        clipboard.set(c.pasted);
        EXPECT_EQ(field.apply_key_with_clipboard(chr("v", kCtrl), clipboard), K::Edited);
        EXPECT_EQ(field.text(), c.after);
        // One line confirms that no break survived the paste.
        EXPECT_EQ(field.line_count(), 1u);
    }
}

// The primary selects "hello", and an extra caret sits at 11. Copy stores only the primary
// selection and is Handled. Cut removes it, and the extra caret shifts from 11 to 6. Both pastes
// insert "hello" at the primary only: the text reaches 16 characters with the extra caret still at
// the end, 16, and the primary at 10.
TEST(EditorKeys, CopyCutAndPaste) {
    clipboard::MemClipboard clipboard;
    EditorState state = editor("hello world", {0, 5});
    state.cursor.anchor = Position{0, 0};
    state.add_cursor_at(0, 11);
    EXPECT_EQ(state.apply_key_with_clipboard(chr("c", kCtrl), clipboard), K::Handled);
    EXPECT_EQ(clipboard.get(), "hello");
    EXPECT_EQ(state.text(), "hello world");

    EXPECT_EQ(state.apply_key_with_clipboard(chr("x", kCtrl), clipboard), K::Edited);
    EXPECT_EQ(state.text(), " world");
    EXPECT_EQ(state.extra_cursors[0].caret(), (Position{0, 6}))
        << "the extra cursor keeps its place in the text";

    EXPECT_EQ(state.apply_key_with_clipboard(chr("v", kCtrl), clipboard), K::Edited);
    EXPECT_EQ(state.apply_key_with_clipboard(chr("v", kCtrl), clipboard), K::Edited);
    EXPECT_EQ(state.text(), "hellohello world");
    EXPECT_EQ(state.cursor.caret(), (Position{0, 10}));
    EXPECT_EQ(state.extra_cursors[0].caret(), (Position{0, 16}));
    EXPECT_EQ(state.undo.undo_len(), 3u) << "paste never merges";
    EXPECT_EQ(state.pending_edits.size(), 3u) << "cut and paste queue their parser records";

    // An empty clipboard gives nothing to paste, so the key is Ignored.
    clipboard.set("");
    EXPECT_EQ(state.apply_key_with_clipboard(chr("v", kCtrl), clipboard), K::Ignored);

    // With the null clipboard: copy answers without storing, cut still cuts.
    EditorState plain = editor("abc", {0, 2});
    plain.cursor.anchor = Position{0, 0};
    EXPECT_EQ(plain.apply_key(chr("c", kCtrl)), K::Handled);
    // Paste finds nothing on the null clipboard, while cut removes the selected "ab" and leaves
    // "c".
    EXPECT_EQ(plain.apply_key(chr("v", kCtrl)), K::Ignored);
    EXPECT_EQ(plain.apply_key(chr("x", kCtrl)), K::Edited);
    EXPECT_EQ(plain.text(), "c");
}

// "a" and "b" merged into one entry, so one command + z empties the text and a second finds
// nothing. Shift + Z redoes, meta + z undoes like ctrl + z, and y redoes until nothing is left.
// That makes four Edited keys, four version steps and four parser records, counted from the
// cleared pending_edits.
TEST(EditorKeys, UndoAndRedo) {
    EditorState state = editor("", {0, 0});
    state.apply_key(typed("a"));
    state.apply_key(typed("b"));
    state.pending_edits.clear();
    const std::uint64_t version = state.version;
    EXPECT_EQ(state.apply_key(chr("z", kCtrl)), K::Edited);
    EXPECT_EQ(state.text(), "");
    EXPECT_EQ(state.apply_key(chr("z", kCtrl)), K::Ignored);
    EXPECT_EQ(state.apply_key(chr("Z", kCtrlShift)), K::Edited);
    EXPECT_EQ(state.text(), "ab");
    EXPECT_EQ(state.apply_key(chr("z", kMeta)), K::Edited);
    EXPECT_EQ(state.apply_key(chr("y", kCtrl)), K::Edited);
    EXPECT_EQ(state.apply_key(chr("y", kCtrl)), K::Ignored);
    EXPECT_EQ(state.text(), "ab");
    EXPECT_EQ(state.version, version + 4);
    EXPECT_EQ(state.pending_edits.size(), 4u);
}

// Starting from {5, 1}, the second command + alt + ArrowUp does not leave a cursor at {3, 1}: one
// extra remains, at {4, 1}.
TEST(EditorKeys, CursorAboveTwiceLeavesOneExtraCursor) {
    EditorState state = editor("0\n1\n2\n3\n4\n5", {5, 1});
    state.apply_key(named(NamedKey::ArrowUp, kCtrlAlt));
    state.apply_key(named(NamedKey::ArrowUp, kCtrlAlt));
    ASSERT_EQ(state.extra_cursors.size(), 1u);
    EXPECT_EQ(state.extra_cursors[0].caret(), (Position{4, 1}));
}

// Delete at three carets pushes one undo entry per cursor. Still, a single command + z restores
// all three lines and puts every caret back at column 1 in its original order, with the primary
// first.
TEST(EditorKeys, ThreeCursorEditUndoesAsOneStep) {
    EditorState state = editor("aa\nbb\ncc", {1, 1});
    state.add_cursor_at(0, 1);
    state.add_cursor_at(2, 1);
    ASSERT_EQ(state.apply_key(named(NamedKey::Delete)), K::Edited);
    EXPECT_EQ(state.text(), "a\nb\nc");
    ASSERT_EQ(state.undo.undo_len(), 3u) << "each cursor's edit is an entry of its own";
    ASSERT_EQ(state.apply_key(chr("z", kCtrl)), K::Edited);
    EXPECT_EQ(state.text(), "aa\nbb\ncc");
    EXPECT_EQ(state.cursor.caret(), (Position{1, 1}));
    ASSERT_EQ(state.extra_cursors.size(), 2u);
    EXPECT_EQ(state.extra_cursors[0].caret(), (Position{0, 1}));
    EXPECT_EQ(state.extra_cursors[1].caret(), (Position{2, 1}));
}

TEST(EditorKeys, CaretsStepOffGuardLinesTheWayTheLineMoved) {
    struct Case {
        const char* name;
        std::vector<std::size_t> guards;
        std::size_t line;
        input::KeyEvent key;
        std::size_t expected;
        bool selection = false;
    };
    const Case cases[] = {
        {"down onto a guard continues down", {2}, 1, named(NamedKey::ArrowDown), 3},
        {"down with nothing free below goes up", {3, 4}, 2, named(NamedKey::ArrowDown), 2},
        {"up onto a guard continues up", {2}, 3, named(NamedKey::ArrowUp), 1},
        {"same line counts as down", {1}, 1, named(NamedKey::ArrowRight), 2},
        {"no snapping with a selection", {2}, 1, named(NamedKey::ArrowDown, kShift), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state = editor("l0\nl1\nl2\nl3\nl4", {c.line, 0});
        state.set_guard_lines(c.guards);
        // Every case moves a caret, so none may be Ignored.
        ASSERT_NE(state.apply_key(c.key), K::Ignored);
        EXPECT_EQ(state.cursor.line, c.expected);
        EXPECT_EQ(state.cursor.has_selection(), c.selection);
    }
}

// The records a key queues, applied in order to the old text, give the new
// text, and their points count rows by LF and columns in bytes.
TEST(EditorKeys, QueuedParserRecordsReplayTheEdits) {
    struct Point {
        std::size_t row, column;
    };
    // Turns a byte offset into a point the way the records count: the row is the number of LFs
    // before the byte, and the column is bytes since the last LF, so a lone CR starts no row. In
    // "a\r\nb", byte 3 is row 1, column 0, and byte 2 is row 0, column 2.
    const auto point_at = [](const std::string& text, std::size_t byte) {
        // Searching from byte - 1 ignores an LF at the byte itself; byte 0 has no earlier LF, so
        // its column is the byte.
        const std::size_t lf = byte == 0 ? std::string::npos : text.rfind('\n', byte - 1);
        return Point{static_cast<std::size_t>(std::count(text.begin(), text.begin() + byte, '\n')),
                     lf == std::string::npos ? byte : byte - lf - 1};
    };
    const auto expect_point = [](TSPoint got, Point want) {
        EXPECT_EQ(got.row, want.row);
        EXPECT_EQ(got.column, want.column);
    };
    // The key mix covers typing (multibyte and pair-making text), Enter, the deletions, indent and
    // dedent, moves, adding a cursor, Escape, undo/redo and the clipboard commands, so records
    // from each of these edit paths get replayed.
    const std::vector<input::KeyEvent> keys = {
        typed("x"),
        typed("\u00e9"),
        typed("\u4e2d("),
        typed("("),
        typed("\""),
        named(NamedKey::Enter),
        named(NamedKey::Backspace),
        named(NamedKey::Delete),
        named(NamedKey::Backspace, kCtrl),
        named(NamedKey::Tab),
        named(NamedKey::Tab, kShift),
        named(NamedKey::ArrowLeft, kShift),
        named(NamedKey::ArrowRight),
        named(NamedKey::ArrowDown),
        named(NamedKey::ArrowUp, kCtrlAlt),
        named(NamedKey::Escape),
        chr("z", kCtrl),
        chr("y", kCtrl),
        chr("x", kCtrl),
        chr("v", kCtrl),
        chr("/", kCtrl),
    };
    // A fixed seed makes the 60 rounds of 25 keys repeatable.
    std::mt19937 rng(3838);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The start text mixes CR LF, a lone CR, multibyte characters and indentation, so byte
        // columns differ from character columns and CR-only breaks do not count as rows.
        EditorState state = editor("a\u00f1\r\nb\u4e2d\rc\n\r\n  d\u00e9f\n", {0, 0});
        state.set_caret_at(std::uniform_int_distribution<std::size_t>(0, 5)(rng), 1);
        clipboard::MemClipboard clipboard;
        // The pasted text holds CR LF and a two-byte character, so paste records span rows and
        // multibyte columns.
        clipboard.set("p\r\n\u00e9");
        for (int step = 0; step < 25; ++step) {
            const input::KeyEvent& key =
                keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng)];
            const std::string before = state.text();
            // Cleared before each key so that records holds only that key's records.
            state.pending_edits.clear();
            state.apply_key_with_clipboard(key, clipboard);
            const std::string after = state.text();
            const std::vector<TSInputEdit>& records = state.pending_edits;
            std::string copy = before;
            // Records are applied in order to copy. Each replaces its old range with its new
            // bytes, taken from the final text at the spot that later records shifted them to.
            for (std::size_t k = 0; k < records.size(); ++k) {
                const TSInputEdit& r = records[k];
                // Where record k's new bytes sit in the final text.
                std::size_t at = r.start_byte;
                const std::size_t length = r.new_end_byte - r.start_byte;
                // A later record ending at or before these bytes shifts them by its size change.
                // One starting inside them, or any later record past an empty insertion, pulls the
                // spot back to that record's start.
                for (std::size_t j = k + 1; j < records.size(); ++j) {
                    if (records[j].old_end_byte <= at)
                        at = at + records[j].new_end_byte - records[j].old_end_byte;
                    else if (records[j].start_byte < at + length || length == 0)
                        at = std::min<std::size_t>(at, records[j].start_byte);
                }
                // The old end must fall inside the text as replayed so far, showing that each
                // record is stated against the text its predecessors left.
                ASSERT_LE(r.old_end_byte, copy.size());
                expect_point(r.start_point, point_at(copy, r.start_byte));
                expect_point(r.old_end_point, point_at(copy, r.old_end_byte));
                copy = copy.substr(0, r.start_byte) + after.substr(at, length) + copy.substr(r.old_end_byte);
                // new_end_point names a point in the text after this record, so it is checked on
                // the updated copy.
                expect_point(r.new_end_point, point_at(copy, r.new_end_byte));
            }
            // The replay must rebuild exactly the text the editor now shows.
            ASSERT_EQ(copy, after);
        }
    }
}

}  // namespace
}  // namespace vossmer::editor
