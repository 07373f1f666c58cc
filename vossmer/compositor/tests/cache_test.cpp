/*
 * Checks the repaint cache of the compositor, and each check rests on a fresh fixture. It checks
 * that boundary_hash ignores position and interaction-only state but moves with every visible
 * change. It checks that is_layer_affecting and is_uncacheable classify single nodes, and that
 * collect_boundaries lists the subtrees that can be cached. RepaintCache must count hits and
 * misses and evict entries a frame left unused. paint_cached must produce the pixels of a direct
 * rango::paint_range of the same tree. Each case builds a fresh panel or window fixture, applies a
 * Change lambda, and then hashes or paints again, so no state leaks between cases.
 */
#include "vossmer-compositor/cache.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vossmer-raster/huella.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include "node_fixture.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor::cache {
namespace {

using testing::Msg;
using testing::NodeFixture;

using Change = std::function<void(NodeFixture&)>;

// Only text, colour and size are set, so the other TextSpec fields keep their defaults and
// pixel_changes can alter them one at a time.
TextSpec text_of(std::string content, raster::Color color, float size) {
    TextSpec t;
    t.text = std::move(content);
    t.color = color;
    t.size = size;
    return t;
}

// Only colour and blur are set; the offsets and spread keep their defaults.
ShadowSpec shadow_of(raster::Color color, double blur) {
    ShadowSpec s;
    s.color = color;
    s.blur = blur;
    return s;
}

// A boundary at (20, 30) holding a panel with a title and a rich text, and a
// plain sibling after them.
NodeFixture panel() {
    // The count after a rect is how many following nodes the subtree spans. The root's 4 covers
    // every other node, and the card's 1 covers only the title, so the rich text at index 3 and
    // the plain node at 4 are the card's siblings.
    NodeFixture f;
    MountedNode<Msg>& root = f.add(Rect{20, 30, 200, 100}, 4);
    root.background = raster::Color{0.1f, 0.2f, 0.3f, 1};
    // Key 1 makes the root the cached boundary that PixelChangesRecordTheBoundaryAgain looks up
    // with entry(1).
    root.rare_mut().boundary_id = 1;
    MountedNode<Msg>& card = f.add(Rect{30, 40, 100, 50}, 1);
    card.radius = 6;
    card.rare_mut().shadow = shadow_of({0, 0, 0, 0.5f}, 4);
    MountedNode<Msg>& title = f.add(Rect{30, 40, 100, 20});
    title.text = text_of("Título", {1, 1, 1, 1}, 14);
    MountedNode<Msg>& rich = f.add(Rect{30, 60, 100, 20});
    rich.text = text_of("uno dos", {}, 12);
    // The two runs cover bytes 0–3 and 4–7 of the 7-byte string "uno dos", one per word, so a
    // run's colour can be changed alone.
    rich.text->runs = std::vector<text::ColoredRun>{{0, 3, {1, 0, 0, 1}}, {4, 7, {0, 1, 0, 1}}};
    // One span over the first 3 bytes with weight 700, giving pixel_changes a span field to alter.
    rich.text->spans = std::vector<text::TextSpan>(1);
    (*rich.text->spans)[0].end = 3;
    (*rich.text->spans)[0].weight = 700.0f;
    // Index 4; its background is what "the background one node later" moves to index 3.
    f.add(Rect{30, 80, 100, 20}).background = raster::Color{0, 0, 0, 1};
    return f;
}

// The root's own rect is passed as origin, so moving every node by the same offset leaves the hash
// unchanged. The dereference needs the root to have a rect, which every fixture here gives it.
std::uint64_t hash_of(const NodeFixture& f) {
    const Rect origin = *f.layout.get(f.nodes[0].layout_node);
    return boundary_hash(f.nodes, f.layout, 0, f.nodes.size(), origin.x, origin.y);
}

TEST(BoundaryHash, EqualInputsHashEqualWhereverTheBoundarySits) {
    const std::uint64_t base = hash_of(panel());
    EXPECT_EQ(hash_of(panel()), base);
    // Hover and drop colours, click slots and focus ids must stay out of the hash. paint_cached
    // already paints a boundary directly while it holds the hovered or drop node, as the window
    // cases check.
    const std::vector<std::pair<std::string, Change>> unchanged = {
        {"moved by (10, 0)",
         [](NodeFixture& f) {
             // Moves the root too, so the origin moves with the content.
             for (std::size_t k = 0; k < f.nodes.size(); ++k)
                 f.move(k, 10, 0);
         }},
        {"hover colour",
         [](NodeFixture& f) {
             f.nodes[1].hover_background = raster::Color{1, 0, 0, 1};
         }},
        {"drop colour",
         [](NodeFixture& f) {
             f.nodes[1].rare_mut().drop_background = raster::Color{1, 0, 0, 1};
         }},
        {"click slot", [](NodeFixture& f) { f.nodes[1].slots.set(Slot::on_click); }},
        {"focus id", [](NodeFixture& f) { f.nodes[1].rare_mut().focus_id = 3; }},
    };
    for (const auto& [name, change] : unchanged) {
        SCOPED_TRACE(name);
        NodeFixture f = panel();
        change(f);
        EXPECT_EQ(hash_of(f), base);
    }
}

// Single changes to `panel` that each change its pixels.
std::vector<std::pair<std::string, Change>> pixel_changes() {
    // Shared with PixelChangesRecordTheBoundaryAgain, so each entry must both change the hash and
    // force boundary 1 to be recorded again. Indices follow panel: 0 root, 1 card, 2 title, 3 rich
    // text, 4 plain sibling.
    return {
        {"a child moved", [](NodeFixture& f) { f.move(2, 1, 0); }},
        {"a child without rect", [](NodeFixture& f) { f.layout.rects.erase(f.nodes[2].layout_node.raw()); }},
        {"background", [](NodeFixture& f) { f.nodes[0].background->g = 0.5f; }},
        {"radius", [](NodeFixture& f) { f.nodes[1].radius = 7; }},
        {"corner radii",
         [](NodeFixture& f) {
             f.nodes[1].rare_mut().corner_radii = std::array<double, 4>{6, 6, 6, 6};
         }},
        {"border",
         [](NodeFixture& f) {
             f.nodes[1].rare_mut().border = BorderSpec{{0, 0, 0, 1}, 1};
         }},
        {"shadow blur", [](NodeFixture& f) { f.nodes[1].rare_mut().shadow->blur = 5; }},
        {"alpha", [](NodeFixture& f) { f.nodes[1].alpha = 0.5f; }},
        {"clip", [](NodeFixture& f) { f.nodes[1].clip = true; }},
        {"transform", [](NodeFixture& f) { f.nodes[1].rare_mut().transform = raster::Affine::scale(2, 2); }},
        {"translate fraction",
         [](NodeFixture& f) {
             f.nodes[1].rare_mut().translate_fraction = TranslateFraction{0.5, 0};
         }},
        {"gradient",
         [](NodeFixture& f) {
             raster::Gradient g;
             g.kind = raster::LinearGradient{{0, 0}, {1, 0}};
             f.nodes[1].rare_mut().background_gradient = g;
         }},
        {"image fit", [](NodeFixture& f) { f.nodes[1].rare_mut().image_fit = ImageFit::cover; }},
        {"image",
         [](NodeFixture& f) {
             f.nodes[1].rare_mut().image = raster::Image::from_rgba8({0, 0, 0, 0}, 1, 1);
         }},
        {"text string", [](NodeFixture& f) { f.nodes[2].text->text = "Titulo"; }},
        {"text colour", [](NodeFixture& f) { f.nodes[2].text->color.r = 0.9f; }},
        {"text size", [](NodeFixture& f) { f.nodes[2].text->size = 15; }},
        {"a run's colour", [](NodeFixture& f) { (*f.nodes[3].text->runs)[1].brush.b = 1; }},
        {"a span", [](NodeFixture& f) { (*f.nodes[3].text->spans)[0].italic = true; }},
        {"family", [](NodeFixture& f) { f.nodes[2].text->family = "Serif"; }},
        {"max lines", [](NodeFixture& f) { f.nodes[2].text->max_lines = 1; }},
        {"ellipsis", [](NodeFixture& f) { f.nodes[2].text->ellipsis = true; }},
        {"letter spacing", [](NodeFixture& f) { f.nodes[2].text->letter_spacing = 1; }},
        {"features", [](NodeFixture& f) { f.nodes[2].text->features = "smcp"; }},
        {"a drop-shadow effect",
         [](NodeFixture& f) {
             f.nodes[1].rare_mut().effects.push_back(Effect{Effect::DropShadow{shadow_of({0, 0, 0, 1}, 2)}});
         }},
        {"blend",
         [](NodeFixture& f) { f.nodes[1].rare_mut().blend = raster::BlendMode{raster::Mix::multiply}; }},
        {"a clip shape",
         [](NodeFixture& f) {
             f.nodes[1].rare_mut().clip_inset = Insets{1, 1, 1, 1};
         }},
        {"a clip path's fill rule",
         [](NodeFixture& f) { f.nodes[1].rare_mut().clip_path_fill_rule = raster::FillRule::even_odd; }},
        {"transform origin",
         [](NodeFixture& f) { f.nodes[1].rare_mut().transform_origin = TransformOrigin{}; }},
        {"over layer", [](NodeFixture& f) { f.nodes[3].over_layer = true; }},
        {"the title's colour on the rich text instead",
         [](NodeFixture& f) {
             // After the swap the rich text is white and the title has the default colour. The
             // same values now sit on different nodes, so the hash must depend on which node holds
             // a value.
             f.nodes[3].text->color = f.nodes[2].text->color;
             f.nodes[2].text->color = {};
         }},
        {"the same nodes nested differently",
         [](NodeFixture& f) {
             // The card becomes empty and the title now spans the rich text. Only the subtree ends
             // differ, so the nesting itself has to enter the hash.
             f.nodes[1].subtree_end = 2;
             f.nodes[2].subtree_end = 4;
         }},
        {"the background one node later",
         [](NodeFixture& f) {
             // The same colour moves from node 4 to node 3, so a value's node position must be
             // hashed, not just its presence.
             f.nodes[4].background.reset();
             f.nodes[3].background = raster::Color{0, 0, 0, 1};
         }},
    };
}

TEST(BoundaryHash, EverythingThatChangesPixelsChangesTheHash) {
    const std::uint64_t base = hash_of(panel());
    for (const auto& [name, change] : pixel_changes()) {
        SCOPED_TRACE(name);
        NodeFixture f = panel();
        change(f);
        // Each change is applied to a fresh panel, so the hashes differ because of that single
        // change alone.
        EXPECT_NE(hash_of(f), base);
    }
}

// Texts of every short length and long ones crossing the blocks the hash is
// cut into: equal ones still hash equal, and a change at either end or in the
// middle of one still changes the hash.
TEST(BoundaryHash, LongTextsAcrossTheHashBlocks) {
    // Lengths 1 to 9 test every short text. Each side of 16, 128 and 512, plus 1500, tests texts
    // crossing several blocks.
    for (const std::size_t length :
         {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 127u, 128u, 129u, 511u, 512u, 513u, 1500u}) {
        SCOPED_TRACE(length);
        const auto with_title = [](std::string title) {
            NodeFixture f = panel();
            f.nodes[2].text->text = std::move(title);
            return hash_of(f);
        };
        const std::string plain(length, 'a');
        const std::uint64_t base = with_title(plain);
        EXPECT_EQ(with_title(plain), base);
        // At length 1, this edit and the next two all produce "b"; from length 3 up they hit the
        // first, last and middle byte.
        EXPECT_NE(with_title("b" + plain.substr(1)), base);
        EXPECT_NE(with_title(plain.substr(1) + "b"), base);
        // The copy is needed because plain is const and replace edits in place.
        EXPECT_NE(with_title(std::string(plain).replace(length / 2, 1, "b")), base);
        // A trailing zero byte must change the hash like any other byte, so the text's length has
        // to count, not only the bytes before a zero.
        EXPECT_NE(with_title(plain + '\0'), base);
    }
}

// Setting a field counts even when its value changes nothing: alpha 1, a default Affine and an
// empty polygon are all layer-affecting. Sticky and mask are both layer-affecting and uncacheable,
// and an image is neither.
TEST(Classification, LayerAffectingAndUncacheableNodes) {
    struct Case {
        std::string name;
        Change give;
        bool layer_affecting, uncacheable;
    };
    const auto image = raster::Image::from_rgba8({0, 0, 0, 0}, 1, 1);
    const std::vector<Case> cases = {
        {"plain", [](NodeFixture&) {}, false, false},
        {"clip", [](NodeFixture& f) { f.nodes[0].clip = true; }, true, false},
        {"alpha", [](NodeFixture& f) { f.nodes[0].alpha = 1; }, true, false},
        {"over layer", [](NodeFixture& f) { f.nodes[0].over_layer = true; }, true, false},
        {"blend", [](NodeFixture& f) { f.nodes[0].rare_mut().blend = raster::BlendMode{}; }, true, false},
        {"transform", [](NodeFixture& f) { f.nodes[0].rare_mut().transform = raster::Affine{}; }, true,
         false},
        {"translate fraction",
         [](NodeFixture& f) { f.nodes[0].rare_mut().translate_fraction = TranslateFraction{}; }, true, false},
        {"clip inset", [](NodeFixture& f) { f.nodes[0].rare_mut().clip_inset = Insets{}; }, true, false},
        {"clip ellipse", [](NodeFixture& f) { f.nodes[0].rare_mut().clip_ellipse = ClipEllipse{}; }, true,
         false},
        {"clip polygon",
         [](NodeFixture& f) { f.nodes[0].rare_mut().clip_polygon = std::vector<PolygonPoint>{}; }, true,
         false},
        {"clip path", [](NodeFixture& f) { f.nodes[0].rare_mut().clip_path = "M0 0"; }, true, false},
        {"clip box inset", [](NodeFixture& f) { f.nodes[0].rare_mut().clip_box_inset = Insets{}; }, true,
         false},
        {"sticky", [](NodeFixture& f) { f.nodes[0].rare_mut().sticky = StickyOffsets{}; }, true, true},
        {"mask", [&](NodeFixture& f) { f.nodes[0].rare_mut().mask_image = image; }, true, true},
        {"painter",
         [](NodeFixture& f) { f.nodes[0].painter = make_handler<PainterFn>([](auto&, auto&, auto&) {}); },
         false, true},
        {"over painter",
         [](NodeFixture& f) {
             f.nodes[0].rare_mut().over_painter = make_handler<PainterFn>([](auto&, auto&, auto&) {});
         },
         false, true},
        {"gpu painter",
         [](NodeFixture& f) {
             f.nodes[0].rare_mut().gpu_painter =
                 make_handler<GpuPainterFn>([](auto&, auto&, auto&, auto&, auto&, auto, auto) {});
         },
         false, true},
        {"anim", [](NodeFixture& f) { f.nodes[0].rare_mut().anim = AnimSpec{}; }, false, true},
        {"hero", [](NodeFixture& f) { f.nodes[0].rare_mut().hero = HeroSpec{}; }, false, true},
        {"ripple", [](NodeFixture& f) { f.nodes[0].rare_mut().ripple = RippleSpec{}; }, false, true},
        {"image", [&](NodeFixture& f) { f.nodes[0].rare_mut().image = image; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeFixture f;
        // Node 0 spans node 1, so the range [0, 2) is the whole tree.
        f.add(Rect{0, 0, 10, 10}, 1);
        f.add(Rect{0, 0, 10, 10});
        c.give(f);
        EXPECT_EQ(is_layer_affecting(f.nodes[0]), c.layer_affecting);
        EXPECT_EQ(is_uncacheable(f.nodes[0]), c.uncacheable);
        // The child is plain, so the subtree result equals the root's own classification.
        EXPECT_EQ(subtree_uncacheable(f.nodes, 0, 2), c.uncacheable);
        // The range starting at 1 excludes the root, so whatever the root holds never makes the
        // child's subtree uncacheable.
        EXPECT_FALSE(subtree_uncacheable(f.nodes, 1, 2));
    }
}

TEST(Classification, BoundariesInsideLayersAreNoBoundaries) {
    NodeFixture f;
    f.add(Rect{0, 0, 100, 100}, 6);
    // Expected entries read as start index, subtree end and key. This node spans 2, so it ends at
    // 4 and gives {1, 4, 10}.
    f.add(Rect{0, 0, 100, 50}, 2).rare_mut().boundary_id = 10;
    f.add(Rect{0, 0, 100, 20}, 1).rare_mut().boundary_id = 11;  // nested: listed, painted with 10
    f.add(Rect{0, 0, 10, 10});
    // Node 4 has alpha and spans only node 5, which is where boundary 12 is dropped.
    f.add(Rect{0, 50, 100, 50}, 1).alpha = 0.5f;
    f.add(Rect{0, 50, 100, 50}).rare_mut().boundary_id = 12;  // inside an alpha node
    // Index 6 lies past node 4's subtree end of 6, so this boundary is outside the alpha node and
    // listed as {6, 7, 13}.
    f.add(Rect{0, 50, 100, 50}).rare_mut().boundary_id = 13;
    f.nodes[4].rare_mut().boundary_id = 14;  // a layer-affecting node may be one
    EXPECT_EQ(collect_boundaries(f.nodes),
              (std::vector<Boundary>{{1, 4, 10}, {2, 4, 11}, {4, 6, 14}, {6, 7, 13}}));
}

// A miss is counted once per record call, and the failed replay before a record adds none. With
// replay(1) failing, then record(1) and record(2), the count is 2, not 3. A hit is counted per
// replay that returns a scene.
TEST(RepaintCache, ReplaysMatchingHashesAndDropsWhatAFrameDidNotUse) {
    compositor::RepaintCache cache;
    cache.begin_frame();
    EXPECT_EQ(cache.replay(1, 100), nullptr);
    // record hands back the entry's scene to draw into; this drawing is why the replayed scene
    // later is not empty.
    cache.record(1, 100).draw_blurred_rounded_rect({}, {0, 0, 1, 1}, {0, 0, 0, 1}, 0, 1);
    cache.record(2, 200);
    // Both keys were recorded since begin_frame, so gc keeps both.
    cache.gc();
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.misses, 2u);

    cache.begin_frame();
    const raster::Scene* scene = cache.replay(1, 100);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->empty());
    EXPECT_EQ(cache.hits, 1u);
    // A stored key with a different hash does not replay.
    EXPECT_EQ(cache.replay(2, 201), nullptr);  // changed: recorded again
    // Recording over an existing key starts an empty scene and stores the new hash.
    EXPECT_TRUE(cache.record(2, 201).empty());
    EXPECT_EQ(cache.entry(2)->hash, 201u);
    cache.gc();
    EXPECT_EQ(cache.size(), 2u);

    cache.begin_frame();
    EXPECT_NE(cache.replay(2, 201), nullptr);
    // Key 1 was neither replayed nor recorded since begin_frame, so gc evicts it while key 2
    // stays.
    cache.gc();  // 1 unused this frame
    EXPECT_EQ(cache.entry(1), nullptr);
    EXPECT_NE(cache.entry(2), nullptr);
    EXPECT_EQ(cache.hits, 2u);
    EXPECT_EQ(cache.misses, 3u);
    // clear drops the entries but keeps the counters, as the following checks show.
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.hits, 2u);
}

// A window with one boundary (key 7) at (20, 30) holding a title and a
// hoverable box with a child, and a plain strip after it.
NodeFixture window() {
    // Indices: 0 root spanning all, 1 boundary spanning 2 to 4, 2 title, 3 hoverable box with
    // child 4, and 5 strip outside the boundary.
    NodeFixture f;
    f.add(Rect{0, 0, 160, 120}, 5).background = raster::Color{0.95f, 0.95f, 0.9f, 1};
    MountedNode<Msg>& boundary = f.add(Rect{20, 30, 110, 60}, 3);
    boundary.background = raster::Color{0.2f, 0.3f, 0.8f, 1};
    boundary.radius = 6;
    boundary.rare_mut().boundary_id = 7;
    f.add(Rect{25, 35, 100, 20}).text = text_of("Hola", {0, 0, 0, 1}, 14);
    MountedNode<Msg>& box = f.add(Rect{25, 60, 50, 25}, 1);
    box.background = raster::Color{0.1f, 0.7f, 0.2f, 1};
    // The box has its own hover and drop colours, so hovering it or making it the drop target
    // changes the boundary's pixels.
    box.hover_background = raster::Color{0.9f, 0.6f, 0.1f, 1};
    box.rare_mut().drop_background = raster::Color{0.6f, 0.1f, 0.6f, 1};
    f.add(Rect{30, 65, 20, 10}).background = raster::Color{0.9f, 0.1f, 0.1f, 1};
    f.add(Rect{0, 100, 160, 20}).background = raster::Color{0.3f, 0.3f, 0.3f, 1};
    return f;
}

// The picture of a scene as tightly packed premultiplied RGBA rows.
std::vector<std::uint8_t> pixels_of(const raster::Scene& scene, std::uint32_t w, std::uint32_t h) {
    raster::Renderer renderer;
    // Rendered over opaque white at exactly w × h.
    const auto pixels = renderer.render_to_pixels(scene, w, h, raster::Color{1, 1, 1, 1});
    EXPECT_TRUE(pixels.has_value());
    std::vector<std::uint8_t> out;
    // On a failed render the expectation above has already failed, and the empty result makes the
    // pixel comparison fail as well.
    if (!pixels) return out;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (const std::uint8_t c : pixels->rgba(x, y))
                out.push_back(c);
    return out;
}

std::vector<std::uint64_t> keys_held(const compositor::RepaintCache& cache) {
    std::vector<std::uint64_t> keys;
    // Only keys 7 and 8 are probed, the two the window cases use. Probing them in ascending order
    // makes the result directly comparable with kept.
    for (const std::uint64_t key : {7u, 8u})
        if (cache.entry(key) != nullptr) keys.push_back(key);
    return keys;
}

// Two frames through the cache: `setup` holds for both, `change` comes before
// the second. The second frame must show what painting the tree directly
// shows, and the cache must have replayed, recorded and kept what is listed.
TEST(PaintCached, SecondFramesReplayRecordOrPaintDirectly) {
    struct Case {
        std::string name;
        Change setup, change;
        std::optional<std::size_t> hovered, drop;
        std::uint64_t hits, misses;
        std::vector<std::uint64_t> kept;
    };
    const Change none = [](NodeFixture&) {};
    // The counter is held through a shared_ptr, so the copies of the lambda stored in Change and
    // in the node's handler all bump one count.
    auto painter_calls = std::make_shared<int>(0);
    // Expected counts: a moved boundary still hits because its hash is origin-relative. Hovering
    // or dropping inside it paints it directly, so gc evicts key 7, while hovering node 5 outside
    // still hits. Nested key 8 is never cached apart from 7. Under an alpha root there is no
    // boundary, so nothing is counted. A painter inside makes it uncacheable. Removing the
    // boundary leaves only the first-frame miss.
    const std::vector<Case> cases = {
        {"identical", none, none, {}, {}, 1, 1, {7}},
        {"moved by (10, 0)",
         none,
         [](NodeFixture& f) {
             // Moves the boundary and its subtree, indices 1 to 4, but not the root or the strip.
             for (std::size_t k = 1; k < 5; ++k)
                 f.move(k, 10, 0);
         },
         {},
         {},
         1,
         1,
         {7}},
        {"text colour",
         none,
         [](NodeFixture& f) {
             f.nodes[2].text->color = {0.8f, 0, 0, 1};
         },
         {},
         {},
         0,
         2,
         {7}},
        {"hovered inside", none, none, 3, {}, 0, 1, {}},
        {"drop target inside", none, none, {}, 3, 0, 1, {}},
        {"hovered outside", none, none, 5, {}, 1, 1, {7}},
        {"nested boundary",
         [](NodeFixture& f) { f.nodes[3].rare_mut().boundary_id = 8; },
         none,
         {},
         {},
         1,
         1,
         {7}},
        {"inside an alpha node", [](NodeFixture& f) { f.nodes[0].alpha = 0.8f; }, none, {}, {}, 0, 0, {}},
        {"uncacheable",
         [painter_calls](NodeFixture& f) {
             // Node 4 lies inside boundary 7, which makes the whole boundary uncacheable, so each
             // paint calls it.
             f.nodes[4].painter =
                 make_handler<PainterFn>([painter_calls](raster::Scene& s, text::Typesetter&, const Rect& r) {
                     ++*painter_calls;
                     s.fill(raster::FillRule::non_zero, {}, raster::Color{0, 0, 0, 1}, std::nullopt,
                            raster::Rect::from_xywh(r.x, r.y, 5, 5));
                 });
         },
         none,
         {},
         {},
         0,
         0,
         {}},
        {"boundary gone",
         none,
         [](NodeFixture& f) { f.nodes[1].rare_mut().boundary_id.reset(); },
         {},
         {},
         0,
         1,
         {}},
    };
    text::Typesetter ts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *painter_calls = 0;
        NodeFixture f = window();
        c.setup(f);
        compositor::RepaintCache cache;
        raster::Scene first;
        // The first frame has no hover or drop, so it records key 7 wherever a boundary exists.
        paint_cached(first, f.nodes, f.layout, ts, std::nullopt, std::nullopt, cache);
        c.change(f);
        raster::Scene second;
        paint_cached(second, f.nodes, f.layout, ts, c.hovered, c.drop, cache);
        EXPECT_EQ(cache.hits, c.hits);
        EXPECT_EQ(cache.misses, c.misses);
        EXPECT_EQ(keys_held(cache), c.kept);

        raster::Scene direct;
        raster::Affine identity;
        // The reference paints the whole tree directly with no cache and an identity transform.
        rango::paint_range(direct, f.nodes, f.layout, ts, c.hovered, c.drop, 0, f.nodes.size(), identity);
        // The 160 × 120 size matches the window root, so every node is inside the compared image.
        EXPECT_EQ(pixels_of(second, 160, 120), pixels_of(direct, 160, 120));
        if (c.name == "identical") {
            // Replaying must reproduce the first frame's scene itself, not just matching pixels.
            EXPECT_EQ(raster::huella::huella_escena(second), raster::huella::huella_escena(first));
        }
        if (c.name == "uncacheable") {
            EXPECT_EQ(*painter_calls, 3);  // both frames and the direct paint
        }
    }
}

// Every change that alters the boundary's pixels records it again.
TEST(PaintCached, PixelChangesRecordTheBoundaryAgain) {
    text::Typesetter ts;
    for (const auto& [name, change] : pixel_changes()) {
        SCOPED_TRACE(name);
        NodeFixture f = panel();
        compositor::RepaintCache cache;
        raster::Scene scene;
        paint_cached(scene, f.nodes, f.layout, ts, std::nullopt, std::nullopt, cache);
        // Taken before the change so the re-recorded hash can be compared with it.
        const std::uint64_t recorded_for = cache.entry(1)->hash;
        change(f);
        // Emptied so the second frame does not paint on top of the first.
        scene.reset();
        paint_cached(scene, f.nodes, f.layout, ts, std::nullopt, std::nullopt, cache);
        EXPECT_EQ(cache.hits, 0u);
        // The first frame's record plus the second frame's record of the changed boundary.
        EXPECT_EQ(cache.misses, 2u);
        ASSERT_NE(cache.entry(1), nullptr);
        EXPECT_NE(cache.entry(1)->hash, recorded_for);
    }
}

}  // namespace
}  // namespace vossmer::compositor::cache
