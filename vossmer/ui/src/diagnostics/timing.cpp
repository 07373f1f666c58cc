/*
 * Writes timing milestones and startup failures. timing_hito prints a wall-clock milestone only
 * while VOSSMER_TIMING is set. fatal_de_arranque prints its text to stderr and ends the process
 * with std::_Exit(101), which runs no atexit handlers and no static destructors.
 */
#include "vossmer-ui/diagnostics/timing.hpp"

#include "vossmer-ui/diagnostics/switches.hpp"

#include <vossmer-hal/aviso.hpp>

#include <cstdio>
#include <cstdlib>

namespace vossmer::ui {

std::uint64_t epoch_ms(std::chrono::system_clock::time_point instant) {
    const auto since = instant.time_since_epoch();
    // Instants before the epoch are clamped to 0 rather than converted to unsigned.
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void timing_hito(std::string_view name) {
    if (!timing_activo()) return;
    hal::aviso::escribir("[vossmer-timing] {} epoch_ms={}", name, epoch_ms(std::chrono::system_clock::now()));
}

void aviso_error(std::string_view text) {
    hal::aviso::escribir("{}", text);
}

void fatal_de_arranque(std::string_view step, std::string_view error) {
    // stdout is flushed first because std::_Exit does not flush it, and buffered output would be
    // lost.
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(step.size()), step.data(),
                 static_cast<int>(error.size()), error.data());
    std::fflush(stderr);
    std::_Exit(101);
}

void fatal_de_arranque(std::string_view text) {
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::_Exit(101);
}

}  // namespace vossmer::ui
