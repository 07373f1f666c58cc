#include "florvane-app/panes.hpp"

#include <tresk-localize/localize.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-controls/button_look.hpp>
#include <vossmer-controls/one_line.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <string>
#include <vector>

namespace florvane {

namespace {

using vossmer::layout::AlignContent;
using vossmer::layout::AlignItems;
using vossmer::layout::Dimension;
using vossmer::text::TextAlignment;

// A bar of the window's full width: `height` pixels, the theme's panel
// colour, its children vertically centred.
AppView bar(const vossmer::theme::Theme& theme, float height, float padding_left, float padding_right) {
    AppView view;
    view.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(height)};
    view.attrs.style.padding.left = Dimension::length(padding_left);
    view.attrs.style.padding.right = Dimension::length(padding_right);
    view.attrs.style.align_items = AlignItems::center;
    view.attrs.style.flex_shrink = 0.0f;  // the map below gives way, not the bar
    view.attrs.background = vossmer::to_raster(theme.panel);
    return view;
}

// A text `width` wide and as high as the bar, its line in the middle: a
// start- or end-aligned text is drawn from the top of its box, so the box of
// the full height centres a box of the line's own height.
AppView label(std::string text, float size, vossmer::theme::Rgba colour, TextAlignment align,
              Dimension width) {
    AppView line;
    line.attrs.style.size.width = Dimension::percent(1.0f);
    // One line, as the bar: in a narrow window a long text ends in "…".
    line = vossmer::controls::one_line(
        std::move(line).text_aligned(std::move(text), size, vossmer::to_raster(colour), align));
    AppView view;
    view.attrs.style.size = {width, Dimension::percent(1.0f)};
    view.attrs.style.align_items = AlignItems::center;
    std::vector<AppView> children;
    children.push_back(std::move(line));
    return std::move(view).children(std::move(children));
}

}  // namespace

std::string status_text(const Model& model) {
    // 240 × 240 is the world grid's fixed size, not read from the world.
    return "240×240  ·  pob " + std::to_string(model.sim.world.lemmings.size()) + "  ·  epoch " +
           std::to_string(model.sim.epoch) + "  ·  tick " + std::to_string(model.sim.ticks);
}

AppView status_bar(const Model& model, const vossmer::theme::Theme& theme) {
    AppView view = bar(theme, 34.0f, 14.0f, 14.0f);
    view.attrs.style.justify_content = AlignContent::space_between;
    std::vector<AppView> children;
    AppView counters =
        label(status_text(model), 12.0f, theme.text, TextAlignment::Start, Dimension::percent(1.0f));
    counters.attrs.style.flex_grow = 1.0f;
    children.push_back(std::move(counters));
    children.push_back(
        label(tresk::t(model.sim.running ? "florvane-status-running" : "florvane-status-paused"), 12.0f,
              theme.accent_alt, TextAlignment::End, Dimension::length(120.0f)));
    return std::move(view).children(std::move(children));
}

AppView onboarding_bar(const vossmer::theme::Theme& theme) {
    AppView view = bar(theme, 30.0f, 14.0f, 6.0f);
    std::vector<AppView> children;
    AppView hint = label(tresk::t("florvane-map-hint"), 11.5f, theme.accent_alt, TextAlignment::Start,
                         Dimension::percent(1.0f));
    hint.attrs.style.flex_grow = 1.0f;
    children.push_back(std::move(hint));
    const vossmer::controls::ButtonPalette palette{
        .background = theme.pressed, .hover = theme.active, .text = theme.text, .radius = 5.0};
    AppView close;
    close.attrs.style.size = {Dimension::length(30.0f), Dimension::percent(1.0f)};
    std::vector<AppView> button;
    button.push_back(vossmer::controls::button_view<Msg>("✕", palette, Msg{msg::DismissOnboarding{}}));
    children.push_back(std::move(close).children(std::move(button)));
    return std::move(view).children(std::move(children));
}

}  // namespace florvane
