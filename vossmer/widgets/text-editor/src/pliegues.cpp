// Folding: which lines head regions, which headers are folded, what they hide,
// and the sticky lines above a line.

#include <algorithm>

#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {

std::vector<plegado::Region> EditorState::plegables() const {
    return plegado::plegables(buffer);
}

std::optional<plegado::Region> EditorState::plegable_en_linea(std::size_t line) const {
    return plegado::plegable_desde(buffer, line);
}

bool EditorState::hay_plegable_en(std::size_t line) const {
    return plegado::hay_plegable_en(buffer, line);
}

// plegados holds folded header lines in ascending order without repeats. alternar_pliegue inserts
// at the lower bound to keep it that way, and this binary search relies on that order.
bool EditorState::esta_plegado(std::size_t line) const {
    return std::ranges::binary_search(plegados, line);
}

// Unfolding always succeeds. Folding needs a foldable region at the line and otherwise returns
// false with nothing changed. After a fold the caret is moved out of any line it now hides.
bool EditorState::alternar_pliegue(std::size_t line) {
    const auto at = std::ranges::lower_bound(plegados, line);
    if (at != plegados.end() && *at == line) {
        plegados.erase(at);
        return true;
    }
    if (!hay_plegable_en(line)) return false;
    plegados.insert(at, line);
    rescatar_caret();
    return true;
}

// Keeps only outermost regions: a region whose header lies at or before the end of the last kept
// one is skipped. For regions 0–5, 1–3 and 7–9, given in that order, the folded headers become 0
// and 7. All earlier folds are replaced.
void EditorState::plegar_todo() {
    std::vector<std::size_t> headers;
    std::optional<std::size_t> last_kept;
    for (const plegado::Region& region : plegables()) {
        if (last_kept && region.cabecera <= *last_kept) continue;
        headers.push_back(region.cabecera);
        last_kept = region.ultima;
    }
    plegados = std::move(headers);
    rescatar_caret();
}

// Each folded header hides the lines after it through its region's last line. A stored header that
// no longer heads a region yields nothing.
std::vector<LineasOcultas> EditorState::tramos_plegados() const {
    std::vector<LineasOcultas> hidden;
    hidden.reserve(plegados.size());
    for (const std::size_t header : plegados)
        if (const auto region = plegable_en_linea(header))
            hidden.push_back({.primera = header + 1, .ultima = region->ultima});
    return hidden;
}

// Unfolds every fold whose hidden lines contain the line, outer ones included. A header is not
// among its own hidden lines, hence header < line.
void EditorState::revelar(std::size_t line) {
    std::erase_if(plegados, [&](std::size_t header) {
        const auto region = plegable_en_linea(header);
        return region && header < line && line <= region->ultima;
    });
}

void EditorState::revelar_caret() {
    revelar(std::min(cursor.line, line_count() - 1));
}

// Builds an unwrapped layout with the current folds only to learn whether the caret's line is
// hidden. A hidden caret goes to column 0 of the line just above the hidden range, then off any
// guard line.
void EditorState::rescatar_caret() {
    const Disposicion layout =
        Disposicion::de_lineas(line_count(), MetricasEditor{}.alto_linea).con_pliegues(tramos_plegados());
    const std::optional<LineasOcultas> hidden =
        layout.pliegue_que_oculta(std::min(cursor.line, line_count() - 1));
    if (!hidden) return;
    cursor.set_caret(buffer, hidden->primera - 1, 0);
    snap_cursor_off_guard(cursor, 0);
}

std::vector<std::size_t> EditorState::lineas_pegajosas(std::size_t line, std::size_t count) const {
    if (count == 0) return {};
    std::vector<std::size_t> chain = plegado::cadena_de_bloques(buffer, line, plegado::kLimitePegajosas);
    // Keeps the last `count` entries: a chain of 5 with count 2 keeps its final two.
    if (chain.size() > count) chain.erase(chain.begin(), chain.end() - static_cast<std::ptrdiff_t>(count));
    return chain;
}

}  // namespace vossmer::editor
