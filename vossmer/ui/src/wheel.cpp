#include "vossmer-ui/wheel.hpp"

namespace vossmer::ui {

WheelDelta convertir_rueda(const MouseWheel& wheel, const input::PoliticaRueda& politica) {
    const float x = static_cast<float>(wheel.x);
    const float y = static_cast<float>(wheel.y);
    const bool lines = wheel.unit == ScrollUnit::Lines;
    WheelDelta delta =
        lines ? WheelDelta{x, -y} : WheelDelta{x / kPixelsPerScrollLine, -y / kPixelsPerScrollLine};
    const bool natural = lines ? politica.raton_natural : politica.touchpad_natural;
    if (natural) delta = {-delta.dx, -delta.dy};
    return delta;
}

WheelDelta acumular_rueda(const std::optional<WheelDelta>& pending, WheelDelta delta) {
    const WheelDelta base = pending.value_or(WheelDelta{});
    return {base.dx + delta.dx, base.dy + delta.dy};
}

}  // namespace vossmer::ui
