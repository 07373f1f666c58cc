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
#include <future>
#include <memory>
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

// The first model's 3D view: an empty voxel grid of the world's size.
std::shared_ptr<View3dMutex> first_view3d() {
    return std::make_shared<View3dMutex>(View3d::create(240, 240, 48));
}

// The first model around the given 3D view.
Model first_model_with(std::unique_ptr<vossmer::clipboard::Clipboard> clipboard,
                       std::shared_ptr<View3dMutex> view3d) {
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

    World world = worldgen::seed(kFirstSeed, kAppWorldSize, kAppWorldAgents, first_conceptos());
    Sim sim(std::move(world), params, kFirstSeed, kHistoryCap, kTrailCap, kClusterEvery, true,
            seed_app_world);
    if (big_five) sim.world.lemmings.ensure_psi5_len();

    return Model{
        .sim = std::move(sim),
        .plan_view = plan_view,
        .view3d = std::move(view3d),
        .clipboard = std::move(clipboard),
        .menubar_fade = finished_fade(),
        .edit_menu_fade = finished_fade(),
        .toast_clock = vossmer::motion::system_frame_clock(),
        .theme = std::move(theme),
    };
}

}  // namespace

Model first_model(std::unique_ptr<vossmer::clipboard::Clipboard> clipboard) {
    return first_model_with(std::move(clipboard), first_view3d());
}

void cook_plan_now(Model& model) {
    const std::uint64_t fingerprint = render_fingerprint(model.sim, model.plan_view);
    model.plan = cook_plan(RecetaPlan::de(model.sim, model.plan_view), fingerprint).plan;
    model.plan_fingerprint = fingerprint;
}

FirstModelAhead::FirstModelAhead()
    : model_(std::async(std::launch::async, [] {
          // The voxel grid takes about as long as the world and its plan.
          std::future<std::shared_ptr<View3dMutex>> view3d = std::async(std::launch::async, first_view3d);
          Model model = first_model_with(nullptr, nullptr);
          cook_plan_now(model);
          model.view3d = view3d.get();
          return model;
      })) {}

Model FirstModelAhead::take(std::unique_ptr<vossmer::clipboard::Clipboard> clipboard) {
    Model model = model_.get();
    model.clipboard = std::move(clipboard);
    return model;
}

}  // namespace florvane
