/*
 * Prepares per-row data for drawing the editor: a default palette, faded brushes, the clipping of
 * a line's color runs and spans to one wrapped row, and Ventana, which maps lines and columns to
 * rows of the visible window through a Disposicion. Clipped results come back as DeFila. A DeFila
 * borrows the input when the row spans the whole line and otherwise owns re-based copies.
 * sangria_efectiva gives a line the width from the nearest line at or above it for which
 * plegado::sangria_de_linea returns one.
 */
#include "vossmer-text-editor/view.hpp"

#include <algorithm>
#include <cmath>

#include "suite-base/saturate.hpp"
#include "vossmer-text-editor-core/plegado.hpp"
#include "vossmer-text-editor/state.hpp"
#include "vossmer-to-raster/to_raster.hpp"

namespace vossmer::editor {

namespace {

// Indent guides look at most this many lines up from a blank line.
constexpr std::size_t kSangriaMaxArriba = 64;

// Maps 0..1 to 0..255 with rounding and clamps out-of-range values; 0.5 gives 128.
std::uint8_t to_8bit(float value) {
    return suite::saturate_cast<std::uint8_t>(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f));
}

// Elements overlapping [row start, row end) clipped to it and re-based to its
// start; the row's end is absent for a line's last row.
template <class T>
DeFila<T> cut_columns(std::span<const T> items, const DireccionFila& fila) {
    if (fila.inicio == 0 && !fila.fin) return DeFila<T>::prestada(items);
    std::vector<T> out;
    for (const T& item : items) {
        // An item [3, 12) on row [10, 20) becomes [0, 2); items that do not overlap the row are
        // dropped.
        const std::size_t lo = std::max(item.start, fila.inicio);
        const std::size_t hi = fila.fin ? std::min(item.end, *fila.fin) : item.end;
        if (lo >= hi) continue;
        T& piece = out.emplace_back(item);
        piece.start = lo - fila.inicio;
        piece.end = hi - fila.inicio;
    }
    return DeFila<T>::propia(std::move(out));
}

}  // namespace

std::array<text::RunBrush, EditorPalette::kSlots> EditorPalette::defecto() {
    constexpr std::uint8_t rgb[kSlots][3] = {
        {16, 20, 28},    {22, 26, 36},    {58, 78, 128},   {18, 22, 30},    {214, 222, 232},
        {140, 152, 170}, {214, 222, 232}, {110, 140, 220}, {54, 64, 86},    {54, 64, 86},
        {220, 110, 110}, {229, 192, 123}, {97, 175, 239},  {140, 152, 170},
    };
    std::array<text::RunBrush, kSlots> out{};
    for (std::size_t i = 0; i < kSlots; ++i)
        out[i] = to_run_brush(raster::Color::rgba8(rgb[i][0], rgb[i][1], rgb[i][2]));
    return out;
}

text::RunBrush faded(text::RunBrush color, float factor) {
    // The factor is clamped to 0..1, with NaN treated as 0. Only alpha is scaled; the color
    // channels are kept.
    const float f = factor > 0 ? std::min(factor, 1.0f) : 0.0f;
    const float alpha = static_cast<float>(to_8bit(color.a)) * f;
    const auto a = suite::saturate_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
    return to_run_brush(raster::Color::rgba8(to_8bit(color.r), to_8bit(color.g), to_8bit(color.b), a));
}

// Runs are measured in bytes and rows in columns, so the row's columns are converted to byte
// offsets in the line without its trailing CR and LF. On "añb", a row of columns [1, 2) covers
// bytes [1, 3).
DeFila<text::ColoredRun> runs_de_fila(std::span<const text::ColoredRun> runs, std::string_view linea,
                                      const DireccionFila& fila) {
    if (fila.inicio == 0 && !fila.fin) return DeFila<text::ColoredRun>::prestada(runs);
    while (!linea.empty() && (linea.back() == '\n' || linea.back() == '\r'))
        linea.remove_suffix(1);
    const std::uint64_t start = byte_de_columna(linea, fila.inicio);
    // A line's last row ends at the stripped line's end, so runs reaching into the line break are
    // cut off.
    const std::uint64_t end = fila.fin ? byte_de_columna(linea, *fila.fin) : linea.size();
    std::vector<text::ColoredRun> out;
    for (const text::ColoredRun& run : runs) {
        const std::uint64_t lo = std::max(run.start, start);
        const std::uint64_t hi = std::min(run.end, end);
        if (lo >= hi) continue;
        out.push_back({.start = lo - start, .end = hi - start, .brush = run.brush});
    }
    return DeFila<text::ColoredRun>::propia(std::move(out));
}

DeFila<Span> spans_de_fila(std::span<const Span> spans, const DireccionFila& fila) {
    return cut_columns(spans, fila);
}

DeFila<StyledSpan> styled_de_fila(std::span<const StyledSpan> spans, const DireccionFila& fila) {
    return cut_columns(spans, fila);
}

// Lines of the window's first and last rows. An empty window gives {0, 0}, and the last row index
// saturates instead of overflowing.
std::pair<std::size_t, std::size_t> Ventana::rango_lineas() const {
    if (filas == 0) return {0, 0};
    const std::size_t last = filas - 1 > SIZE_MAX - primera_fila ? SIZE_MAX : primera_fila + filas - 1;
    return {disposicion.linea_de_fila(primera_fila).linea, disposicion.linea_de_fila(last).linea};
}

// Splits columns [desde, hasta) of a line into one piece per row. Each piece is re-based to its
// row's start and kept only if its row is inside the window; ultimo marks the line's last row.
// Hidden lines and empty ranges give nothing.
std::vector<Tramo> Ventana::tramos(std::size_t linea, std::size_t desde, std::size_t hasta) const {
    if (desde >= hasta || disposicion.esta_oculta(linea)) return {};
    const std::size_t first = disposicion.fila_de_pos(linea, desde);
    const std::size_t last = disposicion.fila_de_pos(linea, hasta - 1);
    std::vector<Tramo> out;
    for (std::size_t r = first; r <= last; ++r) {
        const DireccionFila row = disposicion.linea_de_fila(r);
        // Stops once a row belongs to another line.
        if (row.linea != linea) break;
        const std::size_t lo = std::max(desde, row.inicio);
        const std::size_t hi = row.fin && *row.fin < hasta ? *row.fin : hasta;
        const bool shown = r >= primera_fila && r - primera_fila < filas;
        if (lo < hi && shown)
            out.push_back({.fila = r - primera_fila,
                           .desde = lo - row.inicio,
                           .hasta = hi - row.inicio,
                           .ultimo = !row.fin});
    }
    return out;
}

std::optional<EnVentana> Ventana::ubicar(std::size_t linea, std::size_t columna) const {
    if (disposicion.esta_oculta(linea)) return std::nullopt;
    const std::size_t r = disposicion.fila_de_pos(linea, columna);
    if (r < primera_fila || r - primera_fila >= filas) return std::nullopt;
    const std::size_t start = disposicion.linea_de_fila(r).inicio;
    // The column is relative to the row's start, or 0 if it lies before it.
    return EnVentana{.fila = r - primera_fila, .columna = columna > start ? columna - start : 0};
}

DireccionFila Ventana::fila_de(std::size_t fila) const {
    return disposicion.linea_de_fila(fila > SIZE_MAX - primera_fila ? SIZE_MAX : primera_fila + fila);
}

std::size_t sangria_efectiva(const EditorState& estado, std::size_t linea) {
    const std::size_t lowest = linea < kSangriaMaxArriba ? 0 : linea - kSangriaMaxArriba;
    for (std::size_t at = linea;; --at) {
        if (const std::optional<std::size_t> width = plegado::sangria_de_linea(estado.buffer, at))
            return *width;
        if (at == lowest) return 0;
    }
}

}  // namespace vossmer::editor
