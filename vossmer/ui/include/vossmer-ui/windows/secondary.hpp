#pragma once
// Secondary windows: extra top-level windows the application opens and
// closes by key (`UserEvent::OpenWindow`, `UserEvent::CloseWindow`). Each has
// its own surface on the main window's GPU context, its own typesetter,
// layout tree and scene, is drawn from `App::view_window` and answers keys,
// pointer moves, left clicks, drags and the wheel. A secondary window is
// redrawn only in answer to its own events, each time mounting and laying out
// its whole view again; a message applied to the model redraws the main
// window only. Closing one never tells the application.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/apply.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/user_event.hpp>
#include <vossmer-ui/eventloop/window.hpp>
#include <vossmer-ui/eventloop/window_event.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/gesture_machine.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/input/keys.hpp>
#include <vossmer-ui/input/pointer_rules.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/input/wheel.hpp>
#include <vossmer-ui/redraw/frame.hpp>
#include <vossmer-ui/redraw/gpu_stack.hpp>
#include <vossmer-ui/redraw/present.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-compositor/capas.hpp>
#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-hal/hal.hpp>
#include <vossmer-hal/surface.hpp>
#include <vossmer-input/wheel.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vossmer::ui {

// One open secondary window. Fields are declared in the reverse of their
// release order, as in `RuntimeState`: the window goes first.
template <typename Msg>
struct SecondaryState {
    // A window just opened: no cache, hover or drag, the pointer at (0, 0)
    // and no modifiers.
    SecondaryState(std::uint64_t k, Window w, std::unique_ptr<RuntimeSurface> s)
        : surface(std::move(s)), window(std::move(w)), key(k) {}

    // The pointer in physical pixels of this window and its gesture records
    // (a secondary window selects no text, arms no long press and holds no
    // click back: those stay empty), and the modifiers as this window last
    // reported them.
    PointerPosition pointer{};
    Modifiers modifiers{};
    std::optional<std::size_t> hover{};
    std::optional<DragState<Msg>> drag{};
    std::optional<TextSelection> selection{};
    std::optional<PendingLongPress<Msg>> long_press{};
    std::optional<PendingTap<Msg>> pending_tap{};
    std::optional<LastTap> last_tap{};
    // The mounted tree and layout of the last drawn frame, which every hit
    // test of its events reads (never an overlay or a noted drop target).
    // Absent until the first frame is drawn, and after a GPU rebuild.
    std::optional<RenderCache<Msg>> cache{};
    raster::Scene scene{};
    layout::LayoutTree layout{};
    text::Typesetter typesetter{};
    std::unique_ptr<RuntimeSurface> surface;
    Window window;
    // The application's key: unique in the runtime's list.
    std::uint64_t key = 0;
};

// The runtime's secondary windows with what their handling needs of the
// runtime: its state (none before the first resume or after a suspend), its
// handle and its GPU steps.
template <App A>
struct Secondaries {
    using Msg = typename A::Msg;

    std::vector<SecondaryState<Msg>>& windows;
    RuntimeState<A>* state;
    const Handle<Msg>& handle;
    GpuStack& gpu;

    // The index of the window with this id or key.
    std::optional<std::size_t> find(WindowId id) const {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (windows[i].window.id() == id) return i;
        return std::nullopt;
    }
    std::optional<std::size_t> find_key(std::uint64_t key) const {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (windows[i].key == key) return i;
        return std::nullopt;
    }
    // Applies a message to the model and redraws the main window; dropped
    // without a state.
    void dispatch_model(std::optional<Msg> message) const {
        if (state) apply_handler_message(*state, handle, std::move(message));
    }
};

namespace detail {
// "open_window: no pude crear la ventana: {}" and "open_window: no pude crear
// la surface: {}".
void write_open_window_failure(std::string_view error);
void write_open_surface_failure(const hal::HalError& error);
// "render secundario error: {}".
void write_secondary_render_failure(const raster::RasterError& error);
// "vossmer-ui: no se pudo rehacer la surface de una ventana secundaria tras
// DeviceLost: {}".
void write_secondary_surface_rebuild_failure(const hal::HalError& error);
}  // namespace detail

// Raises the window with `key` when one is open; otherwise, with a state,
// opens a new one with the title and logical size, appended to the list and
// asked for its first frame. A window or surface that cannot be made writes
// its line and leaves the list as it was.
template <App A>
void open_secondary(Secondaries<A> sec, ActiveEventLoop& loop, const user_event::OpenWindow& request) {
    if (const auto open = sec.find_key(request.key)) {
        sec.windows[*open].window.focus();
        return;
    }
    if (!sec.state) return;
    WindowAttributes attributes{request.title, {double(request.width), double(request.height)}, true};
    auto created = loop.create_window(attributes);
    if (!created) {
        detail::write_open_window_failure(created.error());
        return;
    }
    Window window = std::move(*created);
    auto surface = sec.gpu.create_surface(sec.state->hal, window);
    if (!surface) {
        detail::write_open_surface_failure(surface.error());
        return;
    }
    window.request_redraw();
    sec.windows.emplace_back(request.key, std::move(window), std::move(*surface));
}

// Closes the window with `key`; the others keep their order. An unknown key
// does nothing.
template <App A>
void close_secondary(Secondaries<A> sec, std::uint64_t key) {
    if (const auto open = sec.find_key(key))
        sec.windows.erase(sec.windows.begin() + static_cast<std::ptrdiff_t>(*open));
}

// Draws secondary window `index`: its view mounted and laid out anew at the
// frame's size, painted whole with its hover and drop target, rendered, its
// GPU painters run, presented, and kept as its cache. An occluded window
// skips the frame; a lost device asks the main window for a GPU rebuild; any
// other acquire error asks for another try. Nothing without a state.
template <App A>
void render_secondary(Secondaries<A> sec, std::size_t index) {
    using Msg = typename A::Msg;
    if (!sec.state || index >= sec.windows.size()) return;
    RuntimeState<A>& state = *sec.state;
    SecondaryState<typename A::Msg>& window = sec.windows[index];
    compositor::View<Msg> view = view_window_of<A>(*state.model, window.key);

    auto acquired = window.surface->acquire();
    if (!acquired) {
        switch (acquired.error().kind) {
            case hal::SurfaceErrorKind::Occluded:
                return;
            case hal::SurfaceErrorKind::DeviceLost:
                window.window.request_redraw();
                state.rebuild_pending = true;
                state.window.request_redraw();
                return;
            default:
                // The surface reconfigures itself inside `acquire`.
                window.window.request_redraw();
                return;
        }
    }
    hal::Frame frame = std::move(*acquired);
    const float fw = static_cast<float>(frame.width);
    const float fh = static_cast<float>(frame.height);

    // No overlay, no memoised subtrees, nothing recycled: the layout tree is
    // cleared and the whole view mounted again.
    BuiltFrame<Msg> built = build_frame(
        FramePlace<Msg>{window.layout, window.layout, window.typesetter, nullptr, fw, fh, window.pointer},
        FrameViews<Msg>{std::move(view), std::nullopt}, FrameStorage<Msg>{});
    compositor::Mounted<Msg>& mounted = built.main.mounted;
    const compositor::ComputedLayout& layout = built.layout;

    const float px = static_cast<float>(window.pointer.x);
    const float py = static_cast<float>(window.pointer.y);
    const std::optional<std::size_t> hover =
        compositor::hit::hit_test_pred(mounted.nodes, layout, compositor::hit::HitQuery::hover, px, py);
    std::optional<std::size_t> drop_target;
    if (window.drag && window.drag->payload)
        drop_target = compositor::hit::hit_test_pred(mounted.nodes, layout,
                                                     compositor::hit::HitQuery::drop_target, px, py);

    window.scene.reset();
    raster::Affine transform = raster::Affine::identity();
    compositor::rango::paint_range(window.scene, mounted.nodes, layout, window.typesetter, hover, drop_target,
                                   0, mounted.nodes.size(), transform);
    if (auto rendered =
            state.renderer.render(state.hal, window.scene, frame, raster::Color{0.0f, 0.0f, 0.0f, 1.0f});
        !rendered)
        detail::write_secondary_render_failure(rendered.error());

    if (compositor::capas::has_gpu_painter(mounted.nodes)) {
        gpu::CommandEncoder encoder = state.hal.device.create_command_encoder({"vossmer-ui-sec-gpu"});
        if (compositor::capas::paint_gpu(mounted.nodes, layout, state.hal.device, state.hal.queue, encoder,
                                         frame.target_view, frame.width, frame.height))
            state.hal.queue.submit(encoder.finish());
    }

    notificar_present(window.window);
    window.surface->present(std::move(frame), state.hal);
    window.cache.reset();
    window.cache.emplace(
        RenderCache<Msg>{std::nullopt, std::nullopt, std::move(mounted), std::move(built.layout)});
}

// `dispatch_model`, then `render_secondary` when the window is still open.
template <App A>
void dispatch_and_render_secondary(Secondaries<A> sec, std::size_t index,
                                   std::optional<typename A::Msg> message) {
    if (!message) return;
    sec.dispatch_model(std::move(message));
    if (index < sec.windows.size()) render_secondary(sec, index);
}

namespace detail {

// The gesture machine over secondary window `index`'s pointer records.
template <typename Msg>
PointerGestures<Msg> secondary_gestures(SecondaryState<Msg>& window) {
    return {window.pointer,    window.hover,       window.drag,    window.selection,
            window.long_press, window.pending_tap, window.last_tap};
}

// The effects of a gesture step on secondary window `index`: its messages
// reach the model (which redraws the main window), then the window is drawn
// again, while it is still open, when a message went out or the step asked
// for a redraw.
template <App A>
void apply_secondary_effects(Secondaries<A> sec, std::size_t index, GestureEffects<typename A::Msg> effects) {
    const bool redraw = effects.redraw || !effects.messages.empty();
    for (auto& step : effects.messages)
        sec.dispatch_model(std::move(step.message));
    if (redraw && index < sec.windows.size()) render_secondary(sec, index);
}

template <typename Msg>
const RenderCache<Msg>* secondary_cache(const SecondaryState<Msg>& window) {
    return window.cache ? &*window.cache : nullptr;
}

template <App A>
void secondary_wheel(Secondaries<A> sec, std::size_t index, const MouseWheel& wheel) {
    const PendingWheel delta = convertir_rueda(wheel, input::politica_rueda());
    SecondaryState<typename A::Msg>& window = sec.windows[index];
    if (!window.cache) return;
    const auto& nodes = window.cache->mounted.nodes;
    const auto chain = compositor::hit::hit_test_scroll_chain(nodes, window.cache->layout,
                                                              static_cast<float>(window.pointer.x),
                                                              static_cast<float>(window.pointer.y));
    auto messages = compositor::hit::consume_scroll_chain(nodes, chain, delta.dx, delta.dy);
    for (auto& message : messages) {
        if (index >= sec.windows.size()) return;
        dispatch_and_render_secondary(sec, index, std::move(message));
    }
}

}  // namespace detail

// One event of secondary window `index`, at `now` (the loop's clock).
template <App A>
void handle_secondary_event(Secondaries<A> sec, std::size_t index, const WindowEvent& event, Instant now) {
    if (index >= sec.windows.size()) return;
    SecondaryState<typename A::Msg>& window = sec.windows[index];
    if (const auto* resized = std::get_if<Resized>(&event)) {
        window.surface->resize(resized->size.width, resized->size.height);
        render_secondary(sec, index);
    } else if (std::holds_alternative<ScaleFactorChanged>(event) ||
               std::holds_alternative<RedrawRequested>(event)) {
        render_secondary(sec, index);
    } else if (std::holds_alternative<CloseRequested>(event)) {
        sec.windows.erase(sec.windows.begin() + static_cast<std::ptrdiff_t>(index));
    } else if (const auto* changed = std::get_if<ModifiersChanged>(&event)) {
        window.modifiers = changed->modifiers;
    } else if (const auto* key = std::get_if<KeyboardInput>(&event)) {
        if (!sec.state) return;
        const input::KeyEvent converted = key_event_of(*key, window.modifiers, key->repeat);
        dispatch_and_render_secondary(sec, index, A::on_key(*sec.state->model, converted));
    } else if (const auto* moved = std::get_if<CursorMoved>(&event)) {
        detail::apply_secondary_effects(sec, index,
                                        detail::secondary_gestures(window).move_plain(
                                            moved->x, moved->y, detail::secondary_cache(window), now));
    } else if (const auto* wheel = std::get_if<MouseWheel>(&event)) {
        detail::secondary_wheel(sec, index, *wheel);
    } else if (const auto* input = std::get_if<MouseInput>(&event)) {
        if (input->button != MouseButton::Left) return;
        if (input->state == ElementState::Pressed) {
            if (!window.cache) return;
            detail::apply_secondary_effects(sec, index,
                                            detail::secondary_gestures(window).press_at_once(*window.cache));
        } else {
            detail::apply_secondary_effects(
                sec, index,
                detail::secondary_gestures(window).end_drag(detail::secondary_cache(window), now));
        }
    }
}

// Step 10 of the GPU rebuild: a new surface on the new context for every
// secondary window, in order, each dropping its cache and asking for a frame.
// The old native surface is released first, as the main window's is: a
// window presents through one surface at a time. A window whose new surface
// fails writes its line and keeps the old one.
template <typename Msg>
void remake_secondary_surfaces(std::vector<SecondaryState<Msg>>& windows, GpuStack& gpu,
                               const hal::Hal& hal) {
    for (SecondaryState<Msg>& window : windows) {
        window.surface->release_native();
        auto surface = gpu.create_surface(hal, window.window);
        if (!surface) {
            detail::write_secondary_surface_rebuild_failure(surface.error());
            continue;
        }
        window.surface = std::move(*surface);
        window.cache.reset();
        window.window.request_redraw();
    }
}

}  // namespace vossmer::ui
