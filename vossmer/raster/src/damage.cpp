/*
 * Describes each draw object of an encoded scene by a hash of everything it reads plus a
 * device-space box, then compares two frames' descriptions to find the pixel rectangles that need
 * redrawing. Walker keeps cursors into the path tags, path data, draw data and resource patches,
 * along with the current transform and style indices. These cursors carry over from one draw to
 * the next, so records come out right only when every draw tag is described in order from the
 * first. damage_between turns the differing records into boxes, widens them to whole pixels inside
 * the surface and merges them down to a few rectangles.
 */
#include "damage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "vossmer-raster/huella.hpp"

namespace vossmer::raster::detail {

namespace {

// Path data words hold the raw bits of floats; this reads one back as a float.
float f32(std::uint32_t w) {
    return std::bit_cast<float>(w);
}

// Starts inverted, at plus and minus infinity, so the first add sets every edge; a box that no
// point was added to reports empty and maps to empty.
struct Box {
    float x0 = std::numeric_limits<float>::infinity(), y0 = std::numeric_limits<float>::infinity();
    float x1 = -std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();
    void add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // The comparisons are strict, so a box of zero width or height, such as a single point, counts
    // as empty, and so does one holding NaN.
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    // The box of this local box's corners under `t`, grown by `grow` local units first.
    Box mapped(const Transform& t, float grow) const {
        Box out;
        // Only a box with no points added is skipped here. A degenerate box, like a horizontal
        // line, is still mapped because the growth can give it area: a lone point at (5, 5) with
        // grow 2 becomes the local box 3..7 before mapping.
        if (!(x0 <= x1 && y0 <= y1)) return out;
        const float xs[2] = {x0 - grow, x1 + grow}, ys[2] = {y0 - grow, y1 + grow};
        // All four corners are mapped because a rotation or skew can send any one of them to an
        // edge of the result.
        for (float x : xs)
            for (float y : ys)
                out.add(t.m[0] * x + t.m[2] * y + t.m[4], t.m[1] * x + t.m[3] * y + t.m[5]);
        return out;
    }
};

// The same walk over the streams as the replay, reading instead of drawing.
class Walker {
  public:
    explicit Walker(const Encoding& e) : e_(e) {}

    // Gives one record per draw tag, so the records line up index by index with the scene's draws,
    // which damage_between relies on.
    void run(std::vector<DrawRecord>& out) {
        out.clear();
        out.reserve(e_.draw_tags.size());
        for (std::uint32_t tag : e_.draw_tags)
            out.push_back(describe(tag));
    }

  private:
    // The low byte of the tag is the draw kind, and higher bits carry flags such as
    // draw_tag_glyphs. An end_clip reads no further data, so its hash holds only the tag and its
    // box stays empty.
    DrawRecord describe(std::uint32_t tag) {
        huella::Hasher h;
        h.write_u32(tag);
        const auto kind = static_cast<DrawTag>(tag & 0xffu);
        if (kind == DrawTag::end_clip) return {h.finish()};
        Box box;
        if (tag & draw_tag_glyphs) {
            box = glyph_box(h);
        } else {
            box = path_box(h);
        }
        // Read after the box is found, because path_box moves si_ over the style tags that belong
        // to this draw.
        const Style style = si_ >= 0 ? e_.styles[std::size_t(si_)] : Style{};
        // From here dd_ moves over this draw's words in the draw data; every word from start to
        // the final dd_ goes into the hash below.
        const std::size_t start = dd_;
        switch (kind) {
            case DrawTag::color:
                dd_ += 4;
                break;
            case DrawTag::linear_gradient:
            case DrawTag::sweep_gradient:
                // Gradients and images also take their patch, in resource order, and are followed
                // by a brush transform in the draw data.
                ramp(h), dd_ += 3 + 4, brush_transform();
                break;
            case DrawTag::radial_gradient:
                ramp(h), dd_ += 3 + 6, brush_transform();
                break;
            case DrawTag::image:
                image(h), dd_ += 3, brush_transform();
                break;
            case DrawTag::blur_rect:
                dd_ += 10;
                break;
            case DrawTag::begin_clip:
                dd_ += 3;
                break;
            default:
                break;
        }
        // Strokes of plain paths carry extra draw data: two words plus the count held in the first
        // of them.
        if (style.is_stroke() && !(tag & draw_tag_glyphs) && kind != DrawTag::begin_clip &&
            kind != DrawTag::blur_rect)
            dd_ += 2 + e_.draw_data[dd_];
        h.write_bytes(
            {reinterpret_cast<const std::uint8_t*>(e_.draw_data.data() + start), (dd_ - start) * 4});
        DrawRecord rec{h.finish()};
        if (kind == DrawTag::blur_rect && !box.empty()) {
            // The blur mask has a pixel more than three deviations of room.
            box.x0 -= 2, box.y0 -= 2, box.x1 += 2, box.y1 += 2;
        }
        if (!box.empty()) {
            rec.x0 = box.x0;
            rec.y0 = box.y0;
            rec.x1 = box.x1;
            rec.y1 = box.y1;
        }
        return rec;
    }

    // A non-zero first word means six transform words follow it, seven words in all; a zero word
    // stands alone.
    void brush_transform() { dd_ += e_.draw_data[dd_] != 0 ? 7 : 1; }

    // Patches are taken strictly in order. When the next patch is not of type T the result is
    // null, but the cursor still moves past it.
    template <class T>
    const T* next_patch() {
        if (patch_ >= e_.resources.patches.size()) return nullptr;
        return std::get_if<T>(&e_.resources.patches[patch_++]);
    }

    // Hashes each stop's offset, components and colour space, so a change in any stop changes the
    // record even though the ramp adds nothing to the box.
    void ramp(huella::Hasher& h) {
        if (const RampPatch* p = next_patch<RampPatch>()) {
            for (std::uint32_t i = p->stops_start; i < p->stops_end; ++i) {
                const ColorStop& s = e_.resources.color_stops[i];
                h.write_f32(s.offset);
                for (float c : s.components)
                    h.write_f32(c);
                h.write_u32(static_cast<std::uint32_t>(s.space));
            }
        }
    }

    void image(huella::Hasher& h) {
        if (const ImagePatch* p = next_patch<ImagePatch>()) {
            // An image is identified by its data's id (0 when it has no data) and its size, not by
            // its pixels.
            h.write_u64(p->image.data ? p->image.data->id() : 0);
            h.write_u64(std::uint64_t{p->image.width} << 32 | p->image.height);
        }
    }

    // Reads path tags up to this draw's path_end, hashing each segment tag and its raw coordinate
    // words and collecting the points in local space. Transform and style tags only advance the
    // current indices. Their values are hashed once at the end, so a change to either one marks
    // the draw as changed.
    Box path_box(huella::Hasher& h) {
        Box local;
        const auto& tags = e_.path_tags;
        while (pt_ < tags.size()) {
            const auto tag = static_cast<PathTag>(tags[pt_++]);
            std::size_t words = 0;
            switch (tag) {
                case PathTag::transform:
                    ++ti_;
                    continue;
                case PathTag::style:
                    ++si_;
                    continue;
                case PathTag::path_end:
                    goto done;
                case PathTag::move_to:
                case PathTag::line_to:
                    words = 2;
                    break;
                case PathTag::quad_to:
                    words = 4;
                    break;
                case PathTag::cubic_to:
                    words = 6;
                    break;
                default:
                    break;
            }
            h.write_u32(static_cast<std::uint32_t>(tag));
            // Coordinates come as x, y word pairs, and each pair is hashed as one 64-bit value.
            for (std::size_t i = 0; i < words; i += 2) {
                const std::uint32_t x = e_.path_data[pd_ + i], y = e_.path_data[pd_ + i + 1];
                h.write_u64(std::uint64_t{x} << 32 | y);
                local.add(f32(x), f32(y));
            }
            pd_ += words;
        }
    done:
        const Transform t = ti_ >= 0 ? e_.transforms[std::size_t(ti_)] : Transform{};
        const Style s = si_ >= 0 ? e_.styles[std::size_t(si_)] : Style{};
        huella::hash_transform(t, h);
        h.write_u64(std::uint64_t{s.flags_and_miter_limit} << 32 | s.line_width);
        // A stroke reaches past the path by half its width, and further at miter joins. For width
        // 4 and miter limit 4, grow is 4 × 4 / 2 = 8. A non-finite width counts as 0, a non-finite
        // miter limit counts as 4, and the miter factor is never below 1.5.
        float grow = 0.0f;
        if (s.is_stroke()) {
            const float w = std::isfinite(s.width()) ? std::abs(s.width()) : 0.0f;
            const float miter = std::isfinite(s.miter_limit()) ? std::max(1.0f, s.miter_limit()) : 4.0f;
            grow = w * std::max(miter, 1.5f) / 2.0f;
        }
        return local.mapped(t, grow);
    }

    Box glyph_box(huella::Hasher& h) {
        const GlyphRunPatch* p = next_patch<GlyphRunPatch>();
        // Without a glyph-run patch, or with a run index out of range, the draw gets no box, and
        // only its tag and draw data reach the hash.
        if (!p || p->run_index >= e_.resources.glyph_runs.size()) return {};
        const EncodedGlyphRun& run = e_.resources.glyph_runs[p->run_index];
        h.write_u64(run.font.id);
        // The address of the font bytes is hashed along with the id, so two fonts that share an id
        // but not their bytes hash differently.
        h.write_u64(reinterpret_cast<std::uintptr_t>(run.font.bytes.data()));
        h.write_u32(run.font.index);
        huella::hash_transform(run.transform, h);
        if (run.glyph_transform) huella::hash_transform(*run.glyph_transform, h);
        h.write_f32(run.font_size);
        h.write_u64(std::uint64_t{run.style.flags_and_miter_limit} << 32 | run.style.line_width);
        h.write_u32(run.hint);
        Box local;
        for (std::uint32_t i = run.glyphs_start; i < run.glyphs_end; ++i) {
            const Glyph& g = e_.resources.glyphs[i];
            h.write_u64(std::uint64_t{g.id} << 32 | std::bit_cast<std::uint32_t>(g.x));
            h.write_f32(g.y);
            local.add(g.x, g.y);
        }
        // A glyph reaches about an em around its origin; a per-glyph transform
        // (a skew) can stretch that, so allow three.
        const float size = std::isfinite(run.font_size) ? std::abs(run.font_size) : 0.0f;
        const float stroke = std::isfinite(run.style.width()) ? std::abs(run.style.width()) : 0.0f;
        // For size 16, no glyph transform and no stroke, reach is 16 × 2 + 0 + 2 = 34 local units;
        // with a glyph transform it is 50.
        const float reach = size * (run.glyph_transform ? 3.0f : 2.0f) + stroke + 2.0f;
        return local.mapped(run.transform, reach);
    }

    const Encoding& e_;
    // Cursors into path_tags, path_data, draw_data and the resource patches; they persist from one
    // draw to the next.
    std::size_t pt_ = 0, pd_ = 0, dd_ = 0, patch_ = 0;
    // Indices of the current transform and style; -1 until the first such tag, which means the
    // default value is used.
    std::ptrdiff_t ti_ = -1, si_ = -1;
};

// A pixel-space rectangle held in doubles, used while clamping and merging.
struct FRect {
    double x0, y0, x1, y1;
    double area() const { return (x1 - x0) * (y1 - y0); }
};

// The bounding box of both rectangles.
FRect unite(const FRect& a, const FRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

void describe_draws(const Encoding& scene, std::vector<DrawRecord>& out) {
    Walker(scene).run(out);
}

std::vector<IntRect> damage_between(const std::vector<DrawRecord>& before,
                                    const std::vector<DrawRecord>& after, std::uint32_t width,
                                    std::uint32_t height, std::size_t max_rects) {
    std::vector<FRect> rects;
    const auto add = [&](const DrawRecord& r) {
        if (r.x0 < r.x1 && r.y0 < r.y1) rects.push_back({r.x0, r.y0, r.x1, r.y1});
    };
    // With equal counts, draws are paired by index. A differing record adds both its old box,
    // whose pixels must be repainted, and its new box, where it is now drawn.
    if (before.size() == after.size()) {
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == after[i]) continue;
            add(before[i]);
            add(after[i]);
        }
    } else {
        // Objects inserted or removed: everything between the common head and
        // the common tail may have moved.
        std::size_t head = 0;
        // Example: 5 records before and 6 after, with the first 2 and the last 3 equal. Head is 2
        // and tail is 3, so no old record is added and only after[2] is.
        while (head < before.size() && head < after.size() && before[head] == after[head])
            ++head;
        std::size_t tail = 0;
        // The tail is bounded by each size minus head, so the common head and tail never overlap.
        while (tail < before.size() - head && tail < after.size() - head &&
               before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        for (std::size_t i = head; i < before.size() - tail; ++i)
            add(before[i]);
        for (std::size_t i = head; i < after.size() - tail; ++i)
            add(after[i]);
    }
    // Clamp to the surface, one pixel of room for antialiasing, whole pixels.
    std::vector<FRect> clamped;
    for (const FRect& r : rects) {
        // Example: a box from 10.3 to 20.6 becomes 9 to 22, then is cut to the surface; anything
        // left with no area is dropped.
        const FRect c{std::max(0.0, std::floor(r.x0) - 1), std::max(0.0, std::floor(r.y0) - 1),
                      std::min(double(width), std::ceil(r.x1) + 1),
                      std::min(double(height), std::ceil(r.y1) + 1)};
        if (c.x0 < c.x1 && c.y0 < c.y1) clamped.push_back(c);
    }
    // Too many pieces to pair up: one box for all.
    if (clamped.size() > 64) {
        FRect all = clamped.front();
        for (const FRect& r : clamped)
            all = unite(all, r);
        clamped = {all};
    }
    // Merge the pair that grows least until few enough remain, and overlapping pairs always.
    bool merged = true;
    // Each round finds the pair whose common bounding box adds the least area beyond the two
    // boxes. That pair is merged while more than max_rects remain, or whenever the growth is zero
    // or less, as for one box inside another or two boxes of equal height side by side. The loop
    // stops after a round with no merge; with max_rects 0 it ends with a single box.
    while (merged && !clamped.empty()) {
        merged = false;
        double best = std::numeric_limits<double>::infinity();
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < clamped.size(); ++i) {
            for (std::size_t j = i + 1; j < clamped.size(); ++j) {
                const double growth =
                    unite(clamped[i], clamped[j]).area() - clamped[i].area() - clamped[j].area();
                if (growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        }
        if (clamped.size() > 1 && (clamped.size() > max_rects || best <= 0.0)) {
            clamped[bi] = unite(clamped[bi], clamped[bj]);
            // bj is always greater than bi, so erasing it leaves the merged box at a valid index.
            clamped.erase(clamped.begin() + std::ptrdiff_t(bj));
            merged = true;
        }
    }
    std::vector<IntRect> out;
    for (const FRect& r : clamped)
        out.push_back({int(r.x0), int(r.y0), int(r.x1 - r.x0), int(r.y1 - r.y0)});
    return out;
}

}  // namespace vossmer::raster::detail
