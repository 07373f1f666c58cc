// A 2000-node side panel (header, a column of tree rows with icon, label and
// badge, a wrapping footer note) mounted into a cleared layout tree and laid
// out with the measure function, as a frame that cannot reuse last frame's
// layout does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <vossmer-compositor/anim.hpp>
#include <vossmer-compositor/cache.hpp>
#include <vossmer-compositor/hero.hpp>
#include <vossmer-compositor/medicion.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-compositor/retenido.hpp>
#include <vossmer-text/typesetter.hpp>

namespace vossmer::compositor {
namespace {

// The message a tree row's click sends, carrying the row's index `i` from `panel`.
struct Picked {
    int row = 0;
};
using Msg = std::variant<Picked>;
using V = View<Msg>;
using layout::Dimension;

// Text colour for every label: 0.9 in each colour channel and an alpha of 1.
constexpr raster::Color kInk{0.9f, 0.9f, 0.9f, 1.0f};

// Builds a view that has nothing but `style`. Every other element of the panel starts from it.
V box(layout::Style style) {
    V v;
    v.attrs.style = std::move(style);
    return v;
}

// A style with a fixed width `w` and height `h` in pixels. It is used for the icons and for the
// outer column.
layout::Style sized(float w, float h) {
    layout::Style s;
    s.size = {Dimension::length(w), Dimension::length(h)};
    return s;
}

// A text leaf in `kInk`, start-aligned, at font size `size`, laid out by `style`.
V label(std::string text, float size, layout::Style style) {
    return box(std::move(style)).text_aligned(std::move(text), size, kInk, text::TextAlignment::Start);
}

// Row labels cycle through these twelve names by `i % 12`, so row 13 reads "agentes 13".
const char* const kNames[] = {"escenario", "agentes", "recursos",    "conceptos", "tribus", "comercio",
                              "relieve",   "clima",   "estadística", "fases",     "Betti",  "estabilidad"};

// 1 root + 4 header + 1 list + 2 footer + 6 per row; with `boundaries`, the
// rows are split into that many column blocks, each a repaint boundary.
V panel(int nodes, int boundaries = 0) {
    // The panel is 280 by 900, although layout is given a 1280 by 900 area.
    layout::Style column = sized(280, 900);
    column.flex_direction = layout::FlexDirection::column;

    layout::Style header;
    header.size.height = Dimension::length(32);
    header.align_items = layout::AlignItems::center;
    header.gap.width = Dimension::length(6);
    header.padding.left = header.padding.right = Dimension::length(8);
    layout::Style title;
    // The title grows to fill the header, which pushes the second icon to the right edge.
    title.flex_grow = 1;
    std::vector<V> header_items;
    header_items.push_back(box(sized(16, 16)));
    header_items.push_back(label("Explorador del mundo", 13, title));
    header_items.push_back(box(sized(16, 16)));

    layout::Style list;
    list.flex_direction = layout::FlexDirection::column;
    list.flex_grow = 1;
    list.overflow.y = layout::Overflow::scroll;
    list.padding = {Dimension::length(4), Dimension::length(4), Dimension::length(4), Dimension::length(4)};
    list.gap.height = Dimension::length(1);
    std::vector<V> rows;
    // Eight nodes are fixed: the root, the header box and its three items, the list, and the
    // footer with its note. Each row adds six: the row, icon, label, badge, badge icon and
    // trailing icon. For 2000 nodes this gives (2000 - 8) / 6 = 332 rows, and exactly 2000 nodes.
    const int row_count = (nodes - 8) / 6;
    for (int i = 0; i < row_count; ++i) {
        layout::Style row;
        row.size.height = Dimension::length(24);
        // With shrink 0, the 332 rows keep their 24 px each and overflow the scrolling list. They
        // are not squeezed into the 900 px column.
        row.flex_shrink = 0;
        row.align_items = layout::AlignItems::center;
        row.gap.width = Dimension::length(4);
        // The indent cycles through 4, 16, 28 and 40 px every four rows.
        row.padding.left = Dimension::length(static_cast<float>(4 + 12 * (i % 4)));
        layout::Style name;
        name.flex_grow = 1;
        // A zero minimum width lets the flex-grown label shrink below its text width, so it takes
        // only the room the icons and badge leave.
        name.min_size.width = Dimension::length(0);
        layout::Style badge;
        badge.padding = {Dimension::length(1), Dimension::length(4), Dimension::length(1),
                         Dimension::length(4)};
        std::vector<V> badge_text;
        badge_text.push_back(box(sized(12, 12)));
        std::vector<V> cells;
        cells.push_back(box(sized(12, 12)));
        // The label text is a name, a space and the row index, for example "escenario 0".
        cells.push_back(label(std::string(kNames[i % 12]) + " " + std::to_string(i), 13, name));
        cells.push_back(box(badge).children(std::move(badge_text)));
        cells.push_back(box(sized(16, 16)));
        // Each row reports its own index when clicked.
        rows.push_back(box(row).children(std::move(cells)).on_click(Picked{i}));
    }

    layout::Style footer;
    footer.padding = {Dimension::length(8), Dimension::length(8), Dimension::length(8), Dimension::length(8)};
    footer.flex_direction = layout::FlexDirection::column;
    std::vector<V> note;
    note.push_back(
        label("Las filas muestran cada elemento del mundo con su cantidad; un clic lo selecciona y "
              "lo centra en el mapa.",
              12, {}));

    // With the default of 0 boundaries, the rows stay direct children of the list.
    if (boundaries > 0) {
        layout::Style block;
        block.flex_direction = layout::FlexDirection::column;
        block.flex_shrink = 0;
        block.gap.height = Dimension::length(1);
        std::vector<V> blocks;
        // This is a ceiling division. For 332 rows and 10 boundaries it gives (332 + 9) / 10 = 34
        // rows per block, so nine blocks of 34 and a last block of 26. The total is 10 blocks.
        const std::size_t per_block = (rows.size() + boundaries - 1) / boundaries;
        for (std::size_t first = 0; first < rows.size(); first += per_block) {
            std::vector<V> block_rows;
            for (std::size_t i = first; i < std::min(rows.size(), first + per_block); ++i)
                block_rows.push_back(std::move(rows[i]));
            // Boundary ids are the block's position plus one, so they run from 1 to 10 and none is
            // zero.
            blocks.push_back(box(block).children(std::move(block_rows)).repaint_boundary(blocks.size() + 1));
        }
        // The blocks replace the rows as the list's children, which adds one node per block.
        rows = std::move(blocks);
    }

    std::vector<V> sections;
    sections.push_back(box(header).children(std::move(header_items)));
    sections.push_back(box(list).children(std::move(rows)));
    sections.push_back(box(footer).children(std::move(note)));
    return box(column).children(std::move(sections));
}

// Only the mount and the layout are timed. Building the view and dropping the last frame's
// `Mounted` happen while timing is paused.
void BM_MountLayout(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    text::Typesetter ts;
    layout::LayoutTree tree;
    // Both start empty, so the first frame lays out with no previous layout.
    std::optional<ComputedLayout> previous;
    std::optional<Mounted<Msg>> mounted;
    auto frame = [&](V view) {
        // Clearing first means no node from the last frame survives into this one.
        tree.clear();
        mounted = mount(tree, std::move(view));
        // The last frame's `ComputedLayout` is moved in, and the returned layout is kept to be
        // passed in on the next frame.
        previous = compute_with_measure_reciclando(tree, mounted->root, 1280, 900, LeafMeasure(ts, *mounted),
                                                   std::move(previous));
    };
    frame(panel(nodes));  // warms the shape cache and the tree's storage
    // For an argument of 2000 this should read 2000, matching the count traced in `panel`.
    state.counters["nodes"] = static_cast<double>(mounted->nodes.size());
    for (auto _ : state) {
        state.PauseTiming();
        V view = panel(nodes);
        // Destroying the old mount here keeps its teardown out of the timed `frame`, where
        // reassigning `mounted` would otherwise destroy it.
        mounted.reset();
        state.ResumeTiming();
        frame(std::move(view));
        benchmark::DoNotOptimize(previous->rects.size());
    }
}
BENCHMARK(BM_MountLayout)->Arg(2000)->Unit(benchmark::kMillisecond);

// The panel with its first 100 rows keyed for enter and hero animations, all
// at rest: a frame's animation passes after layout (`reconcile`,
// `prepare_underlays`, the hero `reconcile`). Compare with BM_MountLayout.
void BM_AnimReconcile(benchmark::State& state) {
    // Only the first 100 rows get keys, so this many entries should appear in `anims`.
    constexpr int keyed = 100;
    const auto keyed_panel = [&] {
        V view = panel(static_cast<int>(state.range(0)));
        // Index 1 is the list section, between the header (0) and the footer (2). Its children are
        // the rows when `panel` is given no boundaries.
        std::vector<V>& rows = view.child_views[1].child_views;
        for (int i = 0; i < keyed && i < static_cast<int>(rows.size()); ++i) {
            // Keys run from 1 to 100, and the enter animation and the hero share the same key for
            // each row.
            const auto key = static_cast<std::uint64_t>(i + 1);
            rows[i] = std::move(rows[i]).animated_enter(key, std::chrono::milliseconds(200));
            rows[i].rare_mut().hero = HeroSpec{key, motion::ease_out_cubic, std::chrono::milliseconds(200)};
        }
        return view;
    };
    text::Typesetter ts;
    AnimRegistry anims;
    HeroRegistry heroes;
    // Time never comes from a clock. Each call to `frame` advances it by 16 ms by hand.
    Instant now{};
    const auto frame = [&](Mounted<Msg>& mounted, const ComputedLayout& laid_out) {
        now += std::chrono::milliseconds(16);
        const bool moving = anims.reconcile(mounted.nodes, now);
        anims.prepare_underlays(mounted.nodes, now);
        // `heroes.reconcile` runs first and unconditionally, and its result is combined with
        // `moving`. Both animation passes therefore run every frame.
        return heroes.reconcile(mounted.nodes, laid_out, now) || moving;
    };
    const auto mount_and_lay_out = [&](layout::LayoutTree& tree) {
        Mounted<Msg> mounted = mount(tree, keyed_panel());
        // A single mount has no previous layout, so none is recycled.
        ComputedLayout laid_out = compute_with_measure_reciclando(tree, mounted.root, 1280, 900,
                                                                  LeafMeasure(ts, mounted), std::nullopt);
        return std::pair{std::move(mounted), std::move(laid_out)};
    };
    // The keys are met in a first frame, whose nodes the enter animation
    // rewrites; the measured frames run over a fresh mount once it has ended.
    layout::LayoutTree first_tree;
    // This first frame meets all 100 keys, and the enter animation rewrites these nodes.
    auto [first, first_layout] = mount_and_lay_out(first_tree);
    frame(first, first_layout);
    // One second passes the 200 ms duration, so every entry is done by the measured frames.
    now += std::chrono::seconds(1);
    layout::LayoutTree tree;
    // A fresh tree and mount give unrewritten nodes whose keys the registries already know, so no
    // entry starts again.
    auto [mounted, laid_out] = mount_and_lay_out(tree);
    state.counters["nodes"] = static_cast<double>(mounted.nodes.size());
    // Reports the number of keys the registry tracks, which should be the 100 keyed rows.
    state.counters["keyed"] = static_cast<double>(anims.entry_count());
    for (auto _ : state)
        benchmark::DoNotOptimize(frame(mounted, laid_out));
    // One more frame after timing checks that the measured frames ran at rest. A running animation
    // marks the result as an error.
    if (frame(mounted, laid_out)) state.SkipWithError("an animation is still running");
}
BENCHMARK(BM_AnimReconcile)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same panel remounted into the tree of the frame before (retained
// remount) and laid out: unchanged (second argument 0), or with one row's
// label alternating between two texts (1).
void BM_RetainedFrame(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    // The second benchmark argument selects the unchanged panel (0) or the panel with one
    // alternating label (1).
    const bool change = state.range(1) != 0;
    text::Typesetter ts;
    layout::LayoutTree tree;
    std::optional<ComputedLayout> previous;
    std::optional<Mounted<Msg>> mounted;
    std::optional<RetainedLayout> retained;
    auto frame = [&](V view) {
        // The last frame's retained layout and mount are moved in and replaced by the ones
        // returned. The tree is never cleared.
        RetainedMount<Msg> r =
            mount_incremental_reciclando(tree, std::move(view), std::move(retained), std::move(mounted));
        retained = std::move(r.retained);
        mounted = std::move(r.mounted);
        previous = compute_with_measure_reciclando(tree, mounted->root, 1280, 900, LeafMeasure(ts, *mounted),
                                                   std::move(previous));
    };
    frame(panel(nodes));
    frame(panel(nodes));  // the second frame fills the spare buffers
    state.counters["nodes"] = static_cast<double>(mounted->nodes.size());
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        V view = panel(nodes);
        if (change) {
            // Alternating between two texts makes this label differ from the previous frame's on
            // every iteration.
            flip = !flip;
            // The list's tenth row, its label cell.
            view.child_views[1].child_views[10].child_views[1].attrs.text->text = flip ? "cambiada" : "otra";
        }
        state.ResumeTiming();
        frame(std::move(view));
        benchmark::DoNotOptimize(previous->rects.size());
    }
}
BENCHMARK(BM_RetainedFrame)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

// The same panel, mounted and laid out once, recorded into a scene per
// iteration with the shape cache warm.
void BM_PaintRange(benchmark::State& state) {
    text::Typesetter ts;
    layout::LayoutTree tree;
    // Mount and layout happen once, outside the loop; only painting is measured.
    Mounted<Msg> mounted = mount(tree, panel(static_cast<int>(state.range(0))));
    const ComputedLayout laid_out = compute_with_measure_reciclando(tree, mounted.root, 1280, 900,
                                                                    LeafMeasure(ts, mounted), std::nullopt);
    raster::Scene scene;
    const auto paint = [&] {
        // Resetting keeps the scene from growing across iterations.
        scene.reset();
        raster::Affine transform;
        // Paints all nodes from 0 to `nodes.size()` under the identity transform, with no hovered
        // or drop-target node.
        rango::paint_range(scene, mounted.nodes, laid_out, ts, std::nullopt, std::nullopt, 0,
                           mounted.nodes.size(), transform);
    };
    paint();  // warms the shape cache
    state.counters["nodes"] = static_cast<double>(mounted.nodes.size());
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(scene.encoding().draw_tags.size());
    }
}
BENCHMARK(BM_PaintRange)->Arg(2000)->Unit(benchmark::kMillisecond);

// The panel split into 10 repaint boundaries painted through a warm cache:
// every boundary replays. Compare with BM_PaintRange, which paints it all.
void BM_RepaintCache(benchmark::State& state) {
    text::Typesetter ts;
    layout::LayoutTree tree;
    // With 10 boundaries the tree has 10 block nodes more than `BM_PaintRange`'s tree.
    Mounted<Msg> mounted = mount(tree, panel(static_cast<int>(state.range(0)), 10));
    const ComputedLayout laid_out = compute_with_measure_reciclando(tree, mounted.root, 1280, 900,
                                                                    LeafMeasure(ts, mounted), std::nullopt);
    RepaintCache cache;
    raster::Scene scene;
    const auto paint = [&] {
        scene.reset();
        // `paint_cached` begins and ends the cache's frame itself, so entries the boundaries keep
        // using survive its `gc`.
        cache::paint_cached(scene, mounted.nodes, laid_out, ts, std::nullopt, std::nullopt, cache);
    };
    paint();  // records every boundary
    // The misses after the first paint count the boundaries it recorded.
    const std::uint64_t recorded = cache.misses;
    state.counters["nodes"] = static_cast<double>(mounted.nodes.size());
    state.counters["boundaries"] = static_cast<double>(cache.size());
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(scene.encoding().draw_tags.size());
    }
    // Unchanged misses show that every timed paint replayed each boundary instead of recording it
    // again.
    if (cache.misses != recorded) state.SkipWithError("a boundary was recorded again");
}
BENCHMARK(BM_RepaintCache)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vossmer::compositor
