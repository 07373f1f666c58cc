/*
 * Gathers layer statistics reported per tree and prints a summary to stderr about once a second.
 * reportar_capas stamps each report with the clock set through fijar_reloj_sonda_capas, or with
 * steady_clock, and hands it to one shared SondaCapas. Its reportar merges the report into rows
 * keyed by node count under a mutex and returns a summary line once more than 999 ms have passed
 * since the last one.
 */
#include "vossmer-compositor/render/sonda_capas.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <suite-base/utf8.hpp>

namespace vossmer::compositor {

// Active only for a non-null value that is valid UTF-8 and is not exactly "0".
bool sonda_capas_valor_activo(const char* value) {
    if (value == nullptr) return false;
    const std::string_view text(value);
    return suite::is_valid_utf8(text) && text != "0";
}

bool sonda_capas_activa() {
    // Read once, on the first call; later changes to the variable are ignored.
    static const bool activa = sonda_capas_valor_activo(std::getenv("VOSSMER_DEBUG_CAPAS"));
    return activa;
}

std::optional<std::string> SondaCapas::reportar(std::uint64_t profundidad, std::uint64_t imagenes,
                                                std::uint64_t nodos_imagen, std::uint64_t nodos,
                                                Instante ahora) {
    const std::lock_guard lock(mutex_);
    // Trees with the same node count share a row: veces counts them, the image figures add up and
    // the depth keeps the maximum.
    const auto fila = std::ranges::find(formas_, nodos, &Forma::nodos);
    if (fila == formas_.end()) {
        formas_.push_back({nodos, 1, imagenes, nodos_imagen, profundidad});
    } else {
        ++fila->veces;
        fila->imagenes += imagenes;
        fila->nodos_imagen += nodos_imagen;
        fila->profundidad = std::max(fila->profundidad, profundidad);
    }
    pico_ = std::max(pico_, profundidad);
    // The first report fixes the origin that all elapsed times are measured from.
    if (!t0_) t0_ = ahora;
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(ahora - *t0_).count();
    // A time earlier than the origin or the last line clamps to 0. Example: with the last line at
    // 1000 ms, 1999 ms gives 999 and no line, while 2000 ms gives one.
    if (std::max<std::int64_t>(ms - ultimo_ms_, 0) <= 999) return std::nullopt;
    ultimo_ms_ = ms;
    // The sort is stable, so rows seen equally often keep first-seen order. A row prints as e.g.
    // "120n×3 img 2/40 prof 5".
    std::ranges::stable_sort(formas_, [](const Forma& a, const Forma& b) { return a.veces > b.veces; });
    std::string filas;
    for (const Forma& f : formas_) {
        if (!filas.empty()) filas += " | ";
        filas += std::to_string(f.nodos) + "n×" + std::to_string(f.veces) + " img " +
                 std::to_string(f.imagenes) + "/" + std::to_string(f.nodos_imagen) + " prof " +
                 std::to_string(f.profundidad);
    }
    // Rows restart each period; pico_ does not.
    formas_.clear();
    return "vossmer-capas · en 1s por árbol: " + filas + " · pico histórico " + std::to_string(pico_);
}

std::uint64_t SondaCapas::pico() const {
    const std::lock_guard lock(mutex_);
    return pico_;
}

namespace {
std::atomic<RelojSonda> reloj_sonda{nullptr};
}  // namespace

void fijar_reloj_sonda_capas(RelojSonda reloj) {
    reloj_sonda.store(reloj);
}

void reportar_capas(std::uint64_t profundidad, std::uint64_t imagenes, std::uint64_t nodos_imagen,
                    std::uint64_t nodos) {
    // Process-wide: the rows, the peak and the period are shared by every window.
    static SondaCapas sonda;
    const RelojSonda reloj = reloj_sonda.load();
    // A null pointer falls back to steady_clock.
    const SondaCapas::Instante ahora = reloj ? reloj() : std::chrono::steady_clock::now();
    if (auto linea = sonda.reportar(profundidad, imagenes, nodos_imagen, nodos, ahora)) {
        *linea += '\n';
        std::fputs(linea->c_str(), stderr);
    }
}

}  // namespace vossmer::compositor
