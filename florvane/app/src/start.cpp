#include "florvane-app/start.hpp"

#include <florvane-app/jobs.hpp>
#include <florvane-app/scenario_file.hpp>
#include <florvane-app/sim.hpp>
#include <florvane-core/start_params.hpp>
#include <florvane-core/worldgen.hpp>
#include <florvane-voxel/view3d.hpp>
#include <qelt-config/config.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-theme-qelt/theme_from_qelt.hpp>

#include <chrono>
#include <utility>

namespace florvane {
namespace {

// A fade that has finished: it reads 1.0 until an opening restarts it.
vossmer::motion::Tween<float> finished_fade() {
    vossmer::motion::Tween<float> fade;
    fade.start = vossmer::motion::Clock::now() - std::chrono::seconds(1);
    fade.duration = std::chrono::milliseconds(1);
    fade.easing = vossmer::motion::linear;
    fade.from = 1.0f;
    fade.to = 1.0f;
    return fade;
}

// The concepts of the first world: the user scenario's, else the built-in
// "default" ones.
Conceptos first_conceptos() {
    if (std::optional<Escenario> escenario = load_user_escenario()) return std::move(escenario->conceptos);
    return default_conceptos();
}

}  // namespace

Model first_model(std::unique_ptr<vossmer::clipboard::Clipboard> clipboard) {
    const qelt::QeltConfig config = qelt::QeltConfig::load();
    vossmer::theme::Theme theme =
        vossmer::theme::theme_from_qelt(config, vossmer::theme::Theme::default_theme());
    // An unknown locale keeps the one in force.
    (void)tresk::set_locale(config.lang);

    SimParams params = start_params();
    PlanView plan_view;
    if (std::optional<Escenario> escenario = load_user_escenario()) {
        if (escenario->params) params = *escenario->params;
        if (escenario->weights) plan_view.weights = *escenario->weights;
    }
    const bool big_five = params.big_five;

    World world = worldgen::seed(kFirstSeed, kWorldSize, kWorldAgents, first_conceptos());
    Sim sim(std::move(world), params, kFirstSeed, kHistoryCap, kTrailCap, kClusterEvery, true,
            seed_app_world);
    if (big_five) sim.world.lemmings.ensure_psi5_len();

    return Model{
        .sim = std::move(sim),
        .plan_view = plan_view,
        .view3d = std::make_shared<View3dMutex>(View3d::create(240, 240, 48)),
        .clipboard = std::move(clipboard),
        .menubar_fade = finished_fade(),
        .edit_menu_fade = finished_fade(),
        .toast_clock = vossmer::motion::system_frame_clock(),
        .theme = std::move(theme),
    };
}

void cook_plan_now(Model& model) {
    const std::uint64_t fingerprint = render_fingerprint(model.sim, model.plan_view);
    model.plan = cook_plan(RecetaPlan::de(model.sim, model.plan_view), fingerprint).plan;
    model.plan_fingerprint = fingerprint;
}

FirstModelAhead::FirstModelAhead()
    : model_(std::async(std::launch::async, [] {
          Model model = first_model(nullptr);
          cook_plan_now(model);
          return model;
      })) {}

Model FirstModelAhead::take(std::unique_ptr<vossmer::clipboard::Clipboard> clipboard) {
    Model model = model_.get();
    model.clipboard = std::move(clipboard);
    return model;
}

}  // namespace florvane
