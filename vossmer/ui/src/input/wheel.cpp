/*
 * Converts wheel events into pending scroll in line units, applies natural-scroll policy, and
 * seeds that policy once per process from the config file, with a watcher that keeps it current.
 */
#include "vossmer-ui/input/wheel.hpp"

#include "vossmer-ui/diagnostics/switches.hpp"

#include <vossmer-input/wheel.hpp>

#include <mutex>

namespace vossmer::ui {

PendingWheel convertir_rueda(const MouseWheel& wheel, const input::PoliticaRueda& politica) {
    const float x = static_cast<float>(wheel.x);
    const float y = static_cast<float>(wheel.y);
    const bool lines = wheel.unit == ScrollUnit::Lines;
    // Lines pass through and pixel deltas are divided by kPixelsPerScrollLine; y is negated, so
    // wheel y = 3 lines gives dy = -3.
    PendingWheel delta =
        lines ? PendingWheel{x, -y} : PendingWheel{x / kPixelsPerScrollLine, -y / kPixelsPerScrollLine};
    // Line units take the mouse setting and pixel units the touchpad setting; natural inverts both
    // axes, so the dy = -3 above becomes 3.
    const bool natural = lines ? politica.raton_natural : politica.touchpad_natural;
    if (natural) delta = {-delta.dx, -delta.dy};
    return delta;
}

PendingWheel acumular_rueda(const std::optional<PendingWheel>& pending, PendingWheel delta) {
    // With nothing pending, the new delta starts from zero.
    const PendingWheel base = pending.value_or(PendingWheel{});
    return {base.dx + delta.dx, base.dy + delta.dy};
}

std::pair<bool, bool> de_config(const qelt::QeltConfig& config) {
    return {config.entrada.raton_natural(), config.entrada.touchpad_natural()};
}

namespace detail {

bool sembrar_en(std::optional<qelt::ConfigWatcher>& celda) {
    // When the session already applies wheel policy, inversion is turned off here and no watcher
    // starts, so it is never applied twice.
    if (la_sesion_ya_aplica_la_rueda()) {
        input::fijar_politica_rueda(false, false);
        return false;
    }
    const auto [raton, touchpad] = de_config(qelt::QeltConfig::load());
    input::fijar_politica_rueda(raton, touchpad);
    auto watcher = qelt::ConfigWatcher::spawn(qelt::wheel_policy_callback(&input::fijar_politica_rueda));
    // A failed spawn still returns true with the loaded policy in effect, and a cell that already
    // holds a watcher keeps it.
    if (watcher && !celda) celda.emplace(std::move(*watcher));
    return true;
}

}  // namespace detail

void sembrar_politica_rueda() {
    static std::once_flag once;
    // call_once makes repeated or concurrent calls seed the policy and spawn a watcher only once.
    std::call_once(once, [] {
        // Never destroyed: the watcher runs until the process exits.
        static auto* celda = new std::optional<qelt::ConfigWatcher>();
        (void)detail::sembrar_en(*celda);
    });
}

}  // namespace vossmer::ui
