// The small views the panel and its tabs share: the caption, the divider, the
// stepper row and the stability target's slider, and the rounded-rectangle
// outline.
#include <florvane-app/panel.hpp>

#include <vossmer-controls/button.hpp>
#include <vossmer-controls/slider.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <cmath>
#include <utility>

namespace florvane {

using vossmer::layout::Dimension;

// Full width and at least one caption high, otherwise as tall as its lines. `size` is the font
// size, and the text is start-aligned.
PanelView label_view(std::string text, float size, vossmer::theme::Rgba colour) {
    PanelView view;
    view.attrs.style.size = {Dimension::percent(1.0f), Dimension::automatic()};
    view.attrs.style.min_size.height = Dimension::length(kCaptionHeight);
    // As high as its lines also in a row, which would stretch it.
    view.attrs.style.align_self = vossmer::layout::AlignItems::flex_start;
    return std::move(view).text_aligned(std::move(text), size, vossmer::to_raster(colour),
                                        vossmer::text::TextAlignment::Start);
}

PanelView divider(const vossmer::theme::Theme& theme) {
    PanelView view;
    // Full width and kDividerHeight high, filled with the theme's border colour, with no children.
    view.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(kDividerHeight)};
    view.attrs.background = vossmer::to_raster(theme.border);
    return view;
}

namespace {

PanelView stepper_button(std::string_view label, Msg message,
                         const vossmer::controls::ButtonPalette& palette) {
    vossmer::layout::Style style = vossmer::controls::button_style();
    // A fixed 34 × 26 size keeps both buttons the same size whatever their label.
    style.size = {Dimension::length(34.0f), Dimension::length(26.0f)};
    return vossmer::controls::button_styled(label, std::move(style), vossmer::text::TextAlignment::Center,
                                            palette, std::move(message));
}

}  // namespace

PanelView stepper_row(std::string_view label, Msg decrement, Msg increment,
                      const vossmer::controls::ButtonPalette& palette, const vossmer::theme::Theme& theme) {
    PanelView text;
    text.attrs.style.flex_grow = 1.0f;
    // Grow 1 from a basis of 0 gives the label all the width the buttons and gaps leave: in a
    // 300-wide row, 300 − 2 × 34 − 2 × 6 = 220.
    text.attrs.style.flex_basis = Dimension::length(0.0f);
    text.attrs.style.size.height = Dimension::percent(1.0f);
    text = std::move(text).text_aligned(std::string(label), 11.0f, vossmer::to_raster(theme.text),
                                        vossmer::text::TextAlignment::Center);

    PanelRows children;
    // The decrement button sits on the left and is labelled with U+2212, the minus sign.
    children.push_back(stepper_button("\u2212", std::move(decrement), palette));
    children.push_back(std::move(text));
    children.push_back(stepper_button("+", std::move(increment), palette));

    PanelView row;
    row.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(28.0f)};
    row.attrs.style.gap.width = Dimension::length(6.0f);
    return std::move(row).children(std::move(children));
}

PanelView target_slider(const Model& model, const PanelPalettes& palettes) {
    // The slider runs from 0 to 4000 and starts at the model's stability target; each value it
    // reports is wrapped in a BumpStabilityTarget message.
    return vossmer::controls::slider_view<Msg>(
        "objetivo N", model.stability_target, 0.0f, 4000.0f, palettes.compact_slider,
        [](float change) { return Msg(msg::BumpStabilityTarget{change}); });
}

vossmer::raster::BezPath rounded_rect_path(double x, double y, double w, double h, double r) {
    namespace raster = vossmer::raster;
    // The radius's absolute value is used, so a negative r draws the same corners as a positive
    // one.
    return raster::to_path(raster::RoundedRect::uniform(raster::Rect::from_xywh(x, y, w, h), std::fabs(r)));
}

}  // namespace florvane
