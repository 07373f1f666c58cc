#pragma once
// The runtime of one application: it answers the event loop's callbacks,
// builds the main window with its GPU stack and the model at the first resume
// (`resumed`), parks the model at a suspend, delivers messages to `update`
// and routes window events to the main window's handling. `run` owns the main
// thread for the life of the process.

#include <vossmer-ui/a11y/a11y_bridge.hpp>
#include <vossmer-ui/a11y/a11y_tree.hpp>
#include <vossmer-ui/app.hpp>
#include <vossmer-ui/diagnostics/perf.hpp>
#include <vossmer-ui/diagnostics/timing.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/loop_timers.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/input_events.hpp>
#include <vossmer-ui/input/touch.hpp>
#include <vossmer-ui/input/wheel.hpp>
#include <vossmer-ui/redraw/device_loss.hpp>
#include <vossmer-ui/redraw/gpu_stack.hpp>
#include <vossmer-ui/redraw/redraw.hpp>
#include <vossmer-ui/windows/main_window.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>
#include <vossmer-ui/windows/secondary.hpp>

#include <vossmer-hal/aviso.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vossmer::ui {

// What tests observe of a runtime: its start-up steps ("window", "adapter",
// "shown", "compositors", "typesetter", "redraw-requested", "stored"),
// redraws ("redraw"), releases ("release handle", "release state",
// "release secondaries", "release parked"), each event the router hands
// the main window's handling, and each selected text the keyboard copies (it
// goes to the system clipboard all the same). Empty members observe nothing.
struct RuntimeProbe {
    std::function<void(std::string_view)> step;
    std::function<void(const WindowEvent&)> primary_event;
    std::function<void(std::string_view)> copied;
};

// What makes the first model in place of `A::init`, once: a program that
// began its model before the window opened hands it in this way.
template <App A>
using FirstModel = std::move_only_function<typename A::Model(const Handle<typename A::Msg>&)>;

namespace detail {
// "vossmer: init tardó {ms} ms antes del primer cuadro — ..." when `ms`
// reaches a positive `umbral`; `ms` is written as a whole number.
void avisar_init_lento(double ms, double umbral);
}  // namespace detail

// The members that do work are defined below the class, not in it: a source
// that declares the runtime of its application instantiated elsewhere
// (`VOSSMER_UI_RUNTIME_EXTERN`) then compiles none of them.
template <App A>
class Runtime final : public ApplicationHandler<typename A::Msg> {
  public:
    using Model = typename A::Model;
    using Msg = typename A::Msg;

    Runtime(EventLoopProxy<Msg> proxy, GpuStack& gpu, RuntimeProbe probe = {}, FirstModel<A> first = {})
        : proxy_(std::move(proxy)),
          gpu_(gpu),
          probe_(std::move(probe)),
          first_(std::move(first)),
          handle_(Handle<Msg>::proxy(proxy_)) {}

    // Releases the handle, then the state, the secondary windows, and last
    // the parked model.
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    RuntimeState<A>* state() { return state_ ? &*state_ : nullptr; }
    const std::optional<Model>& parked_model() const { return parked_; }
    std::optional<std::uint64_t> tracked_finger() const { return finger_; }
    const Handle<Msg>& handle() const { return *handle_; }

    void resumed(ActiveEventLoop& loop) override;
    void suspended(ActiveEventLoop& loop) override;
    void user_event(ActiveEventLoop& loop, UserEvent<Msg> event) override;
    void window_event(ActiveEventLoop& loop, WindowId window, WindowEvent event) override;
    void about_to_wait(ActiveEventLoop& loop) override;

    // Throws the main window's GPU stack away and builds a new one on the same
    // window (nothing without a state, or before the retry instant of a failed
    // attempt).
    void rebuild_gpu_after_device_loss(Instant now);

    // The open secondary windows, in opening order, with what their handling
    // needs of the runtime.
    Secondaries<A> secondaries() { return Secondaries<A>{secondaries_, state(), *handle_, gpu_}; }

    // Applies `message` to the model and redraws the main window; dropped
    // without a state.
    void dispatch_model(Msg message);

  private:
    void note(std::string_view step) const {
        if (probe_.step) probe_.step(step);
    }

    // The first resume, or a resume after a suspend.
    void start(ActiveEventLoop& loop);
    std::optional<Model> take_parked_or_init();

    // The procedure for every message a handler returns: take the model,
    // `update` through the watchdog, put it back, drop the render cache and
    // ask for a redraw.
    void apply_message(Msg message) { apply_handler_message(*state_, *handle_, std::move(message)); }
    void apply_file_drop(std::filesystem::path path);

    void on_user_event(ActiveEventLoop& loop, user_event::Message<Msg>& event);
    void on_user_event(ActiveEventLoop& loop, user_event::Quit& event);
    void on_user_event(ActiveEventLoop& loop, user_event::OpenWindow& event);
    void on_user_event(ActiveEventLoop& loop, user_event::CloseWindow& event);
    void on_user_event(ActiveEventLoop& loop, user_event::Accessibility& event);
    void on_user_event(ActiveEventLoop& loop, user_event::Minimize& event);
    void on_user_event(ActiveEventLoop& loop, user_event::Fullscreen& event);
    void on_user_event(ActiveEventLoop& loop, user_event::Wake& event);
    void on_user_event(ActiveEventLoop& loop, user_event::FileDropped& event);

    // The main window's events; only called with a state.
    void handle_primary_window_event(ActiveEventLoop& loop, WindowEvent event);

    // The redraw road of the main window, then the GPU rebuild it asked for.
    void redraw(ActiveEventLoop& loop);

    // Released in the reverse order: see the destructor.
    std::optional<Model> parked_;
    std::vector<SecondaryState<Msg>> secondaries_;
    std::optional<RuntimeState<A>> state_;
    EventLoopProxy<Msg> proxy_;
    GpuStack& gpu_;
    RuntimeProbe probe_;
    FirstModel<A> first_;  // used by the first `init`, then empty
    std::optional<Handle<Msg>> handle_;
    // The touch finger that drives the pointer.
    std::optional<std::uint64_t> finger_;
    // Where the keyboard's copies of selected text go.
    CopySink copy_sink_ = [this](std::string_view text) {
        if (probe_.copied) probe_.copied(text);
        copy_to_clipboard(text);
    };
};

template <App A>
Runtime<A>::~Runtime() {
    handle_.reset();
    note("release handle");
    state_.reset();
    note("release state");
    secondaries_.clear();
    note("release secondaries");
    parked_.reset();
    note("release parked");
}

template <App A>
void Runtime<A>::resumed(ActiveEventLoop& loop) {
    if (state_) return;
    start(loop);
}

template <App A>
void Runtime<A>::suspended(ActiveEventLoop&) {
    std::optional<RuntimeState<A>> state = std::move(state_);
    state_.reset();
    if (state) {
        parked_.reset();
        parked_ = std::move(state->model);
        state.reset();
    }
    secondaries_.clear();
    finger_.reset();
}

template <App A>
void Runtime<A>::user_event(ActiveEventLoop& loop, UserEvent<Msg> event) {
    perf::CronometroOtros cronometro;
    std::visit([&](auto& variant) { on_user_event(loop, variant); }, event);
}

template <App A>
void Runtime<A>::window_event(ActiveEventLoop& loop, WindowId window, WindowEvent event) {
    std::optional<perf::CronometroOtros> cronometro;
    if (!std::holds_alternative<RedrawRequested>(event)) cronometro.emplace();
    if (const auto index = secondaries().find(window)) {
        handle_secondary_event(secondaries(), *index, event, loop.now());
        return;
    }
    if (!state_ || window != state_->window.id()) return;
    if (const auto* touch = std::get_if<Touch>(&event)) {
        for (WindowEvent& pointer : touch_as_pointer(finger_, *touch))
            handle_primary_window_event(loop, std::move(pointer));
        return;
    }
    handle_primary_window_event(loop, std::move(event));
}

template <App A>
void Runtime<A>::about_to_wait(ActiveEventLoop& loop) {
    ui::about_to_wait(state(), *handle_, loop);
}

template <App A>
void Runtime<A>::rebuild_gpu_after_device_loss(Instant now) {
    if (!state_) return;
    rebuild_gpu(*state_, gpu_, secondaries_.size(), now,
                [this](const hal::Hal& hal) { remake_secondary_surfaces(secondaries_, gpu_, hal); });
}

template <App A>
void Runtime<A>::dispatch_model(Msg message) {
    if (!state_) return;
    apply_message(std::move(message));
}

template <App A>
void Runtime<A>::start(ActiveEventLoop& loop) {
    timing_hito("resumed:entrada");
    const std::pair<double, double> size = A::window_size();
    const std::string title(A::title());
    MainWindowParts parts = open_main_window(
        loop, gpu_,
        MainWindowRequest{title, size, handle_->kind(),
                          [this](WindowId window) { return attach_accessibility<Msg>(window, proxy_); },
                          [this](std::string_view step) { note(step); }});

    std::optional<Model> model = take_parked_or_init();

    std::optional<compositor::DetectorBoundaries> detector;
    if (perf::boundary_hint()) detector.emplace();
    WindowState<Msg> window_state{
        .boundary_detector = std::move(detector),
        .repaint_cache = {},
        .adapter = std::move(parts.adapter),
        .render_cache = std::nullopt,
        .overlay_layout = layout::LayoutTree(),
        .main_layout = layout::LayoutTree(),
        .typesetter = std::move(parts.typesetter),
        .color_filter = std::move(parts.color_filter),
        .blur = std::move(parts.blur),
        .over_scratch = std::nullopt,
        .overlay = std::move(parts.overlay),
        .scene = {},
        .renderer = std::move(parts.renderer),
        .surface = std::move(parts.surface),
        .hal = std::move(parts.hal),
        .window = std::move(parts.window),
    };
    state_.emplace(RuntimeState<A>{ModelSlot<A>{std::move(model)}, std::move(window_state)});
    note("stored");
}

template <App A>
std::optional<typename A::Model> Runtime<A>::take_parked_or_init() {
    if (parked_) {
        std::optional<Model> model = std::move(parked_);
        parked_.reset();
        return model;
    }
    const auto inicio = vigia::RELOJ();
    FirstModel<A> first = std::exchange(first_, nullptr);
    std::optional<Model> model(first ? first(*handle_) : A::init(*handle_));
    const double ms = vigia::milisegundos(vigia::RELOJ() - inicio);
    detail::avisar_init_lento(ms, vigia::umbral_ms());
    return model;
}

template <App A>
void Runtime<A>::apply_file_drop(std::filesystem::path path) {
    if (!state_) return;
    if (auto message = file_drop_of<A>(*state_->model, std::move(path))) apply_message(std::move(*message));
}

template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop&, user_event::Message<Msg>& event) {
    dispatch_model(std::move(event.message));
}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop& loop, user_event::Quit&) {
    loop.exit();
}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop& loop, user_event::OpenWindow& event) {
    open_secondary(secondaries(), loop, event);
}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop&, user_event::CloseWindow& event) {
    close_secondary(secondaries(), event.key);
}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop&, user_event::Accessibility& event) {
    if (state_) handle_a11y_event(*state_, *handle_, event.request);
}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop&, user_event::Minimize& event) {
    if (state_) state_->window.set_minimized(event.minimize);
}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop&, user_event::Fullscreen& event) {
    if (state_) state_->window.set_fullscreen(event.fullscreen);
}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop&, user_event::Wake&) {}
template <App A>
void Runtime<A>::on_user_event(ActiveEventLoop&, user_event::FileDropped& event) {
    apply_file_drop(std::move(event.path));
}

template <App A>
void Runtime<A>::handle_primary_window_event(ActiveEventLoop& loop, WindowEvent event) {
    if (probe_.primary_event) probe_.primary_event(event);
    if (handle_input_event(*state_, *handle_, loop, event, copy_sink_)) return;
    if (std::holds_alternative<CloseRequested>(event)) {
        loop.exit();
    } else if (const auto* resized = std::get_if<Resized>(&event)) {
        state_->surface->resize(resized->size.width, resized->size.height);
        state_->window.request_redraw();
    } else if (std::holds_alternative<ScaleFactorChanged>(event)) {
        state_->window.request_redraw();
    } else if (auto* dropped = std::get_if<DroppedFile>(&event)) {
        apply_file_drop(std::move(dropped->path));
    } else if (std::holds_alternative<RedrawRequested>(event)) {
        redraw(loop);
    }
}

template <App A>
void Runtime<A>::redraw(ActiveEventLoop& loop) {
    note("redraw");
    state_->drawn_since_rest = true;
    handle_redraw(*state_, *handle_, loop.now());
    if (state_ && state_->rebuild_pending) rebuild_gpu_after_device_loss(loop.now());
}

// The seams of `run`: the windowing back end, the GPU steps, the probe, and
// whether the process-wide wheel policy is seeded.
struct RunSeams {
    std::function<std::expected<std::unique_ptr<Backend>, std::string>()> backend = &create_sdl_backend;
    GpuStack* gpu = nullptr;
    RuntimeProbe probe;
    bool seed_wheel = true;
};

namespace detail {
[[noreturn]] void salir_sin_event_loop(std::string_view error);
[[noreturn]] void salir_por_error_del_loop(std::string_view error);
}  // namespace detail

// `run` over the given seams, the first model from `first` when it is given.
template <App A>
void run_with(RunSeams seams, FirstModel<A> first = {}) {
    timing_hito("run:entrada");
    if (seams.seed_wheel) sembrar_politica_rueda();
    auto backend = seams.backend();
    if (!backend) detail::salir_sin_event_loop(backend.error());
    EventLoop<typename A::Msg> loop(std::move(*backend));
    std::expected<void, std::string> result;
    {
        // Dropped before the loop that made its windows.
        Runtime<A> runtime(loop.create_proxy(), seams.gpu ? *seams.gpu : real_gpu_stack(),
                           std::move(seams.probe), std::move(first));
        result = loop.run(runtime);
        if (!result) detail::salir_por_error_del_loop(result.error());
    }
}

// Runs the application on the main thread until its main window closes or it
// asks to quit. Ends the process with status 3 when no event loop can be made
// or the loop fails, and with 101 when the first resume fails.
template <App A>
void run() {
    run_with<A>(RunSeams{});
}

// `run` with the first model made by `first` rather than `A::init`.
template <App A>
void run(FirstModel<A> first) {
    run_with<A>(RunSeams{}, std::move(first));
}

}  // namespace vossmer::ui

// The runtime of one application is compiled once per program or test binary:
// one source instantiates it, `VOSSMER_UI_RUNTIME_INSTANCE(App);` at file
// scope, and every other source that runs the same application declares that
// with `VOSSMER_UI_RUNTIME_EXTERN(App);` after including this header, so that
// it compiles none of it. Both name the runtime and the entry points that
// tests call directly.
#define VOSSMER_UI_RUNTIME_TEMPLATES(prefix, A)                                                             \
    prefix template class ::vossmer::ui::Runtime<A>;                                                        \
    prefix template void ::vossmer::ui::run_with<A>(::vossmer::ui::RunSeams, ::vossmer::ui::FirstModel<A>); \
    prefix template void ::vossmer::ui::handle_redraw<A>(                                                   \
        ::vossmer::ui::RuntimeState<A>&, const ::vossmer::ui::Handle<A::Msg>&, ::vossmer::ui::Instant);     \
    prefix template ::vossmer::ui::RenderCache<A::Msg>& ::vossmer::ui::ensure_hit_cache<A>(                 \
        ::vossmer::ui::RuntimeState<A>&);                                                                   \
    prefix template void ::vossmer::ui::handle_left_press<A>(                                               \
        ::vossmer::ui::RuntimeState<A>&, const ::vossmer::ui::Handle<A::Msg>&, ::vossmer::ui::Instant);     \
    prefix template void ::vossmer::ui::handle_a11y_event<A>(::vossmer::ui::RuntimeState<A>&,               \
                                                             const ::vossmer::ui::Handle<A::Msg>&,          \
                                                             const ::vossmer::ui::AccessibilityRequest&)
#define VOSSMER_UI_RUNTIME_EXTERN(A) VOSSMER_UI_RUNTIME_TEMPLATES(extern, A)
#define VOSSMER_UI_RUNTIME_INSTANCE(A) VOSSMER_UI_RUNTIME_TEMPLATES(, A)
