/*
 * Checks how the application starts. This covers first_model's values for the simulation, render
 * plan, 3-D view, menus, toasts and theme. It also covers how first_model picks up a user scenario
 * pack and the configured language from the configuration folder, and how Florvane::init and
 * init_from start the configuration watcher and send a first Tick. Every test that builds a model
 * first points XDG_CONFIG_HOME at a TempDir, so the files written there are the only user files
 * read. start_table spells out the expected parameter record, and both the model's parameters and
 * start_params must equal it.
 */
#include <florvane-app/florvane.hpp>
#include <florvane-app/scenario_file.hpp>
#include <florvane-app/sim.hpp>
#include <florvane-app/start.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-scenario/escenario.hpp>
#include <florvane-voxel/view3d.hpp>
#include <qelt-config/config.hpp>
#include <qelt-config/watcher.hpp>
#include <suite-testing/temp_env.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-theme-qelt/theme_from_qelt.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app_testing.hpp"

namespace florvane {
namespace {

using vossmer::clipboard::MemClipboard;

// Callers set up their TempDir before calling this, since first_model reads the configuration
// folder.
Model test_model() {
    return first_model(std::make_unique<MemClipboard>());
}

// The start parameters as the application's table lists them, in the record's order.
SimParams start_table() {
    SimParams p;
    p.move_speed = 1.0f;
    p.move_cost = 0.06f;
    p.extract_rate = 2.5f;
    p.degr_per_extract = 0.02f;
    p.sync_rate = 0.1f;
    p.trade_amount = 1.5f;
    p.replicate_threshold = 28.0f;
    p.child_energy_frac = 0.45f;
    p.fight_damage = 4.0f;
    p.absorb_frac = 0.55f;
    p.desperation_threshold = 4.0f;
    p.abundance_threshold = 50.0f;
    p.trade_target = TradeTarget::Poorest;
    p.max_edad = 6000;
    p.metabolic_cost = 0.05f;
    p.diffusion_rate = 0.02f;
    p.entropy_rate = 0.004f;
    p.relieve = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    p.climb_cost = 0.05f;
    p.season_period = 0;
    p.season_amplitude = 0.0f;
    p.regrowth_rate = 0.004f;
    p.carrying_capacity = 40.0f;
    p.psi_effect_modulation = 0.0f;
    p.action_policy = ActionPolicy::Fixed;
    // Six rows of four weights each, compared exactly as listed.
    p.action_weights = {{{0.0f, -0.5f, 1.0f, 0.0f},
                         {0.6f, 0.0f, 0.0f, 0.8f},
                         {0.0f, 0.0f, 1.0f, 0.0f},
                         {1.0f, -0.4f, 0.0f, 0.0f},
                         {1.0f, 0.0f, 0.0f, 0.0f},
                         {0.0f, -0.8f, 0.0f, 1.0f}}};
    p.policy_reeval_period = 0;
    p.social_radius = 0.0f;
    p.contagion_rate = 0.0f;
    p.homophily_threshold = 0.0f;
    p.big_five = false;
    p.action_weights_ext = {0.4f, 0.0f, 0.6f, 0.8f, 0.0f, -0.2f};
    p.max_population = 6000;
    p.density_block = 0;
    p.density_cap = 0;
    p.field_saturation = 150.0f;
    p.max_energy = 150.0f;
    return p;
}

// The view weights expected when no pack supplies weights, shared by the cases below.
constexpr ZWeights kDefaultWeights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};

// An empty default concept list means this build does not read the scenario file, so the tests
// that depend on it skip.
bool scenario_file_built() {
    return !default_conceptos().items.empty();
}

TEST(Florvane, TitleAndWindowSize) {
    EXPECT_EQ(Florvane::title(), "florvane · campo medio (vossmer)");
    EXPECT_EQ(Florvane::window_size(), (std::pair<double, double>{1120, 720}));
}

TEST(FirstModel, StartValues) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    auto clipboard = std::make_unique<MemClipboard>();
    // The raw pointer is kept to check later that the model owns the very clipboard it was given.
    const auto* clipboard_given = clipboard.get();
    const Model model = first_model(std::move(clipboard));

    // Simulation and measurement.
    EXPECT_EQ(model.sim.params, start_table());
    // The model's parameters and start_params are both compared with the table, so neither can
    // drift from it alone.
    EXPECT_EQ(start_params(), start_table());
    EXPECT_EQ(model.sim.seed, 0xd0313107u);
    EXPECT_EQ(model.sim.history_cap, 200u);
    EXPECT_EQ(model.sim.trail_cap, 24u);
    EXPECT_EQ(model.sim.cluster_every, 30u);
    EXPECT_TRUE(model.sim.running);
    EXPECT_EQ(model.sim.ticks, 0u);
    EXPECT_EQ(model.sim.epoch, 0u);
    EXPECT_EQ(model.sim.rewind, 0u);
    EXPECT_EQ(model.sim.world.grid.width, 240u);
    EXPECT_EQ(model.sim.world.lemmings.size(), 2500u);
    EXPECT_EQ(model.psi_metrics, PsiMetrics{});
    EXPECT_EQ(model.psi_generation, 0u);
    EXPECT_FALSE(model.psi_pending);
    EXPECT_FALSE(model.stability.has_value());
    EXPECT_EQ(model.stability_target, 1200.0f);

    // Map view and render plan.
    const PlanConfig& config = model.plan_view.plan_config;
    const Palette& palette = config.palette;
    EXPECT_EQ(palette.background, (Rgba{0.3f, 0.25f, 0.2f, 1.0f}));
    EXPECT_EQ(palette.materia, (Rgba{0.3f, 0.62f, 0.32f, 1.0f}));
    EXPECT_EQ(palette.psique, (Rgba{0.16f, 0.34f, 0.66f, 1.0f}));
    EXPECT_EQ(palette.poder, (Rgba{0.78f, 0.52f, 0.32f, 1.0f}));
    EXPECT_EQ(palette.oro, (Rgba{0.92f, 0.76f, 0.28f, 1.0f}));
    EXPECT_EQ(palette.degradacion, (Rgba{0.46f, 0.40f, 0.50f, 1.0f}));
    EXPECT_EQ(palette.lemming, (Rgba{0.97f, 0.95f, 0.88f, 1.0f}));
    EXPECT_EQ(palette.halo, (Rgba{0.95f, 0.86f, 0.55f, 0.18f}));
    EXPECT_EQ(palette.concept_base, (Rgba{0.58f, 0.45f, 0.18f, 1.0f}));
    EXPECT_EQ(palette.concept_, (Rgba{0.98f, 0.88f, 0.42f, 1.0f}));
    EXPECT_EQ(palette.shadow, (Rgba{0.04f, 0.04f, 0.06f, 0.42f}));
    EXPECT_EQ(config.shadow_dx, 0.55f);
    EXPECT_EQ(config.shadow_dy, 0.35f);
    EXPECT_EQ(config.halo_scale, 3.0f);
    EXPECT_EQ(config.lemming_size, 2.6f);
    EXPECT_EQ(config.lemming_lift, 0.6f);
    EXPECT_EQ(config.concept_size, 7.0f);
    EXPECT_EQ(config.concept_lift, 2.0f);
    EXPECT_EQ(config.terrace_levels, 0u);
    EXPECT_EQ(config.terrace_min_z, 1.0f);
    EXPECT_EQ(config.mode, RenderMode{render_mode::Compuesto{}});
    EXPECT_FALSE(config.texture);
    EXPECT_EQ(model.plan_view.proj, IsoProjector(3.0f, 0.55f));
    EXPECT_EQ(model.plan_view.weights, kDefaultWeights);
    EXPECT_FALSE(model.plan_view.show_trails);
    ASSERT_NE(model.plan, nullptr);
    EXPECT_EQ(*model.plan, RenderPlan{});
    EXPECT_EQ(model.plan_fingerprint, 0u);
    EXPECT_FALSE(model.plan_pending);
    EXPECT_EQ(model.pan, (std::pair{0.0f, 0.0f}));
    EXPECT_FALSE(model.sync_relieve);
    EXPECT_FALSE(model.mode_3d);
    ASSERT_NE(model.view3d, nullptr);
    EXPECT_FALSE(model.view3d->is_broken());
    {
        // The view stays locked only inside this block, and the lock is released before the
        // remaining checks.
        const auto view = model.view3d->lock();
        EXPECT_EQ(view->grid.dims.x, 240u);
        EXPECT_EQ(view->grid.dims.y, 48u);
        EXPECT_EQ(view->grid.dims.z, 240u);
        EXPECT_TRUE(view->entities.empty());
        EXPECT_FALSE(view->renderer.has_value());
        EXPECT_FALSE(view->dirty);
    }
    EXPECT_EQ(model.cam_yaw, 0.6981317f);
    EXPECT_EQ(model.cam_pitch, 0.5585054f);
    EXPECT_EQ(model.cam_distance, 336.0f);

    // Editing, menus and notifications.
    EXPECT_FALSE(model.selected.has_value());
    EXPECT_FALSE(model.renaming);
    EXPECT_TRUE(model.rename_field.is_empty());
    EXPECT_EQ(model.clipboard.get(), clipboard_given);
    EXPECT_FALSE(model.menubar_open.has_value());
    EXPECT_EQ(model.menubar_hovered, -1);
    EXPECT_FALSE(model.edit_menu_at.has_value());
    EXPECT_EQ(model.edit_menu_hovered, -1);
    // Both fades start out finished: from and to are 1, the duration is 1 ms and the start is at
    // least a second ago, so value and progress already read 1.
    for (const auto* fade : {&model.menubar_fade, &model.edit_menu_fade}) {
        EXPECT_EQ(fade->value(), 1.0f);
        EXPECT_EQ(fade->progress(), 1.0f);
        EXPECT_EQ(fade->duration, std::chrono::milliseconds(1));
        EXPECT_EQ(fade->from, 1.0f);
        EXPECT_EQ(fade->to, 1.0f);
        EXPECT_LE(fade->start, vossmer::motion::Clock::now() - std::chrono::seconds(1));
    }
    EXPECT_TRUE(model.toasts.empty());
    EXPECT_EQ(model.next_toast_id, 0u);
    EXPECT_NE(model.toast_clock, nullptr);
    EXPECT_EQ(model.scenario_index, 0u);
    EXPECT_FALSE(model.interacted);
    EXPECT_EQ(model.panel_tab, 0);
    EXPECT_EQ(model.panel_scroll, 0.0f);

    // Configuration and appearance: the configuration's defaults over "Dark".
    EXPECT_EQ(model.theme,
              vossmer::theme::theme_from_qelt(qelt::QeltConfig{}, vossmer::theme::Theme::default_theme()));
    // first_model alone starts no watcher. The init tests below check that init does.
    EXPECT_FALSE(model.config_watcher.has_value());
}

// A user scenario file and what the first model takes from it.
struct FirstWorldCase {
    const char* name;
    std::optional<std::string> pack;  // "florvane/pack.json"; none: no file
    // The parameters and view weights the model should end up with.
    SimParams params;
    ZWeights weights;
    std::optional<Conceptos> conceptos;  // none: the built-in "default" ones
};

// b is a copy of a that differs only in id and pos_x, so the two concepts are easy to tell apart.
Conceptos two_conceptos() {
    Conceptos conceptos;
    Concepto a;
    a.id = "norte";
    a.sprite_id = 3;
    a.pos_x = 30.0f;
    a.pos_y = 200.0f;
    a.radius = 6.0f;
    conceptos.add(a);
    Concepto b = a;
    b.id = "sur";
    b.pos_x = 210.0f;
    conceptos.add(b);
    return conceptos;
}

std::vector<FirstWorldCase> first_world_cases() {
    // Three fields differ from the table, so a model that read the file shows it.
    SimParams file_params = start_table();
    file_params.move_cost = 0.2f;
    file_params.max_edad = 900;
    file_params.big_five = true;
    const ZWeights file_weights{0.5f, 0.25f, -1.0f, 0.125f, 2.0f};

    Escenario full{file_params, file_weights, two_conceptos()};
    // With no parameters in the pack, the model keeps the table's parameters but takes the pack's
    // weights and concepts.
    Escenario weights_only{std::nullopt, file_weights, two_conceptos()};
    // Four cases: no file, a full pack, a pack with weights but no parameters, and a bare concept
    // list.
    return {
        {"no file", std::nullopt, start_table(), kDefaultWeights, std::nullopt},
        {"full file", to_json_text(full), file_params, file_weights, two_conceptos()},
        {"weights without parameters", to_json_text(weights_only), start_table(), file_weights,
         two_conceptos()},
        {"older concepts-only form", to_json_text(two_conceptos()), start_table(), kDefaultWeights,
         two_conceptos()},
    };
}

TEST(FirstModel, TakesTheUserScenario) {
    if (!scenario_file_built()) GTEST_SKIP() << "the scenario file is not read in this build";
    for (const FirstWorldCase& c : first_world_cases()) {
        SCOPED_TRACE(c.name);
        const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
        // Only cases with a pack write florvane/pack.json. The "no file" case leaves the folder
        // empty.
        if (c.pack) home.write("florvane/pack.json", *c.pack);

        const Model model = test_model();

        EXPECT_EQ(model.sim.params, c.params);
        EXPECT_EQ(model.plan_view.weights, c.weights);
        // The physics' relief is the parameters', whatever the view's weights.
        EXPECT_EQ(model.sim.params.relieve, c.params.relieve);
        // A case without concepts expects the world to hold the default ones.
        EXPECT_EQ(model.sim.world.conceptos, c.conceptos.value_or(default_conceptos()));
        const Lemmings& agents = model.sim.world.lemmings;
        // When the pack turns big_five on, every lemming gets an entry in psi5.
        if (c.params.big_five) {
            EXPECT_EQ(agents.psi5.size(), agents.size());
        }
    }
}

TEST(FirstModel, NoFileGivesTheEightDefaultConcepts) {
    if (!scenario_file_built()) GTEST_SKIP() << "the scenario file is not read in this build";
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    const Model model = test_model();
    EXPECT_EQ(model.sim.world.conceptos.items.size(), 8u);
    EXPECT_EQ(model.sim.params.relieve, (std::array<float, 5>{1.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(FirstModel, SetsTheConfiguredLanguageAndKeepsTheLocaleForAnUnknownOne) {
    const std::string before = tresk::current_locale();
    // The starting locale must differ from en-US, or applying en-US could not be told apart from
    // keeping the old locale.
    ASSERT_NE(before, "en-US");
    struct Case {
        const char* lang;
        std::string expected;
    };
    // The unknown language "xx-NOPE" leaves the locale as it was. en-US is applied.
    for (const Case& c : {Case{"xx-NOPE", before}, Case{"en-US", "en-US"}}) {
        SCOPED_TRACE(c.lang);
        const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
        // Writes a one-key configuration, {"lang": "<lang>"}, to qelt/config.json.
        home.write("qelt/config.json", std::string(R"({"lang": ")") + c.lang + "\"}");

        const Model model = test_model();

        EXPECT_EQ(tresk::current_locale(), c.expected);
    }
    (void)tresk::set_locale(before);
}

TEST(FlorvaneInit, WatcherThatCannotStartIsReportedAndTheTickRunsAnyway) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    // The configuration folder's place is taken by a file.
    home.write("qelt", "no soy una carpeta");
    // Spawning a watcher directly first yields the error whose text init is expected to print.
    const auto refused = qelt::ConfigWatcher::spawn([](qelt::QeltConfig) {});
    ASSERT_FALSE(refused.has_value());
    testing::Recorder recorder;

    ::testing::internal::CaptureStderr();
    // init reports the failure on stderr and goes on without a watcher.
    const Model model = Florvane::init(recorder.handle());
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("florvane · qelt-config watcher: " + qelt::to_string(refused.error()) + "\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(model.config_watcher.has_value());
    // Even without a watcher, the first message sent is a Tick.
    const std::vector<Msg> first = recorder.wait_for(1);
    EXPECT_TRUE(std::holds_alternative<msg::Tick>(first.front()));
}

TEST(FlorvaneInit, KeepsTheWatcherRunning) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    testing::Recorder recorder;
    const Model model = Florvane::init(recorder.handle());
    EXPECT_TRUE(model.config_watcher.has_value());
}

TEST(FlorvaneInit, FromAModelMadeAheadStartsAsInitWithThePlanCooked) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    testing::Recorder recorder;
    // Unlike first_model, the model made ahead arrives with its plan built. Its quads are not
    // empty and its fingerprint matches the current simulation and view.
    FirstModelAhead ahead;
    const Model model = Florvane::init_from(ahead, recorder.handle());
    EXPECT_TRUE(model.config_watcher.has_value());
    EXPECT_NE(model.clipboard, nullptr);
    EXPECT_NE(model.view3d, nullptr);
    ASSERT_NE(model.plan, nullptr);
    EXPECT_FALSE(model.plan->quads.empty());
    EXPECT_EQ(model.plan_fingerprint, render_fingerprint(model.sim, model.plan_view));
    EXPECT_EQ(model.sim.ticks, 0u);
    const std::vector<Msg> first = recorder.wait_for(1);
    EXPECT_TRUE(std::holds_alternative<msg::Tick>(first.front()));
}

}  // namespace
}  // namespace florvane
