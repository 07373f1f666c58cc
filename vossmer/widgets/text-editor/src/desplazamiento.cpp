// Scrolling the editor's view and resolving pointer positions in pixels
// through soft wrap and folds.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {

namespace {

constexpr float kMinAvance = 0.01f;

// The measurer of pointer resolution: the metrics' advance, at least 0.01
// (NaN counts as 0.01).
Monoespaciada medidor_de(const MetricasEditor& metricas) {
    return Monoespaciada(metricas.avance >= kMinAvance ? metricas.avance : kMinAvance);
}

}  // namespace

Viewport EditorState::viewport(const MetricasEditor& metricas, float ancho, float alto) const {
    return Viewport{.desplazamiento = {.fila = top_row, .dy = scroll_dy, .x = scroll_x},
                    .margen_filas = 0,
                    .ancho = ancho,
                    .alto = alto,
                    .metricas = metricas};
}

void EditorState::desplazar_px(const Viewport& viewport, float delta_px) {
    if (!std::isfinite(delta_px)) return;
    // The wrap map is updated for the viewport's width first, so the scroll is clamped against the
    // rows as they are laid out now.
    preparar_ajuste(viewport.ancho, viewport.metricas);
    const Desplazamiento to = viewport.desplazar_y(disposicion(viewport.metricas), delta_px);
    top_row = to.fila;
    scroll_dy = to.dy;
    // Wrapped text never scrolls sideways.
    scroll_x = ajuste ? 0 : to.x;
}

void EditorState::asegurar_caret_visible(const Viewport& viewport) {
    preparar_ajuste(viewport.ancho, viewport.metricas);
    const Disposicion layout = disposicion(viewport.metricas);
    const Desplazamiento to =
        viewport.asegurar_fila_visible(layout, layout.fila_de_pos(cursor.line, cursor.col));
    top_row = to.fila;
    scroll_dy = to.dy;
    scroll_x = ajuste ? 0 : to.x;
}

void EditorState::ensure_caret_visible(std::size_t visible_lines) {
    if (visible_lines == 0) return;
    const std::size_t last = line_count() - 1;
    const std::size_t line = std::min(cursor.line, last);
    if (line < top_row)
        top_row = line;
    else if (line - top_row >= visible_lines)
        top_row = line + 1 - visible_lines;
    // Clamps a top_row left from a longer text even when the caret is already visible.
    top_row = std::min(top_row, last);
    scroll_dy = 0;
}

void EditorState::scroll_by(std::int32_t lines) {
    // The sum saturates instead of wrapping, then clamps to the text.
    const std::int64_t step = lines;
    std::size_t row = top_row;
    // step is 64-bit so negating INT32_MIN fits; top_row 3 with lines = -5 stops at row 0.
    if (step >= 0)
        row =
            row > SIZE_MAX - static_cast<std::size_t>(step) ? SIZE_MAX : row + static_cast<std::size_t>(step);
    else
        row = row < static_cast<std::size_t>(-step) ? 0 : row - static_cast<std::size_t>(-step);
    top_row = std::min(row, line_count() - 1);
    scroll_dy = 0;
}

void EditorState::click_en(const Viewport& viewport, float x, float y) {
    // Stamps the click with the current time; click_en_at takes the time as an argument so it can
    // be given explicitly.
    click_en_at(viewport, x, y, Clock::now());
}

void EditorState::click_en_at(const Viewport& viewport, float x, float y, Clock::time_point at) {
    const Position pos = resolver_puntero(viewport, x, y);
    register_click_at(pos.line, pos.col, at);
    reveal_caret = true;
}

Position EditorState::pos_en(const Viewport& viewport, float x, float y) const {
    // Const, so it uses the wrap map as it stands; resolver_puntero updates the map for the
    // viewport width first.
    return viewport.pos_en(disposicion(viewport.metricas), *this, medidor_de(viewport.metricas), x, y);
}

void EditorState::arrastrar_a(const Viewport& viewport, float x, float y) {
    const Position pos = resolver_puntero(viewport, x, y);
    extend_selection_to(pos.line, pos.col);
    reveal_caret = true;
}

Position EditorState::resolver_puntero(const Viewport& viewport, float x, float y) {
    preparar_ajuste(viewport.ancho, viewport.metricas);
    return pos_en(viewport, x, y);
}

}  // namespace vossmer::editor
