#pragma once
// Animation settings a node carries: enter and exit, size, hero and press
// ripple. Keys are the application's and identify the node across frames.

#include <chrono>
#include <cstdint>
#include <optional>

#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-theme/easing.hpp>

namespace vossmer::compositor {

struct AnimSpec {
    std::uint64_t key = 0;
    std::chrono::nanoseconds duration{0};
    motion::Easing easing = motion::ease_out_cubic;
    std::optional<raster::Affine> enter_from;   // the transform the node enters from
    std::optional<std::uint64_t> replay_token;  // a change replays the enter animation
    std::optional<raster::Affine> exit_to;
    bool enter = false;        // animate when the node enters the tree
    bool exit = false;         // keep a fading ghost when it leaves
    bool fade = false;         // enter from opacity 0
    bool ghost_under = false;  // a replay's ghost paints under the live node
    bool ghost_hold = false;   // a replay's ghost stays opaque until it ends
    friend bool operator==(const AnimSpec&, const AnimSpec&) = default;
};

// Changes of the node's fixed width or height are animated.
struct SizeAnimSpec {
    std::uint64_t key = 0;
    motion::Easing easing = motion::ease_out_cubic;
    std::chrono::nanoseconds duration{0};
    friend bool operator==(const SizeAnimSpec&, const SizeAnimSpec&) = default;
};

// The node moves from its previous frame's rect.
struct HeroSpec {
    std::uint64_t key = 0;
    motion::Easing easing = motion::ease_out_cubic;
    std::chrono::nanoseconds duration{0};
    friend bool operator==(const HeroSpec&, const HeroSpec&) = default;
};

struct RippleSpec {
    raster::Color colour;
    std::uint64_t key = 0;
    std::chrono::nanoseconds duration{0};
    friend bool operator==(const RippleSpec&, const RippleSpec&) = default;
};

}  // namespace vossmer::compositor
