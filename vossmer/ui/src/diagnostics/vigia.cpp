/*
 * Watches the current thread for slow UI work and writes warnings. Each thread has its own Vigia
 * in VIGIA, which keeps one Registro per site with a count and the worst time in ms. registrar and
 * registrar_vista accept a duration only when it reaches the threshold and return a line on the
 * first slow call at a site or when a new worst is set. avisar and avisar_vista write that line
 * through hal::aviso. The thresholds come from environment variables read once, and
 * detail::avisar_view reports the very first view() call separately.
 */
#include "vossmer-ui/diagnostics/vigia.hpp"

#include "vossmer-hal/aviso.hpp"
#include "vossmer-ui/diagnostics/switches.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vossmer::ui::vigia {

thread_local Vigia VIGIA;

namespace {

// Steps 2 to 6 of a registration; `ms` is known to be slow. Gives the count
// when a line is due.
std::optional<std::uint32_t> anotar(Vigia& vigia, std::string_view sitio, double ms) {
    // The site's entry is created on its first slow call; faster calls never reach here.
    Registro& registro = vigia.sitios.try_emplace(std::string(sitio)).first->second;
    registro.count += 1;  // unsigned: wraps
    // count <= 1 covers the first record and a count that has wrapped to 0. For example, after a
    // worst of 120 ms, 90 ms gives no line but still raises the count, and a later 150 ms gives a
    // line with the count 3.
    if (registro.count <= 1 || ms > registro.worst) {
        registro.worst = ms;
        return registro.count;
    }
    return std::nullopt;
}

bool es_lenta(double ms, double umbral) {
    // A threshold of zero or less disables the check, and so does a NaN threshold, because the
    // comparison is then false.
    return umbral > 0.0 && ms >= umbral;
}

double techo_fps(double ms) {
    // The floor avoids dividing by zero; 25 ms gives a ceiling of 40 fps.
    return 1000.0 / std::max(ms, 1e-9);
}

}  // namespace

double umbral_ms() {
    static const double umbral = switches::umbral(switches::leer("VOSSMER_UI_SLOW_MS"), 100.0);
    return umbral;
}

double umbral_view_ms() {
    // The default is one frame at 60 Hz, about 16.7 ms.
    static const double umbral = switches::umbral(switches::leer("VOSSMER_UI_SLOW_VIEW_MS"), 1000.0 / 60.0);
    return umbral;
}

std::optional<std::string> Vigia::registrar(std::string_view sitio, double ms, double umbral) {
    if (!es_lenta(ms, umbral)) return std::nullopt;
    const auto count = anotar(*this, sitio, ms);
    if (!count) return std::nullopt;
    if (*count == 1)
        return fmt::format(
            "vossmer: update bloqueó el hilo de UI {:.0f} ms ({}) — el trabajo pesado va a un "
            "worker (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
            ms, sitio);
    return fmt::format(
        "vossmer: update bloqueó el hilo de UI {:.0f} ms ({}) — peor de {} veces en este sitio", ms, sitio,
        *count);
}

std::optional<std::string> Vigia::registrar_vista(std::string_view sitio, double ms, double umbral) {
    if (!es_lenta(ms, umbral)) return std::nullopt;
    const auto count = anotar(*this, sitio, ms);
    if (!count) return std::nullopt;
    if (*count == 1)
        return fmt::format(
            "vossmer: {} tardó {:.1f} ms y corre en CADA cuadro — si la ventana repinta en "
            "continuo, eso es un techo de {:.0f} fps; el trabajo pesado se precomputa en `update` "
            "o va a un worker (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
            sitio, ms, techo_fps(ms));
    return fmt::format("vossmer: {} tardó {:.1f} ms (techo {:.0f} fps) — peor de {} cuadros", sitio, ms,
                       techo_fps(ms), *count);
}

void avisar(std::string_view sitio, double ms, double umbral) {
    if (const auto linea = VIGIA.registrar(sitio, ms, umbral)) hal::aviso::escribir("{}", *linea);
}

void avisar_vista(std::string_view sitio, double ms, double umbral) {
    if (const auto linea = VIGIA.registrar_vista(sitio, ms, umbral)) hal::aviso::escribir("{}", *linea);
}

void avisar_vista_primera(std::string_view sitio, double ms) {
    hal::aviso::escribir(
        "vossmer: el primer {} tardó {:.1f} ms — incluye cachés frías (fuentes), así que "
        "todavía no dice nada sobre el régimen. Si se repite, se avisa de nuevo",
        sitio, ms);
}

std::string_view nombre_corto(std::string_view path) {
    constexpr std::string_view marca = "vossmer/ui/";
    const std::size_t p = path.rfind(marca);
    // Without the marker the whole path is kept; rfind uses the last occurrence, so
    // ".../vossmer/ui/src/x.cpp" becomes "src/x.cpp".
    if (p == std::string_view::npos) return path;
    return path.substr(p + marca.size());
}

double milisegundos(Reloj::duration duracion) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duracion).count();
    // Whole seconds and the remainder are converted separately, so the remainder fits a double
    // exactly; 1 500 000 000 ns gives 1 s + 0.5, that is 1500 ms.
    const auto segundos = ns / 1'000'000'000;
    const auto resto = ns % 1'000'000'000;
    return (static_cast<double>(segundos) + static_cast<double>(resto) / 1e9) * 1000.0;
}

namespace detail {

void avisar_update(const std::source_location& donde, double ms, double umbral) {
    const std::string sitio = fmt::format("{}:{}", nombre_corto(donde.file_name()), donde.line());
    avisar(sitio, ms, umbral);
}

void avisar_view(double ms, double umbral) {
    // The first call is only reported and never recorded, so it neither counts toward the site nor
    // sets its worst value.
    if (PRIMER_VIEW) {
        PRIMER_VIEW = false;
        avisar_vista_primera("view()", ms);
        return;
    }
    avisar_vista("view()", ms, umbral);
}

}  // namespace detail

}  // namespace vossmer::ui::vigia
