/*
 * Gathers one FrameSample per frame and, every N frames (N taken from VOSSMER_PERF), writes one
 * summary line through hal::aviso. submit buffers samples in BUF until N of them are held, then
 * report turns them into text with linea_report and clears the buffer. linea_report wraps the
 * samples in a Muestras view, computes the mean and 95th percentile of each timing field and
 * counts the flagged frames. It then appends optional sections built from the shared counters
 * CENSO, RETENIDOS, OCLUIDOS and PREVIO and from the allocation counter. set_censo and
 * set_tam_view feed those counters with relaxed stores, MarcasAlloc::volcar fills a sample's
 * per-stage allocation figures, and the detail helpers pace and print repaint-boundary hints.
 */
#include "vossmer-ui/diagnostics/perf.hpp"

#include "suite-base/saturate.hpp"
#include "vossmer-hal/aviso.hpp"
#include "vossmer-ui/diagnostics/switches.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vossmer::ui::perf {

namespace {

// Mean and 95th percentile of one field over the samples.
struct Resumen {
    double media = 0.0;
    double p95 = 0.0;
};

// The samples of one report, with a scratch list for the percentiles.
class Muestras {
  public:
    // Holds only a span, so the caller's samples must outlive the Muestras; linea_report builds it
    // only after rejecting an empty span.
    explicit Muestras(std::span<const FrameSample> samples) : samples_(samples) {}

    double n() const { return static_cast<double>(samples_.size()); }

    // Sums the projected field over every sample and divides by n(); an empty span would give 0/0.
    template <class Campo>
    double media(Campo campo) const {
        double suma = 0.0;
        for (const FrameSample& s : samples_)
            suma += static_cast<double>(campo(s));
        return suma / n();
    }

    // The value at min(⌊0.95 n⌋, n − 1) of the sorted values.
    template <class Campo>
    double p95(Campo campo) {
        // orden_ is reused for each field, and because it is scratch state, p95 and resumen are
        // not const.
        orden_.clear();
        for (const FrameSample& s : samples_)
            orden_.push_back(static_cast<double>(campo(s)));
        std::ranges::sort(orden_);
        // For example, n = 60 gives ⌊57⌋ = 57, the 58th smallest value; n = 10 gives ⌊9.5⌋ = 9,
        // the largest; n = 1 gives 0.
        const std::size_t k = std::min(suite::saturate_cast<std::size_t>(n() * 0.95), samples_.size() - 1);
        return orden_[k];
    }

    template <class Campo>
    Resumen resumen(Campo campo) {
        // media walks the samples, then p95 copies them into orden_ and sorts them; neither result
        // depends on the other.
        return {media(campo), p95(campo)};
    }

    template <class Bandera>
    std::size_t cuantas(Bandera bandera) const {
        // Number of samples for which the flag lambda is true, such as skipped or layout_reused.
        return static_cast<std::size_t>(std::ranges::count_if(samples_, bandera));
    }

    const FrameSample& primera() const { return samples_.front(); }
    const FrameSample& ultima() const { return samples_.back(); }
    std::span<const FrameSample> todas() const { return samples_; }

  private:
    std::span<const FrameSample> samples_;
    std::vector<double> orden_;
};

// Growth of a cumulative counter that never wraps below zero: (160, 100) gives 60, while (5, 8)
// gives 0 instead of a huge unsigned value.
std::uint64_t crecimiento(std::uint64_t ahora, std::uint64_t antes) {
    return ahora > antes ? ahora - antes : 0;
}

// The section is left out when no view has been counted, which also avoids dividing by zero;
// vistas 12 and raras 3 give " rare=3/12(25%)".
std::string parte_rare() {
    const std::uint64_t vistas = CENSO.vistas.load(std::memory_order_relaxed);
    const std::uint64_t raras = CENSO.raras.load(std::memory_order_relaxed);
    if (vistas == 0) return {};
    return fmt::format(" rare={}/{}({:.0f}%)", raras, vistas,
                       static_cast<double>(raras) * 100.0 / static_cast<double>(vistas));
}

// Moves PREVIO in any case.
std::string parte_salteados(const Muestras& m) {
    const std::uint64_t retenidos = RETENIDOS.load(std::memory_order_relaxed);
    const std::uint64_t ocluidos = OCLUIDOS.load(std::memory_order_relaxed);
    // exchange stores the current total as the new baseline and returns the old one, so the next
    // report counts only what grew after this one. For example, retenidos 40 over a PREVIO of 25
    // gives r = 15 and leaves PREVIO at 40.
    const std::uint64_t r = crecimiento(retenidos, PREVIO.retenidos.exchange(retenidos));
    const std::uint64_t o = crecimiento(ocluidos, PREVIO.ocluidos.exchange(ocluidos));
    const std::size_t s = m.cuantas([](const FrameSample& f) { return f.skipped; });
    // The whole section is dropped when no frame was skipped and nothing was retained or occluded.
    if (s == 0 && r == 0 && o == 0) return {};
    return fmt::format(" | salteados {}/{} retenidos {} tapados {}", s, m.todas().size(), r, o);
}

// Cumulative counters: a repaint cache that started over reads as no growth.
std::string parte_boundary(const Muestras& m) {
    // Compares the first and the last sample of the window only, so it measures growth across the
    // report period.
    const std::uint64_t h = crecimiento(m.ultima().boundary_hits, m.primera().boundary_hits);
    const std::uint64_t miss = crecimiento(m.ultima().boundary_misses, m.primera().boundary_misses);
    if (h + miss == 0) return {};
    return fmt::format(" | boundary {} hits / {} miss", h, miss);
}

std::string parte_over(const Muestras& m) {
    const double paint = m.media([](const FrameSample& s) { return s.over_paint; });
    const double tex = m.media([](const FrameSample& s) { return s.over_texture; });
    const double raster = m.media([](const FrameSample& s) { return s.over_raster; });
    const double submit = m.media([](const FrameSample& s) { return s.submit; });
    // The negated comparison also drops the section when any mean is NaN, because a comparison
    // with NaN is false.
    if (!(paint + tex + raster + submit > 0.0)) return {};
    const std::size_t hits = m.cuantas([](const FrameSample& s) { return s.over_cache_hit; });
    return fmt::format(
        " | over-paint {:.0f} over-tex {:.0f} over-raster {:.0f} over-cache {}/{} submit {:.0f}", paint, tex,
        raster, hits, m.todas().size(), submit);
}

std::string parte_alloc(Muestras& m) {
    // A process count of zero is taken to mean that the counting allocator is absent;
    // ContadorAlloc::proceso returns zero counts in that case.
    if (alloc::ContadorAlloc::proceso().asignaciones == 0)
        return " | alloc n/a (--features vossmer-ui/perf-alloc)";
    const auto kb = [](std::uint64_t bytes) { return static_cast<double>(bytes) / 1024.0; };
    const Resumen frame = m.resumen([](const FrameSample& s) { return s.allocations.frame; });
    const double frame_kb = m.media([&](const FrameSample& s) { return kb(s.bytes.frame); });
    const double view = m.media([](const FrameSample& s) { return s.allocations.view; });
    const double view_kb = m.media([&](const FrameSample& s) { return kb(s.bytes.view); });
    const double mount = m.media([](const FrameSample& s) { return s.allocations.mount; });
    const double mount_kb = m.media([&](const FrameSample& s) { return kb(s.bytes.mount); });
    const double layout = m.media([](const FrameSample& s) { return s.allocations.layout; });
    const double layout_kb = m.media([&](const FrameSample& s) { return kb(s.bytes.layout); });
    const double paint = m.media([](const FrameSample& s) { return s.allocations.paint; });
    const double paint_kb = m.media([&](const FrameSample& s) { return kb(s.bytes.paint); });
    // resto is the part of the frame's allocations not attributed to the four stages, clamped at
    // zero. For example, a frame of 120 with stages 30 + 20 + 40 + 10 gives 20.
    const double resto = std::max(frame.media - (view + mount + layout + paint), 0.0);
    const double resto_kb = std::max(frame_kb - (view_kb + mount_kb + layout_kb + paint_kb), 0.0);
    return fmt::format(
        " | alloc {:.0f}/{:.0f} ({:.0f} KB) [view {:.0f}·{:.0f}K mount {:.0f}·{:.0f}K layout "
        "{:.0f}·{:.0f}K paint {:.0f}·{:.0f}K resto {:.0f}·{:.0f}K]",
        frame.media, frame.p95, frame_kb, view, view_kb, mount, mount_kb, layout, layout_kb, paint, paint_kb,
        resto, resto_kb);
}

}  // namespace

std::optional<std::uint64_t> interval() {
    // The function-local static reads the environment once per process. periodo returns nullopt
    // (reporting off) when the variable is unset or "0", and 60 when the value is not a number of
    // at least 2.
    static const std::optional<std::uint64_t> n = switches::periodo(switches::leer("VOSSMER_PERF"), 60);
    return n;
}

std::optional<std::uint64_t> boundary_hint() {
    static const std::optional<std::uint64_t> k =
        switches::periodo(switches::leer("VOSSMER_BOUNDARY_HINT"), 120);
    return k;
}

void set_censo(std::uint64_t vistas, std::uint64_t raras) {
    CENSO.vistas.store(vistas, std::memory_order_relaxed);
    CENSO.raras.store(raras, std::memory_order_relaxed);
}

void set_tam_view(std::uint64_t bytes) {
    TAM_VIEW.store(bytes, std::memory_order_relaxed);
}

void submit(const FrameSample& sample) {
    // With reporting off, samples are not even buffered.
    const auto n = interval();
    if (!n) return;
    BUF.push_back(sample);
    // With N = 60, every 60th sample triggers a report of exactly those 60 samples, after which
    // the buffer starts empty again.
    if (BUF.size() < *n) return;
    report(BUF);
    BUF.clear();
}

std::string linea_report(std::span<const FrameSample> samples) {
    if (samples.empty()) return {};
    Muestras m(samples);
    const Resumen total = m.resumen([](const FrameSample& s) { return s.total; });
    const Resumen view = m.resumen([](const FrameSample& s) { return s.view; });
    const Resumen mount = m.resumen([](const FrameSample& s) { return s.mount; });
    const Resumen layout = m.resumen([](const FrameSample& s) { return s.layout; });
    const Resumen paint = m.resumen([](const FrameSample& s) { return s.paint; });
    const Resumen raster = m.resumen([](const FrameSample& s) { return s.raster; });
    const Resumen gpu = m.resumen([](const FrameSample& s) { return s.gpu; });
    const Resumen present = m.resumen([](const FrameSample& s) { return s.present; });
    const Resumen between = m.resumen([](const FrameSample& s) { return s.between; });
    const Resumen acquire = m.resumen([](const FrameSample& s) { return s.acquire; });
    const double events = m.media([](const FrameSample& s) { return s.events; });
    // The node count is the largest in the window, not a mean.
    const std::uint64_t nodes = std::ranges::max(samples, {}, &FrameSample::nodes).nodes;
    // Time between frames that was not spent handling events, clamped at zero.
    const double idle = std::max(between.media - events, 0.0);
    // Wall time per frame in µs is the sum of the three means, so fps = 10⁶ / wall; a wall of 16
    // 667 µs gives 60.0 fps.
    const double wall = between.media + acquire.media + total.media;
    const double fps = wall > 0.0 ? 1'000'000.0 / wall : 0.0;
    const std::size_t n = samples.size();
    const std::size_t reuso = m.cuantas([](const FrameSample& s) { return s.layout_reused; });
    const std::size_t mount_reciclo = m.cuantas([](const FrameSample& s) { return s.mount_recycled; });
    const std::size_t layout_reciclo = m.cuantas([](const FrameSample& s) { return s.layout_recycled; });

    const std::string rare = parte_rare();
    // parte_salteados advances PREVIO each time it runs, so each report must call it exactly once.
    const std::string salteados = parte_salteados(m);
    const std::string boundary = parte_boundary(m);
    const std::string over = parte_over(m);
    const std::string asignaciones = parte_alloc(m);
    return fmt::format(
        "[vossmer-perf] n={} nodes={} View={}B{} | total {:.0f}/{:.0f} | view {:.0f}/{:.0f} mount "
        "{:.0f}/{:.0f} "
        "layout {:.0f}/{:.0f} paint {:.0f}/{:.0f} raster {:.0f}/{:.0f} gpu {:.0f}/{:.0f} present "
        "{:.0f}/{:.0f} µs "
        "(media/p95) | pared {:.0f} = entre {:.0f}/{:.0f} (eventos {:.0f} + ocio {:.0f}) + acquire "
        "{:.0f}/{:.0f} + "
        "total {:.0f} ⇒ {:.1f} fps | layout-reuso {}/{} mount-reciclo {}/{} layout-reciclo {}/{}{}{}{}{}",
        n, nodes, TAM_VIEW.load(std::memory_order_relaxed), rare, total.media, total.p95, view.media,
        view.p95, mount.media, mount.p95, layout.media, layout.p95, paint.media, paint.p95, raster.media,
        raster.p95, gpu.media, gpu.p95, present.media, present.p95, wall, between.media, between.p95, events,
        idle, acquire.media, acquire.p95, total.media, fps, reuso, n, mount_reciclo, n, layout_reciclo, n,
        salteados, boundary, over, asignaciones);
}

void report(std::span<const FrameSample> samples) {
    if (samples.empty()) return;
    const std::string linea = linea_report(samples);
    hal::aviso::escribir("{}", linea);
}

void MarcasAlloc::volcar(FrameSample& sample) const {
    // The marks are taken in the order inicio, view, mount, layout, paint and fin. Each stage is
    // the difference between consecutive marks, while the frame figure runs from inicio to fin and
    // so also covers work after paint.
    const alloc::Cuentas frame = fin - inicio;
    const alloc::Cuentas etapa_view = view - inicio;
    const alloc::Cuentas etapa_mount = mount - view;
    const alloc::Cuentas etapa_layout = layout - mount;
    const alloc::Cuentas etapa_paint = paint - layout;
    sample.allocations = {frame.asignaciones, etapa_view.asignaciones, etapa_mount.asignaciones,
                          etapa_layout.asignaciones, etapa_paint.asignaciones};
    sample.bytes = {frame.bytes, etapa_view.bytes, etapa_mount.bytes, etapa_layout.bytes, etapa_paint.bytes};
}

namespace detail {

// Counts calls in CUADROS_HINT and returns true once every k calls, resetting the counter: with k
// = 120 it is true on the 120th and the 240th call. It is always false when boundary_hint() is
// nullopt.
bool toca_hint() {
    const auto k = boundary_hint();
    if (!k) return false;
    CUADROS_HINT += 1;
    if (CUADROS_HINT < *k) return false;
    CUADROS_HINT = 0;
    return true;
}

void escribir_hint(std::size_t sugerencias, std::uint64_t nodos) {
    hal::aviso::escribir(
        "[vossmer] {} subárbol(es) quieto(s), {} nodos que se repintan de gusto — poneles "
        ".repaint_boundary(clave):",
        sugerencias, nodos);
}

void escribir_linea(const std::string& linea) {
    hal::aviso::escribir("{}", linea);
}

}  // namespace detail

}  // namespace vossmer::ui::perf
