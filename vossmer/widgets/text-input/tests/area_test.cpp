// The multi-line area: soft wrapping, points to positions, moves by visual
// row and its event handler.

#include <limits>

#include <gtest/gtest.h>

#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-text-input/area.hpp>

#include "field_fixture.hpp"

namespace vossmer::text_input {
namespace {

using testing::at_ms;
using testing::named;

// Line and column of the start of the text.
constexpr std::pair<std::size_t, std::size_t> kOrigin{0, 0};

// Turns a usable text width into a box width by adding both side paddings; 0 stays 0, a box with
// no width as before any paint.
TextInputState area_with(std::string text, float available) {
    TextInputState state = TextInputState::make_multiline();
    state.set_text(text);
    const Metricas m;
    state.fijar_ancho_caja(available > 0.0f ? available + m.pad_izq + m.pad_der : 0.0f);
    return state;
}

std::pair<std::size_t, std::size_t> caret(const TextInputState& state) {
    return {state.editor.cursor.line, state.editor.cursor.col};
}

TEST(TextAreaTest, NothingWrapsBeforeTheFirstPaint) {
    const std::string text = "una línea bastante larga para cualquier caja\n\nfin";
    // With no width, each logical line is one row; rows give line, start and end in characters, so
    // the first ends at 44 even though its í takes two bytes, and an empty text still has one row.
    EXPECT_EQ(visual_layout(text, 0.0f, Metricas{}),
              (std::vector<VisualRow>{{0, 0, 44}, {1, 0, 0}, {2, 0, 3}}));
    const TextInputState state = area_with(text, 0.0f);
    EXPECT_EQ(state.renglones_visuales(), 3u);
    EXPECT_EQ(visual_layout("", 300.0f, Metricas{}), (std::vector<VisualRow>{{0, 0, 0}}));
}

TEST(TextAreaTest, ALongWordBreaksWhereItStopsFitting) {
    const Metricas m;
    const std::string word = "abcdefghijklmnopqrstuvwxyz";
    // 1.5 is narrower than any character, which forces one character per row; the other widths
    // fall exactly on, and just past, a character boundary.
    for (const float width : {1.5f, medir_crudo("abcde", m), medir_crudo("abcdefghijkl", m) + 0.5f}) {
        SCOPED_TRACE(width);
        const std::vector<VisualRow> rows = visual_layout(word, width, m);
        std::size_t next = 0;
        for (const VisualRow& row : rows) {
            EXPECT_EQ(row.start, next);
            // A row holds at least one character even when that character does not fit.
            EXPECT_GE(row.end, row.start + 1);
            if (row.end > row.start + 1) {
                EXPECT_LE(seg_width(word, row.start, row.end, m), width);
            }
            // Every row but the last must overflow if one more character were added, so breaks
            // come as late as possible.
            if (row.end < word.size()) {
                EXPECT_GT(seg_width(word, row.start, row.end + 1, m), width);
            }
            next = row.end;
        }
        EXPECT_EQ(next, word.size());
    }
}

TEST(TextAreaTest, TwoWordsOneCharacterTooWide) {
    const Metricas m;
    const std::string text = "abcd efgh";
    // The width fits abcd efg but not the whole text, so the break comes after the space, which
    // stays on the first row.
    const float available = medir_crudo("abcd efg", m);
    TextInputState state = area_with(text, available);
    EXPECT_EQ(state.filas_visuales(m), (std::vector<VisualRow>{{0, 0, 5}, {0, 5, 9}}));
    state.editor.set_caret_at(0, 1);
    EXPECT_TRUE(state.en_primer_renglon_visual());
    // Moving forward goes to the end of the visual row, which is column 4 before the wrapping
    // space, not 5.
    state.move_horizontal_visual(true, editor::Extend::no);
    EXPECT_EQ(caret(state), (std::pair<std::size_t, std::size_t>{0, 4}));
    EXPECT_EQ(state.vrow_del_caret(), 0u);
    state.editor.set_caret_at(0, 6);
    EXPECT_TRUE(state.en_ultimo_renglon_visual());
    state.move_horizontal_visual(true, editor::Extend::no);
    EXPECT_EQ(caret(state), (std::pair<std::size_t, std::size_t>{0, 9}));
    // Moving back with extend goes to the row start at 5, selecting the whole second row.
    state.move_horizontal_visual(false, editor::Extend::yes);
    EXPECT_EQ(caret(state), (std::pair<std::size_t, std::size_t>{0, 5}));
    EXPECT_EQ(state.editor.selected_text(), "efgh");
}

TEST(TextAreaTest, VerticalMovesAtTheEdgesAndAcrossAShortRow) {
    const std::string text = "abcdefghij\nab\nabcdefghij";
    // Width 0 means no wrapping, so each logical line is one visual row.
    TextInputState state = area_with(text, 0.0f);
    vossmer::clipboard::NullClipboard clip;
    state.editor.set_caret_at(0, 4);
    // Up on the first row goes to the very start and drops the goal x.
    EXPECT_TRUE(state.handle_area_at(named(input::NamedKey::ArrowUp), clip, at_ms(0)));
    EXPECT_EQ(caret(state), kOrigin);
    EXPECT_EQ(state.x_preferida, std::nullopt);

    state.editor.set_caret_at(0, 8);
    state.handle_area_at(named(input::NamedKey::ArrowDown), clip, at_ms(0));
    // The short middle line clamps column 8 to its end at 2, and the next Down returns to column 8
    // on the third line because the goal x was kept.
    EXPECT_EQ(caret(state), (std::pair<std::size_t, std::size_t>{1, 2}));
    state.handle_area_at(named(input::NamedKey::ArrowDown), clip, at_ms(0));
    EXPECT_EQ(caret(state), (std::pair<std::size_t, std::size_t>{2, 8}));
    state.handle_area_at(named(input::NamedKey::ArrowDown), clip, at_ms(0));
    // Down on the last row goes to the line end and drops the goal x.
    EXPECT_EQ(caret(state), (std::pair<std::size_t, std::size_t>{2, 10}));
    EXPECT_EQ(state.x_preferida, std::nullopt);

    // Shift extends; any other key forgets the goal x.
    state.editor.set_caret_at(2, 3);
    state.handle_area_at(named(input::NamedKey::ArrowUp, true), clip, at_ms(0));
    EXPECT_EQ(state.editor.selected_text(), "\nabc");
    EXPECT_TRUE(state.x_preferida.has_value());
    state.handle_area_at(named(input::NamedKey::ArrowLeft), clip, at_ms(0));
    EXPECT_EQ(state.x_preferida, std::nullopt);
}

TEST(TextAreaTest, PointsMapToRowsAndColumns) {
    const Metricas m;
    const std::string text = "abcd efgh";
    TextInputState state = area_with(text, medir_crudo("abcd efg", m));
    // After the first character of each row.
    const float x_a = m.pad_izq + seg_width("abcd", 0, 1, m);
    const float x_e = m.pad_izq + seg_width("efgh", 0, 1, m);
    struct Row {
        const char* what;
        float x, y;
        std::pair<std::size_t, std::size_t> at;
    };
    // Points above the text map to the start, points below the last row map to the end, and a NaN
    // point maps to the start.
    const Row rows[] = {
        {"above the top padding", 0.0f, -30.0f, kOrigin},
        {"first row", x_a, m.pad_sup + 2.0f, {0, 1}},
        {"second row", x_e, m.pad_sup + m.alto_linea + 2.0f, {0, 6}},
        {"below the last row", 500.0f, 900.0f, {0, 9}},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), kOrigin},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(state.line_col_at(row.x, row.y), row.at);
    }
    // The vertical scroll moves the rows up.
    state.scroll_y->store(m.alto_linea);
    // With the scroll one line down, a point in the first row hits the second visual row, which
    // begins at column 5.
    EXPECT_EQ(state.line_col_at(x_e, m.pad_sup + 2.0f), (std::pair<std::size_t, std::size_t>{0, 6}));
    // A line height that is not positive maps every point to the first row.
    Metricas flat;
    flat.alto_linea = 0.0f;
    state.set_metricas(flat);
    // With a line height of 0, even y 300 stays on the first row.
    EXPECT_EQ(state.line_col_at(x_a, 300.0f), (std::pair<std::size_t, std::size_t>{0, 1}));

    const TextInputState empty = area_with("", 100.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // In an empty text, every point maps to the start.
        EXPECT_EQ(empty.line_col_at(row.x, row.y), kOrigin);
    }
    EXPECT_EQ(empty.renglones_visuales(), 1u);
}

TEST(TextAreaTest, PointerEventsPlaceAndExtend) {
    const Metricas m;
    const std::string text = "uno\ndos\ntres";
    TextInputState state = area_with(text, 0.0f);
    vossmer::clipboard::NullClipboard clip;
    const float row_y = m.pad_sup + m.alto_linea / 2.0f;
    // A press at the left padding, in the middle of the first row, puts the caret at the start.
    EXPECT_TRUE(state.handle_area_at(AreaPointerDown{m.pad_izq, row_y}, clip, at_ms(0)));
    EXPECT_EQ(caret(state), kOrigin);
    // A drag of one line height down lands at the start of the next line.
    EXPECT_TRUE(state.handle_area_at(AreaPointerDrag{m.pad_izq, row_y, 0.0f, m.alto_linea}, clip, at_ms(10)));
    EXPECT_EQ(caret(state), (std::pair<std::size_t, std::size_t>{1, 0}));
    EXPECT_TRUE(
        state.handle_area_at(AreaPointerDrag{m.pad_izq, row_y, 200.0f, m.alto_linea}, clip, at_ms(20)));
    EXPECT_EQ(state.editor.selected_text(), "uno\ndos\ntres");
    // A release and a secondary click both report not handled.
    EXPECT_FALSE(state.handle_area_at(PointerUp{}, clip, at_ms(30)));
    EXPECT_FALSE(state.arrastrando);
    EXPECT_FALSE(state.handle_area_at(SecondaryClick{1.0f, 2.0f}, clip, at_ms(30)));
    // Enter breaks the line in the area.
    state.editor.set_caret_at(0, 3);
    // Enter inserts a line break because the area is multi-line.
    EXPECT_TRUE(state.handle_area_at(named(input::NamedKey::Enter), clip, at_ms(40)));
    EXPECT_EQ(state.text(), "uno\n\ndos\ntres");
}

TEST(TextAreaTest, ColumnsPerRowAndCharacterWidth) {
    const Metricas m;
    const float zero = medir_crudo("0", m);
    EXPECT_EQ(area_with("abc", 300.0f).avance_en_renglon(), 3u);
    const TextInputState wrapped = area_with("abcd efgh ijkl mnop", zero * 6.5f);
    EXPECT_GT(wrapped.renglones_visuales(), 1u);
    // A width of 6.5 times the width of 0 gives 6 whole columns per row.
    EXPECT_EQ(wrapped.avance_en_renglon(), 6u);
    EXPECT_FLOAT_EQ(wrapped.ancho_caracter(), zero);
    EXPECT_EQ(wrapped.renglones_visuales_de("a"), 1u);
    TextInputState state;
    // Negative and NaN widths are stored as 0.
    state.fijar_ancho_caja(-4.0f);
    EXPECT_EQ(state.ancho_caja->load(), 0.0f);
    state.fijar_ancho_caja(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(state.ancho_caja->load(), 0.0f);
    EXPECT_EQ(nth_line("a\nb", 1), "b");
    // Asking past the last line gives an empty line.
    EXPECT_EQ(nth_line("a\nb", 2), "");
}

TEST(TextAreaTest, CaretRowOfAPosition) {
    const std::vector<VisualRow> rows{{0, 0, 5}, {0, 5, 9}, {1, 0, 0}};
    EXPECT_EQ(caret_vrow(rows, 0, 4), 0u);
    // A column on a wrap boundary belongs to the row that starts there.
    EXPECT_EQ(caret_vrow(rows, 0, 5), 1u);
    EXPECT_EQ(caret_vrow(rows, 0, 9), 1u);
    EXPECT_EQ(caret_vrow(rows, 1, 0), 2u);
    // A line with no row falls back to row 0.
    EXPECT_EQ(caret_vrow(rows, 7, 0), 0u);
}

}  // namespace
}  // namespace vossmer::text_input
