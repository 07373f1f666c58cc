#pragma once
// The controls' tests: their message type, and a view mounted and laid out in
// a window of a given size, with each node's rect and painter at hand.

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::controls::testing {

struct Pressed {
    int id = 0;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Changed {
    int slot = 0;
    float delta = 0.0f;
    friend bool operator==(const Changed&, const Changed&) = default;
};
struct Dismissed {
    std::uint64_t id = 0;
    friend bool operator==(const Dismissed&, const Dismissed&) = default;
};
using Msg = std::variant<Pressed, Changed, Dismissed>;
using View = compositor::View<Msg>;

// A view mounted under a root of the window's size and laid out by style
// alone (every text in these controls sits in a box of fixed size).
class Laid {
  public:
    Laid(View view, float width, float height) {
        View root;
        root.attrs.style.size = {layout::Dimension::length(width), layout::Dimension::length(height)};
        std::vector<View> children;
        children.push_back(std::move(view));
        mounted_ = compositor::mount(tree_, std::move(root).children(std::move(children)));
        layout_ = compositor::compute(tree_, mounted_.root, width, height);
    }

    // Node 0 is the window root; the view under test is node 1.
    const compositor::MountedNode<Msg>& node(std::size_t index) const { return mounted_.nodes.at(index); }
    std::size_t size() const { return mounted_.nodes.size(); }
    compositor::Rect rect(std::size_t index) const {
        const auto r = layout_.get(node(index).layout_node);
        EXPECT_TRUE(r.has_value()) << "node " << index << " was not laid out";
        return r.value_or(compositor::Rect{});
    }
    // Runs the node's painter over its laid-out rect into a new scene.
    raster::Scene paint(std::size_t index) const {
        raster::Scene scene;
        const compositor::Painter& painter = node(index).painter;
        EXPECT_TRUE(painter != nullptr) << "node " << index << " has no painter";
        if (painter) (*painter)(scene, typesetter(), rect(index));
        return scene;
    }

    static text::Typesetter& typesetter() {
        static text::Typesetter ts;
        return ts;
    }

  private:
    layout::LayoutTree tree_;
    compositor::Mounted<Msg> mounted_;
    compositor::ComputedLayout layout_;
};

inline std::string label_of(const compositor::NodeBase& node) {
    return node.semantics && node.semantics->label ? *node.semantics->label : std::string("<none>");
}
inline std::string value_of(const compositor::NodeBase& node) {
    return node.semantics && node.semantics->value ? *node.semantics->value : std::string("<none>");
}
inline compositor::Role role_of(const compositor::NodeBase& node) {
    return node.semantics ? node.semantics->role : compositor::Role::none;
}

}  // namespace vossmer::controls::testing
