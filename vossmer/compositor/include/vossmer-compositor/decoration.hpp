#pragma once
// Shadows, borders and the effects a node asks for around its painted box.

#include <array>
#include <cstdint>
#include <variant>

#include <vossmer-raster/paint.hpp>

namespace vossmer::compositor {

// A drop shadow of the node's rounded box.
struct ShadowSpec {
    raster::Color color;
    double blur = 0.0;  // standard deviation in pixels
    double offset_x = 0.0;
    double offset_y = 0.0;
    double spread = 0.0;
    friend bool operator==(const ShadowSpec&, const ShadowSpec&) = default;
};

struct BorderSpec {
    raster::Color color;
    double width = 0.0;  // pixels
    friend bool operator==(const BorderSpec&, const BorderSpec&) = default;
};

// One entry of a node's effect list; `kind()` is the entry's tag.
struct Effect {
    // The frame inside the node's rect is blurred with this standard deviation.
    struct Blur {
        float std_dev = 0.0f;
        friend bool operator==(const Blur&, const Blur&) = default;
    };
    // The frame inside the node's rect goes through a colour matrix: four rows
    // (red, green, blue, alpha) of five, the bias last in each row.
    struct ColorFilter {
        std::array<float, 20> matrix{};
        friend bool operator==(const ColorFilter&, const ColorFilter&) = default;
    };
    // A shadow painted behind the node.
    struct DropShadow {
        ShadowSpec shadow;
        friend bool operator==(const DropShadow&, const DropShadow&) = default;
    };
    enum class Kind : std::uint32_t { blur = 0, color_filter = 1, drop_shadow = 2 };

    std::variant<Blur, ColorFilter, DropShadow> value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    friend bool operator==(const Effect&, const Effect&) = default;
};

}  // namespace vossmer::compositor
