#pragma once
// The one frame road of the runtime: a window's views mounted and laid out.
// The redraw, the hit cache built without drawing, a press on a dropped cache
// and every secondary window build their trees here, in this order: the main
// view reshaped by the caller (size animations), its memoised subtrees taken
// out, the view mounted recycling the last frame's storage, laid out with
// `LeafMeasure`, the memoised subtrees spliced in; then the overlay view
// mounted into its own tree, laid out, and its hover found at the pointer.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/diagnostics/vigia.hpp>
#include <vossmer-ui/input/pointer_state.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>
#include <vossmer-ui/redraw/render_cache.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/lay_out.hpp>
#include <vossmer-compositor/memo.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/retenido.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-text/typesetter.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace vossmer::ui {

// The views of one frame: the main view and the overlay's, when shown.
template <typename Msg>
struct FrameViews {
    compositor::View<Msg> main;
    std::optional<compositor::View<Msg>> overlay;
};

// What a mount recycles from the last frame: the mounted nodes' storage, the
// layout map's storage and the retained layout nodes. With no retained layout
// the main tree is cleared and mounted afresh.
template <typename Msg>
struct FrameStorage {
    std::optional<compositor::Mounted<Msg>> mounted;
    std::optional<compositor::ComputedLayout> layout;
    std::optional<compositor::RetainedLayout> retained;
};

// Where a frame is built: the layout trees, the typesetter that measures its
// texts, the registry of memoised subtrees (none: memo nodes are mounted as
// they come, nothing spliced), the window's size and the pointer the overlay's
// hover is found at.
template <typename Msg>
struct FramePlace {
    layout::LayoutTree& main_layout;
    layout::LayoutTree& overlay_layout;
    text::Typesetter& typesetter;
    compositor::MemoRegistry<Msg>* memos = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    PointerPosition pointer{};
};

// The trees of one frame.
template <typename Msg>
struct BuiltFrame {
    compositor::RetainedMount<Msg> main;
    compositor::ComputedLayout layout;
    std::optional<OverlayCache<Msg>> overlay;
    // Whether the mount and the layout had the last frame's storage.
    bool mount_recycled = false;
    bool layout_recycled = false;
};

// A caller's work between the steps; the redraw animates and times them.
struct NoFrameStages {
    // The main view before its memoised subtrees are taken out; may rewrite it.
    template <typename View>
    void reshape(View&) {}
    // The main view as it is mounted.
    template <typename View>
    void viewed(const View&) {}
    void mounted() {}
    // The main tree laid out, memoised subtrees spliced in.
    template <typename Mounted, typename Layout>
    void laid_out(Mounted&, Layout&) {}
};

// Builds the trees of one frame from its views, as the header says.
template <typename Msg, typename Stages = NoFrameStages>
BuiltFrame<Msg> build_frame(const FramePlace<Msg>& place, FrameViews<Msg> views, FrameStorage<Msg> storage,
                            Stages&& stages = {}) {
    stages.reshape(views.main);
    std::vector<compositor::MemoBuilder<Msg>> memo_builders;
    if (place.memos) compositor::take_memo_builders(views.main, memo_builders);
    stages.viewed(views.main);

    BuiltFrame<Msg> out;
    out.mount_recycled = storage.mounted.has_value();
    out.layout_recycled = storage.layout.has_value();
    out.main = compositor::mount_incremental_reciclando(
        place.main_layout, std::move(views.main), std::move(storage.retained), std::move(storage.mounted));
    stages.mounted();

    out.layout = compositor::lay_out(place.main_layout, out.main.mounted, place.width, place.height,
                                     place.typesetter, std::move(storage.layout));
    if (!memo_builders.empty())
        compositor::splice_memos(out.main.mounted, out.layout, memo_builders, *place.memos, place.typesetter);
    stages.laid_out(out.main.mounted, out.layout);

    if (views.overlay) {
        place.overlay_layout.clear();
        compositor::LaidOut<Msg> laid = compositor::lay_out(place.overlay_layout, std::move(*views.overlay),
                                                            place.width, place.height, place.typesetter);
        const auto hover = compositor::hit::hit_test_pred(
            laid.mounted.nodes, laid.layout, compositor::hit::HitQuery::hover,
            static_cast<float>(place.pointer.x), static_cast<float>(place.pointer.y));
        out.overlay.emplace(OverlayCache<Msg>{hover, std::move(laid.mounted), std::move(laid.layout)});
    }
    return out;
}

// The main window's views for a window of width × height: the application's
// view and its overlay view, each with its layout builders expanded.
template <App A>
FrameViews<typename A::Msg> main_window_views(RuntimeState<A>& state, float width, float height) {
    compositor::View<typename A::Msg> view =
        resolve_layout_builders<A>(*state.model, width, height, state.typesetter);
    return {std::move(view),
            resolve_overlay_layout_builders<A>(*state.model, width, height, state.typesetter)};
}

// Where the main window's frames are built, at width × height.
template <typename Msg>
FramePlace<Msg> main_window_place(WindowState<Msg>& state, float width, float height) {
    return {state.main_layout, state.overlay_layout, state.typesetter, &state.memos, width, height,
            state.pointer};
}

// Takes the main window's recycling material: what the last dropped cache
// left, else the render cache's own trees; the render cache is dropped.
template <typename Msg>
FrameStorage<Msg> take_frame_storage(WindowState<Msg>& state) {
    FrameStorage<Msg> storage{std::exchange(state.recycled_mounted, std::nullopt),
                              std::exchange(state.recycled_layout, std::nullopt),
                              std::exchange(state.retained_layout, std::nullopt)};
    if (!storage.mounted && state.render_cache) {
        storage.mounted.emplace(std::move(state.render_cache->mounted));
        storage.layout.reset();
        storage.layout.emplace(std::move(state.render_cache->layout));
    }
    state.render_cache.reset();
    return storage;
}

// One frame of the main window at width × height: its views built, mounted
// with the recycled storage, laid out; the retained layout kept for the next.
template <App A, typename Stages = NoFrameStages>
BuiltFrame<typename A::Msg> build_main_frame(RuntimeState<A>& state, float width, float height,
                                             Stages&& stages = {}) {
    FrameViews<typename A::Msg> views = main_window_views(state, width, height);
    BuiltFrame<typename A::Msg> frame = build_frame(main_window_place(state, width, height), std::move(views),
                                                    take_frame_storage(state), stages);
    state.retained_layout.emplace(std::move(frame.main.retained));
    return frame;
}

}  // namespace vossmer::ui
