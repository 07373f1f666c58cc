/*
 * Tests the background jobs behind the application's update. The psi request runs one job at a
 * time and tags each result with a generation. The plan job is keyed by a state fingerprint and
 * runs again when the state changed in the meantime. The phase sweep reports each row and then its
 * matrix, and the toast expiry sleeps on a frame clock. Job results arrive through a Recorder's
 * handle and are fed to update by hand. A job that fails or throws writes one stderr line and
 * still delivers a message that clears its pending flag.
 */
#include <florvane-app/jobs.hpp>
#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>

#include <florvane-core/start_params.hpp>
#include <florvane-sim/phase.hpp>
#include <suite-testing/temp_env.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_testing.hpp"

namespace florvane {
namespace {

using testing::Recorder;

class Jobs : public ::testing::Test {
  protected:
    Model model() const { return first_model(std::make_unique<vossmer::clipboard::MemClipboard>()); }

    // A temporary directory tied to XDG_CONFIG_HOME, held for each test's lifetime.
    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

TEST_F(Jobs, PsiRequestsAreSingleFlight) {
    Recorder recorder;
    Model m = model();

    despachar_psi(m, recorder.handle());
    // The second request, made while the first is pending, starts nothing, so the generation stays
    // at 1.
    despachar_psi(m, recorder.handle());
    EXPECT_EQ(m.psi_generation, 1u);
    EXPECT_TRUE(m.psi_pending);

    const auto first = recorder.wait_for_kind<msg::PsiMetricsReady>(1);
    m = update(std::move(m), first.front(), recorder.handle());
    EXPECT_FALSE(m.psi_pending);
    // The installed metrics equal those computed directly from the model's lemmings with 6.0f.
    EXPECT_EQ(m.psi_metrics, PsiMetrics::from_lemmings(m.sim.world.lemmings, 6.0f));

    // A second job carries the next generation; had the second request above
    // started one, generation 1 would come twice.
    despachar_psi(m, recorder.handle());
    const auto both = recorder.wait_for_kind<msg::PsiMetricsReady>(2);
    EXPECT_EQ(both[0].generation, 1u);
    EXPECT_EQ(both[1].generation, 2u);
}

TEST_F(Jobs, OlderPsiGenerationClearsTheFlagAndKeepsTheMetrics) {
    Model m = model();
    m.psi_generation = 4;
    m.psi_pending = true;
    m.psi_metrics.polar[1] = 0.25f;
    // Matching the current fingerprint keeps update from starting a plan job, so only the psi
    // handling runs.
    m.plan_fingerprint = render_fingerprint(m.sim, m.plan_view);
    PsiMetrics stale;
    stale.polar[1] = 0.75f;

    // Generation 3 is older than the model's 4: the pending flag is cleared, but polar[1] stays
    // 0.25 instead of taking the stale 0.75.
    m = update(std::move(m), msg::PsiMetricsReady{3, stale}, AppHandle::detached());

    EXPECT_FALSE(m.psi_pending);
    EXPECT_EQ(m.psi_metrics.polar[1], 0.25f);
}

TEST_F(Jobs, FirstUpdateRequestsTheFirstPlan) {
    Recorder recorder;
    Model m = model();
    // A fresh model's fingerprint is 0, so the first update sees a different state and requests a
    // plan.
    ASSERT_EQ(m.plan_fingerprint, 0u);

    m = update(std::move(m), msg::AnimFrame{}, recorder.handle());

    const std::uint64_t expected = render_fingerprint(m.sim, m.plan_view);
    EXPECT_TRUE(m.plan_pending);
    EXPECT_EQ(m.plan_fingerprint, expected);
    const auto ready = recorder.wait_for_kind<msg::PlanReady>(1);
    EXPECT_EQ(ready.front().fingerprint, expected);
    ASSERT_NE(ready.front().plan, nullptr);
    // The job's plan equals a recipe cooked from the same sim and view right here.
    EXPECT_EQ(*ready.front().plan, RecetaPlan::de(m.sim, m.plan_view).cocinar());
}

TEST_F(Jobs, ChangesDuringAJobGiveOneMoreJobForTheLatestState) {
    Recorder recorder;
    Model m = model();
    m = update(std::move(m), msg::AnimFrame{}, recorder.handle());
    ASSERT_TRUE(m.plan_pending);

    // Two changes while the first job cooks start nothing.
    m.plan_view.proj.scale = 4.0f;
    m = update(std::move(m), msg::AnimFrame{}, recorder.handle());
    m.sim.advance(Clustering::no);
    m = update(std::move(m), msg::AnimFrame{}, recorder.handle());
    const std::uint64_t latest = render_fingerprint(m.sim, m.plan_view);
    // While a job is pending, update leaves plan_fingerprint naming the first request instead of
    // the latest state.
    EXPECT_NE(m.plan_fingerprint, latest);

    const auto first = recorder.wait_for_kind<msg::PlanReady>(1);
    // Installing the first result starts exactly one job for the latest state: pending stays true
    // and the fingerprint becomes latest.
    m = update(std::move(m), first.front(), recorder.handle());
    EXPECT_EQ(m.plan, first.front().plan);
    EXPECT_TRUE(m.plan_pending);
    EXPECT_EQ(m.plan_fingerprint, latest);

    const auto both = recorder.wait_for_kind<msg::PlanReady>(2);
    EXPECT_EQ(both[1].fingerprint, latest);
    m = update(std::move(m), both[1], recorder.handle());
    EXPECT_EQ(m.plan, both[1].plan);

    // Nothing changed since: no further job.
    EXPECT_FALSE(m.plan_pending);
    m = update(std::move(m), msg::AnimFrame{}, recorder.handle());
    EXPECT_FALSE(m.plan_pending);
    // Exactly two PlanReady messages were posted in all.
    EXPECT_EQ(recorder.wait_for(2).size(), 2u);
}

TEST_F(Jobs, OlderPlanIsInstalledAndTheCurrentStateRequested) {
    Recorder recorder;
    Model m = model();
    m = update(std::move(m), msg::AnimFrame{}, recorder.handle());
    const std::uint64_t requested = m.plan_fingerprint;
    m.plan_view.show_trails = true;

    const auto old_plan = std::make_shared<const RenderPlan>();
    // A result whose fingerprint differs (requested ^ 1) is still installed as the shown plan.
    // Because show_trails changed since the request, a new job starts for the current fingerprint.
    m = update(std::move(m), msg::PlanReady{requested ^ 1, old_plan}, recorder.handle());

    EXPECT_EQ(m.plan, old_plan);
    EXPECT_TRUE(m.plan_pending);
    EXPECT_EQ(m.plan_fingerprint, render_fingerprint(m.sim, m.plan_view));
    // Both jobs finish before the test ends.
    recorder.wait_for_kind<msg::PlanReady>(2);
}

// A sweep small enough to run fast: steps × steps cells, one rep, two ticks each, and a fixed
// seed.
PhaseSpec small_sweep(std::uint64_t steps) {
    PhaseSpec spec;
    spec.x_param = "move_cost";
    spec.y_param = "extract_rate";
    spec.x_steps = steps;
    spec.y_steps = steps;
    spec.reps = 1;
    spec.ticks = 2;
    spec.seed = 11;
    spec.x_min = 0.01f;
    spec.x_max = 0.2f;
    spec.y_min = 1.0f;
    spec.y_max = 4.0f;
    spec.order = OrderParam::N;
    return spec;
}

TEST_F(Jobs, SweepReportsEveryRowThenTheMatrix) {
    Recorder recorder;
    // A 10 × 10 sweep gives eleven messages. There are ten PhaseProgress messages, each with done
    // (r + 1) × 10 of 100 after row r, then one PhaseMatrixReady.
    start_phase_sweep(recorder.handle(), small_sweep(10), start_params(), std::nullopt);

    const std::vector<Msg> got = recorder.wait_for(11);
    ASSERT_EQ(got.size(), 11u);
    for (std::uint64_t row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        const auto* progress = std::get_if<msg::PhaseProgress>(&got[row]);
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->done, (row + 1) * 10);
        EXPECT_EQ(progress->total, 100u);
    }
    const auto* ready = std::get_if<msg::PhaseMatrixReady>(&got[10]);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->matrix->x_steps, 10u);
    EXPECT_EQ(ready->matrix->y_steps, 10u);
    EXPECT_EQ(ready->matrix->values.size(), 10u);
}

TEST_F(Jobs, FailedSweepWritesTheLineAndGivesThePlaceholder) {
    PhaseSpec spec = small_sweep(10);
    spec.y_steps = 1;
    spec.reps = 3;
    spec.order = OrderParam::Gini;
    // With y_steps 1 and 3 reps under Gini, compute_phase refuses, and its error text is what
    // sweep_phase must print.
    const auto refused = phase::compute_phase(spec, start_params(), std::nullopt, {}, 1);
    ASSERT_FALSE(refused.has_value());
    Recorder recorder;

    ::testing::internal::CaptureStderr();
    // sweep_phase prints the prefixed error and returns a 1 × 1 zero placeholder. It keeps the
    // spec's parameters, ranges, reps and order label, with min 0, max 1 and std_max 0.
    const msg::PhaseMatrixReady ready = sweep_phase(spec, start_params(), std::nullopt, recorder.handle(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "florvane · diagrama de fases: " + refused.error() + "\n");

    const PhaseMatrix& m = *ready.matrix;
    EXPECT_EQ(m.values, (PhaseRows{{0.0f}}));
    EXPECT_EQ(m.std, (PhaseRows{{0.0f}}));
    EXPECT_EQ(m.x_param, "move_cost");
    EXPECT_EQ(m.y_param, "extract_rate");
    EXPECT_EQ(m.order_label, label(OrderParam::Gini));
    EXPECT_EQ(m.x_steps, 1u);
    EXPECT_EQ(m.y_steps, 1u);
    EXPECT_EQ(m.reps, 3u);
    EXPECT_EQ(m.x_min, 0.01f);
    EXPECT_EQ(m.x_max, 0.2f);
    EXPECT_EQ(m.y_min, 1.0f);
    EXPECT_EQ(m.y_max, 4.0f);
    EXPECT_EQ(m.min, 0.0f);
    EXPECT_EQ(m.max, 1.0f);
    EXPECT_EQ(m.std_max, 0.0f);
    EXPECT_EQ(m, placeholder_matrix(spec));
}

// A clock whose sleeps return at once; it remembers them, or throws.
class FakeClock final : public vossmer::motion::FrameClock {
  public:
    explicit FakeClock(bool throws = false) : throws_(throws) {}
    std::chrono::steady_clock::time_point now() override { return {}; }
    void sleep_for(std::chrono::nanoseconds span) override {
        // The throw comes before the lock, so a throwing clock records no sleep.
        if (throws_) throw std::runtime_error("reloj roto");
        std::scoped_lock lock(mutex_);
        slept_.push_back(span);
    }
    std::vector<std::chrono::nanoseconds> slept() {
        std::scoped_lock lock(mutex_);
        return slept_;
    }

  private:
    bool throws_;
    std::mutex mutex_;
    std::vector<std::chrono::nanoseconds> slept_;
};

TEST_F(Jobs, ToastExpiryDismissesItsToastAfterFourSeconds) {
    Recorder recorder;
    const auto clock = std::make_shared<FakeClock>();
    start_toast_expiry(recorder.handle(), 42, clock);

    const auto dismissed = recorder.wait_for_kind<msg::DismissToast>(1);
    EXPECT_EQ(dismissed.front().id, 42u);
    // The expiry sleeps once, for four seconds, on the given clock, then posts DismissToast with
    // the same id.
    EXPECT_EQ(clock->slept(), (std::vector<std::chrono::nanoseconds>{std::chrono::seconds(4)}));
}

TEST_F(Jobs, ThrowingToastJobStillDismisses) {
    Recorder recorder;
    ::testing::internal::CaptureStderr();
    // The clock throws inside the sleep; the job writes one stderr line and still dismisses toast
    // 9.
    start_toast_expiry(recorder.handle(), 9, std::make_shared<FakeClock>(true));
    const auto dismissed = recorder.wait_for_kind<msg::DismissToast>(1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "florvane · caducidad de aviso: reloj roto\n");
    EXPECT_EQ(dismissed.front().id, 9u);
}

// Each job's body throwing: one line, and the message it still delivers
// clears its flag and keeps what the model showed.
TEST_F(Jobs, ThrowingBodiesDeliverTheirFailureMessage) {
    // Each case starts with a plan, metrics and both flags already set. The check can then see
    // that the failure message clears the flag without replacing what was shown.
    const auto previous_plan = std::make_shared<const RenderPlan>();
    PsiMetrics previous_metrics;
    previous_metrics.moran[0] = 0.5f;
    const PhaseSpec spec = small_sweep(4);

    struct Case {
        std::string_view job;
        std::function<Msg()> run;
        std::function<void(const Model&, const Msg&)> check;
    };
    const std::vector<Case> cases{
        {kPlanJob,
         [] {
             // guard_job runs the body; on a throw it writes "florvane · <job>: <what>" and
             // returns the fallback's message instead.
             return guard_job(
                 kPlanJob, []() -> msg::PlanReady { throw std::runtime_error("sin memoria"); },
                 [] { return plan_failed(5); });
         },
         [&](const Model& m, const Msg&) {
             EXPECT_EQ(m.plan, previous_plan);
             EXPECT_FALSE(m.plan_pending);
         }},
        {kPsiJob,
         [] {
             return guard_job(
                 kPsiJob, []() -> msg::PsiMetricsReady { throw std::runtime_error("sin memoria"); },
                 [] { return psi_failed(); });
         },
         [&](const Model& m, const Msg&) {
             EXPECT_EQ(m.psi_metrics, previous_metrics);
             EXPECT_FALSE(m.psi_pending);
         }},
        {kSweepJob,
         [&] {
             return guard_job(
                 kSweepJob, []() -> msg::PhaseMatrixReady { throw std::runtime_error("sin memoria"); },
                 [&] { return msg::PhaseMatrixReady{Box(placeholder_matrix(spec))}; });
         },
         [&](const Model&, const Msg& delivered) {
             const auto* ready = std::get_if<msg::PhaseMatrixReady>(&delivered);
             ASSERT_NE(ready, nullptr);
             EXPECT_EQ(*ready->matrix, placeholder_matrix(spec));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        Model m = model();
        m.plan = previous_plan;
        m.plan_pending = true;
        m.psi_metrics = previous_metrics;
        m.psi_generation = 3;
        m.psi_pending = true;

        ::testing::internal::CaptureStderr();
        const Msg delivered = c.run();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "florvane · " + std::string(c.job) + ": sin memoria\n");

        // No plan request after the message: only the flags are looked at.
        m.plan_fingerprint = render_fingerprint(m.sim, m.plan_view);
        // A detached handle, so any job update might post goes nowhere.
        m = update(std::move(m), delivered, AppHandle::detached());
        c.check(m, delivered);
    }
}

}  // namespace
}  // namespace florvane
