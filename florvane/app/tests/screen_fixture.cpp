/*
 * Wraps the Florvane app for scripted screen runs. `FixtureOptions::from_env` reads
 * `FLORVANE_FIXTURE_*` variables, `steps()` turns them into a script, and `start` builds the first
 * model with an in-memory clipboard, requests the first plan and dispatches an `AnimFrame`.
 * `update` forwards each message to `Florvane::update` and then to the script runner, and reports
 * a milestone once the script is done with no job or fade outstanding. `view` reports another
 * milestone the first time the plan has quads. `settled_model` runs the same script without a UI
 * loop, pumping dispatched messages from a locked queue until the script and its jobs finish.
 */
#include "screen_fixture.hpp"

#include <florvane-app/jobs.hpp>
#include <florvane-app/start.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-ui/app.hpp>
#include <vossmer-ui/diagnostics/timing.hpp>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace florvane::testing {

// Compile-time check that the fixture satisfies the UI library's `App` concept.
static_assert(vossmer::ui::App<ScreenFixture>);

namespace {

// The variable's value; none when unset.
std::optional<std::string_view> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

std::expected<std::uint64_t, std::string> count_of(const char* name, std::string_view text) {
    std::uint64_t value = 0;
    // The whole text must parse: "12a", an empty string, a sign or a value past 64 bits all yield
    // the error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::unexpected(std::string(name) + ": «" + std::string(text) + "» no es un número");
    return value;
}

// "<w>x<h>", both counts above 0.
std::expected<std::pair<double, double>, std::string> size_of(const char* name, std::string_view text) {
    // "800x500" gives 800 and 500; with no 'x' the whole text is the width and the height is
    // empty, so it fails, as do "800x" and "0x500".
    const std::size_t x = text.find('x');
    const auto width = count_of(name, text.substr(0, x));
    const auto height = count_of(name, x == std::string_view::npos ? std::string_view() : text.substr(x + 1));
    if (!width || !height || *width == 0 || *height == 0)
        return std::unexpected(std::string(name) + ": «" + std::string(text) +
                               "» no es un tamaño como 800x500");
    return std::pair{static_cast<double>(*width), static_cast<double>(*height)};
}

// "1" is on; anything else, and unset, is off.
bool flag(const char* name) {
    // An unset variable gives `nullopt`, which never equals "1".
    return env(name) == "1";
}

}  // namespace

std::expected<FixtureOptions, std::string> FixtureOptions::from_env() {
    FixtureOptions options;
    // Left unset, `ticks` keeps its default.
    if (const auto ticks = env("FLORVANE_FIXTURE_TICKS")) {
        auto count = count_of("FLORVANE_FIXTURE_TICKS", *ticks);
        if (!count) return std::unexpected(count.error());
        options.ticks = *count;
    }
    options.trails = flag("FLORVANE_FIXTURE_TRAILS");
    options.mode_3d = flag("FLORVANE_FIXTURE_3D");
    options.periodic_tick = flag("FLORVANE_FIXTURE_PERIODIC_TICK");
    options.script = std::string(env("FLORVANE_FIXTURE_SCRIPT").value_or(""));
    if (const auto size = env("FLORVANE_FIXTURE_SIZE")) {
        auto window = size_of("FLORVANE_FIXTURE_SIZE", *size);
        if (!window) return std::unexpected(window.error());
        options.window_size = *window;
    }
    return options;
}

std::expected<std::vector<ScriptStep>, std::string> FixtureOptions::steps() const {
    auto own = parse_script(script);
    if (!own) return std::unexpected(own.error().text());
    std::vector<ScriptStep> steps;
    // Room for the script, the ticks and up to two toggles.
    steps.reserve(own->size() + ticks + 2);
    // Order is toggles, then ticks, then the user script.
    if (trails) steps.push_back(message_step(msg::ToggleTrails{}));
    if (mode_3d) steps.push_back(message_step(msg::ToggleMode3d{}));
    for (std::uint64_t i = 0; i < ticks; ++i)
        steps.push_back(message_step(msg::Tick{}));
    for (ScriptStep& step : *own)
        steps.push_back(std::move(step));
    return steps;
}

Model ScreenFixture::start(const FixtureOptions& options, const AppHandle& handle, FirstModelAhead* ahead) {
    auto steps = options.steps();
    if (!steps) vossmer::ui::fatal_de_arranque("florvane-screen-fixture", steps.error());
    runner = ScriptRunner(std::move(*steps));
    // Resets the once-only milestone flags so each start reports both milestones again.
    map_shown = false;
    settled_reported = false;
    if (options.periodic_tick) start_tick(handle);
    // The rename field copies to a clipboard of its own, never the user's.
    auto clipboard = std::make_unique<vossmer::clipboard::MemClipboard>();
    // When `ahead` is given it supplies the model and receives the clipboard; otherwise the model
    // is built here.
    Model model = ahead ? ahead->take(std::move(clipboard)) : first_model(std::move(clipboard));
    // The first plan is cooked while the first frame is drawn, not after it:
    // the `AnimFrame` then finds it requested.
    pedir_plan_si_cambio(model, handle);
    handle.dispatch(msg::AnimFrame{});
    return model;
}

std::pair<double, double> ScreenFixture::window_size() {
    const auto options = FixtureOptions::from_env();
    return options ? options->window_size : Florvane::window_size();
}

Model ScreenFixture::init(const AppHandle& handle) {
    const auto options = FixtureOptions::from_env();
    if (!options) vossmer::ui::fatal_de_arranque("florvane-screen-fixture", options.error());
    return start(*options, handle);
}

Model ScreenFixture::init_from(FirstModelAhead& ahead, const AppHandle& handle) {
    const auto options = FixtureOptions::from_env();
    if (!options) vossmer::ui::fatal_de_arranque("florvane-screen-fixture", options.error());
    return start(*options, handle, &ahead);
}

Model ScreenFixture::update(Model model, Msg message, const AppHandle& handle) {
    // Copy kept because `message` is moved into `Florvane::update`, while the runner still needs
    // to see what was applied.
    const Msg applied = message;
    model = Florvane::update(std::move(model), std::move(message), handle);
    runner.after_update(model, applied, handle);
    // `settled_reported` keeps the milestone to a single report per run.
    if (!settled_reported && runner.done() && no_job_outstanding(model) && no_fade_running(model)) {
        settled_reported = true;
        vossmer::ui::timing_hito(kScriptDoneMilestone);
    }
    return model;
}

vossmer::compositor::View<Msg> ScreenFixture::view(const Model& model) {
    if (!map_shown && !model.plan->quads.empty()) {
        map_shown = true;
        vossmer::ui::timing_hito(kFirstMapMilestone);
    }
    return Florvane::view(model);
}

Model settled_model(const FixtureOptions& plain) {
    FixtureOptions options = plain;
    // Periodic ticks are turned off so that only the script and its jobs put messages on the
    // queue.
    options.periodic_tick = false;
    struct Queue {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<Msg> messages;
        bool open = true;
    };
    // Shared so the handle's callback keeps the queue alive after this function returns; closing
    // it at the end makes later dispatches drop their message.
    const auto queue = std::make_shared<Queue>();
    const AppHandle handle = AppHandle::lifted([queue](Msg message) {
        std::scoped_lock lock(queue->mutex);
        if (!queue->open) return;
        queue->messages.push_back(std::move(message));
        queue->arrived.notify_all();
    });
    Model model = ScreenFixture::start(options, handle);
    while (!(ScreenFixture::script_done() && no_job_outstanding(model))) {
        std::unique_lock lock(queue->mutex);
        // Waits at most two minutes for the next message and stops the run fatally if none
        // arrives.
        if (!queue->arrived.wait_for(lock, std::chrono::minutes(2), [&] { return !queue->messages.empty(); }))
            vossmer::ui::fatal_de_arranque("florvane-screen-fixture", "el guion no avanza");
        Msg message = std::move(queue->messages.front());
        queue->messages.pop_front();
        // Unlocked before `update`, because messages dispatched during the update take the same
        // mutex.
        lock.unlock();
        model = ScreenFixture::update(std::move(model), std::move(message), handle);
    }
    std::scoped_lock lock(queue->mutex);
    queue->open = false;
    return model;
}

}  // namespace florvane::testing
