#pragma once
// The application's link between its simulation driver and the 2D map: the owned
// recipe a plan is cooked from off the UI thread, the fingerprint that tells
// when a new plan is needed, and placing a new concept where the map was clicked.

#include <florvane-iso/iso.hpp>
#include <florvane-render-plan/config.hpp>
#include <florvane-render-plan/plan.hpp>
#include <florvane-sim/sim.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace florvane {

// The map settings of the application model that a plan depends on besides its
// `Sim`; default values are the application's start values.
struct PlanView {
    PlanConfig plan_config;
    IsoProjector proj{3.0f, 0.55f};                      // its scale is the 2D zoom
    ZWeights weights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};  // visual relief, not the physics'
    bool show_trails = false;

    bool operator==(const PlanView&) const = default;
};

// An owned snapshot of everything a picture of the map depends on, taken on the
// UI thread and cooked on any other; it shares nothing with the model.
struct RecetaPlan {
    World world;                         // the displayed world with the live concepts
    std::vector<std::uint8_t> clusters;  // tribe labels; only in Tribus mode
    std::vector<TrailFrame> trails;      // oldest first; only with trails on and not rewound
    PlanConfig config;
    IsoProjector proj;
    ZWeights weights;

    // Clones the displayed world (a rewound snapshot's grid and agents carry the
    // live world's concepts, which edits change also while rewound), the tribe
    // labels when the mode is Tribus, and the trail frames when trails are shown
    // and the view is live.
    static RecetaPlan de(const Sim& sim, const PlanView& view);

    // The depth-sorted plan: cells, concepts, agents (in their tribe's colour when
    // labelled) and fading trails. Copies nothing of the recipe.
    RenderPlan cocinar() const;

    bool operator==(const RecetaPlan&) const = default;
};

// Independent copies of the frames of the two contiguous runs of a ring, in
// order, in a list of exactly that many frames.
std::vector<TrailFrame> collect_frames(
    std::pair<std::span<const TrailFrame>, std::span<const TrailFrame>> halves);

// A 64-bit FNV-1a over whole words of everything a plan shows: the driver's
// tick, epoch and rewind counters, the view settings (not the palette), the mode,
// the live world's concepts and, in Tribus mode, the tribe labels. Equal values
// mean no new plan is needed.
std::uint64_t render_fingerprint(const Sim& sim, const PlanView& view);

// Adds a concept "nuevo-<n>" (n = concepts + 1) without icon, radius 4 and no
// effects at (x, y) clamped into the 240 × 240 map (NaN to 0) to the live world,
// and selects it.
void spawn_concepto_at(Sim& sim, std::optional<std::uint64_t>& selected, float x, float y);

}  // namespace florvane
