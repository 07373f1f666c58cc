#pragma once
// The menus' tests: their message type, and a view mounted and laid out as
// the root of a window, with the press the runtime would deliver at a point.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/montaje.hpp>

#include <vossmer-context-menu/edit_menu.hpp>

namespace vossmer::context_menu::testing {

struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
struct Pick {
    std::size_t row = 0;
    friend bool operator==(const Pick&, const Pick&) = default;
};
struct PickSub {
    std::size_t parent = 0;
    std::size_t row = 0;
    friend bool operator==(const PickSub&, const PickSub&) = default;
};
struct Hover {
    bool submenu = false;
    std::size_t row = 0;
    friend bool operator==(const Hover&, const Hover&) = default;
};
struct Action {
    EditAction action = EditAction::Undo;
    friend bool operator==(const Action&, const Action&) = default;
};
struct Toggle {
    std::optional<std::size_t> menu;
    friend bool operator==(const Toggle&, const Toggle&) = default;
};
struct Command {
    std::string id;
    friend bool operator==(const Command&, const Command&) = default;
};
using Msg = std::variant<Close, Pick, PickSub, Hover, Action, Toggle, Command>;
using View = compositor::View<Msg>;

class Mounted {
  public:
    Mounted(View view, float width, float height) {
        mounted_ = compositor::mount(tree_, std::move(view));
        layout_ = compositor::compute(tree_, mounted_.root, width, height);
    }
    const compositor::MountedNode<Msg>& node(std::size_t index) const { return mounted_.nodes.at(index); }
    std::size_t size() const { return mounted_.nodes.size(); }
    compositor::Rect rect(std::size_t index) const {
        const auto r = layout_.get(node(index).layout_node);
        EXPECT_TRUE(r.has_value()) << "node " << index << " was not laid out";
        return r.value_or(compositor::Rect{});
    }
    // The first node, in pre-order, whose accessible label is `label`.
    std::optional<std::size_t> find(std::string_view label) const {
        for (std::size_t i = 0; i < size(); ++i)
            if (node(i).semantics && node(i).semantics->label && *node(i).semantics->label == label) return i;
        return std::nullopt;
    }
    // What a primary press at (x, y) delivers: the topmost node with a press
    // handler, its click message or its positional handler's result.
    std::optional<Msg> press(float x, float y) const {
        const auto hit = compositor::hit::hit_test_pred(mounted_.nodes, layout_,
                                                        compositor::hit::HitQuery::any_press, x, y);
        if (!hit) return std::nullopt;
        const compositor::MountedNode<Msg>& target = node(*hit);
        if (target.on_click) return target.on_click;
        if (target.input.on_click_at) {
            const compositor::Rect r = rect(*hit);
            return (*target.input.on_click_at)(x - r.x, y - r.y, r.w, r.h);
        }
        return std::nullopt;
    }
    // The centre of node `index`.
    std::optional<Msg> press_node(std::size_t index) const {
        const compositor::Rect r = rect(index);
        return press(r.x + r.w / 2.0f, r.y + r.h / 2.0f);
    }

  private:
    layout::LayoutTree tree_;
    compositor::Mounted<Msg> mounted_;
    compositor::ComputedLayout layout_;
};

}  // namespace vossmer::context_menu::testing
