#pragma once
// One node of the declarative interface tree that the application builds
// afresh for every frame it draws. A view is a value: each builder consumes
// it, changes one attribute and returns it, so trees read as chains
// (`View<Msg>().children(...).on_click(m).role(Role::button)`). Rarely used
// attributes live in a record allocated by the first builder that needs one,
// accessibility data in a record of its own, so a plain box or text costs
// neither.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <vossmer-layout/style.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-text/style.hpp>

#include "vossmer-compositor/handlers.hpp"
#include "vossmer-compositor/messages.hpp"
#include "vossmer-compositor/rare.hpp"
#include "vossmer-compositor/semantics.hpp"
#include "vossmer-compositor/text_spec.hpp"

namespace vossmer::compositor {

// The attributes almost every view needs, apart from its children and its
// click message.
struct ViewAttrs {
    std::optional<TextSpec> text;
    // Handed unchanged to the layout tree.
    layout::Style style;
    // Opacity of the whole subtree, 0..1; absent is opaque.
    std::optional<float> alpha;
    std::optional<SemanticsSpec> semantics;
    // Uniform corner radius (background, border, shadow, image).
    double radius = 0.0;
    Painter painter;
    std::optional<raster::Color> background;
    // Used instead of `background` while the pointer is over the node.
    std::optional<raster::Color> hover_background;
    // The subtree is painted in the over-layer pass, not in the main scene.
    bool over_layer = false;
    // Descendants are clipped to the node's box (or clip shape).
    bool clip = false;

    // The semantics record, created with its defaults when absent.
    SemanticsSpec& semantics_mut();
};

// A text with the given content, size, colour and alignment and every other
// attribute at its default (weight 400, line height 1.2, width 100).
TextSpec text_aligned_spec(std::string text, float size, raster::Color color, text::TextAlignment align);

// The value clamped to [0, 1]; NaN stays NaN.
float clamp_alpha(float value);

// An enter animation with `ease_out_cubic` that fades in, optionally from a
// transform and optionally keeping an exit ghost.
AnimSpec enter_animation(std::uint64_t key, std::chrono::nanoseconds duration, bool exit,
                         std::optional<raster::Affine> enter_from);

template <typename Msg>
class View;

// Marks a memoised subtree: the view's own children are ignored and the
// builder produces the subtree when `hash` changed since the last frame.
template <typename Msg>
struct MemoNode {
    std::uint64_t key = 0;
    std::uint64_t hash = 0;
    Handler<View<Msg>()> builder;
};

template <typename Msg>
struct ViewRare : RareAttrs {
    MessageSlots<Msg> input;
    std::optional<MemoNode<Msg>> memo;
    // Builds the node's only child from the size layout gave the node.
    Handler<View<Msg>(float width, float height)> layout_builder;
};

template <typename Msg>
class View {
  public:
    ViewAttrs attrs;
    // In paint order: later children paint over earlier ones.
    std::vector<View> child_views;
    // Sent when the node is clicked with the primary button.
    std::optional<Msg> click_message;
    std::unique_ptr<ViewRare<Msg>> rare;

    View() { static_assert(std::is_copy_constructible_v<Msg>, "messages are copied when delivered"); }
    View(View&&) noexcept = default;
    View& operator=(View&&) noexcept = default;
    ~View() = default;

    // The rare record, created with its defaults when absent.
    ViewRare<Msg>& rare_mut() {
        if (!rare) rare = std::make_unique<ViewRare<Msg>>();
        return *rare;
    }
    RareAttrs& rare_attrs_mut() { return rare_mut(); }

    View children(std::vector<View> list) && {
        child_views = std::move(list);
        return std::move(*this);
    }
    View text_aligned(std::string text, float size, raster::Color color, text::TextAlignment align) && {
        attrs.text = text_aligned_spec(std::move(text), size, color, align);
        return std::move(*this);
    }
    View on_click(Msg message) && {
        click_message = std::move(message);
        return std::move(*this);
    }
    template <typename F>
    View paint_with(F&& painter) && {
        attrs.painter = make_handler<PainterFn>(std::forward<F>(painter));
        return std::move(*this);
    }
    template <typename F>
    View paint_over(F&& painter) && {
        rare_attrs_mut().over_painter = make_handler<PainterFn>(std::forward<F>(painter));
        return std::move(*this);
    }
    template <typename F>
    View gpu_paint_with(F&& painter) && {
        rare_attrs_mut().gpu_painter = make_handler<GpuPainterFn>(std::forward<F>(painter));
        return std::move(*this);
    }
    template <typename F>
    View on_click_at(F&& handler) && {
        set(rare_mut().input.on_click_at, std::forward<F>(handler));
        return std::move(*this);
    }
    template <typename F>
    View on_right_click_at(F&& handler) && {
        set(rare_mut().input.on_right_click_at, std::forward<F>(handler));
        return std::move(*this);
    }
    template <typename F>
    View on_right_click_screen(F&& handler) && {
        set(rare_mut().input.on_right_click_screen, std::forward<F>(handler));
        return std::move(*this);
    }
    template <typename F>
    View draggable(F&& handler) && {
        set(rare_mut().input.on_drag, std::forward<F>(handler));
        return std::move(*this);
    }
    template <typename F>
    View draggable_at(F&& handler) && {
        set(rare_mut().input.on_drag_at, std::forward<F>(handler));
        return std::move(*this);
    }
    template <typename F>
    View on_scroll(F&& handler) && {
        set(rare_mut().input.on_scroll, std::forward<F>(handler));
        return std::move(*this);
    }
    View on_pointer_enter(Msg message) && {
        rare_mut().input.on_pointer_enter = std::move(message);
        return std::move(*this);
    }
    View aria_label(std::string_view label) && { return std::move(*this).aria_label(share(label)); }
    View aria_label(SharedString label) && {
        attrs.semantics_mut().label = std::move(label);
        return std::move(*this);
    }
    View aria_value(std::string_view value) && {
        attrs.semantics_mut().value = share(value);
        return std::move(*this);
    }
    View aria_description(std::string_view description) && {
        attrs.semantics_mut().description = share(description);
        return std::move(*this);
    }
    View aria_disabled(bool disabled) && {
        attrs.semantics_mut().disabled = disabled;
        return std::move(*this);
    }
    View aria_expanded(bool expanded) && {
        attrs.semantics_mut().expanded = expanded;
        return std::move(*this);
    }
    View role(Role role) && {
        attrs.semantics_mut().role = role;
        return std::move(*this);
    }
    View alpha(float value) && {
        attrs.alpha = clamp_alpha(value);
        return std::move(*this);
    }
    View border(double width, raster::Color color) && {
        rare_attrs_mut().border = BorderSpec{color, width};
        return std::move(*this);
    }
    View shadow(ShadowSpec shadow) && {
        rare_attrs_mut().shadow = shadow;
        return std::move(*this);
    }
    View cursor(Cursor cursor) && {
        rare_attrs_mut().cursor = cursor;
        return std::move(*this);
    }
    View transform(raster::Affine transform) && {
        rare_attrs_mut().transform = transform;
        return std::move(*this);
    }
    View repaint_boundary(std::uint64_t key) && {
        rare_attrs_mut().boundary_id = key;
        return std::move(*this);
    }
    View animated_enter(std::uint64_t key, std::chrono::nanoseconds duration) && {
        rare_attrs_mut().anim = enter_animation(key, duration, false, std::nullopt);
        return std::move(*this);
    }
    View animated_inout(std::uint64_t key, std::chrono::nanoseconds duration) && {
        rare_attrs_mut().anim = enter_animation(key, duration, true, std::nullopt);
        return std::move(*this);
    }
    View animated_enter_from(std::uint64_t key, std::chrono::nanoseconds duration, raster::Affine from) && {
        rare_attrs_mut().anim = enter_animation(key, duration, false, from);
        return std::move(*this);
    }

  private:
    // A callable is wrapped into a new handler; a handler is shared.
    template <typename H, typename F>
    static void set(H& slot, F&& handler) {
        if constexpr (std::is_same_v<std::remove_cvref_t<F>, H>)
            slot = std::forward<F>(handler);
        else
            slot = std::make_shared<typename H::element_type>(std::forward<F>(handler));
    }
    static SharedString share(std::string_view text) { return std::make_shared<const std::string>(text); }
};

// Counts the views of a tree (first) and those with a rare record (second).
template <typename Msg>
void censo_rec(const View<Msg>& view, std::pair<std::size_t, std::size_t>& counts) {
    ++counts.first;
    if (view.rare) ++counts.second;
    for (const View<Msg>& child : view.child_views)
        censo_rec(child, counts);
}

}  // namespace vossmer::compositor
