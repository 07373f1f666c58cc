#pragma once
// The text button: a rounded, softly shaded box with a one-line label that
// sends a fixed message when clicked. `button_view` lays it out with the
// standard button style; `button_styled` takes the caller's style and
// alignment. A label too long for the button ends in "…".

#include <string>
#include <string_view>
#include <utility>

#include <vossmer-compositor/view.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-controls/button_look.hpp"
#include "vossmer-controls/one_line.hpp"

namespace vossmer::controls {

// 100 % wide, 30 high, padding 10 left and right, children centred both ways.
layout::Style button_style();

template <typename Msg>
compositor::View<Msg> button_styled(std::string_view label, layout::Style style, text::TextAlignment align,
                                    const ButtonPalette& palette, Msg message) {
    const ButtonLook look = button_look(palette);
    compositor::View<Msg> view;
    view.attrs.style = std::move(style);
    view.attrs.radius = palette.radius;
    view.attrs.background = to_raster(palette.background);
    view.attrs.hover_background = to_raster(palette.hover);
    return one_line(std::move(view)
                        .shadow(button_shadow())
                        .border(1.0, to_raster(look.border))
                        .paint_with(gloss_painter(palette.radius, look.gloss))
                        .text_aligned(std::string(label), palette.text_size, to_raster(palette.text), align))
        .role(compositor::Role::button)
        .aria_label(label)
        .on_click(std::move(message))
        .cursor(compositor::Cursor::pointing_hand);
}

template <typename Msg>
compositor::View<Msg> button_view(std::string_view label, const ButtonPalette& palette, Msg message) {
    return button_styled(label, button_style(), text::TextAlignment::Center, palette, std::move(message));
}

}  // namespace vossmer::controls
