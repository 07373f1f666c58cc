/*
 * Runs compositor frames through FrameDriver with real rendering and checks what carries over
 * between them. Covered are layout builder, memo and repaint-boundary reuse, exit ghosts fading
 * over the frame, and replaced pictures fading under their live node. Also covered are captured
 * exit pictures and the Report activity flags for size, hero and ripple animation. Views are
 * rebuilt on each call from shared state that the tests change between frames, such as the clock
 * value, visibility or a token. The driver sees those changes only through its view and clock
 * functions.
 */
#include "frame_driver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-raster/huella.hpp>

#include "test_msg.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {
namespace {

using testing::Msg;
using V = View<Msg>;
using layout::Dimension;

// Sets only a fixed width and height in a default style.
layout::Style sized(float w, float h) {
    layout::Style s;
    s.size = {Dimension::length(w), Dimension::length(h)};
    return s;
}

// A view with the given style and background; its children are moved in.
V filled(layout::Style style, raster::Color color, std::vector<V> children = {}) {
    V v;
    v.attrs.style = std::move(style);
    v.attrs.background = color;
    v.child_views = std::move(children);
    return v;
}

// Counts how often each builder ran across all frames.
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
    // The builder receives the size its node was laid out at; for the 160-wide node it returns a
    // child 80 wide.
    half.rare_mut().layout_builder = make_handler<V(float, float)>([calls](float w, float h) {
        ++calls->layout_builder;
        return filled(sized(w / 2, h), {0.8f, 0.1f, 0.1f, 1});
    });

    V memo = filled(sized(160, 40), {1, 1, 1, 1});
    // The counter shows whether the memo builder ran again on a later frame.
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
    // The label sits inside a repaint boundary with key 77, which the repaint cache looks up on
    // each frame.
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
    // Each clock call advances 16 ms, and `frame()` reads the clock once, so frame n runs at 16n
    // ms.
    testing::FrameDriver<Msg> driver([calls] { return scene_view(calls); }, 160, 120,
                                     [&clock] {
                                         clock += std::chrono::milliseconds(16);
                                         return clock;
                                     });

    const auto first = driver.frame();
    // The layout builder makes the driver call the view a second time.
    EXPECT_EQ(first.view_calls, 2u);
    EXPECT_FALSE(first.reused);
    EXPECT_EQ(first.memo_records, 1u);
    EXPECT_EQ(calls->layout_builder, 1);
    EXPECT_EQ(calls->memo, 1);
    // The boundary is painted once and missed in the cache on this first frame.
    EXPECT_EQ(driver.cache().misses, 1u);
    // root, builder node + built child, placeholder + row + 2 squares, boundary + label.
    ASSERT_EQ(driver.mounted().nodes.size(), 9u);
    // `nodes[2]` is the builder's child, at half of 160.
    EXPECT_EQ(driver.layout().get(driver.mounted().nodes[2].layout_node)->w, 80);
    const std::vector<layout::NodeId> ids = driver.retained().layout_ids;
    std::vector<std::uint64_t> computed;
    for (const layout::NodeId id : ids)
        computed.push_back(driver.tree().computation_count(id));
    const std::vector<std::uint8_t> pixels = driver.pixels();
    ASSERT_FALSE(pixels.empty());

    const auto second = driver.frame();
    // Two frames, 16 ms each: 32 ms.
    EXPECT_EQ(driver.now(), std::chrono::milliseconds(32));
    // The builder protocol still calls the view twice even when the mount is reused.
    EXPECT_EQ(second.view_calls, 2u);
    EXPECT_TRUE(second.reused);
    EXPECT_EQ(driver.retained().layout_ids, ids);
    // Nothing was laid out again.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(driver.tree().computation_count(ids[i]), computed[i]);
    EXPECT_EQ(calls->layout_builder, 2);
    // The memo builder did not run again.
    EXPECT_EQ(calls->memo, 1);
    // The boundary now comes from the cache, and no new miss is added.
    EXPECT_EQ(driver.cache().hits, 1u);
    EXPECT_EQ(driver.cache().misses, 1u);
    // Reusing everything must give the same pixels.
    EXPECT_EQ(driver.pixels(), pixels);
}

// A driver over `view` whose clock reads `*clock`.
testing::FrameDriver<Msg> driver_at(std::function<V()> view,
                                    const std::shared_ptr<std::chrono::nanoseconds>& clock) {
    // Every test frame is 100x100; the clock returns the shared value without advancing it.
    return testing::FrameDriver<Msg>(std::move(view), 100, 100, [clock] { return *clock; });
}

// The pixel at (x, y) of a 100-pixel-wide frame, as 0..1 floats (the rows
// hold the renderer's native bytes: blue, green, red, alpha).
raster::Color pixel(const std::vector<std::uint8_t>& pixels, int x, int y) {
    // Four bytes per pixel in 100-pixel rows: (20, 20) starts at 4 × (20 × 100 + 20) = 8080.
    const std::size_t i = 4 * (static_cast<std::size_t>(y) * 100 + static_cast<std::size_t>(x));
    return {pixels.at(i + 2) / 255.0f, pixels.at(i + 1) / 255.0f, pixels.at(i) / 255.0f,
            pixels.at(i + 3) / 255.0f};
}

void expect_colour(const raster::Color& got, const raster::Color& want) {
    // Allows 3 of 255 per channel; alpha is not compared.
    constexpr float tolerance = 3.0f / 255.0f;
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

constexpr raster::Color red{0.9f, 0.1f, 0.1f, 1};
constexpr raster::Color blue{0.1f, 0.1f, 0.9f, 1};

// Blends `over` at weight `a` onto `under` and always returns an opaque colour.
raster::Color mix(const raster::Color& over, const raster::Color& under, float a) {
    return {over.r * a + under.r * (1 - a), over.g * a + under.g * (1 - a), over.b * a + under.b * (1 - a),
            1};
}

TEST(FrameDriver, ExitGhostsAreDrawnOverTheFrame) {
    auto clock = std::make_shared<std::chrono::nanoseconds>(0);
    auto show = std::make_shared<bool>(true);
    auto driver = driver_at(
        [show] {
            layout::Style column = sized(100, 100);
            column.flex_direction = layout::FlexDirection::column;
            std::vector<V> items;
            if (*show)
                items.push_back(filled(sized(40, 40), red).animated_inout(9, std::chrono::milliseconds(100)));
            items.push_back(filled(sized(40, 40), blue));
            return filled(column, {1, 1, 1, 1}, std::move(items));
        },
        clock);
    // The red node fades in over 100 ms, is hidden at 200 ms and leaves a ghost, and the blue
    // sibling moves up under it. At 250 ms, ease_out_cubic(0.5) = 1 − 0.5³ = 0.875, so 0.125 of
    // red remains; by 300 ms the ghost is gone.
    const struct {
        int ms;
        bool shown;
        bool animating;
        raster::Color at_top;  // the pixel at (20, 20)
    } rows[] = {
        {0, true, true, mix(red, {1, 1, 1, 1}, 0.0f)},  // fading in from 0
        {100, true, false, red},
        {200, false, true, red},                     // the ghost covers the sibling that moved up
        {250, false, true, mix(red, blue, 0.125f)},  // 1 - ease_out_cubic(0.5)
        {300, false, false, blue},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ms);
        *clock = std::chrono::milliseconds(row.ms);
        *show = row.shown;
        // Each row sets the clock and visibility first, so the frame sees both.
        const auto report = driver.frame();
        EXPECT_EQ(report.anim, row.animating);
        EXPECT_EQ(report.animating(), row.animating);
        expect_colour(pixel(driver.pixels(), 20, 20), row.at_top);
    }
    // Ghosts that finished are dropped from the registry.
    EXPECT_EQ(driver.anims().ghost_count(), 0u);
}

TEST(FrameDriver, AReplacedPictureFadesUnderItsLiveNode) {
    auto clock = std::make_shared<std::chrono::nanoseconds>(0);
    auto token = std::make_shared<std::uint64_t>(1);
    auto driver = driver_at(
        [token] {
            V node = filled(sized(60, 60), *token == 1 ? red : blue);
            AnimSpec spec;
            spec.key = 5;
            spec.duration = std::chrono::milliseconds(100);
            // Changing the token from 1 to 2 between frames replays the animation with key 5.
            // `ghost_under` puts the old picture beneath the node, and `fade` starts the new node
            // transparent.
            spec.replay_token = *token;
            spec.ghost_under = true;
            spec.fade = true;
            node.rare_mut().anim = spec;
            std::vector<V> items;
            items.push_back(std::move(node));
            return filled(sized(100, 100), {1, 1, 1, 1}, std::move(items));
        },
        clock);
    driver.frame();
    *clock = std::chrono::milliseconds(1000);
    *token = 2;
    EXPECT_TRUE(driver.frame().anim);
    // The old red picture lies under the new node, which starts transparent;
    // nothing is drawn over the frame.
    ASSERT_NE(driver.mounted().nodes[1].underlay, nullptr);
    EXPECT_EQ(driver.anims().underlaid(), std::vector<std::uint64_t>{5});
    const std::string ops = testing::op_kinds(testing::scene_ops(driver.scene()));
    EXPECT_EQ(ops.substr(0, 5), "f(f)(") << ops;
    EXPECT_EQ(ops.back(), ')');
    // At 1000 ms, the start of the replay, the new node is still transparent, so the red picture
    // under it shows.
    expect_colour(pixel(driver.pixels(), 30, 30), red);

    *clock = std::chrono::milliseconds(1100);
    // At 1100 ms the 100 ms replay is over; only the blue node is painted.
    EXPECT_FALSE(driver.frame().animating());
    expect_colour(pixel(driver.pixels(), 30, 30), blue);
}

TEST(FrameDriver, CapturedPicturesAreTheNodesOwnPainting) {
    auto clock = std::make_shared<std::chrono::nanoseconds>(0);
    auto driver = driver_at(
        [] {
            std::vector<V> label;
            label.push_back(V().text_aligned("hola", 14, {0, 0, 0, 1}, text::TextAlignment::Start));
            V exit = filled(sized(60, 30), red)
                         .children(std::move(label))
                         .animated_inout(4, std::chrono::milliseconds(100));
            exit.attrs.radius = 6;
            std::vector<V> items;
            items.push_back(filled(sized(100, 20), blue));
            items.push_back(std::move(exit));
            layout::Style column = sized(100, 100);
            column.flex_direction = layout::FlexDirection::column;
            return filled(column, {1, 1, 1, 1}, std::move(items));
        },
        clock);
    *clock = std::chrono::milliseconds(500);
    // One frame at 500 ms mounts the exit node so its live picture can be captured.
    driver.frame();
    const auto& nodes = driver.mounted().nodes;
    // Root, blue bar, the exit node and its label.
    ASSERT_EQ(nodes.size(), 4u);
    raster::Scene alone;
    raster::Affine identity;
    // Paints only nodes 2 and 3, the exit node and its label, with no transform. The captured
    // picture must match this.
    rango::paint_range(alone, nodes, driver.layout(), driver.typesetter(), std::nullopt, std::nullopt, 2, 4,
                       identity);
    const LiveExit* live = driver.anims().live_exit(4);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(raster::huella::huella_escena(live->picture), raster::huella::huella_escena(alone));
    // The exit node is 60x30 at y = 20, under the 20-high bar, so its centre is (30, 20 + 15).
    EXPECT_EQ(live->centre, (Centre{30, 35}));
}

TEST(FrameDriver, ActivityHoldsWhileSomethingMovesAndSettles) {
    using Build = std::function<V(bool moved)>;
    // Places the node second in a 100x100 column so the spacer above it can push it down.
    const auto in_column = [](V spacer, V node) {
        layout::Style column = sized(100, 100);
        column.flex_direction = layout::FlexDirection::column;
        std::vector<V> items;
        items.push_back(std::move(spacer));
        items.push_back(std::move(node));
        return filled(column, {1, 1, 1, 1}, std::move(items));
    };
    const struct {
        const char* name;
        Build view;
        bool press;
    } rows[] = {
        {"size",
         [&](bool moved) {
             // The size animation runs when the width changes from 40 to 80.
             V node = filled(sized(moved ? 80.0f : 40.0f, 20), red);
             node.rare_mut().size_anim =
                 SizeAnimSpec{1, motion::ease_out_cubic, std::chrono::milliseconds(100)};
             return in_column(filled(sized(10, 10), blue), std::move(node));
         },
         false},
        {"hero",
         [&](bool moved) {
             V node = filled(sized(20, 20), red);
             node.rare_mut().hero = HeroSpec{2, motion::ease_out_cubic, std::chrono::milliseconds(100)};
             // A taller spacer moves the hero node down by 30.
             return in_column(filled(sized(10, moved ? 40.0f : 10.0f), blue), std::move(node));
         },
         false},
        {"ripple",
         [&](bool) {
             V node = filled(sized(40, 40), red);
             // Ripple key 3 matches the trigger below.
             node.rare_mut().ripple = RippleSpec{{1, 1, 1, 0.5f}, 3, std::chrono::milliseconds(100)};
             return in_column(filled(sized(10, 10), blue), std::move(node));
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto clock = std::make_shared<std::chrono::nanoseconds>(0);
        auto moved = std::make_shared<bool>(false);
        auto driver = driver_at([&row, moved] { return row.view(*moved); }, clock);
        // On the first frame nothing has a previous state, so nothing animates.
        EXPECT_FALSE(driver.frame().animating());
        *moved = true;
        *clock = std::chrono::milliseconds(1000);
        if (row.press)
            driver.ripples().trigger(3, 20, 20, {1, 1, 1, 0.5f}, std::chrono::milliseconds(100),
                                     driver.instant() + std::chrono::milliseconds(1000));
        const auto start = driver.frame();
        EXPECT_TRUE(start.animating());
        // Only the registry for the row's kind reports activity.
        EXPECT_EQ(start.size_anim, std::string(row.name) == "size");
        EXPECT_EQ(start.hero, std::string(row.name) == "hero");
        EXPECT_EQ(start.ripple, std::string(row.name) == "ripple");
        *clock = std::chrono::milliseconds(1050);
        EXPECT_TRUE(driver.frame().animating());
        *clock = std::chrono::milliseconds(1100);
        // At 1100 ms the 100 ms duration has run out for every kind.
        EXPECT_FALSE(driver.frame().animating());
    }
}

}  // namespace
}  // namespace vossmer::compositor
