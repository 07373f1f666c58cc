// The field's state over a real editor: events, text operations, copies and
// the masked and single-line rules.

#include <gtest/gtest.h>

#include <suite-base/alloc_counter.hpp>
#include <suite-base/utf8.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-text-input/state.hpp>
#include <vossmer-text-input/view_parts.hpp>

#include "field_fixture.hpp"

namespace vossmer::text_input {
namespace {

using testing::at_ms;
using testing::command;
using testing::field_with;
using testing::named;
using testing::typed;
using testing::x_of_col;

TEST(TextInputStateTest, StartsAsAnEmptySingleLineFieldWithTheFieldOptions) {
    const TextInputState state;
    EXPECT_TRUE(state.is_empty());
    EXPECT_FALSE(state.masked);
    // The default state uses the options of field_options(false). The lines below pin what those
    // options hold.
    EXPECT_EQ(state.editor.options, field_options(false));
    EXPECT_TRUE(state.editor.options.single_line);
    EXPECT_EQ(state.editor.options.comment_prefix, "//");
    EXPECT_EQ(state.editor.options.indent_width, 2u);
    EXPECT_EQ(state.editor.options.page_lines, 12u);
    EXPECT_EQ(state.leer_metricas(), Metricas{});
    // The box width is 0 until a frame paints the field, and that keeps the scroll at 0.
    EXPECT_EQ(state.ancho_caja->load(), 0.0f);
    EXPECT_FALSE(TextInputState::make_multiline().editor.options.single_line);
    EXPECT_TRUE(TextInputState::make_masked().masked);
}

TEST(TextInputStateTest, KeysThatAreNotForTheFieldLeaveItAlone) {
    struct Row {
        const char* what;
        input::KeyEvent key;
        bool used;
        bool edits;
    };
    input::KeyEvent released = typed("x");
    // A release of a key that would otherwise type is still ignored.
    released.released = true;
    // used is what handle_at returns; edits means both the text and the editor version changed.
    // Enter, control characters, line breaks and Ctrl+D are refused by the single-line field, and
    // an arrow is used without editing.
    const Row rows[] = {
        {"a released key", released, false, false},
        {"Enter", named(input::NamedKey::Enter), false, false},
        {"a control character", typed("\x01"), false, false},
        {"a typed line feed", typed("\n"), false, false},
        {"a typed line separator", typed("\u2028"), false, false},
        {"duplicate line", command("d"), false, false},
        {"a caret move", named(input::NamedKey::ArrowLeft), true, false},
        {"a letter", typed("x"), true, true},
    };
    vossmer::clipboard::MemClipboard clip;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TextInputState state = field_with("abc");
        const std::uint64_t version = state.editor.version;
        EXPECT_EQ(state.handle_at(row.key, clip, at_ms(0)), row.used);
        EXPECT_EQ(state.text() != "abc", row.edits);
        // The version must move exactly when the text does, so a consumed key that does not edit
        // leaves it alone.
        EXPECT_EQ(state.editor.version != version, row.edits);
    }
}

TEST(TextInputStateTest, DragPutsTheCaretAtThePressThenExtends) {
    const std::string text = "hello world";
    // The press is at column 2, and step is the distance from there to column 7.
    const float press = x_of_col(text, 2);
    const float step = x_of_col(text, 7) - press;
    TextInputState state = field_with(text);
    vossmer::clipboard::NullClipboard clip;
    EXPECT_TRUE(state.handle_at(PointerDown{press}, clip, at_ms(0)));
    // PointerDrag carries the press x and a movement. The state adds the movement to its running
    // x, so this drag reaches column 7 and selects 2 to 7.
    EXPECT_TRUE(state.handle_at(PointerDrag{press, step}, clip, at_ms(10)));
    EXPECT_TRUE(state.arrastrando);
    EXPECT_EQ(state.editor.cursor.selection_range(state.editor.buffer), (editor::OffsetRange{2, 7}));
    // Back to the press: the same anchor, an empty selection.
    EXPECT_TRUE(state.handle_at(PointerDrag{press, -step}, clip, at_ms(20)));
    EXPECT_FALSE(state.editor.has_selection());
    EXPECT_EQ(state.editor.cursor.col, 2u);

    // A new gesture starts from its own press, dropping the old selection.
    state.editor.select_all();
    state.handle_at(PointerUp{}, clip, at_ms(30));
    // There is no PointerDown after the PointerUp: the drag alone starts a new gesture at its own
    // press (column 5) and reaches column 4. The select_all is dropped, leaving 4 to 5.
    state.handle_at(PointerDrag{x_of_col(text, 5), x_of_col(text, 4) - x_of_col(text, 5)}, clip, at_ms(40));
    EXPECT_EQ(state.editor.cursor.selection_range(state.editor.buffer), (editor::OffsetRange{4, 5}));
}

TEST(TextInputStateTest, PointerUpAndSecondaryClickOnlyEndTheDrag) {
    // Both events return false and leave the cursor, text and arrastre untouched.
    const TextInputEvent events[] = {PointerUp{}, SecondaryClick{300.0f, 200.0f}};
    for (const TextInputEvent& event : events) {
        SCOPED_TRACE(event.index());
        TextInputState state = field_with("hello");
        state.editor.set_caret_at(0, 1);
        state.editor.extend_selection_to(0, 3);
        state.arrastrando = true;
        state.arrastre = {40.0f, 0.0f};
        const editor::Cursor cursor = state.editor.cursor;
        vossmer::clipboard::NullClipboard clip;
        EXPECT_FALSE(state.handle_at(event, clip, at_ms(0)));
        // Only the alternative at variant index 4 is expected to clear arrastrando; the other
        // leaves it set.
        EXPECT_EQ(state.arrastrando, event.index() != 4);
        EXPECT_EQ(state.editor.cursor, cursor);
        EXPECT_EQ(state.text(), "hello");
        EXPECT_EQ(state.arrastre, (std::pair{40.0f, 0.0f}));
    }
}

TEST(TextInputStateTest, QuickClicksSelectTheWordThenTheLine) {
    const std::string text = "uno dos tres";
    TextInputState state = field_with(text);
    const float x = x_of_col(text, 5);
    // Clicks 200 ms apart count as a sequence: the first places the caret at column 5.
    state.pointer_click_at(x, at_ms(0));
    EXPECT_FALSE(state.editor.has_selection());
    EXPECT_EQ(state.editor.cursor.col, 5u);
    state.pointer_click_at(x, at_ms(200));
    // The second click selects the word under the point, columns 4 to 7.
    EXPECT_EQ(state.editor.selected_text(), "dos");
    state.pointer_click_at(x, at_ms(400));
    // The third click selects the whole line.
    EXPECT_EQ(state.editor.selected_text(), text);
    // Through the event too, the press x remembered.
    vossmer::clipboard::NullClipboard clip;
    // 1.6 s after the last click. PointerDown records the press x in arrastre.first but does not
    // set arrastrando; only a drag sets it.
    EXPECT_TRUE(state.handle_at(PointerDown{x}, clip, at_ms(2000)));
    EXPECT_FALSE(state.arrastrando);
    EXPECT_EQ(state.arrastre.first, x);
}

TEST(TextInputStateTest, MaskedFieldShowsAndMapsBullets) {
    TextInputState state = TextInputState::make_masked();
    // Three code points give three bullets, even though ñ takes two bytes.
    state.set_text("pañ");
    EXPECT_EQ(state.display_text(), "•••");
    // Hit testing measures the bullets, not the hidden text.
    EXPECT_EQ(state.col_at_x(x_of_col("•••", 2)), 2u);
    EXPECT_EQ(state.text(), "pañ");
}

TEST(TextInputStateTest, PopTakesAWholeCodePoint) {
    TextInputState empty;
    EXPECT_EQ(empty.pop(), std::nullopt);
    TextInputState state = field_with("señ");
    // pop removes both bytes of ñ and returns the whole code point. On an empty field it returns
    // nullopt.
    EXPECT_EQ(state.pop(), U'ñ');
    EXPECT_EQ(state.text(), "se");
    EXPECT_EQ(state.pop(), U'e');
    EXPECT_EQ(state.text(), "s");
}

TEST(TextInputStateTest, UndoHistoryOfTheTextOperations) {
    struct Row {
        const char* what;
        void (*op)(TextInputState&);
        std::string text;
        std::size_t undo_entries;
        bool bumps;
    };
    // Each row starts from "abc" with one undo entry and "b" selected. push_str and clear leave no
    // undo entries. insertar replaces the selection and keeps its line feed. An empty insertar
    // changes nothing. borrar_seleccion deletes "b".
    const Row rows[] = {
        {"push_str", [](TextInputState& s) { s.push_str("de"); }, "abcde", 0, true},
        {"clear", [](TextInputState& s) { s.clear(); }, "", 0, true},
        {"insertar", [](TextInputState& s) { s.insertar("X\nY"); }, "aX\nYc", 2, true},
        {"insertar nothing", [](TextInputState& s) { s.insertar(""); }, "abc", 1, false},
        {"borrar_seleccion", [](TextInputState& s) { EXPECT_TRUE(s.borrar_seleccion()); }, "ac", 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TextInputState state = field_with("ab");
        // Typing puts the caret at the end and records the single undo entry that the rows start
        // from.
        state.apply_key(typed("c"));  // one undo entry
        state.editor.set_caret_at(0, 1);
        state.editor.extend_selection_to(0, 2);
        const std::uint64_t version = state.editor.version;
        const std::size_t pending = state.editor.pending_edits.size();
        row.op(state);
        EXPECT_EQ(state.text(), row.text);
        EXPECT_EQ(state.editor.undo.undo_len(), row.undo_entries);
        EXPECT_EQ(state.editor.version != version, row.bumps);
        // The rows that add an undo entry also queue exactly one pending edit and bump the version
        // exactly once.
        if (row.undo_entries == 2) {
            EXPECT_EQ(state.editor.pending_edits.size(), pending + 1);
            EXPECT_EQ(state.editor.version, version + 1);
        }
    }
    TextInputState plain = field_with("ab");
    // With no selection, borrar_seleccion returns false and records nothing.
    EXPECT_FALSE(plain.borrar_seleccion());
    EXPECT_EQ(plain.editor.undo.undo_len(), 0u);
}

TEST(TextInputStateTest, FloatTargetIsZeroOnlyUnfocusedAndEmpty) {
    const TextInputState empty;
    const TextInputState full = field_with("a");
    // Returns 0 only when the field is both unfocused and empty; every other case gives 1.
    EXPECT_EQ(float_target(false, empty), 0.0f);
    EXPECT_EQ(float_target(true, empty), 1.0f);
    EXPECT_EQ(float_target(false, full), 1.0f);
    EXPECT_EQ(float_target(true, full), 1.0f);
}

TEST(TextInputStateTest, CopiesShareTheCellsNotTheEditor) {
    TextInputState original = field_with("abc");
    TextInputState copy = original;
    // The editor is copied, so changing the copy's text leaves the original's alone.
    copy.set_text("xyz");
    copy.ancho_caja->store(120.0f);
    copy.scroll_y->store(3.0f);
    copy.marcar_actividad(77);
    copy.set_metricas(Metricas::mono(14.0f));
    // The box width, vertical scroll, activity time and metrics are shared cells, so writes
    // through the copy are seen by the original.
    EXPECT_EQ(original.text(), "abc");
    EXPECT_EQ(original.ancho_caja->load(), 120.0f);
    EXPECT_EQ(original.scroll_y->load(), 3.0f);
    EXPECT_EQ(original.actividad_ms(), 77u);
    EXPECT_EQ(original.leer_metricas(), Metricas::mono(14.0f));
}

TEST(TextInputStateTest, SetMetricasWritesOnlyAChangedRecord) {
    MetricasCell cell;
    // A fresh cell already holds the default Metricas, so storing the default reports no change.
    EXPECT_FALSE(cell.store_if_changed(Metricas{}));
    EXPECT_TRUE(cell.store_if_changed(Metricas::mono(13.0f)));
    EXPECT_FALSE(cell.store_if_changed(Metricas::mono(13.0f)));
    Metricas other_family = Metricas::mono(13.0f);
    other_family.familia = "DejaVu Sans";
    // A change of family alone is enough to count as a change.
    EXPECT_TRUE(cell.store_if_changed(other_family));
    EXPECT_EQ(cell.load(), other_family);
}

TEST(TextInputStateTest, MaskedFieldNeverPutsItsTextOnTheClipboard) {
    struct Row {
        const char* what;
        input::KeyEvent key;
    };
    // Copy and cut, through Ctrl, Ctrl+Shift and Meta, each run on a masked and a plain field
    // holding "secreto", all selected.
    const Row rows[] = {
        {"Ctrl+C", command("c")}, {"Ctrl+Shift+C", command("C")}, {"Meta+C", command("c", true)},
        {"Ctrl+X", command("x")}, {"Meta+X", command("x", true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const bool masked : {true, false}) {
            SCOPED_TRACE(masked ? "masked" : "plain");
            TextInputState state = masked ? TextInputState::make_masked() : TextInputState();
            state.set_text("secreto");
            state.select_all();
            vossmer::clipboard::MemClipboard clip;
            clip.set("antes");
            // A masked field refuses these keys (false) and leaves "antes" on the clipboard. A
            // plain field uses them and puts "secreto" there.
            EXPECT_EQ(state.handle_at(row.key, clip, at_ms(0)), !masked);
            EXPECT_EQ(clip.get(), masked ? "antes" : "secreto");
            if (masked) {
                // Neither key path does anything in a masked field. A refused cut also keeps the
                // text.
                EXPECT_FALSE(state.apply_key_with_clipboard(row.key, clip));
                EXPECT_FALSE(state.apply_key(row.key));
                EXPECT_EQ(state.text(), "secreto");
                EXPECT_EQ(clip.get(), "antes");
            }
        }
    }
    // Paste still works in a masked field.
    TextInputState masked = TextInputState::make_masked();
    vossmer::clipboard::MemClipboard clip;
    clip.set("clave");
    // Paste is not refused by the masking: the clipboard text becomes the field's.
    EXPECT_TRUE(masked.apply_key_with_clipboard(command("v"), clip));
    EXPECT_EQ(masked.text(), "clave");
}

TEST(TextInputStateTest, LineBreaksEnteringTheFieldBecomeSpaces) {
    // Every break character becomes its own space. "\r\n" is two characters, so it turns into the
    // two spaces between c and d. The two-byte U+0085 and the three-byte U+2028 and U+2029 each
    // become a one-byte space.
    const std::string breaks =
        "a\nb\rc\r\nd\x0b"
        "e\x0c"
        "f\u0085g\u2028h\u2029i";
    const std::string spaced = "a b c  d e f g h i";
    vossmer::clipboard::MemClipboard clip;
    clip.set(breaks);
    TextInputState pasted;
    // Paste through handle_at and an IME commit go through the same replacement.
    EXPECT_TRUE(pasted.handle_at(command("v"), clip, at_ms(0)));
    EXPECT_EQ(pasted.text(), spaced);
    TextInputState committed;
    EXPECT_TRUE(committed.handle_at(input::ImeEvent{input::ImeCommit{breaks}}, clip, at_ms(0)));
    EXPECT_EQ(committed.text(), spaced);
    // One line left, so no break reached the editor.
    EXPECT_EQ(committed.editor.line_count(), 1u);
    // A multi-line area keeps them.
    TextInputState area = TextInputState::make_multiline();
    clip.set("a\nb");
    EXPECT_TRUE(area.apply_key_with_clipboard(command("v"), clip));
    // A multi-line area keeps the line feed as it is.
    EXPECT_EQ(area.text(), "a\nb");
}

// Ten megabytes pasted into the field and taken out again by undo: the
// text's line breaks become spaces in one pass over it, and the undo moves
// the pasted text to the redo list instead of copying it.
TEST(TextInputStateTest, ATenMegabytePasteAndItsUndoCopyTheTextOnlyAFewTimes) {
    const std::size_t size = 10'000'000;
    std::string clip_text;
    clip_text.reserve(size);
    for (std::size_t i = 0; clip_text.size() < size; ++i)
        clip_text += i % 80 == 79 ? "\n" : i % 997 == 0 ? "ñ" : "a";
    std::string expected = "ab";
    // Only '\n' occurs as a break in clip_text, so the expected text replaces only that byte.
    for (const char c : clip_text)
        expected += c == '\n' ? ' ' : c;
    vossmer::clipboard::MemClipboard clip;
    clip.set(clip_text);
    TextInputState field = field_with("ab");
    field.ancho_caja->store(240.0f);

    // thread_counts taken before and after measures only the bytes this thread allocates during
    // the paste.
    const auto before_paste = suite::testing::thread_counts();
    ASSERT_TRUE(field.apply_key_with_clipboard(command("v"), clip));
    const auto pasted = suite::testing::thread_counts() - before_paste;
    EXPECT_TRUE(field.text() == expected);
    // The caret column counts characters, not bytes, so the ñ bytes make it smaller than the byte
    // length.
    EXPECT_EQ(field.editor.cursor.col, suite::utf8_char_count(expected));
    // The clipboard's copy, the edit's own, and the rope's leaves with the
    // text joined to the leaf it lands in before it is cut into leaves.
    EXPECT_LT(pasted.bytes_allocated, 5 * size);

    const auto before_undo = suite::testing::thread_counts();
    ASSERT_TRUE(field.apply_key_with_clipboard(command("z"), clip));
    const auto undone = suite::testing::thread_counts() - before_undo;
    EXPECT_EQ(field.text(), "ab");
    EXPECT_EQ(field.editor.cursor.col, 2u);
    // size / 10 is 1 MB, far below the 10 MB that were pasted.
    EXPECT_LT(undone.bytes_allocated, size / 10);

    // Ctrl+Y redoes the paste and brings back the spaced text.
    ASSERT_TRUE(field.apply_key_with_clipboard(command("y"), clip));
    EXPECT_TRUE(field.text() == expected);
}

// Ten megabytes in the field: a key, the look the next frame paints and a
// click measure only the characters shown around the caret, and their
// columns map back to the whole text's.
TEST(TextInputStateTest, ATenMegabyteFieldShowsAndMeasuresOnlyAroundTheCaret) {
    const std::size_t size = 10'000'000;
    std::string text;
    text.reserve(size);
    // One byte per character, so the text is exactly 10 000 000 characters, cycling a to z.
    for (std::size_t i = 0; text.size() < size; ++i)
        text += static_cast<char>('a' + i % 26);
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "plain");
        TextInputState field = masked ? TextInputState::make_masked() : TextInputState();
        field.set_text(text);
        field.ancho_caja->store(240.0f);
        field.editor.set_caret_at(0, size / 2);
        clipboard::NullClipboard clip;
        // Typing Z at the middle moves the caret to size / 2 + 1.
        ASSERT_TRUE(field.handle(typed("Z"), clip));
        const std::size_t caret = size / 2 + 1;
        ASSERT_EQ(field.editor.cursor.col, caret);

        // A focused look with an empty placeholder and the default palette, as the next frame
        // would paint it.
        const FieldLook look = field_look(field, "", true, TextInputPalette{});
        const TextInputState::Shown shown = field.shown_text();
        // The look shows only the window of kShownChars characters that shown_text cuts around the
        // caret.
        EXPECT_EQ(look.display, shown.text);
        EXPECT_EQ(suite::utf8_char_count(look.display), TextInputState::kShownChars);
        // The window's start plus the caret column in the window gives back the caret column in
        // the whole text.
        EXPECT_EQ(shown.start + look.caret_col, caret);
        if (!masked) {
            // Only the plain field can be checked: the character just before the caret is the
            // typed Z. The masked one shows bullets.
            EXPECT_EQ(look.display.substr(look.caret_col - 1, 1), "Z");
        }
        // Even the window is wider than the 240 px box, so it scrolls.
        EXPECT_GT(look.scroll, 0.0f);

        // A click on the caret's place lands on the caret's column.
        const float caret_x = prefix_width(look.display, look.caret_col) - look.scroll + 11.0f;
        EXPECT_EQ(field.col_at_x(caret_x), caret);
    }
}

}  // namespace
}  // namespace vossmer::text_input
