#pragma once
// The opt-in frame profiler. With VOSSMER_PERF on, every full redraw of the
// main window hands `submit` one `FrameSample`; every N samples one
// "[vossmer-perf] ..." line of means and 95th percentiles goes to standard
// output and collecting starts over. With VOSSMER_BOUNDARY_HINT on, the
// redraw periodically prints the compositor's repaint-boundary suggestions
// through `reportar_boundaries`. Off, the runtime pays one check of `activo`
// per frame and per event callback.

#include <vossmer-ui/diagnostics/alloc.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vossmer::ui::perf {

// Heap activity over the whole frame and over four of its stages.
struct AllocEtapas {
    std::uint64_t frame = 0;
    std::uint64_t view = 0;
    std::uint64_t mount = 0;
    std::uint64_t layout = 0;
    std::uint64_t paint = 0;
    bool operator==(const AllocEtapas&) const = default;
};

// One full redraw: stage durations in microseconds, counters, flags. The
// report's label of each field is in its comment where it differs.
struct FrameSample {
    double view = 0.0;
    double mount = 0.0;
    double layout = 0.0;
    double paint = 0.0;
    double raster = 0.0;
    double gpu = 0.0;
    double over_paint = 0.0;    // over-paint
    double over_texture = 0.0;  // over-tex
    double over_raster = 0.0;   // over-raster
    double submit = 0.0;
    double present = 0.0;
    double acquire = 0.0;
    double between = 0.0;  // entre: end of the previous present to the start of this redraw
    double events = 0.0;   // eventos: time in event callbacks since the previous frame
    double total = 0.0;    // just after the acquire to just after the present
    std::uint64_t nodes = 0;
    // Cumulative hit and miss counts of the repaint cache after this frame.
    std::uint64_t boundary_hits = 0;
    std::uint64_t boundary_misses = 0;
    // Growth of ASIGNACIONES and of BYTES.
    AllocEtapas allocations;
    AllocEtapas bytes;
    bool over_cache_hit = false;   // over-cache
    bool skipped = false;          // salteados
    bool layout_reused = false;    // layout-reuso
    bool mount_recycled = false;   // mount-reciclo
    bool layout_recycled = false;  // layout-reciclo
};

// VOSSMER_PERF: the report period N, empty when the profiler is off. Read once
// per process.
std::optional<std::uint64_t> interval();
// VOSSMER_BOUNDARY_HINT: the hint period K, empty when off.
std::optional<std::uint64_t> boundary_hint();

// The per-frame and per-callback check.
inline bool activo() {
    static const bool on = interval().has_value();
    return on;
}

// Process-wide cells.
inline std::atomic<std::uint64_t> TAM_VIEW{0};  // bytes of one view node value
struct Censo {
    std::atomic<std::uint64_t> vistas{0};
    std::atomic<std::uint64_t> raras{0};  // views with rarely used attributes
};
inline Censo CENSO;
inline std::atomic<bool> CENSO_HECHO{false};  // the census is taken once per process
// Frames presented from the render cache, and frames skipped because the
// surface was occluded; both grow for the life of the process.
inline std::atomic<std::uint64_t> RETENIDOS{0};
inline std::atomic<std::uint64_t> OCLUIDOS{0};
// RETENIDOS and OCLUIDOS at the previous report.
struct Previo {
    std::atomic<std::uint64_t> retenidos{0};
    std::atomic<std::uint64_t> ocluidos{0};
};
inline Previo PREVIO;

// The UI thread's state.
inline thread_local std::vector<FrameSample> BUF;  // keeps its capacity between reports
inline constinit thread_local double OTROS = 0.0;  // µs in event callbacks since last taken
inline thread_local std::optional<std::chrono::steady_clock::time_point> FIN_PREVIO;
inline constinit thread_local std::uint64_t CUADROS_HINT = 0;

void set_censo(std::uint64_t vistas, std::uint64_t raras);
void set_tam_view(std::uint64_t bytes);

// Profiler off: nothing. On: appends to BUF and, once BUF holds N samples,
// reports them and empties BUF.
void submit(const FrameSample& sample);

// Writes the summary line of `samples` (nothing when empty) and moves PREVIO
// to the current RETENIDOS and OCLUIDOS.
void report(std::span<const FrameSample> samples);
// The same line, returned instead of written (PREVIO moves all the same).
[[nodiscard]] std::string linea_report(std::span<const FrameSample> samples);

// The heap counters at the stage boundaries of one frame, marked in order by
// the redraw: after the acquire, after the view, mount, layout and paint
// stages, and after the present.
struct MarcasAlloc {
    alloc::Cuentas inicio, view, mount, layout, paint, fin;

    static alloc::Cuentas ahora() { return alloc::ContadorAlloc::proceso(); }
    // Fills the sample's allocation and byte growths.
    void volcar(FrameSample& sample) const;
};

// Times one event callback into OTROS; started only when the profiler is on.
class CronometroOtros {
  public:
    using Reloj = std::chrono::steady_clock;
    using LeerReloj = Reloj::time_point (*)();

    explicit CronometroOtros(LeerReloj reloj = &Reloj::now)
        : reloj_(reloj), inicio_(activo() ? std::optional(reloj()) : std::nullopt) {}
    ~CronometroOtros() {
        if (inicio_) OTROS += std::chrono::duration<double, std::micro>(reloj_() - *inicio_).count();
    }
    CronometroOtros(const CronometroOtros&) = delete;
    CronometroOtros& operator=(const CronometroOtros&) = delete;

  private:
    LeerReloj reloj_;
    std::optional<Reloj::time_point> inicio_;
};

namespace detail {
// Steps 1 and 2 of a hint: whether this frame prints (switch on, the K-th
// frame since the last one that could).
bool toca_hint();
void escribir_hint(std::size_t sugerencias, std::uint64_t nodos);
void escribir_linea(const std::string& linea);
}  // namespace detail

// The periodic repaint-boundary hint, given the detector's current
// suggestions, `nodos(s)` the node count of one and `describir(s)` its line.
// With the hint switch on, every K-th call with suggestions writes
// "[vossmer] {} subárbol(es) quieto(s), {} nodos que se repintan de gusto —
// poneles .repaint_boundary(clave):" and one line per suggestion; every call
// counts towards K, with or without suggestions.
template <std::ranges::forward_range R, class Nodos, class Describir>
void reportar_boundaries(const R& sugerencias, Nodos&& nodos, Describir&& describir) {
    if (!detail::toca_hint() || std::ranges::empty(sugerencias)) return;
    std::size_t cuantas = 0;
    std::uint64_t suma = 0;
    for (const auto& s : sugerencias) {
        ++cuantas;
        suma += static_cast<std::uint64_t>(nodos(s));
    }
    detail::escribir_hint(cuantas, suma);
    for (const auto& s : sugerencias)
        detail::escribir_linea(describir(s));
}

}  // namespace vossmer::ui::perf
