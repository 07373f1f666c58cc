// What the main window costs, through the runtime's headless frame road at
// 1120 × 720 on the software adapter (the fake back end and the test GPU
// stack), over the screen fixture's model after 200 ticks. A tick brings up to
// three redraws (the tick, its plan, its psi figures), which must fit in the
// 90 ms period together with the tick itself.
//
// BM_AppFrame: /steady is a redraw after `AnimFrame` with the plan unchanged
// (goal: at most 16 ms, 60 Hz while a menu fades), /new_plan a redraw after
// `PlanReady` with another plan (goal: at most 45 ms), /legacy the steady
// redraw on the all-vector path (reported). Each frame waits for the GPU; the
// time is the wall time to the presented frame, `ui_cpu_ms` the UI thread's
// CPU time of the frame (goal: at most 8 ms for /steady and /new_plan).
//
// BM_AppMemory: the fixture after 250 ticks with trails, then 201 frames in
// 3D mode with the camera moving; `peak_mb` is the process's peak resident
// memory (VmHWM; goal: at most 400 MB), `peak_2d_mb` the peak before the 3D
// mode, `peak_first_3d_mb` after its first frame. It is registered first, so
// that no other benchmark of the binary has raised the peak before it: run it
// alone or first.
//
// BM_App3dFrames: frames in 3D mode after 30 warm-up frames, over the fixture
// after 200 ticks, /orbit with the camera moving (an orbit step a frame),
// /still with nothing in the pane changing (the kept picture copied):
// `rss_growth_mb` the resident memory the 200 frames added (goal: at most
// 10 MB), `ui_cpu_ms` the UI thread's CPU time of a frame (goal: at most
// 8 ms), beside the wall time to the finished frame.
//
// BM_AppFirstMap: the fixture program under the X server named by DISPLAY,
// from the instant before the spawn to its "primer-mapa" milestone (the first
// view whose plan has quads; goal: at most 1 s), "primer-present" beside it.

#include "headless_window.hpp"
#include "screen_fixture.hpp"

#include <florvane-app/malloc_settings.hpp>

#include <suite-testing/temp_env.hpp>
#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>
#include <vossmer-ui/diagnostics/timing.hpp>

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace florvane {
namespace {

using namespace std::chrono_literals;
using testing::FixtureOptions;
using testing::HeadlessWindow;
using testing::peak_resident_mb;
using testing::resident_mb;

// The program's allocator settings, set before any thread starts.
const bool kProgramMalloc = [] {
    use_program_malloc_settings();
    return true;
}();

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A memory reading as a counter: NaN, not 0, when it could not be read.
double counter_mb(std::optional<double> mb) {
    return mb.value_or(std::numeric_limits<double>::quiet_NaN());
}

void BM_AppMemory(benchmark::State& state) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    for (auto _ : state) {
        FixtureOptions options;
        options.ticks = 250;
        options.trails = true;
        HeadlessWindow window(testing::settled_model(options));
        state.counters["peak_2d_mb"] = counter_mb(peak_resident_mb());
        window.dispatch(msg::ToggleMode3d{});
        window.frame();
        state.counters["peak_first_3d_mb"] = counter_mb(peak_resident_mb());
        for (int frame = 0; frame < 200; ++frame) {
            window.dispatch(msg::Orbit3d{2.0f, 0.0f});
            window.frame();
        }
        state.counters["peak_mb"] = counter_mb(peak_resident_mb());
    }
}
BENCHMARK(BM_AppMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

enum class Frame { steady, new_plan, legacy };

void BM_AppFrame(benchmark::State& state, Frame kind) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    std::optional<suite::testing::ScopedEnv> legacy;
    if (kind == Frame::legacy) legacy.emplace("FLORVANE_RENDER_LEGACY", "1");
    FixtureOptions options;
    options.ticks = 200;
    HeadlessWindow window(testing::settled_model(options));
    // Two copies of the plan taken in turn: every `PlanReady` brings another one.
    const std::shared_ptr<const RenderPlan> plans[2] = {
        std::make_shared<const RenderPlan>(*window.model().plan),
        std::make_shared<const RenderPlan>(*window.model().plan)};
    const std::uint64_t fingerprint = window.model().plan_fingerprint;
    std::size_t turn = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = thread_cpu_ms();
        if (kind == Frame::new_plan)
            window.dispatch(msg::PlanReady{fingerprint, plans[turn++ % 2]});
        else
            window.dispatch(msg::AnimFrame{});
        window.frame();
        cpu += thread_cpu_ms() - before;
    }
    state.counters["ui_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["quads"] = static_cast<double>(window.model().plan->quads.size());
    state.counters["polygons"] = static_cast<double>(window.model().plan->polygons.size());
}
BENCHMARK_CAPTURE(BM_AppFrame, steady, Frame::steady)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AppFrame, new_plan, Frame::new_plan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AppFrame, legacy, Frame::legacy)->Unit(benchmark::kMillisecond)->UseRealTime();

enum class Camera { orbit, still };

void BM_App3dFrames(benchmark::State& state, Camera camera) {
    const suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    FixtureOptions options;
    options.ticks = 200;
    HeadlessWindow window(testing::settled_model(options));
    window.dispatch(msg::ToggleMode3d{});
    // An orbit step, or a message that changes nothing in the pane.
    const auto orbit_frame = [&window, camera] {
        if (camera == Camera::orbit)
            window.dispatch(msg::Orbit3d{2.0f, 0.0f});
        else
            window.dispatch(msg::AnimFrame{});
        window.frame();
    };
    for (int frame = 0; frame < 30; ++frame)
        orbit_frame();
    const double warm_mb = counter_mb(resident_mb());
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = thread_cpu_ms();
        orbit_frame();
        cpu += thread_cpu_ms() - before;
    }
    state.counters["ui_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["rss_growth_mb"] = counter_mb(resident_mb()) - warm_mb;
}
BENCHMARK_CAPTURE(BM_App3dFrames, orbit, Camera::orbit)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_App3dFrames, still, Camera::still)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The epoch milliseconds of a "[vossmer-timing] {name} epoch_ms={ms}" line.
std::optional<std::uint64_t> milestone(const std::string& out, std::string_view name) {
    const std::string prefix = "[vossmer-timing] " + std::string(name) + " epoch_ms=";
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) return std::stoull(line.substr(prefix.size()));
    return std::nullopt;
}

void BM_AppFirstMap(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (DISPLAY)");
        return;
    }
    auto x = vossmer::ui::testing::XConnection::open();
    if (!x) {
        state.SkipWithError("the X server does not answer");
        return;
    }
    double presented_ms = 0.0;
    for (auto _ : state) {
        suite::testing::TempDir dir;
        const std::uint64_t spawned = vossmer::ui::epoch_ms(std::chrono::system_clock::now());
        vossmer::ui::testing::ChildProcess app(
            FLORVANE_FIXTURE_PATH, dir,
            {{"XDG_CONFIG_HOME", dir.file("config").string()}, {"VOSSMER_TIMING", ""}});
        const auto end = std::chrono::steady_clock::now() + 60s;
        std::optional<std::uint64_t> map, presented;
        // The map may come with the first presented frame: both are awaited.
        while (!(map && presented) && app.running() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
            const std::string out = app.out();
            map = milestone(out, testing::kFirstMapMilestone);
            presented = milestone(out, "primer-present");
        }
        if (!map || !presented) {
            state.SkipWithError("the fixture wrote no first-map or first-present milestone");
            return;
        }
        state.SetIterationTime(static_cast<double>(*map - spawned) / 1000.0);
        presented_ms += static_cast<double>(*presented - spawned);
        if (auto window =
                vossmer::ui::testing::wait_for_window(x->display(), Florvane::title(), app.pid(), 10s))
            vossmer::ui::testing::send_close(x->display(), *window);
        app.wait(30s);
    }
    state.counters["primer_present_ms"] = presented_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AppFirstMap)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace florvane
