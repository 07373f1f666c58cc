#pragma once
// The single-line text field's view: a rounded box whose fill shows as a ring
// around an inner layer holding the text (or the placeholder, or bullets),
// and, while focused, an over-painter with the selection and the caret. The
// view keeps no state: presses, drags and right clicks come back as
// TextInputEvent values through the caller's callback, which the application
// hands to TextInputState::handle. Keys do not pass through the view, and it
// makes no input-method events.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-text-input/events.hpp"
#include "vossmer-text-input/state.hpp"
#include "vossmer-text-input/view_parts.hpp"

namespace vossmer::text_input {

template <typename Msg>
using OnTextInputEvent = compositor::Handler<Msg(TextInputEvent)>;

// The field's view tree: outer box > inner layer > text.
template <typename Msg>
compositor::View<Msg> build_input(const TextInputState& state, std::string_view placeholder, bool focused,
                                  const TextInputPalette& palette, OnTextInputEvent<Msg> on_event) {
    const FieldLook look = field_look(state, placeholder, focused, palette);

    compositor::View<Msg> text_view;
    text_view.attrs.style = text_style();
    text_view =
        std::move(text_view).text_aligned(look.display, 13.0f, look.text_color, text::TextAlignment::Start);
    // One line however long: the scroll, not the layout, keeps the caret in view.
    text_view.attrs.text->nowrap = true;
    if (look.scroll > 0.0f)
        text_view = std::move(text_view).transform(raster::Affine::translate(-look.scroll, 0.0));

    compositor::View<Msg> inner;
    inner.attrs.style = inner_style();
    inner.attrs.radius = palette.radius - 1.0;
    inner.attrs.background = look.fill;
    inner.attrs.clip = true;
    if (palette.gloss)
        inner = std::move(inner).paint_with(
            GlossPainter{palette.radius - 1.0, focused ? palette.background_focused : palette.background});
    if (focused)
        inner = std::move(inner).paint_over(CaretPainter{
            .ancho_caja = state.ancho_caja,
            .display = look.display,
            .caret_col = look.caret_col,
            .selection = look.selection,
            .scroll = look.scroll,
            .show_caret = palette.show_caret,
            .caret_color = to_raster(palette.caret),
            .selection_color = to_raster(palette.selection),
        });
    std::vector<compositor::View<Msg>> inner_children;
    inner_children.push_back(std::move(text_view));
    inner = std::move(inner).children(std::move(inner_children));

    compositor::View<Msg> outer;
    outer.attrs.style = outer_style(focused);
    outer.attrs.radius = palette.radius;
    outer.attrs.background = look.ring;
    if (const auto shadow = field_shadow(palette, focused)) outer = std::move(outer).shadow(*shadow);
    std::vector<compositor::View<Msg>> outer_children;
    outer_children.push_back(std::move(inner));
    const std::string value = state.masked ? std::string() : state.text();
    return std::move(outer)
        .children(std::move(outer_children))
        .role(compositor::Role::text_input)
        .aria_value(value)
        .aria_description(look.placeholder_shown ? placeholder : std::string_view())
        .on_click_at([on_event](float x, float, float, float) -> std::optional<Msg> {
            return (*on_event)(PointerDown{x});
        })
        .draggable_at([on_event](bool ended, float dx, float, float press_x, float) -> std::optional<Msg> {
            if (ended) return (*on_event)(PointerUp{});
            return (*on_event)(PointerDrag{press_x, dx});
        })
        .on_right_click_screen([on_event](float x, float y, float, float) -> std::optional<Msg> {
            return (*on_event)(SecondaryClick{x, y});
        })
        .cursor(compositor::Cursor::text);
}

// The field for `state`: `focused` is decided by the application; `on_event`
// turns each reported event into its message.
template <typename Msg, typename F>
compositor::View<Msg> text_input_view_full(const TextInputState& state, std::string_view placeholder,
                                           bool focused, const TextInputPalette& palette, F&& on_event) {
    return build_input<Msg>(state, placeholder, focused, palette,
                            compositor::make_handler<Msg(TextInputEvent)>(std::forward<F>(on_event)));
}

}  // namespace vossmer::text_input
