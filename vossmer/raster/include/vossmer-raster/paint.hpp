#pragma once
// What shapes are painted with: colours, gradients, images, blend modes and
// stroke styles. Colours are sRGB with straight (not premultiplied) alpha.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "vossmer-raster/geometry.hpp"

namespace vossmer::raster {

// Red, green, blue, alpha in 0..1, sRGB, straight alpha.
struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    static constexpr Color rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(const Color&, const Color&) = default;
};

enum class FillRule : std::uint8_t { non_zero, even_odd };

enum class Join : std::uint8_t { bevel, miter, round };
enum class Cap : std::uint8_t { butt, square, round };

// How a path is stroked. The transform of the draw maps the outline too, so the
// width scales with it.
struct Stroke {
    double width = 1.0;
    Join join = Join::round;
    double miter_limit = 4.0;
    Cap start_cap = Cap::round;
    Cap end_cap = Cap::round;
    std::vector<double> dash_pattern;  // empty: a solid line
    double dash_offset = 0.0;

    friend bool operator==(const Stroke&, const Stroke&) = default;
};

// The colour spaces gradient stops may be given in and gradients interpolated in.
enum class ColorSpace : std::uint8_t { srgb, linear_srgb, oklab, oklch, hsl };

// Which way round the hue circle a polar interpolation goes.
enum class HueDirection : std::uint8_t { shorter, longer, increasing, decreasing };

struct ColorStop {
    float offset = 0.0f;
    // Components in `space` (for sRGB: r, g, b), then alpha, straight.
    std::array<float, 4> components{};
    ColorSpace space = ColorSpace::srgb;
    std::uint8_t flags = 0;  // reserved for missing-component marks

    static ColorStop srgb(float offset, Color c) {
        return {offset, {c.r, c.g, c.b, c.a}, ColorSpace::srgb, 0};
    }
    friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

enum class Extend : std::uint8_t { pad, repeat, reflect };

struct LinearGradient {
    Point start;
    Point end;
    friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

// Two-point conical: from the circle (start_centre, start_radius) to the circle
// (end_centre, end_radius).
struct RadialGradient {
    Point start_centre;
    float start_radius = 0.0f;
    Point end_centre;
    float end_radius = 0.0f;
    friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};

// Around `centre`, from `start_angle` to `end_angle` (radians, clockwise on screen
// from the +x axis).
struct SweepGradient {
    Point centre;
    float start_angle = 0.0f;
    float end_angle = 6.2831855f;
    friend bool operator==(const SweepGradient&, const SweepGradient&) = default;
};

struct Gradient {
    std::variant<LinearGradient, RadialGradient, SweepGradient> kind;
    Extend extend = Extend::pad;
    ColorSpace interpolation = ColorSpace::srgb;
    HueDirection hue = HueDirection::shorter;
    std::vector<ColorStop> stops;

    friend bool operator==(const Gradient&, const Gradient&) = default;
};

// Shared bytes with an identity: two blobs never share an id, so a scene can
// name fonts and images by id instead of by content. The id is taken from the
// process-wide counter (suite::next_unique_id) when the blob is made, the same
// counter that names the text library's font files.
class Blob {
  public:
    explicit Blob(std::vector<std::uint8_t> bytes);
    std::uint64_t id() const { return id_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // Writing here changes the pixels (or bytes) under the same id; a renderer
    // picks the change up only when it is told the data are stale.
    std::span<std::uint8_t> bytes_mut() { return bytes_; }

  private:
    std::uint64_t id_;
    std::vector<std::uint8_t> bytes_;
};

enum class ImageFormat : std::uint8_t { rgba8 };
enum class AlphaType : std::uint8_t { straight, premultiplied };
enum class ImageQuality : std::uint8_t { low, medium, high };

// Pixels (row-major, 4 bytes each, no padding) behind a shared blob.
struct Image {
    std::shared_ptr<Blob> data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ImageFormat format = ImageFormat::rgba8;
    AlphaType alpha_type = AlphaType::straight;
    Extend x_extend = Extend::pad;
    Extend y_extend = Extend::pad;
    ImageQuality quality = ImageQuality::medium;
    float alpha = 1.0f;

    // A new image with a fresh id; `rgba` must hold width * height * 4 bytes.
    static Image from_rgba8(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                            AlphaType alpha = AlphaType::straight);
};

using Brush = std::variant<Color, Gradient, Image>;

// The separable and non-separable blend functions of W3C Compositing Level 1.
enum class Mix : std::uint8_t {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    color_dodge,
    color_burn,
    hard_light,
    soft_light,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
};

// Porter-Duff operators.
enum class Compose : std::uint8_t {
    clear,
    copy,
    dest,
    src_over,
    dest_over,
    src_in,
    dest_in,
    src_out,
    dest_out,
    src_atop,
    dest_atop,
    xor_,
    plus,
    plus_lighter,
};

struct BlendMode {
    Mix mix = Mix::normal;
    Compose compose = Compose::src_over;
    friend bool operator==(const BlendMode&, const BlendMode&) = default;
};

}  // namespace vossmer::raster
