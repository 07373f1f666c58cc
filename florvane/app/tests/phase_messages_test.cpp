// The phase lab's messages: the settings, the sweep's start with what its job
// is handed, its progress and its result, a failed sweep's placeholder with
// its toast, and whole sweeps run by the real job with their messages applied
// in order while the phase section follows them.
#include <florvane-app/jobs.hpp>
#include <florvane-app/phase_lab.hpp>
#include <vossmer-motion/animate.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "panel/phase_plots.hpp"
#include "phase_testing.hpp"

namespace florvane {
namespace {

using namespace florvane::testing;

// A short, small sweep: 4 × 4 cells of 40 ticks.
Model small_sweep_model() {
    Model model = panel_model();
    model.phase_lab.steps = 4;
    model.phase_lab.ticks = 40;
    return model;
}

// Each case prepares the lab with `before`, applies one message through `apply_phase` and checks
// the result with `check`. Captureless lambdas convert to the plain function pointers the struct
// holds.
TEST(PhaseMessages, SettingsChangeTheLabOnly) {
    struct Case {
        const char* name;
        Msg message;
        void (*before)(PhaseLab&);
        void (*check)(const PhaseLab&);
    };
    const std::vector<Case> cases{
        {"X past Y", msg::CyclePhaseX{},
         [](PhaseLab& l) {
             // With Y holding lever 2, cycling X from 1 skips 2 and lands on 3.
             l.x_lever = 1;
             l.y_lever = 2;
         },
         [](const PhaseLab& l) { EXPECT_EQ(l.x_lever, 3u); }},
        {"X wraps past Y", msg::CyclePhaseX{},
         [](PhaseLab& l) {
             // X at 10 with Y at 0 is expected to end at 1: the cycle wraps and skips the lever Y
             // holds.
             l.x_lever = 10;
             l.y_lever = 0;
         },
         [](const PhaseLab& l) { EXPECT_EQ(l.x_lever, 1u); }},
        {"Y past X", msg::CyclePhaseY{},
         [](PhaseLab& l) {
             // The mirror of the X case: Y from 1 skips X's lever 2 and reaches 3.
             l.y_lever = 1;
             l.x_lever = 2;
         },
         [](const PhaseLab& l) { EXPECT_EQ(l.y_lever, 3u); }},
        {"Y wraps past X", msg::CyclePhaseY{},
         [](PhaseLab& l) {
             // Y wraps from 10 past X's lever 0 to 1, as X did above.
             l.y_lever = 10;
             l.x_lever = 0;
         },
         [](const PhaseLab& l) { EXPECT_EQ(l.y_lever, 1u); }},
        {"order wraps", msg::CyclePhaseOrder{}, [](PhaseLab& l) { l.order = OrderParam::LargestTribe; },
         [](const PhaseLab& l) { EXPECT_EQ(l.order, OrderParam::PolarOrden); }},
        {"steps +100", msg::BumpPhaseSteps{100}, [](PhaseLab&) {},
         [](const PhaseLab& l) { EXPECT_EQ(l.steps, 24u); }},
        {"steps -100", msg::BumpPhaseSteps{-100}, [](PhaseLab&) {},
         [](const PhaseLab& l) { EXPECT_EQ(l.steps, 4u); }},
        {"ticks +40", msg::BumpPhaseTicks{40}, [](PhaseLab&) {},
         [](const PhaseLab& l) { EXPECT_EQ(l.ticks, 160u); }},
        {"reps -1 at 1", msg::BumpPhaseReps{-1}, [](PhaseLab&) {},
         [](const PhaseLab& l) { EXPECT_EQ(l.reps, 1u); }},
        {"concepts on", msg::TogglePhaseConceptos{}, [](PhaseLab&) {},
         [](const PhaseLab& l) { EXPECT_TRUE(l.with_conceptos); }},
        {"view with reps 2", msg::TogglePhaseView{},
         [](PhaseLab& l) {
             // Two repetitions and a present matrix are set so that one toggle from the default
             // view is expected to reach Sigma.
             l.reps = 2;
             l.current = PhaseMatrix{};
         },
         [](const PhaseLab& l) { EXPECT_EQ(l.phase_view, PhaseView::Sigma); }},
        {"freeze", msg::FreezeBaseline{}, [](PhaseLab& l) { l.current = PhaseMatrix{}; },
         [](const PhaseLab& l) { EXPECT_EQ(l.baseline, l.current); }},
        {"clear", msg::ClearBaseline{},
         [](PhaseLab& l) {
             // The baseline is set and Diff chosen so the case can show that clearing also drops
             // the view back to Mean.
             l.baseline = PhaseMatrix{};
             l.phase_view = PhaseView::Diff;
         },
         [](const PhaseLab& l) {
             EXPECT_FALSE(l.baseline);
             EXPECT_EQ(l.phase_view, PhaseView::Mean);
         }},
    };
    // An untouched model kept only to show that no setting message alters the simulation's
    // parameters.
    const Model start = panel_model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = panel_model();
        c.before(model.phase_lab);
        model = apply_phase(std::move(model), c.message, AppHandle::detached());
        c.check(model.phase_lab);
        EXPECT_FALSE(model.phase_lab.progress);
        EXPECT_EQ(model.sim.params, start.sim.params);
    }
}

TEST(PhaseMessages, TheJobIsHandedItsOwnSpecParametersAndConcepts) {
    Model model = panel_model();
    // A non-default rate, so equality at 123 shows the request carries the model's live
    // parameters.
    model.sim.params.extract_rate = 3.5f;
    // Concepts must exist so that the comparison at 129 checks real content rather than two empty
    // lists.
    ASSERT_FALSE(model.sim.world.conceptos.items.empty());

    const SweepRequest without = sweep_request(model);
    const PhaseSpec expected = model.phase_lab.spec(model.sim.seed);
    EXPECT_EQ(without.spec.x_param, expected.x_param);
    EXPECT_EQ(without.spec.y_param, expected.y_param);
    // 10 is the step count `panel_model` leaves in the lab. The clamped bumps in the first test
    // move from it to 24 and 4.
    EXPECT_EQ(without.spec.x_steps, 10u);
    EXPECT_EQ(without.spec.seed, model.sim.seed);
    EXPECT_EQ(without.params, model.sim.params);
    EXPECT_FALSE(without.conceptos);

    model.phase_lab.with_conceptos = true;
    const SweepRequest with = sweep_request(model);
    ASSERT_TRUE(with.conceptos);
    // With the toggle on, the job gets the world's concepts passed through `scaled_conceptos`, not
    // the raw list.
    EXPECT_EQ(*with.conceptos, scaled_conceptos(model.sim.world.conceptos));
}

TEST(PhaseMessages, OneSweepAtATimeKeepingItsSpec) {
    Recorder recorder;
    Model model = small_sweep_model();
    // The recorder's handle collects every message the job posts. Starting sets progress to {0,
    // 16}, the 4 × 4 cells of `small_sweep_model`.
    model = apply_phase(std::move(model), msg::RunPhaseSweep{}, recorder.handle());
    ASSERT_TRUE(model.phase_lab.progress);
    EXPECT_EQ(*model.phase_lab.progress, (std::pair<std::uint64_t, std::uint64_t>{0, 16}));

    // Settings changed while it runs, and a second run refused.
    model = apply_phase(std::move(model), msg::BumpPhaseSteps{2}, recorder.handle());
    // Steps and the X lever change while the job runs. The result checked at 156–158 must still
    // show the spec taken at start.
    model = apply_phase(std::move(model), msg::CyclePhaseX{}, recorder.handle());
    const PhaseLab before = model.phase_lab;
    // A second run request while one is in progress must leave the lab exactly as it was.
    model = apply_phase(std::move(model), msg::RunPhaseSweep{}, recorder.handle());
    EXPECT_EQ(model.phase_lab, before);

    // `next` is the index of the next recorded message to apply. `apply_until_ready` advances it
    // and keeps it across later calls.
    std::size_t next = 0;
    model = apply_until_ready(std::move(model), recorder, next, [](const Model& m, const Msg& message) {
        if (std::holds_alternative<msg::PhaseProgress>(message)) {
            ASSERT_TRUE(m.phase_lab.progress);
            // The total stays 16 even though steps were bumped to 6 mid-run.
            EXPECT_EQ(m.phase_lab.progress->second, 16u);
        }
    });
    // Five messages: the four progress reports that the end-to-end test lists (4, 8, 12, 16), then
    // the matrix.
    EXPECT_EQ(next, 5u);
    EXPECT_FALSE(model.phase_lab.progress);
    ASSERT_TRUE(model.phase_lab.current);
    EXPECT_EQ(model.phase_lab.current->x_steps, 4u);
    EXPECT_EQ(model.phase_lab.current->x_param, "contagion_rate");
    EXPECT_EQ(model.phase_lab.current->y_param, "homophily_threshold");
    EXPECT_EQ(model.phase_lab.current->x_max, 0.5f);

    // Late progress of the finished sweep, and progress with none running.
    model = apply_phase(std::move(model), msg::PhaseProgress{8, 16}, recorder.handle());
    EXPECT_FALSE(model.phase_lab.progress);
    // A fresh model that never started a sweep also ignores progress.
    Model idle = panel_model();
    idle = apply_phase(std::move(idle), msg::PhaseProgress{1, 2}, recorder.handle());
    EXPECT_FALSE(idle.phase_lab.progress);

    // A matrix that arrives while idle is stored; the baseline stays.
    PhaseMatrix other = *model.phase_lab.current;
    other.values[0][0] = 42.0f;
    idle.phase_lab.baseline = other;
    // A matrix arriving with no sweep in progress is still stored, raises no toast, and leaves the
    // baseline alone.
    idle =
        apply_phase(std::move(idle), msg::PhaseMatrixReady{Box(*model.phase_lab.current)}, recorder.handle());
    EXPECT_EQ(idle.phase_lab.current, model.phase_lab.current);
    EXPECT_EQ(idle.phase_lab.baseline, other);
    EXPECT_TRUE(idle.toasts.empty());

    // Nothing but the one job's messages arrived.
    EXPECT_EQ(recorder.wait_for(5).size(), 5u);
}

TEST(PhaseMessages, TheLargestGridCountsItsCells) {
    Recorder recorder;
    Model model = panel_model();
    // 100 steps clamp to 24, so the grid has 24 × 24 = 576 cells.
    model.phase_lab.bump_steps(100);
    model.phase_lab.ticks = 40;
    model.sim.params.max_edad = 0;  // every run ends at its first tick
    model = apply_phase(std::move(model), msg::RunPhaseSweep{}, recorder.handle());
    EXPECT_EQ(*model.phase_lab.progress, (std::pair<std::uint64_t, std::uint64_t>{0, 576}));
    std::size_t next = 0;
    model = apply_until_ready(std::move(model), recorder, next);
    // 25 matches 24 progress reports plus the matrix, just as the 4 × 4 sweep gave 4 + 1.
    EXPECT_EQ(next, 25u);
    EXPECT_EQ(model.phase_lab.current->y_steps, 24u);
}

// A clock whose sleeps return at once.
class InstantClock final : public vossmer::motion::FrameClock {
  public:
    // Time never moves and sleeps return immediately. Toast timers therefore finish without
    // waiting, and the dismiss message at 228 arrives at once.
    std::chrono::steady_clock::time_point now() override { return {}; }
    void sleep_for(std::chrono::nanoseconds) override {}
};

TEST(PhaseMessages, FailedSweepStoresThePlaceholderAndSaysSo) {
    Recorder recorder;
    Model model = panel_model();
    model.toast_clock = std::make_shared<InstantClock>();
    model.next_toast_id = 7;
    // Progress is set as if a sweep were running, so the test can show the failure clears it.
    model.phase_lab.progress = std::pair<std::uint64_t, std::uint64_t>{0, 1};
    PhaseSpec spec = model.phase_lab.spec(model.sim.seed);
    // A 1 × 1 grid is refused by the job, which prints the line checked at 217 to stderr.
    spec.x_steps = 1;
    spec.y_steps = 1;

    ::testing::internal::CaptureStderr();
    // The job is started directly rather than through `RunPhaseSweep`, so the invalid spec reaches
    // it unchanged.
    start_phase_sweep(recorder.handle(), spec, model.sim.params, std::nullopt);
    std::size_t next = 0;
    model = apply_until_ready(std::move(model), recorder, next);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "florvane · diagrama de fases: x_steps e y_steps deben ser ≥ 2 (recibí 1×1)\n");

    // The failure arrives as a single message, which stores `placeholder_matrix(spec)` as the
    // current matrix.
    EXPECT_EQ(next, 1u);
    EXPECT_FALSE(model.phase_lab.progress);
    EXPECT_EQ(model.phase_lab.current, placeholder_matrix(spec));
    ASSERT_EQ(model.toasts.size(), 1u);
    // The toast takes the next id, 7, and the counter moves to 8.
    EXPECT_EQ(model.toasts[0].id, 7u);
    EXPECT_EQ(model.toasts[0].kind, vossmer::controls::ToastKind::Error);
    EXPECT_EQ(model.toasts[0].message, "El barrido de fases falló");
    EXPECT_EQ(model.next_toast_id, 8u);
    // With the instant clock, the toast's dismissal for id 7 is posted right away.
    EXPECT_EQ(recorder.wait_for_kind<msg::DismissToast>(1).front().id, 7u);
}

// A finished 4 × 4 sweep over the lab's start levers, rows matching steps.
PhaseMatrix four_by_four() {
    PhaseMatrix m;
    m.x_param = "contagion_rate";
    m.y_param = "homophily_threshold";
    m.order_label = "polar[ORDEN]";
    m.x_steps = m.y_steps = 4;
    // Every row holds four values and four spreads, matching `x_steps` and `y_steps`.
    m.values.assign(4, {0.1f, 0.2f, 0.3f, 0.4f});
    m.std.assign(4, {0.0f, 0.1f, 0.0f, 0.1f});
    m.recompute_range();
    return m;
}

// The reported fault: a matrix with rows shorter than its steps, frozen as the
// baseline and shown as the difference, was read past its rows when the lab
// tab was built. It is refused where it arrives, with the failed sweep's
// toast, and the diagram shown before stays.
TEST(PhaseMessages, MatrixWhoseRowsDoNotMatchItsStepsIsRefused) {
    // Each case damages a good 4 × 4 matrix in one way, so that its rows no longer match its
    // steps.
    struct Case {
        const char* name;
        void (*spoil)(PhaseMatrix&);
    };
    const Case cases[] = {
        {"short rows", [](PhaseMatrix& m) { m.values[2].resize(1); }},
        {"missing rows", [](PhaseMatrix& m) { m.values.pop_back(); }},
        {"short spreads", [](PhaseMatrix& m) { m.std[3].clear(); }},
        {"more steps than values", [](PhaseMatrix& m) { m.x_steps = 9; }},
    };
    // Every damage is tried both with no diagram shown and over a good 4 × 4 one.
    for (const bool shown_before : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (shown_before ? ", over a diagram" : ""));
            Recorder recorder;
            Model model = panel_model();
            model.toast_clock = std::make_shared<InstantClock>();
            // Two repetitions make Sigma available, so two toggles from Mean can reach Diff when a
            // compatible baseline exists.
            model.phase_lab.reps = 2;
            if (shown_before) model.phase_lab.current = four_by_four();
            const std::optional<PhaseMatrix> before = model.phase_lab.current;
            model.phase_lab.progress = std::pair<std::uint64_t, std::uint64_t>{0, 16};
            PhaseMatrix bad = four_by_four();
            c.spoil(bad);

            // The bad matrix arrives as a sweep result while progress is set. Freezing and
            // toggling follow, then the section is laid out, repeating the steps of the reported
            // fault.
            model = apply_phase(std::move(model), msg::PhaseMatrixReady{Box(bad)}, recorder.handle());
            model = apply_phase(std::move(model), msg::FreezeBaseline{}, recorder.handle());
            model = apply_phase(std::move(model), msg::TogglePhaseView{}, recorder.handle());
            model = apply_phase(std::move(model), msg::TogglePhaseView{}, recorder.handle());
            model.panel_tab = 3;
            const auto laid = lay_section(model);

            // The refused matrix never replaces the current one, progress is cleared, and one
            // toast with the failure text is raised.
            EXPECT_EQ(model.phase_lab.current, before);
            EXPECT_FALSE(model.phase_lab.progress);
            ASSERT_EQ(model.toasts.size(), 1u);
            EXPECT_EQ(model.toasts[0].message, kSweepFailedText);
            if (shown_before) {
                // Over a shown diagram, freezing copies the good matrix as baseline, so the two
                // toggles land on Diff. The diagram must still paint something.
                EXPECT_EQ(model.phase_lab.effective_view(), PhaseView::Diff);
                const std::size_t diagram = node_after(*laid, "↑ homophily_threshold  (máx 0.000)");
                EXPECT_FALSE(laid->paint(diagram).empty());
            }
        }
    }
}

// A baseline whose rows do not match its steps (set from elsewhere than a
// sweep) is never compatible, and the diagram does not read it.
TEST(PhaseMessages, BaselineWhoseRowsDoNotMatchIsNotCompared) {
    Model model = panel_model();
    model.phase_lab.current = four_by_four();
    PhaseMatrix bad = four_by_four();
    bad.values[1].resize(2);
    // The baseline is set directly, bypassing the check applied to arriving matrices.
    model.phase_lab.baseline = bad;
    model.phase_lab.phase_view = PhaseView::Diff;
    EXPECT_FALSE(model.phase_lab.has_compatible_baseline());
    // Diff was asked for, but with an incompatible baseline the effective view falls back to Mean.
    EXPECT_EQ(model.phase_lab.effective_view(), PhaseView::Mean);
    const auto laid = lay_section(model);
    const std::size_t diagram = node_after(*laid, "↑ homophily_threshold  (máx 0.000)");
    EXPECT_FALSE(laid->paint(diagram).empty());
}

TEST(PhaseMessages, SweepEndToEndFollowedByTheSection) {
    Recorder recorder;
    Model model = small_sweep_model();
    model = apply_phase(std::move(model), msg::RunPhaseSweep{}, recorder.handle());

    std::vector<std::pair<std::uint64_t, std::uint64_t>> reported;
    std::size_t next = 0;
    // On each progress message the section is laid out from the model seen by the callback. The
    // bar next to the "done/16" label must be one fill whose width is done/16 of its rectangle.
    model = apply_until_ready(std::move(model), recorder, next, [&](const Model& m, const Msg& message) {
        const auto* progress = std::get_if<msg::PhaseProgress>(&message);
        if (!progress) return;
        reported.emplace_back(progress->done, progress->total);
        SCOPED_TRACE(progress->done);
        const auto laid = lay_section(m);
        const std::string label = "computando…  " + std::to_string(progress->done) + "/16";
        const std::size_t bar = node_after(*laid, label);
        const auto ops = vossmer::compositor::testing::scene_ops(laid->paint(bar));
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_NEAR(ops[0].bounds().width(), laid->rect(bar).w * static_cast<float>(progress->done) / 16.0f,
                    1e-3);
    });
    // Progress arrives in steps of 4 out of 16, as the counts at 153 also show.
    EXPECT_EQ(reported,
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{4, 16}, {8, 16}, {12, 16}, {16, 16}}));
    const auto finished = lay_section(model);
    EXPECT_TRUE(shows(*finished, "↻  Recomputar  (16 corridas)"));
    EXPECT_FALSE(shows(*finished, "computando…  16/16"));
    EXPECT_TRUE(shows(*finished, "congelar baseline (A/B)"));

    // A/B: the baseline frozen, a second sweep of two repetitions, the views
    // toggled round to the difference.
    model = apply_phase(std::move(model), msg::FreezeBaseline{}, recorder.handle());
    model = apply_phase(std::move(model), msg::BumpPhaseReps{1}, recorder.handle());
    model = apply_phase(std::move(model), msg::RunPhaseSweep{}, recorder.handle());
    model = apply_until_ready(std::move(model), recorder, next);
    ASSERT_TRUE(model.phase_lab.has_compatible_baseline());
    // Returns the first layer label found in the laid-out section, so each toggle's visible layer
    // can be recorded.
    const auto layer_shown = [](const Model& m) {
        const auto laid = lay_section(m);
        for (const char* id : {"florvane-layer-mean", "florvane-layer-sigma", "florvane-layer-diff"})
            if (shows(*laid, tresk::t(id))) return std::string(id);
        return std::string("none");
    };
    std::vector<std::string> layers{layer_shown(model)};
    for (int i = 0; i < 3; ++i) {
        model = apply_phase(std::move(model), msg::TogglePhaseView{}, recorder.handle());
        layers.push_back(layer_shown(model));
    }
    // With a compatible baseline and two repetitions, toggling cycles Mean → Sigma → Diff and back
    // to Mean.
    EXPECT_EQ(layers, (std::vector<std::string>{"florvane-layer-mean", "florvane-layer-sigma",
                                                "florvane-layer-diff", "florvane-layer-mean"}));
    // Two more toggles from Mean reach Diff.
    model = apply_phase(std::move(model), msg::TogglePhaseView{}, recorder.handle());
    model = apply_phase(std::move(model), msg::TogglePhaseView{}, recorder.handle());
    ASSERT_EQ(model.phase_lab.phase_view, PhaseView::Diff);

    const PhaseMatrix& current = *model.phase_lab.current;
    const auto expected_diff = current.diff(*model.phase_lab.baseline);
    ASSERT_TRUE(expected_diff.has_value());
    {
        const auto laid = lay_section(model);
        const std::size_t diagram = node_after(*laid, "↑ homophily_threshold  (máx 2.000)");
        vossmer::raster::Scene expected;
        // The expected drawing is painted directly into the diagram's own rectangle, so the two
        // scenes can be compared operation by operation.
        paint_phase_diff(expected, laid->rect(diagram), *expected_diff);
        expect_same_drawing(laid->paint(diagram), expected);
        EXPECT_TRUE(shows(*laid, "Δ (azul − · rojo +)"));
        // The legend prints the difference's `max_abs` with three decimals.
        EXPECT_TRUE(shows(*laid, "±" + fixed(expected_diff->max_abs, 3)));
        EXPECT_TRUE(shows(*laid, "limpiar baseline"));
    }

    // Another X lever: the baseline no longer compares, Diff leaves the list
    // and the diagram is drawn as Mean.
    model = apply_phase(std::move(model), msg::CyclePhaseX{}, recorder.handle());
    model = apply_phase(std::move(model), msg::RunPhaseSweep{}, recorder.handle());
    model = apply_until_ready(std::move(model), recorder, next);
    EXPECT_FALSE(model.phase_lab.has_compatible_baseline());
    EXPECT_EQ(model.phase_lab.available_views(), (std::vector<PhaseView>{PhaseView::Mean, PhaseView::Sigma}));
    const auto laid = lay_section(model);
    EXPECT_TRUE(shows(*laid, "limpiar baseline"));
    EXPECT_TRUE(shows(*laid, "baseline de otros ejes — no comparable."));
    EXPECT_TRUE(shows(*laid, "capa:  media (regímenes)"));
    const std::size_t diagram = node_after(*laid, "↑ homophily_threshold  (máx 2.000)");
    vossmer::raster::Scene expected;
    paint_phase_heatmap(expected, laid->rect(diagram), *model.phase_lab.current, PhaseRamp::mean);
    expect_same_drawing(laid->paint(diagram), expected);
}

// The threads of this process, counted the moment it is called.
std::size_t thread_count() {
    // Counts the entries of `/proc/self/task`, which on Linux holds one entry per thread of the
    // process.
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

struct Idle : vossmer::ui::ApplicationHandler<Msg> {
    // Does nothing, so `loop.run` returns once the fake backend ends and the loop is over before
    // the sweep starts.
    void resumed(vossmer::ui::ActiveEventLoop&) override {}
    void window_event(vossmer::ui::ActiveEventLoop&, vossmer::ui::WindowId,
                      vossmer::ui::WindowEvent) override {}
};

TEST(PhaseMessages, SweepIntoAnEndedLoopEndsQuietly) {
    vossmer::ui::EventLoop<Msg> loop(std::make_unique<vossmer::ui::FakeBackend>());
    const AppHandle handle = AppHandle::proxy(loop.create_proxy());
    Idle app;
    // The loop has already run to its end, so every message the job posts through the proxy is
    // refused.
    ASSERT_TRUE(loop.run(app).has_value());

    // The thread count before the job starts. The job's thread must vanish for the count to return
    // to this value.
    const std::size_t before = thread_count();
    Model model = small_sweep_model();
    const SweepRequest request = sweep_request(model);
    start_phase_sweep(handle, request.spec, request.params, request.conceptos);
    // The job ends once its messages have been refused; wait for its thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (thread_count() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(thread_count(), before);
}

}  // namespace
}  // namespace florvane
