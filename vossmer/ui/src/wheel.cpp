/*
 * Turns a wheel event into a delta in lines, with the policy's natural direction applied, and adds
 * deltas into a pending sum.
 */
#include "vossmer-ui/wheel.hpp"

namespace vossmer::ui {

PendingWheel convertir_rueda(const MouseWheel& wheel, const input::PoliticaRueda& politica) {
    const float x = static_cast<float>(wheel.x);
    const float y = static_cast<float>(wheel.y);
    const bool lines = wheel.unit == ScrollUnit::Lines;
    // Pixel deltas are divided into lines; y is negated in both units.
    PendingWheel delta =
        lines ? PendingWheel{x, -y} : PendingWheel{x / kPixelsPerScrollLine, -y / kPixelsPerScrollLine};
    // Line units are taken as a mouse and pixel units as a touchpad; natural scrolling flips both
    // axes.
    const bool natural = lines ? politica.raton_natural : politica.touchpad_natural;
    if (natural) delta = {-delta.dx, -delta.dy};
    return delta;
}

PendingWheel acumular_rueda(const std::optional<PendingWheel>& pending, PendingWheel delta) {
    // No pending delta counts as zero, so the first event passes through unchanged.
    const PendingWheel base = pending.value_or(PendingWheel{});
    return {base.dx + delta.dx, base.dy + delta.dy};
}

}  // namespace vossmer::ui
