#pragma once
// The wheel-direction policy seeded from the suite configuration at start-up
// and kept up to date by a configuration watcher for the life of the process,
// unless the desktop applies the direction itself.

#include <qelt-config/config.hpp>
#include <qelt-config/watcher.hpp>

#include <optional>
#include <utility>

namespace vossmer::ui {

// (mouse natural, touchpad natural) of a configuration.
std::pair<bool, bool> de_config(const qelt::QeltConfig& config);

// Seeds the policy once per process (later calls return at once); the watcher
// lives in a process-wide cell until the process exits. A watcher that cannot
// start is ignored: the policy stays as loaded.
void sembrar_politica_rueda();

namespace detail {
// The seeding without the once-guard, the watcher going into `celda` (a new
// one is dropped when `celda` already holds one). False when the desktop
// applies the wheel itself and nothing was read.
bool sembrar_en(std::optional<qelt::ConfigWatcher>& celda);
}  // namespace detail

}  // namespace vossmer::ui
