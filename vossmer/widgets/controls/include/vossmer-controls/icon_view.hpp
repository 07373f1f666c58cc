#pragma once
// One icon of the icon set as a leaf view that fills whatever box it is put
// in: positioned absolutely at 100 % × 100 % of its parent, so two icon views
// in one parent overlap.

#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-icons/icon.hpp>
#include <vossmer-theme/theme.hpp>

namespace vossmer::controls {

// A painter that strokes the icon into the node's rectangle (the largest
// centred square of it; nothing when that square has no area).
compositor::Painter icon_painter(icons::Icon icon, theme::Rgba color, float stroke_width);

// The view's layout: absolute, insets automatic, 100 % wide and high.
layout::Style icon_view_style();

template <typename Msg>
compositor::View<Msg> icon_view(icons::Icon icon, theme::Rgba color, float stroke_width) {
    compositor::View<Msg> view;
    view.attrs.style = icon_view_style();
    return std::move(view).paint_with(icon_painter(icon, color, stroke_width));
}

}  // namespace vossmer::controls
