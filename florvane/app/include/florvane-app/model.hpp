#pragma once
// The application's whole state: one value that the runtime owns and moves
// through every `update`, the only writer. Views and key handling read it.
// Start values are those `first_model` gives.

#include <florvane-app/ensemble.hpp>
#include <florvane-app/lab.hpp>
#include <florvane-app/phase_lab.hpp>
#include <florvane-app/sim.hpp>
#include <florvane-control/stability.hpp>
#include <florvane-render-plan/plan.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <florvane-sim/sim.hpp>
#include <qelt-config/watcher.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-controls/toast_model.hpp>
#include <vossmer-motion/animate.hpp>
#include <vossmer-motion/tween.hpp>
#include <vossmer-text-input/state.hpp>
#include <vossmer-theme/theme.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace florvane {

class View3dMutex;

struct Model {
    // Simulation and measurement.

    // The one driver: live world, parameters in force, rewind and trail rings,
    // tribe labels, world factory, counters, seed, rewind offset, running flag.
    Sim sim;
    PsiMetrics psi_metrics{};                        // the latest accepted figures
    std::uint64_t psi_generation = 0;                // number of the last psi request
    bool psi_pending = false;                        // a psi-metrics job runs
    std::optional<StabilityController> stability{};  // none: the loop is open
    float stability_target = 1200.0f;                // population the loop holds
    LabHistory lab{};                                // a sample every third applied tick
    LabBand band{};                                  // the ensemble's spread
    PhaseLab phase_lab{};                            // the phase-diagram sweep and its results
    std::optional<EnsembleActor> ensemble{};         // none: the ensemble is off

    // Map view and render plan.

    // `plan_config`, `proj` (its scale is the 2D zoom), the visual relief
    // `weights` and `show_trails`: everything of the view a plan depends on.
    PlanView plan_view{};
    std::shared_ptr<const RenderPlan> plan = std::make_shared<const RenderPlan>();  // what the map paints
    std::uint64_t plan_fingerprint = 0;       // of the last plan request
    bool plan_pending = false;                // a render-plan job runs
    std::pair<float, float> pan{0.0f, 0.0f};  // 2D map offset in pixels
    bool sync_relieve = false;                // relief changes are copied into the physics' `relieve`
    bool mode_3d = false;                     // the map pane shows the 3D view
    // Shared with the 3D pane's painter; both lock it on the UI thread.
    std::shared_ptr<View3dMutex> view3d{};
    float cam_yaw = 0.6981317f;    // radians (40 degrees)
    float cam_pitch = 0.5585054f;  // radians (32 degrees), kept in [-1.45, 1.45]
    float cam_distance = 336.0f;   // kept in [96, 720]

    // Editing, menus and notifications.

    std::optional<std::uint64_t> selected{};       // index into the live world's concepts
    bool renaming = false;                         // the rename field receives keys
    std::optional<std::uint64_t> rename_target{};  // the concept a rename started on
    vossmer::text_input::TextInputState rename_field{};
    // The rename field's clipboard. Held by pointer: a `SystemClipboard` is not
    // moved but copied, which opens another platform handle.
    std::unique_ptr<vossmer::clipboard::Clipboard> clipboard{};
    std::optional<std::size_t> menubar_open{};
    std::int64_t menubar_hovered = -1;
    vossmer::motion::Tween<float> menubar_fade{};
    std::optional<std::pair<float, float>> edit_menu_at{};  // window position; none: closed
    std::int64_t edit_menu_hovered = -1;
    vossmer::motion::Tween<float> edit_menu_fade{};
    std::vector<vossmer::controls::Toast> toasts{};
    std::uint64_t next_toast_id = 0;  // taken, then incremented
    // What the toast-expiry jobs sleep on; tests put a clock of their own here.
    std::shared_ptr<vossmer::motion::FrameClock> toast_clock{};
    std::size_t scenario_index = 0;  // built-in scenario `LoadScenario` loads, 0..3
    bool interacted = false;         // hides the onboarding bar
    std::uint8_t panel_tab = 0;      // 0 "Mundo", 1 "Conceptos", 2 "ψ", 3 "Lab", 4 "Vista"
    float panel_scroll = 0.0f;       // pixels

    // Configuration and appearance.

    vossmer::theme::Theme theme{};
    // Keeps the live reload running for the life of the model; none when it
    // could not start.
    std::optional<qelt::ConfigWatcher> config_watcher{};
};

}  // namespace florvane
