/*
 * FrameDriver keeps all retained state between calls of `frame()`: the layout tree, retained
 * mount, mounted nodes and layout, memo registry, repaint cache and the four animation registries.
 * Each frame feeds the previous frame's results back into the recycling calls. `frame()` samples
 * the clock once and passes that same instant to every registry. The mount and layout are moved
 * into the recycling calls and taken back at once. The accessors that dereference the optionals
 * need at least one `frame()` first, and `pixels()` renders whatever scene the last frame left.
 */
#pragma once
// The compositor's part of a frame, without a window or a GPU, for tests that
// follow a view through several frames: the layout-builder protocol (two
// calls of the view function), memo builders taken from the expanded view,
// the retained mount, the layout pass with the shared measure function, the
// memo splice, then painting into a scene through the repaint cache.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <vossmer-raster/renderer.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

#include "vossmer-compositor/anim.hpp"
#include "vossmer-compositor/cache.hpp"
#include "vossmer-compositor/capture_live_exits.hpp"
#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/hero.hpp"
#include "vossmer-compositor/layout_builder.hpp"
#include "vossmer-compositor/medicion.hpp"
#include "vossmer-compositor/memo.hpp"
#include "vossmer-compositor/retenido.hpp"
#include "vossmer-compositor/ripple.hpp"

namespace vossmer::compositor::testing {

template <typename Msg>
class FrameDriver {
  public:
    // Describes one call of `frame()`.
    struct Report {
        // 1, or 2 when the view has a layout builder and is called again with the constraints.
        std::size_t view_calls = 0;
        // Whether the incremental mount reused the retained mount.
        bool reused = false;
        // The number of memo builders taken from the expanded view.
        std::size_t memo_records = 0;
        // The activity results of the frame's animation registries.
        bool size_anim = false;
        bool anim = false;
        bool hero = false;
        bool ripple = false;
        // Whether a runtime would draw another frame.
        bool animating() const { return size_anim || anim || hero || ripple; }
    };

    // The clock is called once per frame; its value becomes `now_`.
    FrameDriver(std::function<View<Msg>()> view, float width, float height,
                std::function<std::chrono::nanoseconds()> clock)
        : view_(std::move(view)), width_(width), height_(height), clock_(std::move(clock)) {}

    Report frame() {
        Report report;
        // Every registry call below uses this one sample through `instant()`.
        now_ = clock_();
        View<Msg> view = view_();
        report.view_calls = 1;
        // The first view is mounted into a throwaway tree and laid out only to learn the sizes its
        // builders are offered.
        if (has_layout_builder(view)) {
            layout::LayoutTree first_tree;
            const Mounted<Msg> first = mount(first_tree, std::move(view));
            const LeafMeasure first_measure(typesetter_, first);
            // Without a previous result there is nothing to recycle; this layout is dropped when
            // the block ends.
            const ComputedLayout first_layout = compute_with_measure_reciclando(
                first_tree, first.root, width_, height_, first_measure, std::nullopt);
            const std::vector<BuilderConstraint> constraints =
                collect_builder_constraints(first.nodes, first_layout);
            std::size_t cursor = 0;
            // The first view was moved into the throwaway mount, so the view function is called
            // again and expanded with the constraints.
            view = expand_rec(view_(), constraints, cursor);
            report.view_calls = 2;
        }

        // Size animations are reconciled on the expanded view before it is mounted.
        report.size_anim = reconcile_size_anim(view, size_anims_, instant());

        std::vector<MemoBuilder<Msg>> records;
        // The memo builders are taken before the view is moved into the mount.
        take_memo_builders(view, records);
        report.memo_records = records.size();

        // The retained state and mounted nodes are moved in here and reassigned from the result
        // right after, so they stay set between frames.
        RetainedMount<Msg> m =
            mount_incremental_reciclando(tree_, std::move(view), std::move(retained_), std::move(mounted_));
        report.reused = m.reused;
        retained_ = std::move(m.retained);
        mounted_ = std::move(m.mounted);
        const LeafMeasure measure(typesetter_, *mounted_);
        // Moving the previous layout in lets its storage be reused for this pass.
        layout_ = compute_with_measure_reciclando(tree_, mounted_->root, width_, height_, measure,
                                                  std::move(layout_));
        // Splicing needs this frame's layout, so it comes after the layout pass; it is skipped
        // when there are no memo builders.
        if (!records.empty()) splice_memos(*mounted_, *layout_, records, memos_, typesetter_);
        report.anim = anims_.reconcile(mounted_->nodes, instant());
        // Underlays are prepared after reconcile, from the same nodes and instant.
        anims_.prepare_underlays(mounted_->nodes, instant());
        // Heroes compare this frame's laid-out rects with the ones they recorded before.
        report.hero = heroes_.reconcile(mounted_->nodes, *layout_, instant());

        // Painting comes last, after every registry has seen this frame.
        report.ripple = paint();
        return report;
    }

    // The last frame's pixels over white.
    std::vector<std::uint8_t> pixels() {
        // An empty render result yields an empty vector.
        auto view =
            renderer_.render_to_pixels(scene_, static_cast<std::uint32_t>(width_),
                                       static_cast<std::uint32_t>(height_), raster::Color{1, 1, 1, 1});
        if (!view) return {};
        std::vector<std::uint8_t> out;
        for (std::uint32_t y = 0; y < view->height; ++y) {
            // Row starts follow the stride, but only 4 × width bytes of each row are copied, so
            // any row padding is left out. The cast keeps the offset arithmetic in a signed wide
            // type.
            const std::uint8_t* row = view->data + static_cast<std::ptrdiff_t>(y) * view->stride;
            out.insert(out.end(), row, row + 4 * view->width);
        }
        return out;
    }

    // These dereference the optionals, so at least one frame must run first.
    const Mounted<Msg>& mounted() const { return *mounted_; }
    const ComputedLayout& layout() const { return *layout_; }
    const RetainedLayout& retained() const { return *retained_; }
    const MemoRegistry<Msg>& memos() const { return memos_; }
    const RepaintCache& cache() const { return cache_; }
    layout::LayoutTree& tree() { return tree_; }
    std::chrono::nanoseconds now() const { return now_; }
    // The frame's instant as the registries see it.
    Instant instant() const { return Instant{} + now_; }
    const raster::Scene& scene() const { return scene_; }
    text::Typesetter& typesetter() { return typesetter_; }
    const AnimRegistry& anims() const { return anims_; }
    const SizeAnimRegistry& size_anims() const { return size_anims_; }
    const HeroRegistry& heroes() const { return heroes_; }
    RippleRegistry& ripples() { return ripples_; }

  private:
    // Paints the tree, captures the live pictures and draws the ghosts and
    // ripples over it; returns whether ripples remain.
    bool paint() {
        // The scene is rebuilt from scratch on every frame.
        scene_.reset();
        cache::paint_cached(scene_, mounted_->nodes, *layout_, typesetter_, std::nullopt, std::nullopt,
                            cache_);
        capture_live_exits(anims_, mounted_->nodes, *layout_, typesetter_);
        anims_.replay_ghosts(scene_, instant(), width_, height_);
        return ripples_.paint(scene_, mounted_->nodes, *layout_, instant());
    }

    std::function<View<Msg>()> view_;
    float width_;
    float height_;
    std::function<std::chrono::nanoseconds()> clock_;
    // Zero until the first frame reads the clock.
    std::chrono::nanoseconds now_{};
    text::Typesetter typesetter_;
    // The retained tree; the builder pass in `frame()` uses a separate tree of its own.
    layout::LayoutTree tree_;
    std::optional<RetainedLayout> retained_;
    std::optional<Mounted<Msg>> mounted_;
    std::optional<ComputedLayout> layout_;
    MemoRegistry<Msg> memos_;
    RepaintCache cache_;
    SizeAnimRegistry size_anims_;
    AnimRegistry anims_;
    HeroRegistry heroes_;
    RippleRegistry ripples_;
    raster::Scene scene_;
    raster::Renderer renderer_;
};

}  // namespace vossmer::compositor::testing
