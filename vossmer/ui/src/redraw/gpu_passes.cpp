/*
 * Records one frame's GPU work on a fresh command encoder, in this order: backdrop blurs, blur and
 * color-filter effects, per-node GPU painting of the main and overlay trees, an over-layer raster
 * pass, then compositing of the overlay texture. The over-layer pass rasterizes over-content into
 * a scratch texture sized to a 32-unit-aligned clip, then composites that texture back over the
 * frame. The stack keeps the scratch texture with its scene fingerprint, and a matching
 * fingerprint lets the pass skip rasterizing. The returned result carries the encoder, a flag for
 * whether any work was recorded, and optional timings.
 */
#include "vossmer-ui/redraw/gpu_passes.hpp"

#include "vossmer-ui/diagnostics/switches.hpp"
#include "vossmer-ui/diagnostics/timing.hpp"

#include <suite-base/saturate.hpp>
#include <vossmer-hal/aviso.hpp>
#include <vossmer-raster/huella.hpp>
#include <vossmer-raster/scene.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <variant>

namespace vossmer::ui {
namespace {

// The over-layer clip snaps to multiples of this size.
constexpr float grid = 32.0f;

using Clock = std::chrono::steady_clock;

double micros_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

hal::Rect hal_rect(const compositor::Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

std::string joined(std::span<const std::string> parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

// Step 2: the outermost backdrop blurs, nested ones ignored.
struct BlurJob {
    compositor::Rect rect;
    float sigma = 0.0f;
};
void collect_backdrop_blurs(const PassTree& tree, std::vector<BlurJob>& out) {
    std::size_t i = 0;
    while (i < tree.nodes.size()) {
        const compositor::NodeBase& node = tree.nodes[i];
        const std::optional<float>& sigma = node.rare().backdrop_blur;
        const std::optional<compositor::Rect> rect = sigma ? tree.layout.get(node.layout_node) : std::nullopt;
        if (!rect) {
            ++i;
            continue;
        }
        out.push_back({*rect, *sigma});
        // Jumping to subtree_end skips the blurring node's descendants; taking the max with i + 1
        // guarantees progress if subtree_end is not past i. A node with a sigma but no rect
        // advances by one, so its children are still considered.
        i = std::max(i + 1, node.subtree_end);
    }
}

// Step 3: the filter entries of the outermost nodes with effects, in order.
struct FilterJob {
    compositor::Rect rect;
    const compositor::Effect* effect = nullptr;
};
void collect_filters(const PassTree& tree, std::vector<FilterJob>& out) {
    std::size_t i = 0;
    while (i < tree.nodes.size()) {
        const compositor::NodeBase& node = tree.nodes[i];
        const std::vector<compositor::Effect>& effects = node.rare().effects;
        const std::optional<compositor::Rect> rect =
            effects.empty() ? std::nullopt : tree.layout.get(node.layout_node);
        if (!rect) {
            ++i;
            continue;
        }
        // Effects of other kinds are not queued, yet their node still hides its subtree. Each job
        // points into the node's own effects vector, so the tree must outlive the jobs.
        for (const compositor::Effect& effect : effects)
            if (effect.kind() == compositor::Effect::Kind::blur ||
                effect.kind() == compositor::Effect::Kind::color_filter)
                out.push_back({*rect, &effect});
        i = std::max(i + 1, node.subtree_end);
    }
}

// The over-layer pass: step 5.
class OverLayerPass {
  public:
    OverLayerPass(GpuPassStack& stack, const hal::Frame& frame, gpu::CommandEncoder& encoder,
                  GpuPassResult& result, bool timed)
        : stack_(stack), frame_(frame), encoder_(encoder), result_(result), timed_(timed) {}

    void run(const PassTree& main, const std::optional<PassTree>& overlay) {
        // When untimed, every timestamp is the zero epoch and all recorded durations come out
        // zero.
        const Clock::time_point start = now();
        const OverClip clip = clip_for(main, overlay);
        if (over_debug() && !clip.full)
            hal::aviso::escribir("{}", over_clip_line(clip, frame_.width, frame_.height));
        raster::Scene scene;
        const bool painted = paint(scene, main, overlay, clip);
        const Clock::time_point painted_at = now();
        result_.over_paint = micros_between(start, painted_at);
        // With nothing painted, no scratch texture is touched and work is left unset; only the
        // paint time is recorded.
        if (!painted) return;

        // Clip sizes are clamped to at least 1 and saturated into uint32, so a zero or huge clip
        // still gives a valid texture size.
        const std::uint32_t tw = suite::saturate_cast<std::uint32_t>(std::max(clip.rect.w, 1.0f));
        const std::uint32_t th = suite::saturate_cast<std::uint32_t>(std::max(clip.rect.h, 1.0f));
        // With caching turned off there is no fingerprint, so a hit is impossible and every frame
        // rasterizes.
        const std::optional<std::uint64_t> fingerprint =
            over_nocache() ? std::nullopt : raster::huella::huella_escena(scene);
        const bool reused =
            stack_.over_scratch && stack_.over_scratch->width == tw && stack_.over_scratch->height == th;
        // A hit needs a scratch of the same size and an equal stored fingerprint. For example, a
        // 256x128 clip after a 256x96 scratch is reallocated and rasterized again.
        const bool hit = reused && fingerprint && stack_.over_huella && *fingerprint == *stack_.over_huella;
        if (!reused) replace_scratch(tw, th);
        result_.over_cache_hit = hit;
        if (over_debug()) write_scratch_line(scene, hit, tw, th, reused);
        const Clock::time_point textured_at = now();
        // This interval covers fingerprinting, scratch reallocation and the debug line, not the
        // painting.
        result_.over_texture = micros_between(painted_at, textured_at);

        if (!hit) render(scene, fingerprint, tw, th);
        result_.over_raster = micros_between(textured_at, now());

        // Runs on hits too, since the scratch still holds the last rasterized content for the same
        // scene.
        stack_.overlay.composite_rect(
            stack_.hal.device, stack_.hal.queue, encoder_, frame_.target_view, stack_.over_scratch->view,
            {clip.rect.x, clip.rect.y, clip.rect.w, clip.rect.h}, frame_.width, frame_.height);
        result_.work = true;
    }

  private:
    Clock::time_point now() const { return timed_ ? Clock::now() : Clock::time_point{}; }

    OverClip clip_for(const PassTree& main, const std::optional<PassTree>& overlay) const {
        // The union of the over-content boxes from both trees. If neither tree has a box,
        // over_clip falls back to the full frame.
        std::optional<raster::Rect> box = compositor::capas::over_bbox(main.nodes, main.layout);
        if (overlay) {
            const std::optional<raster::Rect> other =
                compositor::capas::over_bbox(overlay->nodes, overlay->layout);
            if (box && other)
                box = compositor::capas::unite_boxes(*box, *other);
            else if (other)
                box = other;
        }
        return over_clip(box, frame_.width, frame_.height, over_fullframe());
    }

    bool paint(raster::Scene& scene, const PassTree& main, const std::optional<PassTree>& overlay,
               const OverClip& clip) {
        bool painted = compositor::capas::paint_over_at(scene, main.nodes, main.layout, stack_.typesetter,
                                                        clip.rect.x, clip.rect.y);
        // Non-short-circuit |= keeps every paint call running after one reports content. Only the
        // main tree passes its drop target; the overlay passes none.
        painted |=
            compositor::capas::paint_over_layers_at(scene, main.nodes, main.layout, stack_.typesetter,
                                                    main.hover, main.drop_target, clip.rect.x, clip.rect.y);
        if (overlay) {
            painted |= compositor::capas::paint_over_at(scene, overlay->nodes, overlay->layout,
                                                        stack_.typesetter, clip.rect.x, clip.rect.y);
            painted |= compositor::capas::paint_over_layers_at(scene, overlay->nodes, overlay->layout,
                                                               stack_.typesetter, overlay->hover,
                                                               std::nullopt, clip.rect.x, clip.rect.y);
        }
        return painted;
    }

    void replace_scratch(std::uint32_t width, std::uint32_t height) {
        gpu::Texture texture = stack_.hal.device.create_texture({"vossmer-ui-over-scratch",
                                                                 {width, height, 1},
                                                                 1,
                                                                 1,
                                                                 gpu::TextureDimension::D2,
                                                                 gpu::TextureFormat::Rgba8Unorm,
                                                                 gpu::TextureUsages::texture_binding |
                                                                     gpu::TextureUsages::storage_binding |
                                                                     gpu::TextureUsages::render_attachment});
        gpu::TextureView view = texture.create_view();
        // The old scratch is released before the new one is stored, and the stored fingerprint is
        // cleared because the new texture holds nothing yet.
        stack_.over_scratch.reset();
        stack_.over_scratch.emplace(OverScratch{std::move(texture), std::move(view), width, height});
        stack_.over_huella.reset();
    }

    void write_scratch_line(const raster::Scene& scene, bool hit, std::uint32_t tw, std::uint32_t th,
                            bool reused) {
        std::vector<std::string> changed;
        const auto streams = raster::huella::huella_por_tramo(scene);
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // Stored stream hashes and path coordinates refresh only when the debug line is
            // written, so each diff is against the last debug frame.
            if (streams[i].second != stack_.over_stream_hashes[i]) changed.emplace_back(streams[i].first);
            stack_.over_stream_hashes[i] = streams[i].second;
        }
        std::vector<float> coords = raster::huella::coords_de_paths(scene);
        const std::vector<std::string> coordinates = coord_changes(stack_.over_coords, coords);
        stack_.over_coords = std::move(coords);
        hal::aviso::escribir("{}", over_scratch_line(hit, tw, th, reused, changed, coordinates));
    }

    void render(const raster::Scene& scene, std::optional<std::uint64_t> fingerprint, std::uint32_t tw,
                std::uint32_t th) {
        auto rendered = stack_.renderer.render_to_view(stack_.hal.device, stack_.hal.queue, scene,
                                                       stack_.over_scratch->view, tw, th,
                                                       raster::Color{0.0f, 0.0f, 0.0f, 0.0f});
        if (rendered) {
            // A success with no fingerprint (caching off) stores nullopt, which never matches
            // later.
            stack_.over_huella = fingerprint;
            return;
        }
        aviso_error("render over-layer error: " + raster::to_string(rendered.error()));
        // A failed render clears the fingerprint so the next frame cannot treat stale content as a
        // hit.
        stack_.over_huella.reset();
    }

    GpuPassStack& stack_;
    const hal::Frame& frame_;
    gpu::CommandEncoder& encoder_;
    GpuPassResult& result_;
    bool timed_;
};

bool has_over_content(const PassTree& main, const std::optional<PassTree>& overlay) {
    return compositor::capas::has_over_painter(main.nodes) ||
           (overlay && compositor::capas::has_over_painter(overlay->nodes));
}

}  // namespace

OverClip over_clip(std::optional<raster::Rect> box, std::uint32_t width, std::uint32_t height,
                   bool fullframe) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const OverClip full{{0.0f, 0.0f, w, h}, true};
    // Example with a 1024x512 frame: a box from x 45 to 100 snaps outward to x 32 to 128, and the
    // right edge is capped at the frame width.
    if (fullframe || !box) return full;
    // The box's corners were computed in float; fmax and fmin pass over a NaN
    // operand, so a NaN edge becomes the frame's.
    const auto f = [](double v) { return static_cast<float>(v); };
    const float x0 = std::fmax(std::floor(f(box->x0) / grid) * grid, 0.0f);
    const float y0 = std::fmax(std::floor(f(box->y0) / grid) * grid, 0.0f);
    const float x1 = std::fmin(std::ceil(f(box->x1) / grid) * grid, w);
    const float y1 = std::fmin(std::ceil(f(box->y1) / grid) * grid, h);
    // A snapped box that is empty or inverted falls back to the full frame instead of a zero-size
    // clip.
    if (!(x1 > x0) || !(y1 > y0)) return full;
    return {{x0, y0, x1 - x0, y1 - y0}, false};
}

std::string over_clip_line(const OverClip& clip, std::uint32_t width, std::uint32_t height) {
    // The percentage of the frame the clip covers; a 512x256 clip on a 1024x512 frame writes
    // 25.0%.
    const double share =
        static_cast<double>(clip.rect.w) * clip.rect.h / (static_cast<double>(width) * height) * 100.0;
    return fmt::format("[over] recorte {}x{} en ({},{}) — {:.1f}% del frame {}x{}",
                       decimal_corto(clip.rect.w), decimal_corto(clip.rect.h), decimal_corto(clip.rect.x),
                       decimal_corto(clip.rect.y), share, width, height);
}

std::string decimal_corto(float value) {
    // NaN and infinities get fixed spellings; other values use fmt's shortest form.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return fmt::format("{}", value);
}

std::vector<std::string> coord_changes(std::span<const float> before, std::span<const float> after) {
    constexpr std::size_t shown = 6;
    std::vector<std::string> out;
    // Only the shared prefix is compared, capped at six entries. A NaN compares unequal to itself,
    // so NaN positions always show as changed.
    const std::size_t common = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < common && out.size() < shown; ++i)
        if (!(before[i] == after[i]))
            out.push_back(fmt::format("[{}] {}→{}", i, decimal_corto(before[i]), decimal_corto(after[i])));
    return out;
}

std::string over_scratch_line(bool hit, std::uint32_t width, std::uint32_t height, bool reused,
                              std::span<const std::string> changed_streams,
                              std::span<const std::string> coordinate_changes) {
    const std::string changed = changed_streams.empty() ? std::string("nada") : joined(changed_streams, ",");
    // "falla  " is padded to the width of "ACIERTO" so the columns line up across lines.
    return fmt::format("[over] {} scratch {}x{} reusa={} cambió: {} | {}", hit ? "ACIERTO" : "falla  ", width,
                       height, reused, changed, joined(coordinate_changes, " "));
}

GpuPassResult record_gpu_passes(GpuPassStack stack, const hal::Frame& frame, const PassTree& main,
                                const std::optional<PassTree>& overlay, bool overlay_own_texture,
                                bool timed) {
    GpuPassResult result;
    const gpu::Device& device = stack.hal.device;
    const gpu::Queue& queue = stack.hal.queue;
    // The encoder lives in the result and every pass records into it; nothing here submits it.
    result.encoder = device.create_command_encoder({"vossmer-ui-gpu-paint"});
    gpu::CommandEncoder& encoder = result.encoder;
    const std::uint32_t width = frame.width;
    const std::uint32_t height = frame.height;

    std::vector<BlurJob> blurs;
    collect_backdrop_blurs(main, blurs);
    for (const BlurJob& job : blurs)
        stack.blur.blur(device, queue, encoder, frame.target_view, width, height, hal_rect(job.rect),
                        job.sigma);
    // Any queued blur or filter job counts as work, even if its region is empty.
    result.work |= !blurs.empty();

    std::vector<FilterJob> filters;
    collect_filters(main, filters);
    for (const FilterJob& job : filters) {
        if (const auto* blur = std::get_if<compositor::Effect::Blur>(&job.effect->value))
            stack.blur.blur(device, queue, encoder, frame.target_view, width, height, hal_rect(job.rect),
                            blur->std_dev);
        else if (const auto* filter = std::get_if<compositor::Effect::ColorFilter>(&job.effect->value))
            // The effect keeps four rows of five with the bias last, as the
            // compositor takes them.
            stack.color_filter.apply(device, queue, encoder, frame.target_view, width, height,
                                     hal_rect(job.rect), filter->matrix);
    }
    result.work |= !filters.empty();

    result.work |= compositor::capas::paint_gpu(main.nodes, main.layout, device, queue, encoder,
                                                frame.target_view, width, height);
    // When the overlay has its own texture, its GPU nodes paint there and are composited at the
    // end; otherwise they paint straight onto the frame target.
    if (overlay)
        result.work |= compositor::capas::paint_gpu(
            overlay->nodes, overlay->layout, device, queue, encoder,
            overlay_own_texture ? frame.overlay_view : frame.target_view, width, height);

    // The over-layer pass comes before the overlay composite, so an overlay texture lands above
    // over-layer content.
    if (!over_off() && has_over_content(main, overlay))
        OverLayerPass(stack, frame, encoder, result, timed).run(main, overlay);

    if (overlay && overlay_own_texture) {
        stack.overlay.composite(device, queue, encoder, frame.target_view, frame.overlay_view);
        result.work = true;
    }
    return result;
}

}  // namespace vossmer::ui
