#pragma once
// Builders of a plan straight from a world: cells as prisms (with terraces,
// textures and side faces), concepts with halo, shadow, base, marker and icon,
// agents with shadow and body; depth-sorted, with bounds. The application's cook
// adds tribe colours and trails through `PlanExtras`.

#include <florvane-core/world.hpp>
#include <florvane-iso/iso.hpp>
#include <florvane-render-plan/config.hpp>
#include <florvane-render-plan/plan.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace florvane {

// Agent positions of one recorded frame, in agent order.
using TrailPoints = std::vector<std::array<float, 2>>;

// What the application's cook adds to the library builder.
struct PlanExtras {
    // Tribe label per agent index; labels 0, 1 and 2 colour agent bodies.
    std::span<const std::uint8_t> clusters{};
    // Recorded agent positions, oldest frame first; the newest frame is the
    // agents themselves and is not drawn again.
    std::span<const TrailPoints> trails{};
};

// The whole world. An agent `y` column shorter than its `x` column, or a world
// with agents or concepts but no cells, stops the process.
RenderPlan build_plan(const World& world, const IsoProjector& proj, const ZWeights& weights,
                      const PlanConfig& config);

// The whole world, with agents coloured by `extras.clusters` and fading trails
// drawn from `extras.trails`; equal to the plain `build_plan` with empty extras.
RenderPlan build_plan(const World& world, const IsoProjector& proj, const ZWeights& weights,
                      const PlanConfig& config, const PlanExtras& extras);

// Only the cells, concepts and agents that can show inside `window` (plan units,
// before centring and pan); every test is inclusive and a NaN coordinate fails
// it. Its cost follows the visible area plus one pass over the layers.
RenderPlan build_plan_culled(const World& world, const IsoProjector& proj, const ZWeights& weights,
                             const PlanConfig& config, const Viewport& window);

// Drops the quads and polygons that fall outside a width × height view (with
// `margin` around it) once the plan is centred by its bounds; the order of the
// rest, the glyphs, sprites and bounds are unchanged.
RenderPlan cull_plan(RenderPlan plan, float width, float height, float margin);

}  // namespace florvane
