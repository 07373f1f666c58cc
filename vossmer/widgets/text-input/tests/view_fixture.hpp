#pragma once
// The field's view mounted under a window-sized root and laid out with the
// text measured, as a frame lays it out; its nodes, rects and painters at hand.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/medicion.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text-input/events.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::text_input::testing {

// The message of the tests' application: the event whole.
struct FieldMsg {
    TextInputEvent event;
    bool operator==(const FieldMsg&) const = default;
};
using View = compositor::View<FieldMsg>;

inline FieldMsg wrap(TextInputEvent event) {
    return FieldMsg{std::move(event)};
}

// Node 0 is the window, 1 the outer box, 2 the inner layer, 3 the text.
class Laid {
  public:
    static constexpr std::size_t outer = 1, inner = 2, text = 3;

    Laid(View view, float width, float height) {
        View root;
        root.attrs.style.size = {layout::Dimension::length(width), layout::Dimension::length(height)};
        std::vector<View> children;
        children.push_back(std::move(view));
        mounted_ = compositor::mount(tree_, std::move(root).children(std::move(children)));
        const compositor::LeafMeasure measure(typesetter(), mounted_);
        layout_ = compositor::compute_with_measure_reciclando(tree_, mounted_.root, width, height, measure,
                                                              std::nullopt);
    }

    const compositor::MountedNode<FieldMsg>& node(std::size_t index) const {
        return mounted_.nodes.at(index);
    }
    const compositor::Mounted<FieldMsg>& mounted() const { return mounted_; }
    const compositor::ComputedLayout& layout() const { return layout_; }
    std::size_t size() const { return mounted_.nodes.size(); }
    compositor::Rect rect(std::size_t index) const {
        const auto r = layout_.get(node(index).layout_node);
        EXPECT_TRUE(r.has_value()) << "node " << index << " was not laid out";
        return r.value_or(compositor::Rect{});
    }

    static text::Typesetter& typesetter() {
        static text::Typesetter ts;
        return ts;
    }

  private:
    layout::LayoutTree tree_;
    compositor::Mounted<FieldMsg> mounted_;
    compositor::ComputedLayout layout_;
};

}  // namespace vossmer::text_input::testing
