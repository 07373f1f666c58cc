// Soft wrap: the wrap map kept in the state, the row layout of the moment and
// the cursor moves by visual rows.

#include <limits>

#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {

namespace {

// With Extend::no any selection is dropped; otherwise the anchor is set to the caret only when
// none exists, so a selection being extended keeps its start.
void begin_move(Cursor& c, Extend extend) {
    if (extend == Extend::no) {
        c.anchor.reset();
        return;
    }
    if (!c.anchor) c.anchor = c.caret();
}

// The row `n` rows away from `r`, within [0, last].
std::size_t row_after(std::size_t r, long n, std::size_t last) {
    if (n >= 0) {
        const auto up = static_cast<std::size_t>(n);
        return last - r < up ? last : r + up;
    }
    const std::size_t down = static_cast<std::size_t>(-(n + 1)) + 1;
    return r < down ? 0 : r - down;
}

void mover_un_renglon(const Buffer& buffer, const Disposicion& layout, Cursor& c, long n, Extend extend) {
    begin_move(c, extend);
    const std::size_t r = layout.fila_de_pos(c.line, c.col);
    // The preferred column's offset from this row's start, p - e, is carried to the target row:
    // breaks at 40 and 80, p = 45 moving down gives target 85.
    const std::size_t e = layout.linea_de_fila(r).inicio;
    const std::size_t p = c.preferred_col;
    const std::size_t last = layout.filas() - 1;
    // Up from the first visible row goes to the document start, and down from the last goes to the
    // end of the last line, instead of staying put.
    if (n < 0 && r == 0) {
        c.line = c.col = c.preferred_col = 0;
        return;
    }
    if (n > 0 && r == last) {
        c.line = buffer.len_lines() - 1;
        c.col = c.preferred_col = buffer.line_len_chars(c.line);
        return;
    }
    const DireccionFila to = layout.linea_de_fila(row_after(r, n, last));
    const std::size_t target = to.inicio + (p > e ? p - e : 0);
    // On a row ending at a break the caret stops one column before it, since column fin maps to
    // the next row; a line's last row allows its full length. preferred_col keeps the unclamped
    // target.
    const std::size_t limit = to.fin ? std::max(*to.fin - 1, to.inicio) : buffer.line_len_chars(to.linea);
    c.line = to.linea;
    c.col = std::min(target, limit);
    c.preferred_col = target;
}

void borde_de_un_renglon(const Buffer& buffer, const Disposicion& layout, Cursor& c, Borde borde,
                         Extend extend) {
    const DireccionFila row = layout.linea_de_fila(layout.fila_de_pos(c.line, c.col));
    // Home on a row that starts its line and End on a line's last row use move_home and move_end;
    // other rows stop at their own start or one column before their break.
    if (borde == Borde::inicio && row.inicio == 0) {
        c.move_home(buffer, extend);
        return;
    }
    if (borde == Borde::fin && !row.fin) {
        c.move_end(buffer, extend);
        return;
    }
    begin_move(c, extend);
    c.col = borde == Borde::inicio ? row.inicio : std::max(*row.fin - 1, row.inicio);
    c.preferred_col = c.col;
}

}  // namespace

void EditorState::set_ajuste(bool on) {
    if (on == ajuste) return;
    ajuste = on;
    if (on) return;
    // Turning wrap off drops the map and its key, so turning it back on rebuilds them in
    // preparar_ajuste.
    mapa_ajuste.reset();
    clave_ajuste.reset();
}

bool EditorState::alternar_ajuste() {
    set_ajuste(!ajuste);
    return ajuste;
}

void EditorState::preparar_ajuste(float ancho_px, const MetricasEditor& metricas) {
    if (!ajuste) return;
    scroll_x = 0;
    const std::optional<std::size_t> columns = ancho_ajuste_cols(ancho_px, metricas);
    if (!columns) return;
    const ClaveAjuste key{.columns = *columns, .version = version, .line_count = line_count()};
    // Rebuilt only when columns, version or line count change; a text with no long lines stores a
    // null map but still records the key, so it is not rebuilt each call.
    if (clave_ajuste == key) return;
    std::optional<MapaAjuste> map = MapaAjuste::construir(*columns, buffer);
    mapa_ajuste = map ? std::make_shared<const MapaAjuste>(std::move(*map)) : nullptr;
    clave_ajuste = key;
}

Disposicion EditorState::disposicion(const MetricasEditor& metricas) const {
    Disposicion layout = Disposicion::de_lineas(line_count(), metricas.alto_linea).con_ajuste(mapa_ajuste);
    if (plegados.empty()) return layout;
    return layout.con_pliegues(tramos_plegados());
}

bool EditorState::mover_renglones(long rows, Extend extend) {
    if (!ajuste || !mapa_ajuste) return false;
    const Disposicion layout = disposicion(MetricasEditor{});
    mover_un_renglon(buffer, layout, cursor, rows, extend);
    for (Cursor& extra : extra_cursors)
        mover_un_renglon(buffer, layout, extra, rows, extend);
    dedupe_cursors();
    return true;
}

bool EditorState::borde_de_renglon(Borde borde, Extend extend) {
    if (!ajuste || !mapa_ajuste) return false;
    const Disposicion layout = disposicion(MetricasEditor{});
    borde_de_un_renglon(buffer, layout, cursor, borde, extend);
    for (Cursor& extra : extra_cursors)
        borde_de_un_renglon(buffer, layout, extra, borde, extend);
    dedupe_cursors();
    return true;
}

}  // namespace vossmer::editor
