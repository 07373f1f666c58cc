/*
 * Tests for the plan recipe, the render fingerprint and the spawning of concepts, all over a small
 * seeded simulation. `RecetaPlan::de` gathers from a `Sim` and a `PlanView` the world, cluster
 * labels, trail frames, plan config, projector and weights. `cocinar` turns that recipe into a
 * `RenderPlan`, checked here against the library's `build_plan` and against hand-traced depths and
 * colours. `render_fingerprint` summarises the same sim and view, and its cases list which edits
 * move it and which leave it alone. `spawn_concepto_at` adds a concept at a clamped point, names
 * it and selects it.
 */
#include <florvane-app/sim.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-render-plan/build.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace florvane {
namespace {

// Ten concepts c0 to c9 on a diagonal: c0 at (3, 30) with radius 1, each next one 3.5 right, 2
// lower and 1 wider, so c9 sits at (34.5, 12) with radius 10.
World small_world(std::uint64_t seed) {
    Conceptos cs;
    for (std::uint32_t id = 0; id < 10; ++id) {
        Concepto c;
        c.id = "c";
        c.id += std::to_string(id);
        c.sprite_id = id;
        c.pos_x = 3.0f + 3.5f * id;
        c.pos_y = 30.0f - 2.0f * id;
        c.radius = 1.0f + id;
        cs.add(c);
    }
    return worldgen::seed(seed, 40, 120, cs);
}

// The lambda rebuilds the same kind of world for any other seed; the trail tests below rely on the
// 24-frame ring this sim keeps.
Sim small_sim() {
    return Sim(small_world(7), start_params(), 7, 200, 24, 30, true,
               [](std::uint64_t s) { return small_world(s); });
}

TEST(RecetaPlan, TakesTheDisplayedWorldAndTheViewSettings) {
    Sim sim = small_sim();
    for (int i = 0; i < 5; ++i)
        sim.advance(Clustering::no);
    PlanView view;
    view.plan_config.texture = true;
    view.proj.scale = 5.0f;
    view.weights.oro = 2.0f;

    RecetaPlan live = RecetaPlan::de(sim, view);
    EXPECT_EQ(live.world, sim.world);
    EXPECT_EQ(live.config, view.plan_config);
    EXPECT_EQ(live.proj, view.proj);
    EXPECT_EQ(live.weights, view.weights);

    // Rewound: the snapshot's grid and agents with the live concepts, so an edit
    // made while rewound shows on the map.
    sim.world.conceptos.items[0].pos_x = 200.0f;
    sim.world.conceptos.remove(4);
    sim.rewind = 3;
    const RecetaPlan past = RecetaPlan::de(sim, view);
    const World& shown = sim.displayed_world();
    EXPECT_EQ(past.world.grid, shown.grid);
    EXPECT_EQ(past.world.lemmings, shown.lemmings);
    EXPECT_EQ(past.world.tick, shown.tick);
    EXPECT_EQ(past.world.conceptos, sim.world.conceptos);
    // Proves the snapshot really lacks the edit, so the equality just above is not trivially true.
    EXPECT_NE(shown.conceptos, sim.world.conceptos);
    // The agents differ from the live ones, so the recipe's agents did come from the older
    // snapshot.
    EXPECT_NE(past.world.lemmings, sim.world.lemmings);
}

TEST(RecetaPlan, LabelsOnlyInTribusMode) {
    Sim sim = small_sim();
    // Four labels; only Tribus copies them into the recipe, every other mode gets an empty list.
    sim.clusters = {0, 1, 2, 1};
    const struct {
        const char* name;
        RenderMode mode;
        bool labels;
    } cases[] = {
        {"Compuesto", render_mode::Compuesto{}, false},
        {"Heatmap", render_mode::Heatmap{RenderLayer::Psique}, false},
        {"Tribus", render_mode::Tribus{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlanView view;
        view.plan_config.mode = c.mode;
        EXPECT_EQ(RecetaPlan::de(sim, view).clusters, c.labels ? sim.clusters : std::vector<std::uint8_t>{});
    }
}

TEST(RecetaPlan, TrailsOldestFirstOnlyWhenShownAndLive) {
    Sim sim = small_sim();
    // With 30 advances, the last 24 are kept and the ring's start has moved, so the copy has to
    // unroll both halves to come out oldest first.
    for (int i = 0; i < 30; ++i)  // the 24-frame ring has wrapped
        sim.advance(Clustering::no);
    ASSERT_EQ(sim.trails.size(), 24u);
    ASSERT_FALSE(sim.trails.halves().second.empty());

    PlanView view;
    EXPECT_TRUE(RecetaPlan::de(sim, view).trails.empty());
    view.show_trails = true;
    const RecetaPlan recipe = RecetaPlan::de(sim, view);
    ASSERT_EQ(recipe.trails.size(), 24u);
    // Exactly 24 is reserved, not a grown vector's larger capacity.
    EXPECT_EQ(recipe.trails.capacity(), 24u);
    for (std::uint64_t i = 0; i < 24; ++i)
        EXPECT_EQ(recipe.trails[i], sim.trails[i]) << "frame " << i;
    // Any rewind offset drops the trails, even while trails are switched on.
    sim.rewind = 1;
    EXPECT_TRUE(RecetaPlan::de(sim, view).trails.empty());
}

TEST(RecetaPlan, CookEqualsTheLibraryBuilderWithoutLabelsAndTrails) {
    const World world = small_world(3);
    const struct {
        const char* name;
        std::function<void(PlanConfig&)> change;
    } cases[] = {
        {"start values", [](PlanConfig&) {}},
        {"terraces and texture",
         [](PlanConfig& c) {
             c.terrace_levels = 3;
             c.texture = true;
         }},
        {"heat map", [](PlanConfig& c) { c.mode = render_mode::Heatmap{RenderLayer::Degradacion}; }},
        {"tribus without labels", [](PlanConfig& c) { c.mode = render_mode::Tribus{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No labels and no trails, so the recipe draws only what the library's builder draws;
        // Tribus without labels must match it too.
        RecetaPlan recipe{world, {}, {}, PlanConfig{}, IsoProjector(3.0f, 0.55f), PlanView{}.weights};
        c.change(recipe.config);
        const RenderPlan cooked = recipe.cocinar();
        EXPECT_EQ(cooked, build_plan(world, recipe.proj, recipe.weights, recipe.config));
        EXPECT_FALSE(cooked.polygons.empty());
        EXPECT_FALSE(cooked.sprites.empty());
    }
}

// A 2 × 2 flat world with a '?' concept at (0.5, 0.5) and one agent at (1, 0):
// equal depths keep their emission order across kinds (concepts before agents).
TEST(RecetaPlan, CookEmissionOrderAndDepths) {
    World w(2, 2);
    Concepto c;
    c.id = "k";
    c.sprite_id = 9;
    c.pos_x = 0.5f;
    c.pos_y = 0.5f;
    c.radius = 1.0f;
    w.conceptos.add(c);
    w.lemmings.spawn(1.0f, 0.0f, 10, {});
    const RecetaPlan recipe{w, {}, {}, PlanConfig{}, IsoProjector(3.0f, 0.55f), ZWeights{}};
    const RenderPlan plan = recipe.cocinar();
    const Palette& pal = recipe.config.palette;
    const struct {
        float depth;
        Rgba rgba;
    } want[] = {
        {0.5f, pal.halo},         {0.6f, pal.shadow},  {1.3f, pal.shadow},
        {1.5f, pal.concept_base}, {1.5f, pal.lemming}, {1.75f, pal.concept_},
    };
    // Two shadows and one body per item plus the concept's halo and glyph quad; the order follows
    // depth.
    ASSERT_EQ(plan.quads.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(plan.quads[i].depth, want[i].depth);
        EXPECT_EQ(plan.quads[i].rgba, want[i].rgba);
    }
    // One polygon per cell of the 2 × 2 grid; the two cells at depth 1 tie, and their emission
    // order decides which comes first.
    ASSERT_EQ(plan.polygons.size(), 4u);
    EXPECT_EQ(plan.polygons[0].depth, 0.0f);
    EXPECT_EQ(plan.polygons[1].depth, 1.0f);
    EXPECT_EQ(plan.polygons[1].points[0], recipe.proj.project(0.5f, -0.5f, 0));  // (1, 0) before (0, 1)
    EXPECT_EQ(plan.polygons[3].depth, 2.0f);
    ASSERT_EQ(plan.glyphs.size(), 1u);
    // The concept's glyph sits 0.1 above its 1.75 quad.
    EXPECT_FLOAT_EQ(plan.glyphs[0].depth, 1.85f);
}

TEST(RecetaPlan, CookColoursLabelledAgentsInAnyMode) {
    World w(3, 3);
    for (int i = 0; i < 4; ++i)
        w.lemmings.spawn(0.5f * i, 1.0f, 10, {});
    // Labels 2, 1 and 0 each get a fixed colour; label 9 falls back to the plain lemming colour.
    // The default config is not Tribus, so labels colour agents whenever the recipe carries them.
    RecetaPlan recipe{w, {2, 1, 0, 9}, {}, PlanConfig{}, IsoProjector(3.0f, 0.55f), ZWeights{}};
    const RenderPlan plan = recipe.cocinar();
    std::vector<Rgba> bodies;
    // Shadow quads are dropped so that only the bodies remain; the agents rise in depth with x, so
    // the bodies keep agent order.
    for (const Quad& q : plan.quads)
        if (q.rgba != recipe.config.palette.shadow) bodies.push_back(q.rgba);
    const std::vector<Rgba> want{{0.96f, 0.92f, 0.30f, 1},
                                 {0.30f, 0.90f, 0.90f, 1},
                                 {0.96f, 0.30f, 0.72f, 1},
                                 recipe.config.palette.lemming};
    EXPECT_EQ(bodies, want);
}

TEST(RecetaPlan, CookDrawsTrailsFadingIn) {
    Sim sim = small_sim();
    for (int i = 0; i < 24; ++i)
        sim.advance(Clustering::no);
    PlanView view;
    view.show_trails = true;
    const RecetaPlan with = RecetaPlan::de(sim, view);
    view.show_trails = false;
    const RecetaPlan without = RecetaPlan::de(sim, view);
    const RenderPlan a = with.cocinar();
    const RenderPlan b = without.cocinar();

    std::size_t trail_points = 0;
    // Every frame but the newest adds one quad per point; the newest frame is not drawn as a
    // trail.
    for (std::size_t f = 0; f + 1 < with.trails.size(); ++f)
        trail_points += with.trails[f].size();
    ASSERT_EQ(a.quads.size(), b.quads.size() + trail_points);
    EXPECT_EQ(a.polygons, b.polygons);

    const float base = view.plan_config.palette.lemming[3];
    float lowest = 1, highest = 0;
    for (const Quad& q : a.quads) {
        // Trail quads are told apart by their width, 0.45 of the lemming size.
        if (q.w != 0.45f * view.plan_config.lemming_size) continue;
        lowest = std::min(lowest, q.rgba[3]);
        highest = std::max(highest, q.rgba[3]);
    }
    // Alpha rises as 0.1 + 0.4 × (f + 1) / 24 for frame f: the oldest frame, f = 0, gets about
    // 0.117 and the last trail frame, f = 22, about 0.483.
    EXPECT_FLOAT_EQ(lowest, 0.1f + 0.4f / 24);
    EXPECT_FLOAT_EQ(highest, 0.1f + 0.4f * 23 / 24);
    EXPECT_EQ(base, 1.0f);
    EXPECT_TRUE(std::is_sorted(a.quads.begin(), a.quads.end(),
                               [](const Quad& x, const Quad& y) { return x.depth < y.depth; }));
    // Trail quads can only widen the bounds, never shrink them.
    EXPECT_LE(a.bounds.min_x, b.bounds.min_x);
    EXPECT_GE(a.bounds.max_y, b.bounds.max_y);
}

TEST(RenderFingerprint, WhatChangesItAndWhatDoesNot) {
    Sim sim = small_sim();
    sim.clusters = {0, 1, 2, 0, 1, 2, 0, 1, 2};  // a partial last chunk of labels
    const PlanView base_view;
    // Computing it twice gives the same value, so the comparisons below measure the edits alone.
    const std::uint64_t base = render_fingerprint(sim, base_view);
    EXPECT_EQ(render_fingerprint(sim, base_view), base);

    using SimChange = std::function<void(Sim&)>;
    using ViewChange = std::function<void(PlanView&)>;
    const struct {
        const char* name;
        SimChange sim_change;
        ViewChange view_change;
        bool changes;
    } cases[] = {
        {"ticks", [](Sim& s) { ++s.ticks; }, {}, true},
        {"epoch", [](Sim& s) { ++s.epoch; }, {}, true},
        {"rewind offset", [](Sim& s) { s.rewind = 2; }, {}, true},
        {"a relief weight", {}, [](PlanView& v) { v.weights.degradacion = 1.2f; }, true},
        {"zoom", {}, [](PlanView& v) { v.proj.scale = 3.5f; }, true},
        {"z scale", {}, [](PlanView& v) { v.proj.z_scale = 0.6f; }, true},
        {"halo scale", {}, [](PlanView& v) { v.plan_config.halo_scale = 2.0f; }, true},
        {"lemming size", {}, [](PlanView& v) { v.plan_config.lemming_size = 3.0f; }, true},
        {"lemming lift", {}, [](PlanView& v) { v.plan_config.lemming_lift = 0.7f; }, true},
        {"concept size", {}, [](PlanView& v) { v.plan_config.concept_size = 8.0f; }, true},
        {"concept lift", {}, [](PlanView& v) { v.plan_config.concept_lift = 1.0f; }, true},
        {"shadow dx", {}, [](PlanView& v) { v.plan_config.shadow_dx = 0.5f; }, true},
        {"shadow dy", {}, [](PlanView& v) { v.plan_config.shadow_dy = 0.5f; }, true},
        {"terraces", {}, [](PlanView& v) { v.plan_config.terrace_levels = 3; }, true},
        {"terrace height", {}, [](PlanView& v) { v.plan_config.terrace_min_z = 2.0f; }, true},
        {"texture", {}, [](PlanView& v) { v.plan_config.texture = true; }, true},
        {"heat map", {}, [](PlanView& v) { v.plan_config.mode = render_mode::Heatmap{}; }, true},
        {"tribus", {}, [](PlanView& v) { v.plan_config.mode = render_mode::Tribus{}; }, true},
        {"trails switch", {}, [](PlanView& v) { v.show_trails = true; }, true},
        {"a new concept", [](Sim& s) { s.world.conceptos.add(Concepto{}); }, {}, true},
        {"a concept moved", [](Sim& s) { s.world.conceptos.items[2].pos_y += 1; }, {}, true},
        {"a concept's radius", [](Sim& s) { s.world.conceptos.items[2].radius = 9; }, {}, true},
        {"a concept's icon", [](Sim& s) { s.world.conceptos.items[2].sprite_id = 4; }, {}, true},
        {"a concept's mods", [](Sim& s) { s.world.conceptos.items[2].mods.oro = 0.5f; }, {}, true},
        {"the palette", {}, [](PlanView& v) { v.plan_config.palette.oro[0] = 0.1f; }, false},
        {"cos and sin",
         {},
         [](PlanView& v) {
             v.proj.cos_a = 0.5f;
             v.proj.sin_a = 0.5f;
         },
         false},
        {"a concept's name", [](Sim& s) { s.world.conceptos.items[2].id = "otro"; }, {}, false},
        {"a concept's hack", [](Sim& s) { s.world.conceptos.items[2].hack = BehaviorHack{}; }, {}, false},
        {"labels outside Tribus", [](Sim& s) { s.clusters[8] = 0; }, {}, false},
        {"the agents", [](Sim& s) { s.world.lemmings.x[0] += 1; }, {}, false},
        {"the parameters", [](Sim& s) { s.params.move_speed = 2; }, {}, false},
    };
    // Each case starts from fresh copies, so no edit carries over into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim changed = sim;
        PlanView view = base_view;
        // An empty change function means the case leaves that side untouched.
        if (c.sim_change) c.sim_change(changed);
        if (c.view_change) c.view_change(view);
        // The fingerprint moves with ticks, epoch, rewind, geometry, plan options and concept
        // shape, and ignores colours, rotation, names, hacks, agents, parameters and labels
        // outside Tribus.
        EXPECT_EQ(render_fingerprint(changed, view) != base, c.changes);
    }
}

TEST(RenderFingerprint, ModesAndLabels) {
    Sim sim = small_sim();
    PlanView view;
    const auto with_mode = [&](RenderMode m) {
        view.plan_config.mode = m;
        return render_fingerprint(sim, view);
    };
    // Every mode and heat-map layer gives its own value, even without labels.
    std::vector<std::uint64_t> seen{with_mode(render_mode::Compuesto{}), with_mode(render_mode::Tribus{})};
    // Layers 0 to 4 are cast from their underlying numbers; with Compuesto and Tribus that makes
    // seven values, and the sort and unique check requires all seven to be distinct.
    for (std::uint8_t layer = 0; layer < 5; ++layer)
        seen.push_back(with_mode(render_mode::Heatmap{static_cast<RenderLayer>(layer)}));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());

    view.plan_config.mode = render_mode::Tribus{};
    sim.clusters = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    const std::uint64_t nine = render_fingerprint(sim, view);
    // The ninth label is hashed alone in a partial chunk, and changing it still has to move the
    // value.
    sim.clusters[8] = 1;  // the lone label of the second chunk
    EXPECT_NE(render_fingerprint(sim, view), nine);
    // An appended zero must change the value, so the length counts and not only the non-zero
    // labels.
    sim.clusters.push_back(0);  // a longer list, even of zeros
    const std::uint64_t ten = render_fingerprint(sim, view);
    sim.clusters.pop_back();
    // Removing the zero leaves a value different from the ten-label one.
    EXPECT_NE(render_fingerprint(sim, view), ten);
}

TEST(RenderFingerprint, ReadsTheLiveConceptsNotTheDisplayedOnes) {
    Sim sim = small_sim();
    for (int i = 0; i < 3; ++i)
        sim.advance(Clustering::no);
    sim.rewind = 2;
    const PlanView view;
    const std::uint64_t before = render_fingerprint(sim, view);
    // The rewound snapshot does not see this edit, but the fingerprint must, since the recipe
    // draws the live concepts.
    sim.world.conceptos.items[0].pos_x += 1;  // live only: the snapshot keeps the old place
    EXPECT_NE(render_fingerprint(sim, view), before);
}

TEST(SpawnConceptoAt, ClampsNamesAndSelects) {
    Sim sim = small_sim();
    sim.world.conceptos.items.resize(3);
    std::optional<std::uint64_t> selected;
    // The point (−5, 300) is clamped to (0, 239); the name carries the list's size after the add
    // (4), and the selection is the new index (3).
    spawn_concepto_at(sim, selected, -5.0f, 300.0f);
    ASSERT_EQ(sim.world.conceptos.items.size(), 4u);
    EXPECT_EQ(selected, 3u);
    const Concepto& c = sim.world.conceptos.items[3];
    Concepto want;
    want.id = "nuevo-4";
    want.pos_x = 0.0f;
    want.pos_y = 239.0f;
    want.radius = 4.0f;
    EXPECT_EQ(c, want);

    // A NaN x becomes 0, while an in-range y of 120.5 is kept as given and not rounded.
    spawn_concepto_at(sim, selected, std::numeric_limits<float>::quiet_NaN(), 120.5f);
    EXPECT_EQ(sim.world.conceptos.items[4].pos_x, 0.0f);
    EXPECT_EQ(sim.world.conceptos.items[4].pos_y, 120.5f);
    EXPECT_EQ(selected, 4u);
}

TEST(SpawnConceptoAt, NumbersCanRepeatAfterADeletion) {
    Sim sim = small_sim();
    sim.world.conceptos.clear();
    std::optional<std::uint64_t> selected;
    spawn_concepto_at(sim, selected, 10, 10);
    spawn_concepto_at(sim, selected, 20, 20);
    sim.world.conceptos.remove(0);
    // The names number the list's size after each add: nuevo-1 and nuevo-2, then after the
    // deletion a second nuevo-2.
    spawn_concepto_at(sim, selected, 30, 30);
    ASSERT_EQ(sim.world.conceptos.items.size(), 2u);
    EXPECT_EQ(sim.world.conceptos.items[0].id, "nuevo-2");
    EXPECT_EQ(sim.world.conceptos.items[1].id, "nuevo-2");
}

}  // namespace
}  // namespace florvane
