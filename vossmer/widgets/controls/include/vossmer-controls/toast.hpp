#pragma once
// The toast stack: one column of cards in the lower right corner of a
// full-window layer, placed there by the layout, so it follows the window's
// size. Each card animates in when its id is first seen and out on a ghost when
// it leaves the list; a click on the card outside its action buttons sends its
// dismiss message.

#include <chrono>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <vossmer-compositor/view.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-controls/icon_view.hpp"
#include "vossmer-controls/toast_model.hpp"

namespace vossmer::controls {

inline constexpr std::chrono::milliseconds kToastAnimation{160};

// The layouts of a card's parts and of the stack. The text box fills the
// card's remaining width and height and centres the message, whose leaf is as
// tall as its lines, on the cross axis: a start-aligned text leaf draws from
// its top edge.
struct ToastStyles {
    layout::Style card;
    layout::Style stripe;
    layout::Style icon_box;
    layout::Style text;
    layout::Style message;
    layout::Style action;
};
ToastStyles toast_styles();
// The layer: absolutely positioned over its parent with all insets 0, padded
// by the margin, a column. The column: 320 wide, as high as `count` cards with
// their gaps (it does not shrink); its automatic top and left margins take
// the layer's free room, so it sits 16 px from the lower right corner, and
// where there is none (a window narrower or lower than the stack) they are 0
// and it starts 16 px from the top left.
layout::Style toast_layer_style();
layout::Style toast_column_style(std::size_t count);

// Black at 84/255, blur 18, offset (0, 8).
compositor::ShadowSpec toast_shadow();

// One card: stripe, kind icon, the message centred in its box and one button
// per (label, message) action.
template <typename Msg>
compositor::View<Msg> single_toast_view(const Toast& toast, Msg dismiss,
                                        std::vector<std::pair<std::string, Msg>> actions) {
    using View = compositor::View<Msg>;
    const ToastLook look = toast_look(toast.kind);
    const raster::Color accent = to_raster(look.accent);
    ToastStyles styles = toast_styles();

    std::vector<View> parts;
    parts.reserve(3 + actions.size());
    View stripe;
    stripe.attrs.style = std::move(styles.stripe);
    stripe.attrs.background = accent;
    parts.push_back(std::move(stripe));

    View icon_box;
    icon_box.attrs.style = std::move(styles.icon_box);
    std::vector<View> icon;
    icon.push_back(icon_view<Msg>(look.icon, look.accent, 1.6f));
    parts.push_back(std::move(icon_box).children(std::move(icon)));

    View message;
    message.attrs.style = std::move(styles.message);
    std::vector<View> lines;
    lines.push_back(
        std::move(message).text_aligned(toast.message, 12.0f, accent, text::TextAlignment::Start));
    View text;
    text.attrs.style = std::move(styles.text);
    parts.push_back(std::move(text).children(std::move(lines)));

    for (auto& [label, message] : actions) {
        View button;
        button.attrs.style = styles.action;
        button.attrs.radius = 6.0;
        button.attrs.background = raster::Color{1.0f, 1.0f, 1.0f, 30.0f / 255.0f};
        parts.push_back(std::move(button)
                            .text_aligned(std::move(label), 11.0f, accent, text::TextAlignment::Center)
                            .on_click(std::move(message)));
    }

    View card;
    card.attrs.style = std::move(styles.card);
    card.attrs.radius = 8.0;
    card.attrs.background = to_raster(look.card);
    return std::move(card)
        .children(std::move(parts))
        .shadow(toast_shadow())
        .animated_inout(toast.id, kToastAnimation)
        .role(compositor::Role::alert)
        .aria_label(toast.message)
        .on_click(std::move(dismiss));
}

// The stack for `toasts` (first on top) over the whole of its parent (the
// window); `on_dismiss` makes the dismiss message from a toast id.
template <typename Msg, typename OnDismiss>
compositor::View<Msg> toast_stack_view(std::span<const Toast> toasts, OnDismiss&& on_dismiss) {
    using View = compositor::View<Msg>;
    auto dismiss = compositor::make_handler<Msg(std::uint64_t)>(std::forward<OnDismiss>(on_dismiss));
    std::vector<View> cards;
    cards.reserve(toasts.size());
    for (const Toast& toast : toasts)
        cards.push_back(single_toast_view<Msg>(toast, (*dismiss)(toast.id), {}));

    View column;
    column.attrs.style = toast_column_style(toasts.size());
    std::vector<View> layer_children;
    layer_children.push_back(std::move(column).children(std::move(cards)));
    View layer;
    layer.attrs.style = toast_layer_style();
    return std::move(layer).children(std::move(layer_children));
}

}  // namespace vossmer::controls
