#pragma once
// A view mounted under a root of the window's size and laid out, for widget
// tests: each node's rect and painter at hand. Texts are laid out by style
// alone (a widget whose texts sit in boxes of fixed size) or measured, as a
// frame lays them out.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/lay_out.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::compositor::testing {

enum class Texts { by_style, measured };

template <typename Msg>
class Laid {
  public:
    Laid(View<Msg> view, float width, float height, Texts texts = Texts::by_style) {
        View<Msg> root;
        root.attrs.style.size = {layout::Dimension::length(width), layout::Dimension::length(height)};
        std::vector<View<Msg>> children;
        children.push_back(std::move(view));
        View<Msg> window = std::move(root).children(std::move(children));
        if (texts == Texts::measured) {
            LaidOut<Msg> laid = lay_out(tree_, std::move(window), width, height, typesetter());
            mounted_ = std::move(laid.mounted);
            layout_ = std::move(laid.layout);
        } else {
            mounted_ = mount(tree_, std::move(window));
            layout_ = compute(tree_, mounted_.root, width, height);
        }
    }

    // Node 0 is the window root; the view under test is node 1.
    const MountedNode<Msg>& node(std::size_t index) const { return mounted_.nodes.at(index); }
    const Mounted<Msg>& mounted() const { return mounted_; }
    const ComputedLayout& layout() const { return layout_; }
    std::size_t size() const { return mounted_.nodes.size(); }
    Rect rect(std::size_t index) const {
        const auto r = layout_.get(node(index).layout_node);
        EXPECT_TRUE(r.has_value()) << "node " << index << " was not laid out";
        return r.value_or(Rect{});
    }
    // Runs the node's painter over its laid-out rect into a new scene.
    raster::Scene paint(std::size_t index) const {
        raster::Scene scene;
        const Painter& painter = node(index).painter;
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
    Mounted<Msg> mounted_;
    ComputedLayout layout_;
};

}  // namespace vossmer::compositor::testing
