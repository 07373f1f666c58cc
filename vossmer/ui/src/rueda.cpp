/*
 * Sets the process's wheel-scroll policy once from config and keeps a config watcher feeding later
 * changes to the same setter. When the session already applies the policy itself, both natural
 * flags are cleared and no watcher starts.
 */
#include "vossmer-ui/rueda.hpp"

#include "vossmer-ui/switches.hpp"

#include <vossmer-input/wheel.hpp>

#include <mutex>

namespace vossmer::ui {

// Pair order is the mouse's natural flag, then the touchpad's.
std::pair<bool, bool> de_config(const qelt::QeltConfig& config) {
    return {config.entrada.raton_natural(), config.entrada.touchpad_natural()};
}

namespace detail {

bool sembrar_en(std::optional<qelt::ConfigWatcher>& celda) {
    // The session already applies the policy, so both flags are cleared and false is returned
    // without reading config.
    if (la_sesion_ya_aplica_la_rueda()) {
        input::fijar_politica_rueda(false, false);
        return false;
    }
    const auto [raton, touchpad] = de_config(qelt::QeltConfig::load());
    input::fijar_politica_rueda(raton, touchpad);
    auto watcher = qelt::ConfigWatcher::spawn(qelt::wheel_policy_callback(&input::fijar_politica_rueda));
    // The watcher is kept only if spawning worked and the cell is still empty; otherwise it is
    // dropped here. The policy has been set either way.
    if (watcher && !celda) celda.emplace(std::move(*watcher));
    return true;
}

}  // namespace detail

void sembrar_politica_rueda() {
    // call_once makes repeat or concurrent calls do nothing after the first.
    static std::once_flag once;
    std::call_once(once, [] {
        // Never destroyed: the watcher runs until the process exits.
        static auto* celda = new std::optional<qelt::ConfigWatcher>();
        (void)detail::sembrar_en(*celda);
    });
}

}  // namespace vossmer::ui
