#pragma once
// What the panel's tests share: the first model under an empty configuration
// folder in the es-PE locale, views mounted and laid out with measured texts,
// and presses, drags and wheel movements delivered as the runtime delivers
// them.

#include <florvane-app/panel.hpp>
#include <florvane-app/start.hpp>
#include <suite-testing/temp_env.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-compositor-testing/laid.hpp>
#include <vossmer-compositor/hit.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app_testing.hpp"

namespace florvane::testing {

using Laid = vossmer::compositor::testing::Laid<Msg>;
using vossmer::compositor::hit::HitQuery;

// The first model read from an empty configuration folder, with the locale
// set to `locale` afterwards.
inline Model panel_model(const char* locale = "es-PE") {
    const suite::testing::TempDir config({"XDG_CONFIG_HOME"});
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    EXPECT_TRUE(tresk::set_locale(locale).has_value());
    return model;
}

// The view in a window of `width` × `height`, texts measured.
inline std::unique_ptr<Laid> lay(PanelView view, float width = kPanelWidth, float height = 4000.0f) {
    return std::make_unique<Laid>(std::move(view), width, height,
                                  vossmer::compositor::testing::Texts::measured);
}

// A tab's rows in a column as wide as the panel's content (240 − 2 × 14).
inline std::unique_ptr<Laid> lay_rows(PanelRows rows) {
    PanelView column;
    column.attrs.style.flex_direction = vossmer::layout::FlexDirection::column;
    column.attrs.style.gap.height = vossmer::layout::Dimension::length(10.0f);
    column.attrs.style.size.width = vossmer::layout::Dimension::length(212.0f);
    return lay(std::move(column).children(std::move(rows)), 212.0f);
}

// Every text of the tree in node order.
inline std::vector<std::string> texts(const Laid& laid) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < laid.size(); ++i)
        if (laid.node(i).text && !laid.node(i).text->text.empty()) out.push_back(laid.node(i).text->text);
    return out;
}

// The first node showing exactly `text`; a failure when there is none.
inline std::size_t find_text(const Laid& laid, std::string_view text) {
    for (std::size_t i = 0; i < laid.size(); ++i)
        if (laid.node(i).text && laid.node(i).text->text == text) return i;
    ADD_FAILURE() << "no node shows \"" << text << "\"";
    return 0;
}

inline bool shows(const Laid& laid, std::string_view text) {
    for (std::size_t i = 0; i < laid.size(); ++i)
        if (laid.node(i).text && laid.node(i).text->text == text) return true;
    return false;
}

// The first node whose accessibility label is `label` (sliders).
inline std::size_t find_label(const Laid& laid, std::string_view label) {
    for (std::size_t i = 0; i < laid.size(); ++i) {
        const auto& semantics = laid.node(i).semantics;
        if (semantics && semantics->label && *semantics->label == label) return i;
    }
    ADD_FAILURE() << "no node labelled \"" << label << "\"";
    return 0;
}

// What a primary press at (x, y) sends: the topmost pressable node's message.
inline std::optional<Msg> press_at(const Laid& laid, float x, float y) {
    const auto hit = vossmer::compositor::hit::hit_test_pred(laid.mounted().nodes, laid.layout(),
                                                             HitQuery::any_press, x, y);
    if (!hit) return std::nullopt;
    return laid.node(*hit).on_click;
}

// A press at the centre of the node.
inline std::optional<Msg> press(const Laid& laid, std::size_t index) {
    const auto r = laid.rect(index);
    return press_at(laid, r.x + r.w / 2, r.y + r.h / 2);
}

// One drag step of `dx` on the track of the slider row `row`.
inline std::optional<Msg> drag(const Laid& laid, std::size_t row, float dx) {
    for (std::size_t i = row; i < laid.node(row).subtree_end; ++i)
        if (laid.node(i).input.on_drag) return (*laid.node(i).input.on_drag)(false, dx, 0.0f);
    ADD_FAILURE() << "node " << row << " holds no track";
    return std::nullopt;
}

// The messages a wheel movement at (x, y) produces along the scroll chain.
inline std::vector<Msg> wheel(const Laid& laid, float x, float y, float dx, float dy) {
    const auto chain =
        vossmer::compositor::hit::hit_test_scroll_chain(laid.mounted().nodes, laid.layout(), x, y);
    return vossmer::compositor::hit::consume_scroll_chain(laid.mounted().nodes, chain, dx, dy);
}

}  // namespace florvane::testing
