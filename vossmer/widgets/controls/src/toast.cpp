/*
 * Layout and shadow for toast notifications. toast_layer_style is a full-size absolute overlay
 * padded by the toast margin on every side. Inside it, toast_column_style sizes a fixed-width
 * column to exactly its cards and gaps. Automatic left and top margins push that column to the
 * bottom-right corner. toast_styles makes each card a fixed-height row holding a stripe, an icon,
 * the message text and an action.
 */
#include "vossmer-controls/toast.hpp"

#include <cmath>

namespace vossmer::controls {
namespace {

using layout::Dimension;

}  // namespace

ToastStyles toast_styles() {
    ToastStyles s;
    // Cards span the column width at kToastHeight. There is no left padding, so the 3-unit stripe
    // sits against the card's edge.
    s.card.size = {Dimension::percent(1.0f), Dimension::length(kToastHeight)};
    s.card.padding.right = Dimension::length(12.0f);
    s.card.gap.width = Dimension::length(10.0f);
    s.card.flex_shrink = 0.0f;
    s.card.align_items = layout::AlignItems::center;

    s.stripe.size = {Dimension::length(3.0f), Dimension::percent(1.0f)};
    s.stripe.flex_shrink = 0.0f;

    s.icon_box.size = {Dimension::length(24.0f), Dimension::length(24.0f)};
    s.icon_box.flex_shrink = 0.0f;

    // The text part grows to take whatever the fixed-size pieces leave.
    s.text.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    s.text.flex_grow = 1.0f;
    s.text.align_items = layout::AlignItems::center;

    s.message.size = {Dimension::percent(1.0f), Dimension::automatic()};

    // The action's width follows its content.
    s.action.size = {Dimension::automatic(), Dimension::length(26.0f)};
    s.action.padding.left = s.action.padding.right = Dimension::length(10.0f);
    s.action.flex_shrink = 0.0f;
    s.action.align_items = layout::AlignItems::center;
    return s;
}

layout::Style toast_layer_style() {
    layout::Style s;
    s.position = layout::Position::absolute;
    s.inset = {Dimension::length(0.0f), Dimension::length(0.0f), Dimension::length(0.0f),
               Dimension::length(0.0f)};
    s.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    s.padding = {Dimension::length(kToastMargin), Dimension::length(kToastMargin),
                 Dimension::length(kToastMargin), Dimension::length(kToastMargin)};
    s.flex_direction = layout::FlexDirection::column;
    return s;
}

layout::Style toast_column_style(std::size_t count) {
    const float n = static_cast<float>(count);
    // The heights of count cards plus the gaps between them: three cards give 3·kToastHeight +
    // 2·kToastGap, and zero cards give 0.
    const float height = kToastHeight * n + kToastGap * std::fmax(n - 1.0f, 0.0f);
    layout::Style s;
    s.size = {Dimension::length(kToastWidth), Dimension::length(height)};
    s.flex_shrink = 0.0f;
    s.margin.left = Dimension::automatic();
    s.margin.top = Dimension::automatic();
    s.flex_direction = layout::FlexDirection::column;
    s.gap.height = Dimension::length(kToastGap);
    return s;
}

compositor::ShadowSpec toast_shadow() {
    return {raster::Color{0.0f, 0.0f, 0.0f, 84.0f / 255.0f}, 18.0, 0.0, 8.0, 0.0};
}

}  // namespace vossmer::controls
