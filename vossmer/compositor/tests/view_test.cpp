/*
 * Tests the View builders, chained calls that each return the view with one attribute set. The
 * tests pin which calls leave the rare record empty, which create it with its defaults, and which
 * create the semantics record. A rare builder must write only its own field and keep what earlier
 * rare builders wrote. Replacing a handler must release the old closure. MessageSlots::set_slots
 * is checked to give one bit per filled slot, and censo_rec to add view and rare-record counts to
 * a running pair.
 */
#include "vossmer-compositor/view.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "test_msg.hpp"

namespace vossmer::compositor {
namespace {

using testing::Clicked;
using testing::Entered;
using testing::Msg;
using V = View<Msg>;
using namespace std::chrono_literals;

// Opaque red, used as the value set and compared in several tests.
constexpr raster::Color kRed{1, 0, 0, 1};

// Asserts that each listed RareAttrs field is empty or at its default, one expectation per field,
// so a failure names the field.
void expect_rare_defaults(const RareAttrs& r) {
    EXPECT_FALSE(r.corner_radii);
    EXPECT_FALSE(r.shadow);
    EXPECT_TRUE(r.effects.empty());
    EXPECT_FALSE(r.border);
    EXPECT_FALSE(r.background_gradient);
    EXPECT_FALSE(r.drop_background);
    EXPECT_FALSE(r.blend);
    EXPECT_FALSE(r.image);
    EXPECT_EQ(r.image_fit, ImageFit::automatic);
    EXPECT_FALSE(r.mask_image);
    EXPECT_TRUE(r.masks.empty());
    EXPECT_FALSE(r.mask_placement);
    EXPECT_FALSE(r.alt_text);
    EXPECT_FALSE(r.clip_inset || r.clip_ellipse || r.clip_polygon || r.clip_path || r.clip_box_inset);
    EXPECT_FALSE(r.transform || r.translate_fraction || r.transform_origin || r.sticky);
    EXPECT_FALSE(r.drag_payload || r.focus_id || r.selectable_id || r.boundary_id);
    EXPECT_FALSE(r.intrinsic_size || r.backdrop_blur);
    EXPECT_FALSE(r.anim || r.size_anim || r.hero || r.ripple);
    EXPECT_FALSE(r.double_tap_defers_click);
    EXPECT_EQ(r.cursor, Cursor::unset);
    EXPECT_FALSE(r.over_painter || r.gpu_painter);
}

// Text, click message, alpha, painter, children and background all stay in attrs and
// click_message, so none of them allocates the rare record or semantics.
TEST(ViewBuilders, ViewOnlyAttributesCreateNoRareRecord) {
    V v = V().text_aligned("hola", 14, kRed, text::TextAlignment::Start)
              .on_click(Clicked{1})
              .alpha(0.5f)
              .paint_with([](raster::Scene&, text::Typesetter&, const Rect&) {})
              .children([] {
                  std::vector<V> c;
                  c.push_back(V());
                  return c;
              }());
    v.attrs.background = kRed;
    EXPECT_FALSE(v.rare);
    EXPECT_FALSE(v.attrs.semantics);
    EXPECT_EQ(v.click_message, Msg(Clicked{1}));
    EXPECT_TRUE(v.attrs.painter);
}

// Every rare builder creates the record with its defaults and writes only its
// own field.
TEST(ViewBuilders, FirstRareBuilderCreatesDefaultsAndLaterOnesKeepEarlierSettings) {
    // Each case pairs a builder with a predicate that holds once that builder's field is set.
    struct Case {
        const char* name;
        std::function<V(V)> build;
        std::function<bool(const ViewRare<Msg>&)> set;
    };
    const std::vector<Case> cases = {
        {"border", [](V v) { return std::move(v).border(2, kRed); },
         [](const ViewRare<Msg>& r) {
             return r.border == BorderSpec{kRed, 2};
         }},
        {"shadow",
         [](V v) {
             return std::move(v).shadow({kRed, 3, 1, 2, 0});
         },
         [](const ViewRare<Msg>& r) { return r.shadow && r.shadow->blur == 3; }},
        {"cursor", [](V v) { return std::move(v).cursor(Cursor::pointing_hand); },
         [](const ViewRare<Msg>& r) { return r.cursor == Cursor::pointing_hand; }},
        {"transform", [](V v) { return std::move(v).transform(raster::Affine::translate(3, 4)); },
         [](const ViewRare<Msg>& r) { return r.transform == raster::Affine::translate(3, 4); }},
        {"repaint_boundary", [](V v) { return std::move(v).repaint_boundary(77); },
         [](const ViewRare<Msg>& r) { return r.boundary_id == 77u; }},
        {"animated_enter", [](V v) { return std::move(v).animated_enter(5, 200ms); },
         [](const ViewRare<Msg>& r) { return r.anim && r.anim->key == 5; }},
        {"paint_over",
         [](V v) { return std::move(v).paint_over([](raster::Scene&, text::Typesetter&, const Rect&) {}); },
         [](const ViewRare<Msg>& r) { return r.over_painter != nullptr; }},
        {"gpu_paint_with",
         [](V v) {
             return std::move(v).gpu_paint_with([](const gpu::Device&, const gpu::Queue&,
                                                   gpu::CommandEncoder&, const gpu::TextureView&, const Rect&,
                                                   std::uint32_t, std::uint32_t) {});
         },
         [](const ViewRare<Msg>& r) { return r.gpu_painter != nullptr; }},
        {"on_click_at",
         [](V v) {
             return std::move(v).on_click_at([](float, float, float, float) { return std::optional<Msg>(); });
         },
         [](const ViewRare<Msg>& r) { return r.input.on_click_at != nullptr; }},
        {"on_right_click_at",
         [](V v) {
             return std::move(v).on_right_click_at(
                 [](float, float, float, float) { return std::optional<Msg>(); });
         },
         [](const ViewRare<Msg>& r) { return r.input.on_right_click_at != nullptr; }},
        {"on_right_click_screen",
         [](V v) {
             return std::move(v).on_right_click_screen(
                 [](float, float, float, float) { return std::optional<Msg>(); });
         },
         [](const ViewRare<Msg>& r) { return r.input.on_right_click_screen != nullptr; }},
        {"draggable",
         [](V v) { return std::move(v).draggable([](bool, float, float) { return std::optional<Msg>(); }); },
         [](const ViewRare<Msg>& r) { return r.input.on_drag != nullptr; }},
        {"draggable_at",
         [](V v) {
             return std::move(v).draggable_at(
                 [](bool, float, float, float, float) { return std::optional<Msg>(); });
         },
         [](const ViewRare<Msg>& r) { return r.input.on_drag_at != nullptr; }},
        {"on_scroll",
         [](V v) { return std::move(v).on_scroll([](float, float) { return std::optional<Msg>(); }); },
         [](const ViewRare<Msg>& r) { return r.input.on_scroll != nullptr; }},
        {"on_pointer_enter", [](V v) { return std::move(v).on_pointer_enter(Entered{}); },
         [](const ViewRare<Msg>& r) { return r.input.on_pointer_enter == Msg(Entered{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty view, the builder alone must create the rare record.
        V v = c.build(V());
        ASSERT_TRUE(v.rare);
        EXPECT_TRUE(c.set(*v.rare));
        // The record is copied as RareAttrs and the eight fields these builders set are reset, so
        // expect_rare_defaults proves nothing else moved. Handler builders write into input, which
        // is counted next instead.
        RareAttrs attrs = *v.rare;
        // Undo the builder's own field; what remains must be the defaults.
        const RareAttrs defaults;
        attrs.border = defaults.border;
        attrs.shadow = defaults.shadow;
        attrs.cursor = defaults.cursor;
        attrs.transform = defaults.transform;
        attrs.boundary_id = defaults.boundary_id;
        attrs.anim = defaults.anim;
        attrs.over_painter = defaults.over_painter;
        attrs.gpu_painter = defaults.gpu_painter;
        expect_rare_defaults(attrs);
        // Each handler builder fills exactly one input slot and the others fill none, so at most
        // one bit may be set; false leaves on_click out of the set.
        EXPECT_LE(std::popcount(v.rare->input.set_slots(false).bits), 1);
        EXPECT_FALSE(v.rare->memo || v.rare->layout_builder);
        EXPECT_FALSE(v.attrs.semantics);

        // A later rare builder keeps this one's setting.
        V later = std::move(v).cursor(Cursor::zoom_out).repaint_boundary(9);
        if (std::string(c.name) != "cursor" && std::string(c.name) != "repaint_boundary") {
            EXPECT_TRUE(c.set(*later.rare));
        }
    }
}

// alpha stores values clamped into 0..1: 1.5 stores 1 and -2 stores 0. NaN is kept as given, so
// the optional holds a NaN.
TEST(ViewBuilders, AlphaClampsButKeepsNan) {
    const struct {
        float given;
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(V().alpha(c.given).attrs.alpha, c.stored);
    }
    const V nan = V().alpha(std::nanf(""));
    ASSERT_TRUE(nan.attrs.alpha);
    EXPECT_TRUE(std::isnan(*nan.attrs.alpha));
}

// An accessibility builder creates semantics with role none and only its own field set, and never
// the rare record.
TEST(ViewBuilders, AccessibilityBuildersCreateSemanticsWithDefaults) {
    const V disabled = V().aria_disabled(true);
    ASSERT_TRUE(disabled.attrs.semantics);
    const SemanticsSpec& s = *disabled.attrs.semantics;
    EXPECT_EQ(s.role, Role::none);
    EXPECT_EQ(s.disabled, true);
    EXPECT_FALSE(s.label || s.description || s.value);
    EXPECT_FALSE(s.checked || s.pressed || s.expanded || s.readonly || s.required);
    EXPECT_FALSE(disabled.rare);

    const V all = V().aria_label("Guardar")
                      .aria_value(std::string("3"))
                      .aria_description("guarda el escenario")
                      .aria_expanded(false)
                      .role(Role::button)
                      .role(Role::none);
    // Setting the role back to none keeps the record and every field written before it.
    ASSERT_TRUE(all.attrs.semantics) << "role none keeps the record";
    EXPECT_EQ(all.attrs.semantics->role, Role::none);
    EXPECT_EQ(*all.attrs.semantics->label, "Guardar");
    EXPECT_EQ(*all.attrs.semantics->value, "3");
    EXPECT_EQ(*all.attrs.semantics->description, "guarda el escenario");
    EXPECT_EQ(all.attrs.semantics->expanded, false);

    // The assertion requires the label to be the same shared string that was passed, not a copy.
    const SharedString shared = std::make_shared<const std::string>("nombre");
    EXPECT_EQ(V().aria_label(shared).attrs.semantics->label, shared)
        << "a shared label is shared, not copied";
}

// children replaces the list rather than appending, so only the second list's single view remains.
TEST(ViewBuilders, ChildrenTwiceKeepsTheSecondList) {
    std::vector<V> first;
    first.push_back(V().on_click(Clicked{1}));
    first.push_back(V());
    std::vector<V> second;
    second.push_back(V().on_click(Clicked{2}));
    const V v = V().children(std::move(first)).children(std::move(second));
    ASSERT_EQ(v.child_views.size(), 1u);
    EXPECT_EQ(v.child_views[0].click_message, Msg(Clicked{2}));
}

// animated_enter_from stores its start transform in enter_from.
TEST(ViewBuilders, AnimationBuildersReplaceTheWholeRecord) {
    const V from = V().animated_enter_from(3, 150ms, raster::Affine::scale(0.5, 0.5));
    ASSERT_TRUE(from.rare->anim);
    EXPECT_EQ(from.rare->anim->enter_from, raster::Affine::scale(0.5, 0.5));

    // animated_inout builds a new AnimSpec: key 4, 90 ms, enter, exit and fade on, ease_out_cubic,
    // no ghosts, and the earlier enter_from gone.
    const V inout =
        V().animated_enter_from(3, 150ms, raster::Affine::scale(0.5, 0.5)).animated_inout(4, 90ms);
    const AnimSpec& a = *inout.rare->anim;
    EXPECT_EQ(a.key, 4u);
    EXPECT_EQ(a.duration, 90ms);
    EXPECT_FALSE(a.enter_from) << "the start transform is gone";
    EXPECT_FALSE(a.replay_token || a.exit_to);
    EXPECT_TRUE(a.enter && a.exit && a.fade);
    EXPECT_FALSE(a.ghost_under || a.ghost_hold);
    EXPECT_EQ(a.easing, motion::ease_out_cubic);

    // animated_enter turns on enter and fade but not exit.
    const V entering = V().animated_enter(1, 10ms);
    const AnimSpec& enter = *entering.rare->anim;
    EXPECT_TRUE(enter.enter && enter.fade);
    EXPECT_FALSE(enter.exit);
}

TEST(ViewBuilders, TextAlignedDefaults) {
    for (text::TextAlignment align : {text::TextAlignment::Start, text::TextAlignment::Center,
                                      text::TextAlignment::End, text::TextAlignment::Justify}) {
        SCOPED_TRACE(static_cast<int>(align));
        const V v = V().text_aligned("Población", 13, kRed, align);
        // The expected TextSpec has only the four given fields set, so every other field must
        // equal TextSpec's default; the lines after it pin weight 400, line height 1.2 and width
        // 100.
        TextSpec expected;
        expected.text = "Población";
        expected.size = 13;
        expected.color = kRed;
        expected.align = align;
        ASSERT_TRUE(v.attrs.text);
        EXPECT_EQ(*v.attrs.text, expected);
        EXPECT_EQ(v.attrs.text->weight, 400.0f);
        EXPECT_EQ(v.attrs.text->line_height, 1.2f);
        EXPECT_EQ(v.attrs.text->width, 100.0f);
        EXPECT_FALSE(v.attrs.text->family || v.attrs.text->runs || v.attrs.text->spans ||
                     v.attrs.text->max_lines);
    }
}

// Once the local pointer is reset, the first closure holds the last reference to counted. The weak
// pointer expiring after the second draggable proves that closure was destroyed. Calling the new
// handler then returns its own message.
TEST(ViewBuilders, ReplacingAHandlerReleasesThePreviousOne) {
    auto counted = std::make_shared<int>(0);
    std::weak_ptr<int> watch = counted;
    V v = V().draggable([counted](bool, float, float) { return std::optional<Msg>(); });
    counted.reset();
    EXPECT_FALSE(watch.expired());
    v = std::move(v).draggable([](bool, float, float) { return std::optional<Msg>(Clicked{3}); });
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ((*v.rare->input.on_drag)(true, 0, 0), Msg(Clicked{3}));
}

TEST(MessageSlots, SetSlotsNamesEverySlotThatHoldsSomething) {
    MessageSlots<Msg> slots;
    // An empty MessageSlots names no slot.
    EXPECT_EQ(slots.set_slots(false), SlotSet{});
    const Msg m = Entered{};
    // some returns an empty optional for any arguments; make_handler wraps it with each slot's
    // signature. Chained assignments copy one message or handler into several slots.
    auto some = [](auto...) { return std::optional<Msg>(); };
    slots.on_right_click = slots.on_middle_click = slots.on_pointer_enter = slots.on_pointer_leave = m;
    slots.on_double_tap = slots.on_long_press = m;
    slots.on_click_at = slots.on_click_rect = slots.on_right_click_at = slots.on_right_click_screen =
        make_handler<std::optional<Msg>(float, float, float, float)>(some);
    slots.on_pointer_move = slots.on_double_tap_at = slots.on_long_press_at = slots.on_click_at;
    slots.on_drag = make_handler<std::optional<Msg>(bool, float, float)>(some);
    slots.on_drag_at = slots.on_drag_fling =
        make_handler<std::optional<Msg>(bool, float, float, float, float)>(some);
    slots.on_drop = make_handler<std::optional<Msg>(std::uint64_t)>(some);
    slots.on_scroll = make_handler<std::optional<Msg>(float, float)>(some);
    slots.on_scroll_consume =
        make_handler<ScrollUse<Msg>(float, float)>([](float, float) { return ScrollUse<Msg>{}; });
    slots.on_scale = slots.on_rotate =
        make_handler<std::optional<Msg>(GesturePhase, float, float, float)>(some);
    // set_slots(true) reports on_click as set although it was never assigned. The bit count must
    // equal on_long_press_at's value plus one.
    const SlotSet all = slots.set_slots(true);
    EXPECT_EQ(std::popcount(all.bits), static_cast<int>(Slot::on_long_press_at) + 1);
    EXPECT_TRUE(all.has(Slot::on_click));
    EXPECT_FALSE(slots.set_slots(false).has(Slot::on_click));
}

// Worked: root, two children and two grandchildren make 5 views. cursor and repaint_boundary make
// 2 rare records and alpha makes none, so {10, 1} becomes {15, 3}.
TEST(ViewBuilders, CensoCountsViewsAndRareRecords) {
    std::vector<V> kids;
    kids.push_back(V().cursor(Cursor::text));
    kids.push_back(V().children([] {
        std::vector<V> g;
        g.push_back(V().repaint_boundary(1));
        g.push_back(V().alpha(0.5f));
        return g;
    }()));
    const V root = V().children(std::move(kids));
    std::pair<std::size_t, std::size_t> counts{10, 1};
    censo_rec(root, counts);
    EXPECT_EQ(counts, (std::pair<std::size_t, std::size_t>{15, 3})) << "counts add to what was there";
}

}  // namespace
}  // namespace vossmer::compositor
