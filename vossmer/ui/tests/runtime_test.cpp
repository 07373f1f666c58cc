// The runtime headless: the fake windowing back end, the test GPU stack (a
// real context on the software adapter) and the demo application.

#include "demo/demo_app.hpp"

#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <gtest/gtest.h>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace vossmer::ui {
namespace {

using demo::Demo;
using demo::DemoMsg;
using demo::Journal;
using namespace std::chrono_literals;

using suite::testing::lines_of;

std::string describe(const WindowEvent& event) {
    if (const auto* moved = std::get_if<CursorMoved>(&event))
        return "move " + std::to_string(static_cast<int>(moved->x)) + "," +
               std::to_string(static_cast<int>(moved->y));
    if (const auto* input = std::get_if<MouseInput>(&event))
        return input->state == ElementState::Pressed ? "press" : "release";
    return {};
}

// One runtime over a fake back end: the test scripts the back end and posts
// through the proxy before `run`, then reads the record. Every step of the
// runtime, the GPU stack and the demo's journal lands in `log`.
struct Harness {
    // Declaration order matters here: `owned` is built first, `fake` binds to the back end, and
    // only then does `loop` take it by move, so `fake` keeps pointing at the back end that `loop`
    // now holds.
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    std::vector<std::string> log;
    // Pointer events of the primary window as `describe` words them, used by the routing tests.
    std::vector<std::string> pointer;
    EventLoop<DemoMsg> loop{std::move(owned)};
    // Held by pointer so it can be built in the constructor body once the probe is set up, and
    // released early by the destructor or by a test.
    std::unique_ptr<Runtime<Demo>> runtime;

    // An empty `first` leaves start-up to the demo's `init`; a given one stands in for it.
    explicit Harness(FirstModel<Demo> first = {}) {
        // The journal is a single shared object, so entries from an earlier harness or table row
        // are cleared before this one mirrors into `log`.
        Journal::get().clear();
        Journal::get().mirror = &log;
        gpu.record_into(log);
        RuntimeProbe probe;
        probe.step = [this](std::string_view step) { on_step(step); };
        probe.primary_event = [this](const WindowEvent& event) {
            if (auto text = describe(event); !text.empty()) pointer.push_back(text);
        };
        runtime =
            std::make_unique<Runtime<Demo>>(loop.create_proxy(), gpu, std::move(probe), std::move(first));
    }
    // The runtime goes first, while `log` and the journal mirror still exist, so its release steps
    // have somewhere to land; then the shared mirror and the `init` hook are cleared so a later
    // test starts without them.
    ~Harness() {
        runtime.reset();
        Journal::get().mirror = nullptr;
        Demo::on_init = nullptr;
    }

    // Runs for every runtime step; on "redraw" it reads the runtime's state, so a redraw step is
    // assumed to come only once a state exists.
    void on_step(std::string_view step) {
        std::string entry(step);
        if (step == "redraw") {
            // Whether the render cache survived since the last redraw.
            entry += runtime->state()->render_cache ? " warm" : " cold";
        }
        log.push_back(entry);
    }

    // Asks the loop for a new proxy on each post; a refused send fails the test.
    void post(UserEvent<DemoMsg> event) { ASSERT_TRUE(loop.create_proxy().send_event(std::move(event))); }
    void run() { ASSERT_TRUE(loop.run(*runtime)); }

    // The record from `first` on (the whole record when absent).
    std::vector<std::string> log_from(std::string_view first) const {
        // Finds the first entry equal to `first`; for example `log_from("stored")` drops the build
        // steps before "stored", and an absent entry gives the whole record.
        auto at = std::find(log.begin(), log.end(), first);
        return {at == log.end() ? log.begin() : at, log.end()};
    }
};

// The message dispatched inside `init` is applied only after "stored" and the first present, then
// triggers its own cold redraw.
TEST(RuntimeStartUp, BuildsInOrderAndDeliversInitMessagesOnceTheStateExists) {
    Harness h;
    Demo::on_init = [](const Handle<DemoMsg>& handle) { handle.dispatch(DemoMsg{"from init"}); };
    h.run();
    EXPECT_EQ(h.log, (std::vector<std::string>{"window", "adapter", "shown", "context", "surface 320x240",
                                               "renderer", "compositors", "typesetter", "redraw-requested",
                                               "init", "stored", "redraw cold", "present 320x240",
                                               "update from init", "redraw cold", "present 320x240"}));
    // The first window is made hidden at 320x240 and shown afterwards, matching "shown" following
    // "adapter" in the record.
    ASSERT_GE(h.fake.operations().size(), 2u);
    EXPECT_EQ(h.fake.operations()[0], "create 1 \"vossmer demo\" 320x240 hidden");
    EXPECT_EQ(h.fake.operations()[1], "show 1");
    ASSERT_NE(h.runtime->state(), nullptr);
    EXPECT_EQ(h.runtime->state()->model->seen, std::vector<std::string>{"from init"});
}

// The script resumes twice around a suspend: two "context" steps show the rebuild, while `calls`
// staying at 1 and no "init" show the first model was made only once, and "posted" follows "made
// ahead" because it waited for the stored state.
TEST(RuntimeStartUp, AFirstModelGivenToTheRuntimeStandsForInitOnce) {
    int calls = 0;
    Harness h([&calls](const Handle<DemoMsg>& handle) {
        ++calls;
        // Messages posted here wait for the state, as those of `init` do.
        handle.dispatch(DemoMsg{"posted"});
        demo::DemoModel model;
        model.seen.push_back("made ahead");
        return model;
    });
    // Resume, then suspend in the next pass, then resume in the pass after.
    h.fake.resume().next_pass().suspend().next_pass().resume();
    h.run();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "init"), 0);
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "context"), 2);
    ASSERT_NE(h.runtime->state(), nullptr);
    EXPECT_EQ(h.runtime->state()->model->seen, (std::vector<std::string>{"made ahead", "posted"}));
}

// The switch is the variable being present: the empty value yields these seven milestones in this
// order, and the unset row yields none.
TEST(RuntimeStartUp, MilestonesAreWrittenOnlyWithTheSwitch) {
    const std::regex form(R"(\[vossmer-timing\] (\S+) epoch_ms=[0-9]+)");
    const struct {
        std::optional<std::string> value;
        std::vector<std::string> names;
    } rows[] = {
        {"",
         {"run:entrada", "resumed:entrada", "resumed:antes-de-Hal", "resumed:Hal-listo",
          "resumed:renderer-listo", "primer-present", "reposo"}},
        {std::nullopt, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? "set" : "unset");
        suite::testing::ScopedEnv timing("VOSSMER_TIMING", row.value);
        FakeGpuStack gpu;
        suite::testing::StdoutCapture out;
        // `run_with` makes its own back end from this factory instead of using a harness.
        run_with<Demo>({.backend =
                            [] {
                                return std::expected<std::unique_ptr<Backend>, std::string>(
                                    std::make_unique<FakeBackend>());
                            },
                        .gpu = &gpu,
                        .probe = {},
                        .seed_wheel = false});
        std::vector<std::string> names;
        for (const auto& line : lines_of(out.text())) {
            std::smatch match;
            // Only tagged lines count; a tagged line that does not fully match `form` fails the
            // row.
            if (line.starts_with("[vossmer-timing]")) {
                ASSERT_TRUE(std::regex_match(line, match, form)) << line;
                names.push_back(match[1]);
            }
        }
        EXPECT_EQ(names, row.names);
    }
}

// After the rebuild the window is back-end id 2 and id 1 is closed, while the model still holds
// only "a", showing `init` did not run again.
TEST(RuntimeStartUp, SuspendParksTheModelAndResumeRebuildsAroundIt) {
    Harness h;
    Demo::on_init = [](const Handle<DemoMsg>& handle) { handle.dispatch(DemoMsg{"a"}); };
    // A resume while the state exists does nothing; a suspend then a resume
    // rebuilds the window and GPU stack without `init`.
    h.fake.resume().next_pass().suspend().next_pass().resume();
    h.run();
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "init"), 1);
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "context"), 2);
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "adapter"), 2);
    const auto& ops = h.fake.operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "create 2 \"vossmer demo\" 320x240 hidden"), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "close 1"), 1);
    ASSERT_NE(h.runtime->state(), nullptr);
    EXPECT_EQ(h.runtime->state()->window.id(), WindowId{2});
    EXPECT_EQ(h.runtime->state()->model->seen, std::vector<std::string>{"a"});
}

// Clearing the log right before the reset leaves only the release order of the runtime itself.
TEST(RuntimeStartUp, TheEndAfterASuspendReleasesHandleStateSecondariesThenTheParkedModel) {
    Harness h;
    h.fake.suspend();
    // A second suspend, without a state, changes nothing.
    h.fake.next_pass().suspend();
    h.run();
    EXPECT_EQ(h.runtime->state(), nullptr);
    ASSERT_TRUE(h.runtime->parked_model());
    h.log.clear();
    h.runtime.reset();
    EXPECT_EQ(h.log, (std::vector<std::string>{"release handle", "release state", "release secondaries",
                                               "model released", "release parked"}));
}

// The watchdog's clock, moved by `init`.
std::chrono::steady_clock::time_point fake_now{};
// Installed as the watchdog's clock so the time `init` takes is whatever `init` adds to
// `fake_now`.
std::chrono::steady_clock::time_point read_fake_now() {
    return fake_now;
}

// An `init` that moves the clock by 100 ms is reported with that figure, one of 99 ms is not; the
// 99 check covers both rows.
TEST(RuntimeStartUp, ASlowInitIsReportedFromTheThreshold) {
    const struct {
        std::chrono::milliseconds took;
        bool warned;
    } rows[] = {{100ms, true}, {99ms, false}};
    // Put back at the end of the test so later tests read the real clock again.
    vigia::RELOJ = &read_fake_now;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.took.count());
        Harness h;
        Demo::on_init = [took = row.took](const Handle<DemoMsg>&) { fake_now += took; };
        suite::testing::StdoutCapture out;
        h.run();
        const std::string text = out.text();
        EXPECT_EQ(
            text.find("vossmer: init tardó 100 ms antes del primer cuadro — corre DENTRO de `resumed`") !=
                std::string::npos,
            row.warned)
            << text;
        EXPECT_EQ(text.find("init tardó 99"), std::string::npos);
    }
    vigia::RELOJ = &vigia::Reloj::now;
}

// The whole body runs in a child, so the `setenv` and clock change stay there; with a threshold of
// 0 even a 5000 ms `init` is not reported, and the child reports the outcome through its exit
// code.
TEST(RuntimeStartUpDeathTest, AThresholdOfZeroNeverReportsInit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("VOSSMER_UI_SLOW_MS", "0", 1);
            vigia::RELOJ = &read_fake_now;
            bool quiet = false;
            {
                // Released before the exit: the leak check at exit must not
                // meet the GPU driver's threads still working.
                Harness h;
                Demo::on_init = [](const Handle<DemoMsg>&) { fake_now += 5000ms; };
                suite::testing::StdoutCapture out;
                h.run();
                quiet = out.text().find("init tardó") == std::string::npos;
            }
            std::exit(quiet ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Each row breaks one build step; the child must exit with 101 and its standard error must match
// the row's line as a regular expression, hence the escaped parentheses.
TEST(RuntimeStartUpDeathTest, EachFatalStepWritesItsLineAndEndsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::function<void(Harness&)> fail;
        const char* line;
    } rows[] = {
        {"window", [](Harness& h) { h.fake.fail_next_window("no display here"); },
         "create window: no display here"},
        {"context",
         [](Harness& h) {
             // A `NoAdapter` error with no detail prints just its kind.
             h.gpu.fail_context({hal::HalErrorKind::NoAdapter, {}});
         },
         "hal: NoAdapter"},
        {"surface",
         [](Harness& h) {
             h.gpu.fail_surface({hal::HalErrorKind::CreateSurface, "sin vulkan"});
         },
         "surface: CreateSurface\\(sin vulkan\\)"},
        {"renderer", [](Harness& h) { h.gpu.fail_renderer(raster::RasterError::init("sin pipelines")); },
         "renderer: Init\\(sin pipelines\\)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(
            {
                Harness h;
                row.fail(h);
                h.run();
            },
            testing::ExitedWithCode(101), row.line);
    }
}

// In a child process: `run` over a back end that cannot be made, or whose
// wait fails; standard output goes to standard error for the death test.
[[noreturn]] void run_with_a_broken_loop(bool make_fails) {
    // Standard output is pointed at standard error because `EXPECT_EXIT` matches only standard
    // error.
    dup2(2, 1);
    FakeGpuStack gpu;
    // With `make_fails` the factory returns an error string; otherwise it returns a back end whose
    // next wait fails.
    run_with<Demo>({.backend = [make_fails]() -> std::expected<std::unique_ptr<Backend>, std::string> {
                        if (make_fails) return std::unexpected("sin pantalla");
                        auto fake = std::make_unique<FakeBackend>();
                        fake->fail_next_wait("espera rota");
                        return fake;
                    },
                    .gpu = &gpu,
                    .probe = {},
                    .seed_wheel = false});
    // Reached only if `run_with` returns, which gives exit 0 and so fails the expectation of 3.
    std::exit(0);
}

// A back end that cannot be made quotes its reason in parentheses; a failing wait ends with the
// "terminó con error" line and the wait's message.
TEST(RuntimeStartUpDeathTest, ALoopThatCannotBeMadeOrFailsEndsWithThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        run_with_a_broken_loop(true), testing::ExitedWithCode(3),
        "vossmer-ui · no pude crear el event loop \\(sin pantalla\\): no hay compositor/display accesible\\. "
        "Salgo sin panichear\\.");
    EXPECT_EXIT(run_with_a_broken_loop(false), testing::ExitedWithCode(3),
                "vossmer-ui · el event loop terminó con error: espera rota");
}

// Called directly before `run`, while no state exists, so the message is lost and never becomes
// "update early".
TEST(RuntimeUserEvents, AMessageBeforeTheFirstResumeIsDropped) {
    Harness h;
    h.runtime->user_event(h.loop.active(), message_event(DemoMsg{"early"}));
    h.run();
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "update early"), 0);
}

// Trace: the message "a" gives a cold redraw, the scale change a warm one, and the resize logs
// "resize 100x50" before a warm redraw presenting at the new size.
TEST(RuntimeUserEvents, EachMessageUpdatesDropsTheRenderCacheAndRedrawsOnce) {
    Harness h;
    Demo::on_init = [](const Handle<DemoMsg>& handle) { handle.dispatch(DemoMsg{"a"}); };
    // A redraw without a message keeps the cache; a message drops it.
    h.fake.after(1ms).push(WindowId{1}, ScaleFactorChanged{2.0});
    h.fake.after(1ms).push(WindowId{1}, Resized{{100, 50}});
    h.run();
    EXPECT_EQ(h.log_from("stored"),
              (std::vector<std::string>{"stored", "redraw cold", "present 320x240", "update a", "redraw cold",
                                        "present 320x240", "redraw warm", "present 320x240", "resize 100x50",
                                        "redraw warm", "present 100x50"}));
}

// The posts are queued in order before `run`; Wake leaves no record, Minimize and Fullscreen act
// on window 1, the dropped file becomes an update, and OpenWindow with id 7 makes back-end window
// 2, which CloseWindow 7 then closes. Quit ends the loop, so the later message and the scale
// change are never handled.
TEST(RuntimeUserEvents, EveryVariantDoesItsPart) {
    Harness h;
    h.post(UserEvent<DemoMsg>(user_event::Wake{}));
    h.post(UserEvent<DemoMsg>(user_event::Minimize{true}));
    h.post(UserEvent<DemoMsg>(user_event::Fullscreen{true}));
    h.post(UserEvent<DemoMsg>(user_event::FileDropped{"/tmp/campo.json"}));
    h.post(UserEvent<DemoMsg>(user_event::OpenWindow{7, "otra", 100, 100}));
    h.post(UserEvent<DemoMsg>(user_event::CloseWindow{7}));
    h.post(UserEvent<DemoMsg>(user_event::Quit{}));
    // Never reached: Quit ends the loop first.
    h.post(message_event(DemoMsg{"after quit"}));
    h.fake.next_pass().push(WindowId{1}, ScaleFactorChanged{2.0});
    h.run();
    EXPECT_TRUE(h.fake.window(WindowId{1}).minimized);
    EXPECT_TRUE(h.fake.window(WindowId{1}).fullscreen);
    // The secondary window is opened (its surface made) and closed before
    // its first frame.
    EXPECT_EQ(h.log_from("stored"),
              (std::vector<std::string>{"stored", "redraw cold", "present 320x240",
                                        "update drop /tmp/campo.json", "surface 100x100"}));
    EXPECT_EQ(h.fake.operations(),
              (std::vector<std::string>{"create 1 \"vossmer demo\" 320x240 hidden", "show 1", "minimize 1",
                                        "fullscreen 1", "create 2 \"otra\" 100x100 visible", "close 2"}));
}

// The close request in the second pass ends the loop, so the third pass with "/tmp/never.txt" is
// never applied.
TEST(RuntimeUserEvents, ADroppedFileMessageIsAppliedAndACloseRequestEndsTheLoop) {
    Harness h;
    h.fake.push(WindowId{1}, DroppedFile{"/tmp/a.txt"}).next_pass().push(WindowId{1}, CloseRequested{});
    h.fake.next_pass().push(WindowId{1}, DroppedFile{"/tmp/never.txt"});
    h.run();
    EXPECT_EQ(h.log_from("stored"),
              (std::vector<std::string>{"stored", "redraw cold", "present 320x240", "update drop /tmp/a.txt",
                                        "redraw cold", "present 320x240"}));
}

// One finger at a time is tracked: Started gives a move and a press, Moved a move, Ended or
// Cancelled a move and a release. Other fingers are ignored while one is tracked, a second Started
// of the same finger presses again without a release, and an untracked or already ended finger
// gives nothing.
TEST(RuntimeRouting, TouchDrivesTheLeftButtonWithTheFirstFinger) {
    using P = TouchPhase;
    struct Step {
        std::uint64_t finger;
        P phase;
        double x, y;
    };
    const struct {
        const char* name;
        std::vector<Step> touches;
        std::vector<std::string> handed;
    } rows[] = {
        {"first finger",
         {{1, P::Started, 10, 20}, {1, P::Moved, 11, 21}, {1, P::Ended, 12, 22}},
         {"move 10,20", "press", "move 11,21", "move 12,22", "release"}},
        {"cancel releases",
         {{1, P::Started, 1, 1}, {1, P::Cancelled, 2, 2}},
         {"move 1,1", "press", "move 2,2", "release"}},
        {"second finger ignored",
         {{1, P::Started, 1, 1},
          {2, P::Started, 5, 5},
          {2, P::Moved, 6, 6},
          {2, P::Ended, 6, 6},
          {1, P::Ended, 3, 3}},
         {"move 1,1", "press", "move 3,3", "release"}},
        {"tracked anew",
         {{1, P::Started, 1, 1}, {1, P::Started, 4, 4}},
         {"move 1,1", "press", "move 4,4", "press"}},
        {"nothing tracked", {{3, P::Moved, 1, 1}, {3, P::Ended, 1, 1}}, {}},
        {"after the end",
         {{1, P::Started, 1, 1}, {1, P::Ended, 1, 1}, {1, P::Moved, 9, 9}},
         {"move 1,1", "press", "move 1,1", "release"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        for (const auto& touch : row.touches)
            h.fake.push(WindowId{1}, Touch{touch.finger, touch.phase, touch.x, touch.y});
        h.run();
        EXPECT_EQ(h.pointer, row.handed);
    }
}

// After the suspend and resume the window is id 2; the later move and end of finger 1 give
// nothing, because the suspend dropped the tracked finger.
TEST(RuntimeRouting, ASuspendForgetsTheFinger) {
    Harness h;
    h.fake.push(WindowId{1}, Touch{1, TouchPhase::Started, 1, 1});
    h.fake.next_pass().suspend().next_pass().resume();
    h.fake.next_pass().push(WindowId{2}, Touch{1, TouchPhase::Moved, 5, 5});
    h.fake.next_pass().push(WindowId{2}, Touch{1, TouchPhase::Ended, 5, 5});
    h.run();
    EXPECT_EQ(h.pointer, (std::vector<std::string>{"move 1,1", "press"}));
    EXPECT_FALSE(h.runtime->tracked_finger());
}

}  // namespace
}  // namespace vossmer::ui
