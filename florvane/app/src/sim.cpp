/*
 * Turns the simulation and the view settings into a render plan and into a fingerprint of the
 * plan's inputs. RecetaPlan::de gathers a self-contained recipe of world, clusters, trails and
 * view settings, and cocinar builds the plan from it. render_fingerprint hashes the same inputs,
 * so an unchanged fingerprint lets an already cooked plan be kept. spawn_concepto_at adds a
 * concept to the live world and selects it.
 */
#include "florvane-app/sim.hpp"

#include <florvane-app/scenario_file.hpp>
#include <florvane-render-plan/build.hpp>
#include <suite-base/fnv1a.hpp>

#include <algorithm>
#include <bit>
#include <string>
#include <utility>
#include <variant>

namespace florvane {

std::vector<TrailFrame> collect_frames(
    std::pair<std::span<const TrailFrame>, std::span<const TrailFrame>> halves) {
    std::vector<TrailFrame> frames;
    frames.reserve(halves.first.size() + halves.second.size());
    // The first half, then the second, keeping their order.
    frames.insert(frames.end(), halves.first.begin(), halves.first.end());
    frames.insert(frames.end(), halves.second.begin(), halves.second.end());
    return frames;
}

RecetaPlan RecetaPlan::de(const Sim& sim, const PlanView& view) {
    // Trails are drawn only at the live state, never while rewound.
    const bool trails_wanted = view.show_trails && sim.rewind == 0;
    const bool tribus = std::holds_alternative<render_mode::Tribus>(view.plan_config.mode);
    // Edits go to the live concepts also while rewound, and the map shows them:
    // the snapshot's grid and agents, the live world's concepts.
    const World& displayed = sim.displayed_world();
    World world = displayed;
    // The address test tells whether the displayed world is a snapshot rather than the live one.
    if (&displayed != &sim.world) world.conceptos = sim.world.conceptos;
    return RecetaPlan{
        .world = std::move(world),
        .clusters = tribus ? sim.clusters : std::vector<std::uint8_t>{},
        .trails = trails_wanted ? collect_frames(sim.trails.halves()) : std::vector<TrailFrame>{},
        .config = view.plan_config,
        .proj = view.proj,
        .weights = view.weights,
    };
}

RenderPlan RecetaPlan::cocinar() const {
    return build_plan(world, proj, weights, config, PlanExtras{.clusters = clusters, .trails = trails});
}

namespace {

// FNV-1a folding whole 64-bit words rather than bytes.
class WordHash {
  public:
    void word(std::uint64_t w) { h_ = (h_ ^ w) * suite::Fnv1a::kPrime; }
    // Hashes the float's bits, so 0.0 and -0.0 give different words.
    void f32(float v) { word(std::bit_cast<std::uint32_t>(v)); }
    void flag(bool b) { word(b ? 1 : 0); }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = suite::Fnv1a::kOffset;
};

struct ModeWord {
    std::uint64_t operator()(const render_mode::Compuesto&) const { return 0; }
    std::uint64_t operator()(const render_mode::Heatmap& h) const {
        // Never 0, so no layer collides with Compuesto; 0xF00D is not of the form 16k+1, so none
        // collides with Tribus either. Layer 2 gives 33.
        return 16 * static_cast<std::uint64_t>(h.layer) + 1;
    }
    std::uint64_t operator()(const render_mode::Tribus&) const { return 0xF00D; }
};

}  // namespace

std::uint64_t render_fingerprint(const Sim& sim, const PlanView& view) {
    WordHash h;
    h.word(sim.ticks);
    h.word(sim.epoch);
    h.word(sim.rewind);
    const ZWeights& w = view.weights;
    for (const float v : {w.materia, w.psique, w.poder, w.oro, w.degradacion})
        h.f32(v);
    h.f32(view.proj.scale);
    h.f32(view.proj.z_scale);
    const PlanConfig& c = view.plan_config;
    for (const float v : {c.halo_scale, c.lemming_size, c.lemming_lift, c.concept_size, c.concept_lift,
                          c.shadow_dx, c.shadow_dy})
        h.f32(v);
    h.word(c.terrace_levels);
    h.f32(c.terrace_min_z);
    h.flag(c.texture);
    h.word(std::visit(ModeWord{}, c.mode));
    h.flag(view.show_trails);

    // These are the live concepts, as RecetaPlan::de draws them even while rewound. The count goes
    // in first so lists of different lengths differ.
    const std::vector<Concepto>& concepts = sim.world.conceptos.items;
    h.word(concepts.size());
    for (const Concepto& k : concepts) {
        h.f32(k.pos_x);
        h.f32(k.pos_y);
        h.f32(k.radius);
        h.word(k.sprite_id);
        h.f32(k.mods.materia);
        h.f32(k.mods.psique);
        h.f32(k.mods.poder);
        h.f32(k.mods.oro);
    }

    // Clusters feed the plan only in Tribus mode, so only then are they hashed. Eight labels pack
    // into each word, low byte first; 10 labels give two words, the second holding two.
    if (std::holds_alternative<render_mode::Tribus>(c.mode)) {
        const std::vector<std::uint8_t>& labels = sim.clusters;
        h.word(labels.size());
        for (std::size_t i = 0; i < labels.size(); i += 8) {
            std::uint64_t chunk = 0;
            const std::size_t end = std::min(labels.size(), i + 8);
            for (std::size_t j = i; j < end; ++j)
                chunk |= static_cast<std::uint64_t>(labels[j]) << (8 * (j - i));
            h.word(chunk);
        }
    }
    return h.value();
}

namespace {

// Into [0, 239], the application's map; NaN goes to 0.
float clamp_to_map(float v) {
    // Negative values go to 0 and large ones to kMapLastCell; for example, -3 gives 0.
    return v > 0.0f ? std::min(v, kMapLastCell) : 0.0f;
}

}  // namespace

void spawn_concepto_at(Sim& sim, std::optional<std::uint64_t>& selected, float x, float y) {
    Conceptos& concepts = sim.world.conceptos;
    Concepto c;
    // With three concepts the new id is nuevo-4.
    c.id = "nuevo-" + std::to_string(concepts.items.size() + 1);
    c.sprite_id = 0;
    c.pos_x = clamp_to_map(x);
    c.pos_y = clamp_to_map(y);
    c.radius = 4.0f;
    // The selection becomes the value add returns.
    selected = concepts.add(std::move(c));
}

}  // namespace florvane
