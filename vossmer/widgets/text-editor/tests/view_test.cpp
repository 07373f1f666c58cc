/*
 * Tests of the editor's view helpers: the default palette, alpha fading, cutting spans and
 * byte-indexed coloured runs down to one wrapped row, the window over a wrapped or folded layout,
 * and indent-guide depth. The helpers `row` and `editor` build row addresses and states. `wrapped`
 * gives a fixed six-row layout that the window test reads. Expected values are traced by hand from
 * the inputs.
 */
#include "vossmer-text-editor/view.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

using text::RunBrush;
// Marks "no end" for `row`; the largest size_t cannot collide with a real end column.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// A row of `line` from column `start`; without `end` the row runs to the line's end (`fin` empty),
// like the last row of a wrapped line.
DireccionFila row(std::size_t line, std::size_t start, std::size_t end = kNone) {
    return {.linea = line, .inicio = start, .fin = end == kNone ? std::nullopt : std::optional(end)};
}

EditorState editor(std::string_view text) {
    EditorState state;
    state.set_text(text);
    return state;
}

TEST(EditorView, DefaultPalette) {
    const EditorPalette palette;
    // Channels are written as 8-bit values over 255, the same form the palette is compared in.
    EXPECT_EQ(palette.colores[0], (RunBrush{16 / 255.0f, 20 / 255.0f, 28 / 255.0f, 1}));
    EXPECT_EQ(palette.colores[7], (RunBrush{110 / 255.0f, 140 / 255.0f, 220 / 255.0f, 1}));
    EXPECT_EQ(palette.colores[13], (RunBrush{140 / 255.0f, 152 / 255.0f, 170 / 255.0f, 1}));
    // Every entry must be opaque.
    for (const RunBrush& c : palette.colores)
        EXPECT_EQ(c.a, 1.0f);
}

TEST(EditorView, Faded) {
    struct Case {
        const char* name;
        RunBrush color;
        float factor;
        RunBrush expected;
    };
    const float q77 = 77 / 255.0f;
    // The second case traces 0.3 × 255 = 76.5, expected as 77/255, and alpha 1 is kept because the
    // factor 2 is taken as 1.
    const Case cases[] = {
        {"half of opaque white", {1, 1, 1, 1}, 0.5f, {1, 1, 1, 127 / 255.0f}},
        {"a factor above 1 counts as 1; components quantised", {0.3f, 0, 1, 1}, 2.0f, {q77, 0, 1, 1}},
        {"a negative factor gives alpha 0", {1, 1, 1, 1}, -1.0f, {1, 1, 1, 0}},
        {"NaN gives alpha 0", {1, 1, 1, 1}, std::numeric_limits<float>::quiet_NaN(), {1, 1, 1, 0}},
        {"components out of range are clamped",
         {2, -1, 0.5f, 0.5f},
         1.0f,
         {1, 0, 128 / 255.0f, 128 / 255.0f}},
    };
    for (const Case& c : cases) {
        // Names the failing case in the failure output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faded(c.color, c.factor), c.expected);
    }
}

TEST(EditorView, CuttingToARow) {
    const std::vector<Span> spans = {
        {0, 3, SpanKind::Keyword}, {3, 10, SpanKind::Plain}, {10, 20, SpanKind::String}};
    // A row from column 0 with no end covers the whole line, so the result borrows the input list
    // instead of building a new one.
    const DeFila<Span> whole = spans_de_fila(spans, row(4, 0));
    EXPECT_TRUE(whole.es_prestada());
    EXPECT_EQ(whole.elementos().data(), spans.data()) << "a line of one row hands back its own list";

    // Row [8, 16): [3, 10) clips to [8, 10), shifted by 8 to [0, 2); [10, 20) clips to [10, 16),
    // giving [2, 8); the keyword [0, 3) ends before 8 and is dropped.
    const DeFila<Span> middle = spans_de_fila(spans, row(4, 8, 16));
    EXPECT_FALSE(middle.es_prestada());
    EXPECT_EQ(std::vector<Span>(middle.elementos().begin(), middle.elementos().end()),
              (std::vector<Span>{{0, 2, SpanKind::Plain}, {2, 8, SpanKind::String}}));
    // subspan(1, 1) holds only the [3, 10) span.
    const DeFila<Span> tail = spans_de_fila(std::span(spans).subspan(1, 1), row(4, 16));
    EXPECT_TRUE(tail.elementos().empty()) << "[3, 10) does not reach a row from 16";
    // Row [0, 8) keeps [0, 3) and [3, 8); [10, 20) starts past 8.
    const DeFila<Span> first = spans_de_fila(spans, row(4, 0, 8));
    EXPECT_EQ(first.elementos().size(), 2u) << "a row from 0 with an end is cut";

    const std::vector<StyledSpan> styled = {{.texto = "x",
                                             .estilo = {1, 2, 3, 4},
                                             .start = 3,
                                             .end = 12,
                                             .fondo = std::array<std::uint32_t, 4>{5, 6, 7, 8},
                                             .subrayado = std::nullopt,
                                             .peso = 700,
                                             .banderas = 3}};
    // [3, 12) clipped to [8, 12), then shifted by 8 to [0, 4).
    const DeFila<StyledSpan> cut = styled_de_fila(styled, row(0, 8, 16));
    ASSERT_EQ(cut.elementos().size(), 1u);
    StyledSpan expected = styled[0];
    expected.start = 0;
    expected.end = 4;
    EXPECT_EQ(cut.elementos()[0], expected) << "every other field carried over";
    EXPECT_TRUE(styled_de_fila(styled, row(0, 0)).es_prestada());
}

TEST(EditorView, ByteRunsOfARow) {
    const RunBrush red{1, 0, 0, 1};
    const RunBrush blue{0, 0, 1, 1};
    // The two runs are byte ranges and overlap at byte 6.
    const std::vector<text::ColoredRun> runs = {{0, 7, red}, {6, 20, blue}};
    // "ñ" takes two bytes: column 4 is byte 5, column 8 byte 9; the line has 10 bytes.
    const std::string_view line = "ñabcdefgh\n";
    struct Case {
        const char* name;
        DireccionFila at;
        std::vector<text::ColoredRun> expected;
    };
    // Middle row = bytes [5, 9): red [0, 7) clips to [5, 7), giving [0, 2); blue clips to [6, 9),
    // giving [1, 4). Last row = bytes from 9, blue gives [0, 1). First row = bytes [0, 5): only
    // red, [0, 5).
    const Case cases[] = {
        {"a middle row, shifted by bytes", row(0, 4, 8), {{0, 2, red}, {1, 4, blue}}},
        {"the last row is clipped at the line's end", row(0, 8), {{0, 1, blue}}},
        {"the first row", row(0, 0, 4), {{0, 5, red}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeFila<text::ColoredRun> cut = runs_de_fila(runs, line, c.at);
        EXPECT_EQ(std::vector<text::ColoredRun>(cut.elementos().begin(), cut.elementos().end()), c.expected);
    }
    EXPECT_EQ(runs_de_fila(runs, line, row(0, 0)).elementos().data(), runs.data());
}

// 95 px wraps at 10 columns. Rows: 0 (0, 0-10), 1 (0, 10-20), 2 (0, 20-),
// 3 (1, 0-), 4 (2, 0-10), 5 (2, 10-).
EditorState wrapped() {
    // The 25-character first line wraps into rows [0, 10), [10, 20) and [20, 25).
    EditorState state = editor("0123456789abcdefghij01234\nshort\naaaa bbbb cccc dddd");
    state.set_ajuste(true);
    state.preparar_ajuste(95, MetricasEditor{});
    return state;
}

TEST(EditorView, WindowPieces) {
    const EditorState state = wrapped();
    const Disposicion layout = state.disposicion(MetricasEditor{});
    const Ventana all{.disposicion = layout, .primera_fila = 0, .filas = 6};
    // [15, 23) crosses the break at 20: row 1 (from 10) gets 5–10, row 2 gets 0–3. The flag is set
    // on pieces in a line's open-ended last row.
    EXPECT_EQ(all.tramos(0, 15, 23), (std::vector<Tramo>{{1, 5, 10, false}, {2, 0, 3, true}}))
        << "a range across a wrap break";
    EXPECT_EQ(all.tramos(0, 2, 5), (std::vector<Tramo>{{0, 2, 5, false}}));
    EXPECT_EQ(all.tramos(1, 0, 50), (std::vector<Tramo>{{3, 0, 50, true}}));
    // An empty range gives no pieces.
    EXPECT_TRUE(all.tramos(0, 5, 5).empty());
    EXPECT_TRUE(all.tramos(7, 0, 5).empty()) << "past the text";

    const Ventana scrolled{.disposicion = layout, .primera_fila = 2, .filas = 2};
    // The window holds rows 2–3, so row 1's piece is dropped and row 2 becomes window row 0.
    EXPECT_EQ(scrolled.tramos(0, 15, 23), (std::vector<Tramo>{{0, 0, 3, true}})) << "rows out of the window";
    EXPECT_EQ(scrolled.rango_lineas(), (std::pair<std::size_t, std::size_t>{0, 1}));
    EXPECT_EQ(scrolled.fila_de(1), row(1, 0));
    EXPECT_EQ(scrolled.linea_de(0), 0u);
    // Column 22 lies in row 2 ([20, 25)), which is window row 0, at 22 − 20 = 2.
    EXPECT_EQ(scrolled.ubicar(0, 22), (EnVentana{0, 2}));
    EXPECT_EQ(scrolled.ubicar(0, 5), std::nullopt) << "above the window";
    EXPECT_EQ(scrolled.ubicar(2, 0), std::nullopt) << "below the window";
    EXPECT_EQ((Ventana{.disposicion = layout, .primera_fila = 3, .filas = 0}).rango_lineas(),
              (std::pair<std::size_t, std::size_t>{0, 0}));

    EditorState folded = editor("a\n b\n c\nd");
    ASSERT_TRUE(folded.alternar_pliegue(0));
    const Disposicion hidden = folded.disposicion(MetricasEditor{});
    const Ventana window{.disposicion = hidden, .primera_fila = 0, .filas = 5};
    EXPECT_TRUE(window.tramos(1, 0, 2).empty()) << "a folded line";
    EXPECT_EQ(window.ubicar(2, 1), std::nullopt);
    EXPECT_EQ(window.ubicar(3, 1), (EnVentana{1, 1}));
    EXPECT_EQ(window.rango_lineas(), (std::pair<std::size_t, std::size_t>{0, 3}));
}

TEST(EditorView, IndentGuides) {
    // A line indented 4 followed by 71 empty lines.
    std::string text = "    x\n";
    for (int i = 0; i < 70; ++i)
        text += "\n";
    const EditorState state = editor(text);
    struct Case {
        const char* name;
        std::size_t line;
        std::size_t indentation;
    };
    const Case cases[] = {
        {"a line's own", 0, 4},    {"a blank line below it", 1, 4}, {"64 lines below", 64, 4},
        {"65 lines below", 65, 0}, {"past the text", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sangria_efectiva(state, c.line), c.indentation);
    }
    // The tab counts as 4 here, plus two spaces gives 6.
    EXPECT_EQ(sangria_efectiva(editor("\t  x\n\n"), 1), 6u) << "a tab and two spaces";
    // The form feed stops the indentation, so only the two spaces count.
    EXPECT_EQ(sangria_efectiva(editor("  \fx\n"), 0), 2u) << "a form feed is content";
}

}  // namespace
}  // namespace vossmer::editor
