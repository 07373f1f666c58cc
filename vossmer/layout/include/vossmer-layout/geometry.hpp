#pragma once
// Small value types shared by the layout engine: two-axis pairs, points and
// four-sided edges. Every length is an f32 in window pixels.

#include <optional>

namespace vossmer::layout {

enum class Axis : bool { horizontal, vertical };

// A width and a height (of anything: lengths, optional lengths, available spaces).
template <typename T>
struct Size {
    T width{};
    T height{};

    constexpr T& get(Axis axis) { return axis == Axis::horizontal ? width : height; }
    constexpr const T& get(Axis axis) const { return axis == Axis::horizontal ? width : height; }
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

template <typename T>
struct Point {
    T x{};
    T y{};

    constexpr T& get(Axis axis) { return axis == Axis::horizontal ? x : y; }
    constexpr const T& get(Axis axis) const { return axis == Axis::horizontal ? x : y; }
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Four sides in CSS order of declaration: top, right, bottom, left.
template <typename T>
struct Edges {
    T top{};
    T right{};
    T bottom{};
    T left{};

    // The leading side of an axis (left or top) and the trailing one.
    constexpr T& start(Axis axis) { return axis == Axis::horizontal ? left : top; }
    constexpr const T& start(Axis axis) const { return axis == Axis::horizontal ? left : top; }
    constexpr T& end(Axis axis) { return axis == Axis::horizontal ? right : bottom; }
    constexpr const T& end(Axis axis) const { return axis == Axis::horizontal ? right : bottom; }
    friend constexpr bool operator==(const Edges&, const Edges&) = default;
};

using OptionalSize = Size<std::optional<float>>;

}  // namespace vossmer::layout
