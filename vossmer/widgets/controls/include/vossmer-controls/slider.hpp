#pragma once
// One labelled slider row: a fixed-width label, a track whose filled part
// follows the value, and the formatted value, both texts on one line. The
// slider is relative: each drag event reports the change of that event (range ×
// dx / track width) through the caller's `on_change`, and the application adds
// it to its own value. The row keeps no state between frames.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vossmer-compositor/view.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-controls/one_line.hpp"
#include "vossmer-controls/slider_values.hpp"

namespace vossmer::controls {

// Paints the filled part of the track into its rectangle: with a gradient,
// the four colours left to right over the whole track (the fill's left edge
// to left + w / max(t, 0.001)) and a gloss of 34/255; without, a gloss of
// 40/255 over the solid background. The gloss shades the top half from white
// to clear. Nothing when the width or the height is not positive.
void paint_fill(raster::Scene& scene, const compositor::Rect& rect, float fraction,
                const SliderPalette& palette);

compositor::Painter fill_painter(float fraction, const SliderPalette& palette);

// The layouts of the row's parts, in the order the row holds them.
struct SliderStyles {
    layout::Style row;
    layout::Style label;
    layout::Style track_holder;
    layout::Style track;
    layout::Style value;
};
SliderStyles slider_styles(const SliderPalette& palette);

// The filled part of the track for a fraction in [0, 1] (NaN is empty):
// t × 100 % of the track wide, its full height.
template <typename Msg>
compositor::View<Msg> parte_rellena(float fraction, const SliderPalette& palette) {
    const float t = std::isnan(fraction) ? 0.0f : fraction;
    compositor::View<Msg> fill;
    fill.attrs.style.size = {layout::Dimension::percent(t), layout::Dimension::percent(1.0f)};
    fill.attrs.radius = palette.radius;
    if (!palette.fill_gradient) fill.attrs.background = to_raster(palette.fill);
    return std::move(fill).paint_with(fill_painter(t, palette));
}

// `on_change` makes the message from a value change; it is shared by the
// drag handler and called once per drag event, never at the drag's end.
template <typename Msg, typename OnChange>
compositor::View<Msg> slider_view(std::string_view label, float value, float min, float max,
                                  const SliderPalette& palette, OnChange&& on_change) {
    using View = compositor::View<Msg>;
    auto change = compositor::make_handler<Msg(float)>(std::forward<OnChange>(on_change));
    SliderStyles styles = slider_styles(palette);
    const std::string shown = format_value(value);

    View track;
    track.attrs.style = std::move(styles.track);
    track.attrs.radius = palette.radius;
    track.attrs.background = to_raster(palette.track);
    track.attrs.hover_background = to_raster(palette.track_hover);
    std::vector<View> fill;
    fill.push_back(parte_rellena<Msg>(fill_fraction(value, min, max), palette));
    const float track_width = palette.track_width;
    track =
        std::move(track)
            .children(std::move(fill))
            .draggable([change, min, max, track_width](bool ended, float dx, float) -> std::optional<Msg> {
                if (ended) return std::nullopt;
                return (*change)(drag_change(dx, min, max, track_width));
            });

    View label_column;
    label_column.attrs.style = std::move(styles.label);
    View holder;
    holder.attrs.style = std::move(styles.track_holder);
    std::vector<View> holder_children;
    holder_children.push_back(std::move(track));
    View value_column;
    value_column.attrs.style = std::move(styles.value);

    std::vector<View> columns;
    columns.push_back(
        one_line(std::move(label_column)
                     .text_aligned(std::string(label), palette.text_size, to_raster(palette.label_color),
                                   text::TextAlignment::Start)));
    columns.push_back(std::move(holder).children(std::move(holder_children)));
    columns.push_back(one_line(std::move(value_column)
                                   .text_aligned(shown, palette.text_size, to_raster(palette.value_color),
                                                 text::TextAlignment::End)));

    View row;
    row.attrs.style = std::move(styles.row);
    return std::move(row)
        .children(std::move(columns))
        .role(compositor::Role::slider)
        .aria_label(label)
        .aria_value(shown);
}

}  // namespace vossmer::controls
