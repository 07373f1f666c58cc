/*
 * Walks the encoding's draw tags in order and turns each one into one SceneOp. It keeps three
 * cursors into the path tags, path data and draw data, plus the index of the last transform and
 * style tag met so far. Each non-glyph draw consumes path tags up to its path_end. Glyph draws
 * consume no path tags and keep the default transform and style. brush_words must count exactly
 * the words the encoder writes for each brush, or every later op reads the wrong draw data.
 */
#pragma once
// Reads a recorded scene back as a list of drawing operations, so that tests
// can check what painting recorded, in order, with its geometry.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <vossmer-raster/scene.hpp>

namespace vossmer::compositor::testing {

struct SceneOp {
    enum class Kind { fill, stroke, gradient, image, blur, push, pop, glyphs };
    Kind kind = Kind::fill;
    raster::Affine transform;
    raster::Style style;
    // Path points in path order (controls included), untransformed.
    std::vector<raster::Point> points;
    // The brush or layer words that follow the draw tag.
    std::vector<std::uint32_t> data;

    // Reads data word i as float bits; at() throws when the op has fewer words.
    float word(std::size_t i) const { return std::bit_cast<float>(data.at(i)); }
    // The bounding box of the path points.
    raster::Rect bounds() const {
        // Starts inverted so the first point sets the box. With no points, the box stays at max
        // and lowest.
        raster::Rect b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                       std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
        for (const raster::Point& p : points)
            b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        return b;
    }
    // For a push: the layer's blend mode, alpha and kind.
    raster::BlendMode blend() const {
        // Low byte is the mix and the next byte the compose, e.g. 0x0103 gives mix 3 and compose
        // 1.
        return {static_cast<raster::Mix>(data.at(0) & 0xff),
                static_cast<raster::Compose>((data.at(0) >> 8) & 0xff)};
    }
    float alpha() const { return word(1); }
    raster::LayerKind layer_kind() const { return static_cast<raster::LayerKind>(data.at(2)); }
};

inline std::vector<SceneOp> scene_ops(const raster::Scene& scene) {
    const raster::Encoding& e = scene.encoding();
    std::vector<SceneOp> out;
    // Cursors into path_tags, path_data and draw_data, carried across draw tags.
    std::size_t tag = 0, data = 0, draw_data = 0;
    // -1 means no transform or style tag yet; the op then keeps its defaults.
    int transform = -1, style = -1;
    // Path data words are float bits, widened to double for points.
    const auto f32 = [&](std::size_t i) { return double(std::bit_cast<float>(e.path_data.at(i))); };
    const auto brush_words = [&](std::uint32_t draw_tag, std::size_t at) -> std::size_t {
        // The word after the fixed words is a flag. A flag of 0 adds just that one word, any other
        // value adds 7. For example, a linear gradient with a non-zero flag takes 7 + 7 = 14
        // words.
        const auto with_transform = [&](std::size_t fixed) {
            return fixed + (e.draw_data.at(at + fixed) == 0 ? 1 : 7);
        };
        switch (static_cast<raster::DrawTag>(draw_tag)) {
            case raster::DrawTag::color:
                return 4;
            case raster::DrawTag::linear_gradient:
            case raster::DrawTag::sweep_gradient:
                return with_transform(7);
            case raster::DrawTag::radial_gradient:
                return with_transform(9);
            case raster::DrawTag::image:
                return with_transform(3);
            case raster::DrawTag::blur_rect:
                return 10;
            case raster::DrawTag::begin_clip:
                return 3;
            case raster::DrawTag::end_clip:
                return 0;
        }
        return 0;
    };
    for (std::uint32_t draw_tag : e.draw_tags) {
        SceneOp op;
        // The glyph bit rides on the draw tag; base is the tag without it.
        const bool glyphs = (draw_tag & raster::draw_tag_glyphs) != 0;
        const std::uint32_t base = draw_tag & ~raster::draw_tag_glyphs;
        // An end_clip becomes a pop that uses no path tags and no draw data.
        if (base == std::uint32_t(raster::DrawTag::end_clip)) {
            op.kind = SceneOp::Kind::pop;
            out.push_back(op);
            continue;
        }
        if (!glyphs) {
            // Transform and style tags only bump their counters, so later draws keep the last ones
            // met until another appears.
            for (; tag < e.path_tags.size(); ++tag) {
                const auto t = static_cast<raster::PathTag>(e.path_tags[tag]);
                if (t == raster::PathTag::path_end) {
                    ++tag;
                    break;
                }
                std::size_t n = 0;
                switch (t) {
                    case raster::PathTag::transform:
                        ++transform;
                        continue;
                    case raster::PathTag::style:
                        ++style;
                        continue;
                    case raster::PathTag::move_to:
                    case raster::PathTag::line_to:
                        n = 1;
                        break;
                    case raster::PathTag::quad_to:
                        n = 2;
                        break;
                    case raster::PathTag::cubic_to:
                        n = 3;
                        break;
                    default:
                        break;
                }
                // Each point takes two floats; a cubic takes 3 points, or 6 floats.
                for (std::size_t i = 0; i < n; ++i, data += 2)
                    op.points.push_back({f32(data), f32(data + 1)});
            }
            if (transform >= 0) op.transform = e.transforms.at(std::size_t(transform)).to_affine();
            if (style >= 0) op.style = e.styles.at(std::size_t(style));
        }
        std::size_t words = brush_words(base, draw_data);
        // Strokes other than clips and blurs carry extra words. The word right after the brush
        // gives their count, plus 2 more. A count word of 3 adds 5.
        if (!glyphs && op.style.is_stroke() && base != std::uint32_t(raster::DrawTag::begin_clip) &&
            base != std::uint32_t(raster::DrawTag::blur_rect))
            words += 2 + e.draw_data.at(draw_data + words);
        op.data.assign(e.draw_data.begin() + std::ptrdiff_t(draw_data),
                       e.draw_data.begin() + std::ptrdiff_t(draw_data + words));
        draw_data += words;
        // Any other tag, i.e. the gradients, falls to the default case.
        switch (static_cast<raster::DrawTag>(base)) {
            case raster::DrawTag::color:
                op.kind = glyphs                 ? SceneOp::Kind::glyphs
                          : op.style.is_stroke() ? SceneOp::Kind::stroke
                                                 : SceneOp::Kind::fill;
                break;
            case raster::DrawTag::image:
                op.kind = glyphs ? SceneOp::Kind::glyphs : SceneOp::Kind::image;
                break;
            case raster::DrawTag::blur_rect:
                op.kind = SceneOp::Kind::blur;
                break;
            case raster::DrawTag::begin_clip:
                op.kind = SceneOp::Kind::push;
                break;
            default:
                op.kind = glyphs ? SceneOp::Kind::glyphs : SceneOp::Kind::gradient;
                break;
        }
        out.push_back(std::move(op));
    }
    return out;
}

// The kinds of the operations as letters, for order checks: f fill, s stroke,
// g gradient, i image, b blur, ( push, ) pop, t glyphs.
inline std::string op_kinds(const std::vector<SceneOp>& ops) {
    std::string out;
    for (const SceneOp& op : ops)
        out += "fsgib()t"[static_cast<int>(op.kind)];
    return out;
}

}  // namespace vossmer::compositor::testing
