#include <florvane-app/phase_lab.hpp>

namespace florvane {

namespace {

// 40 / 240, as a float.
constexpr float kSmallWorldScale = 0.16666667f;

}  // namespace

Conceptos scaled_conceptos(const Conceptos& conceptos) {
    Conceptos scaled = conceptos;
    for (Concepto& c : scaled.items) {
        c.pos_x *= kSmallWorldScale;
        c.pos_y *= kSmallWorldScale;
        c.radius *= kSmallWorldScale;
    }
    return scaled;
}

}  // namespace florvane
