#pragma once
// The slow-call watchdog: every call the runtime makes into the application's
// `update`, `view` and `view_overlay` goes through a wrapper here, which times
// it and, when it took at least the threshold, writes one line to standard
// output. A site warns the first time and afterwards only when its worst time
// is beaten, so a call that is slow on every frame does not flood the output.
// The wrappers never change a result and never skip a call. UI thread only:
// the registry is per thread.

#include <vossmer-ui/handle.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace vossmer::ui::vigia {

using Reloj = std::chrono::steady_clock;
using LeerReloj = Reloj::time_point (*)();

// The clock the wrappers of this thread read: the monotonic one unless a test
// put its own.
inline constinit thread_local LeerReloj RELOJ = &Reloj::now;

// VOSSMER_UI_SLOW_MS, default 100; read once per process. 0 or less switches
// timing off; an infinite or not-a-number threshold times every call and never
// warns.
double umbral_ms();
// VOSSMER_UI_SLOW_VIEW_MS, default 1000/60, for `view` and `view_overlay`.
double umbral_view_ms();

// What one site has seen: slow calls so far (wrapping) and the longest one
// that produced a warning.
struct Registro {
    std::uint32_t count = 0;
    double worst = 0.0;
    bool operator==(const Registro&) const = default;
};

// The registry of one thread, keyed by site name. Update sites are
// "file:line", view sites "view()" and "view_overlay()"; entries are never
// removed.
struct Vigia {
    std::unordered_map<std::string, Registro> sitios;

    // The line for a slow `update` at `sitio`, or none: nothing when `ms` is
    // below `umbral` (or `umbral` is 0 or less, or not a number); the
    // first-time line on a site's first slow call; later the repeat line when
    // `ms` beats the site's worst, or when the count wraps to 0.
    [[nodiscard]] std::optional<std::string> registrar(std::string_view sitio, double ms, double umbral);
    // The same for a view site, whose lines carry a frames-per-second ceiling.
    [[nodiscard]] std::optional<std::string> registrar_vista(std::string_view sitio, double ms,
                                                             double umbral);
};

extern thread_local Vigia VIGIA;
// Cleared by the thread's first slow `view`, which gets the cold-cache line.
inline constinit thread_local bool PRIMER_VIEW = true;

// Ask the thread's registry and write its line, if any.
void avisar(std::string_view sitio, double ms, double umbral);
void avisar_vista(std::string_view sitio, double ms, double umbral);
// The cold-cache line of a first slow view; the registry is not touched.
void avisar_vista_primera(std::string_view sitio, double ms);

// `path` after the last "vossmer/ui/" (the runtime's folder in this tree), or
// the whole path when it holds none.
std::string_view nombre_corto(std::string_view path);

// A clock difference in milliseconds: (whole seconds + nanoseconds / 1e9) × 1000.
double milisegundos(Reloj::duration duracion);

// The timed call of every wrapper: with `umbral` 0 or less, `llamada` runs
// and no clock is read; otherwise it runs between two readings of RELOJ and
// `lento` gets the milliseconds when they are at least `umbral`.
template <class Llamada, class Lento>
std::invoke_result_t<Llamada&> medir(double umbral, Llamada&& llamada, Lento&& lento) {
    if (umbral <= 0.0) return llamada();
    const Reloj::time_point inicio = RELOJ();
    auto resultado = llamada();
    const double ms = milisegundos(RELOJ() - inicio);
    if (ms >= umbral) lento(ms);
    return resultado;
}

namespace detail {
void avisar_update(const std::source_location& donde, double ms, double umbral);
void avisar_view(double ms, double umbral);
}  // namespace detail

// `A::update` timed; the site is the caller's location.
template <class A>
typename A::Model aplicar_update(typename A::Model model, typename A::Msg msg,
                                 const Handle<typename A::Msg>& handle,
                                 std::source_location donde = std::source_location::current()) {
    const double umbral = umbral_ms();
    return medir(
        umbral, [&] { return A::update(std::move(model), std::move(msg), handle); },
        [&](double ms) { detail::avisar_update(donde, ms, umbral); });
}

// `A::view` timed; site "view()". The thread's first slow view gets the
// cold-cache line instead of entering the registry.
template <class A>
auto aplicar_view(const typename A::Model& model) {
    const double umbral = umbral_view_ms();
    return medir(
        umbral, [&] { return A::view(model); }, [&](double ms) { detail::avisar_view(ms, umbral); });
}

// `A::view_overlay` timed; site "view_overlay()".
template <class A>
auto aplicar_view_overlay(const typename A::Model& model) {
    const double umbral = umbral_view_ms();
    return medir(
        umbral, [&] { return A::view_overlay(model); },
        [&](double ms) { avisar_vista("view_overlay()", ms, umbral); });
}

}  // namespace vossmer::ui::vigia
