#include "frame_driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_msg.hpp"

namespace vossmer::compositor {
namespace {

using testing::Msg;
using V = View<Msg>;
using layout::Dimension;

layout::Style sized(float w, float h) {
    layout::Style s;
    s.size = {Dimension::length(w), Dimension::length(h)};
    return s;
}

V filled(layout::Style style, raster::Color color, std::vector<V> children = {}) {
    V v;
    v.attrs.style = std::move(style);
    v.attrs.background = color;
    v.child_views = std::move(children);
    return v;
}

struct Calls {
    int layout_builder = 0;
    int memo = 0;
};

// A column: a layout builder that fills half of its width, a memo placeholder
// with two squares, and a repaint boundary with a label.
V scene_view(const std::shared_ptr<Calls>& calls) {
    layout::Style column = sized(160, 120);
    column.flex_direction = layout::FlexDirection::column;

    V half = filled(sized(160, 30), {0.9f, 0.9f, 0.9f, 1});
    half.rare_mut().layout_builder = make_handler<V(float, float)>([calls](float w, float h) {
        ++calls->layout_builder;
        return filled(sized(w / 2, h), {0.8f, 0.1f, 0.1f, 1});
    });

    V memo = filled(sized(160, 40), {1, 1, 1, 1});
    memo.rare_mut().memo = MemoNode<Msg>{5, 1, make_handler<V()>([calls] {
                                             ++calls->memo;
                                             layout::Style row = sized(100, 40);
                                             std::vector<V> squares;
                                             squares.push_back(filled(sized(20, 20), {0.1f, 0.6f, 0.1f, 1}));
                                             squares.push_back(filled(sized(20, 20), {0.1f, 0.1f, 0.7f, 1}));
                                             return filled(row, {0.95f, 0.95f, 0.6f, 1}, std::move(squares));
                                         })};

    V boundary = filled(sized(160, 40), {0.2f, 0.2f, 0.2f, 1});
    std::vector<V> label;
    label.push_back(V().text_aligned("hola", 14, {1, 1, 1, 1}, text::TextAlignment::Start));
    boundary = std::move(boundary).children(std::move(label)).repaint_boundary(77);

    std::vector<V> items;
    items.push_back(std::move(half));
    items.push_back(std::move(memo));
    items.push_back(std::move(boundary));
    return filled(column, {1, 1, 1, 1}, std::move(items));
}

TEST(FrameDriver, ASecondFrameReusesLayoutMemoAndBoundary) {
    auto calls = std::make_shared<Calls>();
    std::chrono::nanoseconds clock{0};
    testing::FrameDriver<Msg> driver([calls] { return scene_view(calls); }, 160, 120,
                                     [&clock] {
                                         clock += std::chrono::milliseconds(16);
                                         return clock;
                                     });

    const auto first = driver.frame();
    EXPECT_EQ(first.view_calls, 2u);
    EXPECT_FALSE(first.reused);
    EXPECT_EQ(first.memo_records, 1u);
    EXPECT_EQ(calls->layout_builder, 1);
    EXPECT_EQ(calls->memo, 1);
    EXPECT_EQ(driver.cache().misses, 1u);
    // root, builder node + built child, placeholder + row + 2 squares, boundary + label.
    ASSERT_EQ(driver.mounted().nodes.size(), 9u);
    EXPECT_EQ(driver.layout().get(driver.mounted().nodes[2].layout_node)->w, 80);
    const std::vector<layout::NodeId> ids = driver.retained().layout_ids;
    std::vector<std::uint64_t> computed;
    for (const layout::NodeId id : ids)
        computed.push_back(driver.tree().computation_count(id));
    const std::vector<std::uint8_t> pixels = driver.pixels();
    ASSERT_FALSE(pixels.empty());

    const auto second = driver.frame();
    EXPECT_EQ(driver.now(), std::chrono::milliseconds(32));
    EXPECT_EQ(second.view_calls, 2u);
    EXPECT_TRUE(second.reused);
    EXPECT_EQ(driver.retained().layout_ids, ids);
    // Nothing was laid out again.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(driver.tree().computation_count(ids[i]), computed[i]);
    EXPECT_EQ(calls->layout_builder, 2);
    EXPECT_EQ(calls->memo, 1);
    EXPECT_EQ(driver.cache().hits, 1u);
    EXPECT_EQ(driver.cache().misses, 1u);
    EXPECT_EQ(driver.pixels(), pixels);
}

}  // namespace
}  // namespace vossmer::compositor
