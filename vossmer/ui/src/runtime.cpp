/*
 * Startup diagnostics and exits. It warns when init before the first frame passes a threshold, and
 * it exits with code 3 when the event loop cannot be made or ends with an error.
 */
#include "vossmer-ui/runtime.hpp"

#include <suite-base/saturate.hpp>

#include <cstdio>
#include <cstdlib>

namespace vossmer::ui::detail {

void avisar_init_lento(double ms, double umbral) {
    // Negated comparisons make a NaN in either value skip the warning; a threshold of zero or less
    // disables it.
    if (!(umbral > 0.0) || !(ms >= umbral)) return;
    // saturate_cast clamps ms into the uint64 range before it is printed.
    hal::aviso::escribir(
        "vossmer: init tardó {} ms antes del primer cuadro — corre DENTRO de `resumed`, con la ventana ya "
        "creada, "
        "así que eso es la ventana congelada (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
        suite::saturate_cast<std::uint64_t>(ms));
}

void salir_sin_event_loop(std::string_view error) {
    hal::aviso::escribir(
        "vossmer-ui · no pude crear el event loop ({}): no hay compositor/display accesible. Salgo sin "
        "panichear.",
        error);
    // _Exit skips stdio flushing, atexit handlers and destructors, so output is flushed first to
    // keep the warning.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(3);
}

void salir_por_error_del_loop(std::string_view error) {
    hal::aviso::escribir("vossmer-ui · el event loop terminó con error: {}", error);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace vossmer::ui::detail
