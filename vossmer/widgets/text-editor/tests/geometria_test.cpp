/*
 * Tests the editor's geometry: the monospaced measurer, line breaking and wrap widths, the wrap
 * map, and Disposicion rows with wrapping and folds. It also covers caret moves by visual row,
 * scrolling and the Viewport, pointer resolution and EditorState scrolling. Most cases use
 * kWrapped prepared at 95 px, whose six rows are listed above it. Two randomized tests with fixed
 * seeds check the fast paths against rows built by hand. The last test feeds unusable metrics and
 * sizes through every entry point and checks that indices stay in range and offsets stay finite.
 */
#include "vossmer-text-editor/geometria.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "key_test_support.hpp"
#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

using Breaks = std::vector<std::size_t>;
using Clock = EditorState::Clock;
// NaN and infinity exercise the guards on metrics and sizes.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Stands for "no end" in row() and for a saturated column or width in expectations.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// A state holding `text`, loaded through set_text so the caret starts at the end of the text.
EditorState editor(std::string_view text) {
    EditorState state;
    state.set_text(text);
    return state;
}

// Row of `line` from column `start`; leaving `end` as kNone makes it a line's last row, whose end
// is absent.
DireccionFila row(std::size_t line, std::size_t start, std::size_t end = kNone) {
    return {.linea = line, .inicio = start, .fin = end == kNone ? std::nullopt : std::optional(end)};
}

// 95 px at 7.2 px per character wraps at 10 columns. Rows:
// 0 (0, 0-10), 1 (0, 10-20), 2 (0, 20-), 3 (1, 0-), 4 (2, 0-10), 5 (2, 10-).
constexpr std::string_view kWrapped = "0123456789abcdefghij01234\nshort\naaaa bbbb cccc dddd";
constexpr float kWidth10 = 95;

// Enables soft wrap and builds the wrap map for kWrapped at kWidth10 with default metrics, which
// these tests treat as 7.2 px per column and 16.8 px per row.
EditorState wrapped() {
    EditorState state = editor(kWrapped);
    state.set_ajuste(true);
    state.preparar_ajuste(kWidth10, MetricasEditor{});
    return state;
}

TEST(Geometria, MonospacedMeasurer) {
    const Monoespaciada mono(7.2f);
    // Width counts characters: ñ takes one column like a and b, and a column's x does not depend
    // on the text.
    EXPECT_FLOAT_EQ(mono.ancho("añb"), 3 * 7.2f);
    EXPECT_FLOAT_EQ(mono.x_de_columna("", 4), 4 * 7.2f);
    struct Row {
        float advance;
        float x;
        std::size_t column;
    };
    // Halves round up: 3.6 is half of 7.2 and gives column 1, while 3.5 gives 0. Columns are not
    // clamped to the text, so 720 gives 100. Infinite x saturates to kNone, and negative x, NaN x
    // and unusable advances give 0.
    const Row rows[] = {
        {7.2f, 3.6f, 1},     {7.2f, 3.5f, 0}, {7.2f, 0, 0}, {7.2f, -4, 0}, {7.2f, kNan, 0}, {7.2f, 720, 100},
        {7.2f, kInf, kNone}, {0, 50, 0},      {-1, 50, 0},  {kNan, 50, 0}, {kInf, 50, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "advance " << r.advance << " x " << r.x);
        EXPECT_EQ(Monoespaciada(r.advance).columna_en_x("abc", r.x), r.column);
    }
}

TEST(Geometria, LineBreaks) {
    struct Row {
        const char* name;
        std::string_view text;
        std::size_t columns;
        Breaks breaks;
    };
    // Breaks are the start columns of each later row. With 6 columns, "abcd efgh ijkl" gives the
    // rows "abcd ", "efgh " and "ijkl". A word longer than the width is cut at the width: with 4
    // columns, the row "ab\t" ends at 3 and "cdefg" is then cut at 7.
    const Row rows[] = {
        {"rows end with their space", "abcd efgh ijkl", 6, {5, 10}},
        {"a long word is cut hard", "abcdefghijklmnopqrst", 8, {8, 16}},
        {"a leading space is a row of its own", " abcdefghij", 4, {1, 5, 9}},
        {"the line fits", "abcdef", 6, {}},
        {"a trailing line break is not counted", "abcdef\r\n", 6, {}},
        {"width 0 counts as 1", "abc", 0, {1, 2}},
        {"width 1", "a b", 1, {1, 2}},
        {"characters, not bytes", "ñññ ñññ", 4, {4}},
        {"a tab is whitespace", "ab\tcdefg", 4, {3, 7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(cortes_de_linea(r.text, r.columns), r.breaks);
    }
}

TEST(Geometria, WrapWidthInColumns) {
    // 100 px at 7.2 px per column gives 11 columns, not 100 / 7.2 ≈ 13.9, so the width is not a
    // plain division.
    const auto cols = [](float width, float advance) {
        return ancho_ajuste_cols(width, MetricasEditor{.avance = advance});
    };
    EXPECT_EQ(cols(100, 7.2f), 11u);
    EXPECT_EQ(cols(60, 7.2f), 8u) << "never below 8";
    // A width that is too narrow, an advance that is too small, or an unusable number gives no
    // wrap. An infinite advance is raised to the minimum of 8, and an infinite width saturates to
    // kNone.
    EXPECT_EQ(cols(20, 7.2f), std::nullopt);
    EXPECT_EQ(cols(100, 0.01f), std::nullopt);
    EXPECT_EQ(cols(kNan, 7.2f), std::nullopt);
    EXPECT_EQ(cols(100, kNan), std::nullopt);
    EXPECT_EQ(cols(100, -1), std::nullopt);
    EXPECT_EQ(cols(100, kInf), 8u);
    EXPECT_EQ(cols(kInf, 7.2f), kNone);
}

TEST(Geometria, WrapMap) {
    const Buffer buffer = Buffer::from_str(kWrapped);
    const std::vector<std::size_t> lens = buffer.line_lens();
    const std::optional<MapaAjuste> map = MapaAjuste::construir(10, 3, lens, buffer);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->inicio_linea, (std::vector<std::uint32_t>{0, 3, 4, 6}));
    // cortes holds each row's start column within its line.
    EXPECT_EQ(map->cortes, (std::vector<std::uint32_t>{0, 10, 20, 0, 0, 10}));
    EXPECT_EQ(map->filas(), 6u);
    // No map is built when nothing wraps, or for zero columns or zero lines. cortes_de_linea, by
    // contrast, treats 0 columns as 1.
    EXPECT_EQ(MapaAjuste::construir(25, 3, lens, buffer), std::nullopt) << "every line fits";
    EXPECT_EQ(MapaAjuste::construir(0, 3, lens, buffer), std::nullopt);
    EXPECT_EQ(MapaAjuste::construir(10, 0, lens, buffer), std::nullopt);
}

TEST(Geometria, LayoutOfWrappedRows) {
    const EditorState state = wrapped();
    const Disposicion layout = state.disposicion(MetricasEditor{});
    ASSERT_TRUE(layout.mapa_ajuste);
    EXPECT_EQ(layout.filas(), 6u);
    const DireccionFila rows[] = {row(0, 0, 10), row(0, 10, 20), row(0, 20),
                                  row(1, 0),     row(2, 0, 10),  row(2, 10)};
    for (std::size_t v = 0; v < 6; ++v)
        EXPECT_EQ(layout.linea_de_fila(v), rows[v]) << v;
    EXPECT_EQ(layout.linea_de_fila(99), rows[5]) << "clamped to the last row";
    // Column 19 is the last column of row [10, 20), column 20 starts row 2, and any column past
    // the line stays on its last row.
    EXPECT_EQ(layout.fila_de_pos(0, 19), 1u);
    EXPECT_EQ(layout.fila_de_pos(0, 20), 2u);
    EXPECT_EQ(layout.fila_de_pos(0, 99), 2u);
    EXPECT_EQ(layout.fila_de_pos(9, 0), 4u) << "the line is clamped";
    EXPECT_EQ(layout.fila_de_linea(2), 4u);
    // texto_de_fila cuts by columns and drops the line break.
    EXPECT_EQ(texto_de_fila("0123456789abcdefghij01234\n", rows[1]), "abcdefghij");
    EXPECT_EQ(texto_de_fila("0123456789abcdefghij01234\n", rows[2]), "01234");
    EXPECT_EQ(texto_de_fila("short\r\n", rows[3]), "short");
    EXPECT_EQ(texto_de_fila("añb", row(0, 1, 2)), "ñ");
    EXPECT_EQ(texto_de_fila("ab", row(0, 5, 9)), "") << "clamped to the text";
    // ñ takes two bytes, so column 2 of "añb" is byte 3; a column past the end gives the byte
    // length, 4.
    EXPECT_EQ(byte_de_columna("añb", 2), 3u);
    EXPECT_EQ(byte_de_columna("añb", 7), 4u);
}

TEST(Geometria, LayoutOfFolds) {
    EditorState state = editor("a\n b\n c\nd");
    ASSERT_TRUE(state.alternar_pliegue(0));
    const Disposicion layout = state.disposicion(MetricasEditor{});
    EXPECT_EQ(layout.filas(), 2u);
    EXPECT_EQ(layout.fila_de_pos(2, 1), 0u) << "a hidden position maps to its header's row";
    EXPECT_EQ(layout.linea_de_fila(1), row(3, 0));
    EXPECT_TRUE(layout.esta_oculta(1));
    EXPECT_FALSE(layout.esta_oculta(3));
    EXPECT_EQ(layout.pliegue_que_oculta(2), (LineasOcultas{1, 2}));
    // The height counts visible rows only, and the y of a row past the end is the total height.
    EXPECT_FLOAT_EQ(layout.alto_total(), 2 * 16.8f);
    EXPECT_FLOAT_EQ(layout.y_de(5), 2 * 16.8f);

    EditorState all = editor("a\n b\n c");
    ASSERT_TRUE(all.alternar_pliegue(0));
    EXPECT_EQ(all.disposicion(MetricasEditor{}).filas(), 1u) << "every line but the first hidden";

    struct Case {
        const char* name;
        std::vector<LineasOcultas> given;
        std::vector<LineasOcultas> kept;
    };
    const Case cases[] = {
        {"a range from line 0 is dropped", {{0, 2}}, {}},
        {"a reversed range is dropped", {{5, 3}}, {}},
        {"a range past the text is dropped", {{10, 12}}, {}},
        {"the last line is clamped", {{2, 100}}, {{2, 9}}},
        {"adjacent ranges merge", {{1, 2}, {3, 4}}, {{1, 4}}},
        {"overlapping and unsorted ranges merge", {{6, 7}, {2, 5}, {3, 4}}, {{2, 7}}},
        {"a gap of one line keeps two ranges", {{1, 2}, {4, 5}}, {{1, 2}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Disposicion::de_lineas(10, 16.8f).con_pliegues(c.given).tramos, c.kept);
    }
}

// A wrap map is used only for the line count it was built for.
TEST(Geometria, StaleWrapMap) {
    EditorState state = wrapped();
    // Kept for comparison by pointer: an unchanged key must reuse the same map object.
    const auto built = state.mapa_ajuste;
    ASSERT_TRUE(built);
    state.preparar_ajuste(kWidth10, MetricasEditor{});
    EXPECT_EQ(state.mapa_ajuste, built) << "same key, same map";

    // The added line makes the text 4 lines long while the map was built for 3.
    state.set_text(std::string(kWrapped) + "\nmore");
    EXPECT_EQ(state.mapa_ajuste, built) << "kept until the next preparation";
    const Disposicion layout = state.disposicion(MetricasEditor{});
    EXPECT_FALSE(layout.mapa_ajuste);
    EXPECT_EQ(layout.filas(), 4u) << "rows are lines";
    EXPECT_EQ(Disposicion::linea_de_fg(4, built.get(), 1), row(1, 0)) << "nor through linea_de_fg";
    Disposicion by_hand = Disposicion::de_lineas(4, 16.8f);
    by_hand.mapa_ajuste = built;
    by_hand.reindexar();
    EXPECT_EQ(by_hand.filas(), 4u) << "nor when set by hand";
    EXPECT_EQ(by_hand.fila_de_pos(3, 7), 3u);

    // 10 px gives no wrap width, so no new map is built and the old one stays.
    state.preparar_ajuste(10, MetricasEditor{});
    EXPECT_EQ(state.mapa_ajuste, built) << "a width too small keeps the map";
    state.preparar_ajuste(kWidth10, MetricasEditor{});
    ASSERT_TRUE(state.mapa_ajuste);
    EXPECT_EQ(state.mapa_ajuste->lineas, 4u);
    // The six rows from before, plus one for "more".
    EXPECT_EQ(state.disposicion(MetricasEditor{}).filas(), 7u);

    state.scroll_x = 30;
    state.preparar_ajuste(kWidth10, MetricasEditor{});
    EXPECT_EQ(state.scroll_x, 0) << "wrapped text never scrolls sideways";
    // Toggling soft wrap off returns the new state and discards both the map and its key.
    EXPECT_FALSE(state.alternar_ajuste());
    EXPECT_FALSE(state.mapa_ajuste);
    EXPECT_FALSE(state.clave_ajuste);
}

// The one-pass build agrees with the build from line lengths and line texts,
// whatever the line breaks and however the rope cuts the text into chunks.
TEST(Geometria, WrapMapOnePass) {
    // The pieces mix LF and CRLF with CR, VT, FF, NEL and the Unicode line and paragraph
    // separators, so both builds must agree on what ends a line.
    const std::vector<std::string> pieces = {"abc ",   "ñandú ", "x",           "\t", "\n",
                                             "\r\n",   "\r",     "\v",          "\f", "\u0085",
                                             "\u2028", "\u2029", "wordwordword"};
    std::mt19937 rng(2039);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        // The last 20 rounds build much longer texts than the first 40.
        const int length = round < 40 ? 60 : 3000;
        for (int i = 0; i < length; ++i)
            text += pieces[rng() % pieces.size()];
        const Buffer buffer = Buffer::from_str(text);
        const std::size_t columns = 1 + rng() % 12;
        SCOPED_TRACE(::testing::Message() << "round " << round << " columns " << columns);
        const auto by_lengths =
            MapaAjuste::construir(columns, buffer.len_lines(), buffer.line_lens(), buffer);
        ASSERT_EQ(MapaAjuste::construir(columns, buffer), by_lengths);
        if (!by_lengths) continue;
        for (std::size_t line = 0; line < buffer.len_lines(); ++line) {
            Breaks starts;
            // A line's entries after its first one, which is column 0, are its breaks, and they
            // are compared with cortes_de_linea.
            for (std::uint32_t i = by_lengths->inicio_linea[line] + 1; i < by_lengths->inicio_linea[line + 1];
                 ++i)
                starts.push_back(by_lengths->cortes[i]);
            ASSERT_EQ(starts, cortes_de_linea(buffer.line(line), columns)) << "line " << line;
        }
    }
}

// Rows and positions invert each other, with wrap and folds together, and
// agree with rows counted line by line.
TEST(Geometria, RowsAndPositionsInvertEachOther) {
    std::mt19937 rng(1039);
    const std::vector<std::string> words = {"a", "bb", "ccc", "dddd", "ñañañaña", "xxxxxxxxxxxxxxxxxxx"};
    for (int round = 0; round < 150; ++round) {
        std::string text;
        // The lines are random: one in six is empty, and the rest get 0, 2 or 4 spaces of indent,
        // words separated by spaces or tabs, and a final z.
        const std::size_t line_count = 1 + rng() % 40;
        for (std::size_t i = 0; i < line_count; ++i) {
            if (i > 0) text += '\n';
            if (rng() % 6 == 0) continue;
            text += std::string(rng() % 3 * 2, ' ');
            for (std::size_t w = rng() % 9; w > 0; --w)
                text += words[rng() % words.size()] + (rng() % 5 == 0 ? "\t" : " ");
            text += "z";
        }
        const Buffer buffer = Buffer::from_str(text);
        const std::size_t columns = 1 + rng() % 16;
        const std::vector<std::size_t> lens = buffer.line_lens();
        std::shared_ptr<const MapaAjuste> map;
        if (auto built = MapaAjuste::construir(columns, buffer.len_lines(), lens, buffer))
            map = std::make_shared<const MapaAjuste>(std::move(*built));
        std::vector<LineasOcultas> folds;
        // Each foldable region is folded with a chance of 1 in 3. Nested picks may overlap, and
        // con_pliegues merges them.
        for (const plegado::Region& region : plegado::plegables(buffer))
            if (rng() % 3 == 0) folds.push_back({region.cabecera + 1, region.ultima});
        const Disposicion layout =
            Disposicion::de_lineas(buffer.len_lines(), 16.8f).con_ajuste(map).con_pliegues(folds);

        const auto hidden = [&](std::size_t line) {
            return std::ranges::any_of(
                folds, [&](const LineasOcultas& f) { return f.primera <= line && line <= f.ultima; });
        };
        // Expected rows built by hand: visible lines only, each split at its breaks, with a line's
        // last row having no end.
        std::vector<DireccionFila> expected;
        for (std::size_t line = 0; line < buffer.len_lines(); ++line) {
            if (hidden(line)) continue;
            Breaks starts = {0};
            for (const std::size_t b : cortes_de_linea(buffer.line(line), columns))
                starts.push_back(b);
            for (std::size_t i = 0; i < starts.size(); ++i)
                expected.push_back(row(line, starts[i], i + 1 < starts.size() ? starts[i + 1] : kNone));
        }

        SCOPED_TRACE(::testing::Message() << "round " << round << " columns " << columns);
        ASSERT_EQ(layout.filas(), expected.size());
        for (std::size_t v = 0; v < expected.size(); ++v) {
            const DireccionFila& at = expected[v];
            ASSERT_EQ(layout.linea_de_fila(v), at) << "row " << v;
            // For a line's last row, the check goes three columns past the row's start, which may
            // run beyond the line.
            const std::size_t last_col = at.fin ? *at.fin - 1 : at.inicio + 3;
            for (std::size_t col = at.inicio; col <= last_col; ++col)
                ASSERT_EQ(layout.fila_de_pos(at.linea, col), v) << "line " << at.linea << " col " << col;
        }
        for (std::size_t line = 0; line < buffer.len_lines(); ++line) {
            ASSERT_EQ(layout.esta_oculta(line), hidden(line)) << line;
            if (!hidden(line)) continue;
            // A hidden line's positions belong to the row of the header just above its fold.
            const std::size_t header = layout.pliegue_que_oculta(line)->primera - 1;
            ASSERT_EQ(layout.fila_de_pos(line, 5), layout.fila_de_linea(header)) << line;
        }
    }
}

TEST(Geometria, VisualRowMoves) {
    struct Case {
        const char* name;
        Position caret;
        std::size_t preferred;
        long rows;
        Position after;
        std::size_t preferred_after;
    };
    const Case cases[] = {
        {"down to the next row of the line", {0, 3}, 3, 1, {0, 13}, 13},
        {"onto a shorter row", {0, 18}, 18, 1, {0, 25}, 28},
        {"onto the next line", {0, 22}, 22, 1, {1, 2}, 2},
        {"onto a row with an end, past it", {1, 5}, 12, 1, {2, 9}, 12},
        {"up within a wrapped line", {2, 13}, 13, -1, {2, 3}, 3},
        {"up from the first row", {0, 5}, 5, -1, {0, 0}, 0},
        {"down from the last row", {2, 12}, 12, 1, {2, 19}, 19},
        {"a page past the end stops on the last row", {0, 3}, 3, 12, {2, 13}, 13},
        {"a page past the start stops on row 0", {2, 13}, 13, -12, {0, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state = wrapped();
        state.cursor.set_caret(state.buffer, c.caret.line, c.caret.col);
        state.cursor.preferred_col = c.preferred;
        ASSERT_TRUE(state.mover_renglones(c.rows, Extend::no));
        EXPECT_EQ(state.cursor.caret(), c.after);
        EXPECT_EQ(state.cursor.preferred_col, c.preferred_after);
        EXPECT_FALSE(state.cursor.anchor);
    }

    EditorState state = wrapped();
    state.cursor.set_caret(state.buffer, 0, 3);
    // Two carets on the same first row both move up to (0, 0) and merge; the primary keeps its
    // anchor at (0, 3).
    state.add_cursor_at(0, 4);
    ASSERT_TRUE(state.mover_renglones(-1, Extend::yes));
    EXPECT_EQ(state.cursor.anchor, (Position{0, 3}));
    EXPECT_EQ(state.cursor.caret(), (Position{0, 0}));
    EXPECT_TRUE(state.extra_cursors.empty()) << "both carets met at (0, 0)";

    EditorState off = editor(kWrapped);
    EXPECT_FALSE(off.mover_renglones(1, Extend::no)) << "soft wrap off";
    off.set_ajuste(true);
    // Moving by rows needs both soft wrap and a prepared wrap map; without them these calls return
    // false.
    EXPECT_FALSE(off.mover_renglones(1, Extend::no)) << "no wrap map yet";
    EXPECT_FALSE(off.borde_de_renglon(Borde::fin, Extend::no));
}

TEST(Geometria, RowEdges) {
    struct Case {
        const char* name;
        Position caret;
        Borde edge;
        Position after;
    };
    // End on a row that continues stops at 9, since column 10 belongs to the next row; Home on a
    // later row goes to that row's start. On a line's first or last row, they act as plain Home
    // and End.
    const Case cases[] = {
        {"end of a row that continues: one before the next row", {0, 3}, Borde::fin, {0, 9}},
        {"end of a line's last row is End", {0, 22}, Borde::fin, {0, 25}},
        {"start of a later row", {0, 13}, Borde::inicio, {0, 10}},
        {"start of a line's first row is Home", {2, 3}, Borde::inicio, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorState state = wrapped();
        state.cursor.set_caret(state.buffer, c.caret.line, c.caret.col);
        ASSERT_TRUE(state.borde_de_renglon(c.edge, Extend::no));
        EXPECT_EQ(state.cursor.caret(), c.after);
        EXPECT_EQ(state.cursor.preferred_col, c.after.col);
    }
}

TEST(Geometria, KeysMoveByRowsWithSoftWrap) {
    using namespace testing;
    using input::NamedKey;
    EditorState state = wrapped();
    state.cursor.set_caret(state.buffer, 0, 3);
    // Keys follow rows when text is wrapped: down from (0, 3) lands at offset 3 of row [10, 20),
    // and Shift+End stops at 19 with the anchor left at 13.
    EXPECT_EQ(state.apply_key(named(NamedKey::ArrowDown)), KeyOutcome::Handled);
    EXPECT_EQ(state.cursor.caret(), (Position{0, 13}));
    EXPECT_EQ(state.apply_key(named(NamedKey::End, kShift)), KeyOutcome::Handled);
    EXPECT_EQ(state.cursor.caret(), (Position{0, 19}));
    EXPECT_EQ(state.cursor.anchor, (Position{0, 13}));
    EXPECT_EQ(state.apply_key(named(NamedKey::Home)), KeyOutcome::Handled);
    EXPECT_EQ(state.cursor.caret(), (Position{0, 10}));
    // PageDown from row 1 lands on row 5 at (2, 10), keeping offset 0; ArrowUp then goes to the
    // start of row 4.
    EXPECT_EQ(state.apply_key(named(NamedKey::PageDown)), KeyOutcome::Handled);
    EXPECT_EQ(state.cursor.caret(), (Position{2, 10}));
    EXPECT_EQ(state.apply_key(named(NamedKey::ArrowUp)), KeyOutcome::Handled);
    EXPECT_EQ(state.cursor.caret(), (Position{2, 0}));

    EditorState lines = editor(kWrapped);
    lines.cursor.set_caret(lines.buffer, 0, 3);
    lines.apply_key(named(NamedKey::ArrowDown));
    EXPECT_EQ(lines.cursor.caret(), (Position{1, 3})) << "without soft wrap by lines";
}

// Layout of plain lines at 16.8 px each, with no wrap or folds.
Disposicion lines_layout(std::size_t lines) {
    return Disposicion::de_lineas(lines, 16.8f);
}

TEST(Geometria, ScrollOffsets) {
    const Disposicion one = lines_layout(1);
    EXPECT_EQ(one.filas(), 1u);
    EXPECT_EQ(Viewport::por_lineas(1, {}).max_y(one), 0);
    EXPECT_EQ(Viewport{}.max_y(one), 0);

    const Disposicion layout = lines_layout(100);
    // 33.6 px is exactly two rows of 16.8, so the result is row 2 with no remainder, and x passes
    // through.
    const Desplazamiento at = Desplazamiento::desde_y(33.6f, 4, layout);
    EXPECT_EQ(at, (Desplazamiento{.fila = 2, .dy = 0, .x = 4}));
    EXPECT_FLOAT_EQ(at.y_documento(layout), 33.6f);
    const Desplazamiento loose{.fila = 3, .dy = 20, .x = 0};
    // Normalizing moves whole rows out of dy: 20 px on row 3 becomes row 4 with 3.2 px left over.
    // Rows past the end clamp to 99.
    const Desplazamiento tidy = loose.normalizar(layout);
    EXPECT_EQ(tidy.fila, 4u);
    EXPECT_NEAR(tidy.dy, 3.2f, 1e-4);
    EXPECT_EQ((Desplazamiento{.fila = 500, .dy = 0, .x = 0}).normalizar(layout).fila, 99u);

    Viewport view = Viewport::por_lineas(10, {});
    // Ten rows of 16.8 px give 168 px. The furthest scroll is (100 − 10) × 16.8 = 1512 px, which
    // is row 90.
    EXPECT_FLOAT_EQ(view.alto, 168);
    EXPECT_FLOAT_EQ(view.max_y(layout), 1512);
    const Desplazamiento end = view.desplazar_y(layout, 1e6f);
    EXPECT_EQ(end.fila, 90u);
    EXPECT_NEAR(end.dy, 0, 1e-3);
    view.desplazamiento = {.fila = 3, .dy = 5, .x = 0};
    // Scrolling clamps to 0 at the top, and a NaN delta leaves the offset unchanged.
    EXPECT_EQ(view.desplazar_y(layout, -500), (Desplazamiento{}));
    EXPECT_EQ(view.desplazar_y(layout, kNan), view.desplazamiento);

    EXPECT_EQ(view.filas_completas(layout), 10u);
    // Two more rows than fit are materialized. A height that is zero, negative or NaN falls back
    // to 200 full rows, and a height below one row still counts as one.
    EXPECT_EQ(view.filas_a_materializar(layout), 12u);
    for (const float height : {0.0f, -5.0f, kNan}) {
        view.alto = height;
        EXPECT_EQ(view.filas_completas(layout), 200u);
        EXPECT_EQ(view.filas_a_materializar(layout), 202u);
    }
    view.alto = 5;
    EXPECT_EQ(view.filas_completas(layout), 1u);

    view = Viewport::por_lineas(10, {});
    view.desplazamiento = {.fila = 95, .dy = 0, .x = 0};
    // The visible range ends at the row count. From the loose offset it starts at row 4, ends 12
    // rows later at 16, and draws from 3.2 px above the top.
    EXPECT_EQ(view.rango_visible(layout), (RangoVisible{.primera = 95, .fin = 100, .y = 0}));
    view.desplazamiento = loose;
    const RangoVisible range = view.rango_visible(layout);
    EXPECT_EQ(range.primera, 4u);
    EXPECT_EQ(range.fin, 16u);
    EXPECT_NEAR(range.y, -3.2f, 1e-4);
}

TEST(Geometria, KeepingARowVisible) {
    const Disposicion layout = lines_layout(100);
    Viewport view = Viewport::por_lineas(10, {});
    view.margen_filas = 2;
    view.desplazamiento = {.fila = 20, .dy = 0, .x = 7};
    struct Case {
        const char* name;
        std::size_t row;
        std::size_t top;
    };
    // The view shows rows 20–29 with a margin of 2. Row 10 gives top 8. Row 40 must have two rows
    // below it, so the bottom is 41 + 2 = 43 and the top is 43 − 10 = 33. Row 99 would need more
    // than max_y allows and clamps to 90, and row 1 clamps to 0. x is never changed.
    const Case cases[] = {
        {"inside the view", 25, 20},
        {"above: the row less the margin at the top", 10, 8},
        {"below: its bottom plus the margin at the bottom", 40, 33},
        {"near the end: clamped to max_y", 99, 90},
        {"near the start: clamped to 0", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Desplazamiento to = view.asegurar_fila_visible(layout, c.row);
        EXPECT_EQ(to.fila, c.top);
        EXPECT_NEAR(to.dy, 0, 1e-3);
        EXPECT_EQ(to.x, 7);
    }
}

TEST(Geometria, PointerResolution) {
    EditorState state = wrapped();
    const Viewport view{
        .desplazamiento = {}, .margen_filas = 0, .ancho = kWidth10, .alto = 0, .metricas = {}};
    // Pixel positions of a column and of a row; the extra pixel keeps y inside the row.
    const auto x_of = [](float column) { return Viewport::kOrigenX + column * 7.2f; };
    const auto y_of = [](float row) { return Viewport::kOrigenY + row * 16.8f + 1; };
    struct Case {
        const char* name;
        float x;
        float y;
        Position at;
    };
    // Positions clamp to rows, not to their text. Column 15 of row [10, 20) gives 20, the next
    // row's start, while on row [20, 25), a line's last row, it gives 35, past the line end.
    const Case cases[] = {
        {"a column of a later row", x_of(3), y_of(1), {0, 13}},
        {"above the text: the first visible row", x_of(3), 2, {0, 3}},
        {"left of the text: the row's first column", 0, y_of(1), {0, 10}},
        {"past a wrapped row: the next row's first column", x_of(15), y_of(1), {0, 20}},
        {"past a line's last row: not clamped", x_of(15), y_of(2), {0, 35}},
        {"below the text: the last row", x_of(1), y_of(50), {2, 11}},
        {"not a number", kNan, kNan, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state.pos_en(view, c.x, c.y), c.at);
    }
    Viewport scrolled = view;
    scrolled.desplazamiento = {.fila = 3, .dy = 0, .x = 2 * 7.2f};
    EXPECT_EQ(state.pos_en(scrolled, x_of(1), y_of(0)), (Position{1, 3}));

    state.click_en_at(view, x_of(3), y_of(1), Clock::time_point{});
    EXPECT_EQ(state.cursor.caret(), (Position{0, 13}));
    EXPECT_FALSE(state.cursor.anchor);
    state.reveal_caret = false;
    state.arrastrar_a(view, x_of(30), y_of(5));
    EXPECT_EQ(state.cursor.anchor, (Position{0, 13}));
    EXPECT_EQ(state.cursor.caret(), (Position{2, 19})) << "clamped to the line";
    EXPECT_TRUE(state.reveal_caret);
}

TEST(Geometria, StateScrolling) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line\n";
    EditorState state = editor(text);  // 101 lines
    const std::size_t last = 100;
    struct Case {
        const char* name;
        std::size_t top;
        std::int32_t lines;
        std::size_t after;
    };
    const Case cases[] = {
        {"up past the start", 2, -5, 0},
        {"down", 5, 3, 8},
        {"down past the end", 90, 50, last},
        {"the largest step", 0, std::numeric_limits<std::int32_t>::max(), last},
        {"the smallest step", last, std::numeric_limits<std::int32_t>::min(), 0},
        {"from a stale top row", std::numeric_limits<std::size_t>::max(), -5, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.top_row = c.top;
        state.scroll_dy = 3;
        state.scroll_by(c.lines);
        EXPECT_EQ(state.top_row, c.after);
        EXPECT_EQ(state.scroll_dy, 0);
    }

    state.top_row = 10;
    state.scroll_dy = 2;
    state.cursor.set_caret(state.buffer, 50, 0);
    state.ensure_caret_visible(0);
    EXPECT_EQ(state.top_row, 10u) << "0 lines leaves the scroll alone";
    EXPECT_EQ(state.scroll_dy, 2);
    state.ensure_caret_visible(10);
    EXPECT_EQ(state.top_row, 41u);
    state.ensure_caret_visible(10);
    EXPECT_EQ(state.top_row, 41u);
    state.cursor.set_caret(state.buffer, 5, 0);
    state.ensure_caret_visible(10);
    EXPECT_EQ(state.top_row, 5u);

    const Viewport view = state.viewport({}, 400, 168);
    state.cursor.set_caret(state.buffer, 50, 0);
    state.asegurar_caret_visible(view);
    EXPECT_EQ(state.top_row, 41u);
    // Three rows' worth of pixels up moves the top from 41 to 38.
    state.desplazar_px(state.viewport({}, 400, 168), -16.8f * 3);
    EXPECT_EQ(state.top_row, 38u);
    EXPECT_NEAR(state.scroll_dy, 0, 1e-3);
    state.scroll_x = 12;
    state.desplazar_px(state.viewport({}, 400, 168), kInf);
    EXPECT_EQ(state.top_row, 38u) << "a delta that is not finite changes nothing";
    EXPECT_EQ(state.scroll_x, 12);

    // With folds the caret's row counts visible rows only: line 60 is row 50.
    std::string folded = "a\n";
    for (int i = 0; i < 10; ++i)
        folded += " b\n";
    state.set_text(folded + text);
    ASSERT_TRUE(state.alternar_pliegue(0));
    state.top_row = 0;
    state.cursor.set_caret(state.buffer, 60, 0);
    state.asegurar_caret_visible(state.viewport({}, 400, 168));
    EXPECT_EQ(state.top_row, 41u);
}

// Metrics, sizes and positions that are not usable numbers keep every index
// in range and every stored offset finite.
TEST(Geometria, UnusableNumbers) {
    // Every pair of these values is tried as metric and size: zero, negative, NaN, both infinities
    // and a huge finite value.
    const float values[] = {0, -3, kNan, kInf, -kInf, 1e30f};
    for (const float metric : values) {
        for (const float size : values) {
            SCOPED_TRACE(::testing::Message() << "metric " << metric << " size " << size);
            EditorState state = editor(std::string(kWrapped) + "\n a\n  b\n c");
            state.set_ajuste(true);
            ASSERT_TRUE(state.alternar_pliegue(3));
            const MetricasEditor metrics{.tamano = metric, .alto_linea = metric, .avance = metric};
            Viewport view{.desplazamiento = {.fila = 3, .dy = metric, .x = size},
                          .margen_filas = metric,
                          .ancho = size,
                          .alto = size,
                          .metricas = metrics};
            // Invariants rechecked after each step: the top row is a real row, the scroll offsets
            // are finite and the caret's line exists.
            const auto check = [&](const char* step) {
                SCOPED_TRACE(step);
                EXPECT_LT(state.top_row, state.disposicion(metrics).filas());
                EXPECT_TRUE(std::isfinite(state.scroll_dy));
                EXPECT_TRUE(std::isfinite(state.scroll_x));
                EXPECT_LT(state.cursor.line, state.line_count());
            };
            state.preparar_ajuste(size, metrics);
            state.desplazar_px(view, size);
            check("desplazar_px");
            state.asegurar_caret_visible(view);
            check("asegurar_caret_visible");
            // The view takes the state's current scroll before clicking.
            view.desplazamiento = {.fila = state.top_row, .dy = state.scroll_dy, .x = state.scroll_x};
            state.click_en_at(view, size, size, Clock::time_point{});
            check("click_en_at");
            state.arrastrar_a(view, metric, size);
            check("arrastrar_a");
            const Disposicion layout = state.disposicion(metrics);
            EXPECT_LT(layout.fila_en_y(size), layout.filas());
            const RangoVisible range = view.rango_visible(layout);
            EXPECT_LE(range.fin, layout.filas());
            EXPECT_TRUE(std::isfinite(range.y));
            EXPECT_TRUE(std::isfinite(view.max_y(layout)));
        }
    }
}

}  // namespace
}  // namespace vossmer::editor
