#pragma once
// The settings that shape a plan: the palette, the sizes and lifts of the map's
// items, the terraces, the colouring mode and the texture switch. Default values
// are the application's start values.

#include <florvane-render-plan/plan.hpp>

#include <cstdint>
#include <variant>

namespace florvane {

// The layers of a grid, in its layer order.
enum class RenderLayer : std::uint8_t { Materia = 0, Psique = 1, Poder = 2, Oro = 3, Degradacion = 4 };

namespace render_mode {
// Cells coloured by the mix of all layers.
struct Compuesto {
    bool operator==(const Compuesto&) const = default;
};
// Cells coloured by the ramp of one layer.
struct Heatmap {
    RenderLayer layer = RenderLayer::Materia;
    bool operator==(const Heatmap&) const = default;
};
// Cells as in Compuesto, agents coloured by their tribe.
struct Tribus {
    bool operator==(const Tribus&) const = default;
};
}  // namespace render_mode

using RenderMode = std::variant<render_mode::Compuesto, render_mode::Heatmap, render_mode::Tribus>;

// Eleven colours, shared by the 2D plan and the 3D view.
struct Palette {
    Rgba background{0.3f, 0.25f, 0.2f, 1.0f};  // empty cells; base of the heat ramps
    Rgba materia{0.3f, 0.62f, 0.32f, 1.0f};
    Rgba psique{0.16f, 0.34f, 0.66f, 1.0f};
    Rgba poder{0.78f, 0.52f, 0.32f, 1.0f};
    Rgba oro{0.92f, 0.76f, 0.28f, 1.0f};
    Rgba degradacion{0.46f, 0.40f, 0.50f, 1.0f};
    Rgba lemming{0.97f, 0.95f, 0.88f, 1.0f};  // agent bodies and trails
    Rgba halo{0.95f, 0.86f, 0.55f, 0.18f};    // a concept's area of influence
    Rgba concept_base{0.58f, 0.45f, 0.18f, 1.0f};
    Rgba concept_{0.98f, 0.88f, 0.42f, 1.0f};  // marker; accent of the icon (`concept` is a keyword)
    Rgba shadow{0.04f, 0.04f, 0.06f, 0.42f};

    bool operator==(const Palette&) const = default;
};

struct PlanConfig {
    Palette palette;
    float shadow_dx = 0.55f;           // grid-x shift of a shadow per unit of height
    float shadow_dy = 0.35f;           // grid-y shift of a shadow per unit of height
    float halo_scale = 3.0f;           // halo size per unit of concept radius
    float lemming_size = 2.6f;         // plan units
    float lemming_lift = 0.6f;         // relief units above the ground
    float concept_size = 7.0f;         // plan units
    float concept_lift = 2.0f;         // relief units above the ground
    std::uint32_t terrace_levels = 0;  // slabs under high cells; 0 = off
    float terrace_min_z = 1.0f;        // relief above which a cell gets terraces
    RenderMode mode = render_mode::Compuesto{};
    bool texture = false;  // procedural surface details

    bool operator==(const PlanConfig&) const = default;
};

}  // namespace florvane
