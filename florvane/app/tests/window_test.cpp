// The map panes' pointer handlers, the bars and the composition of the main
// window and its overlay.

#include "app_testing.hpp"

#include <florvane-app/florvane.hpp>
#include <florvane-app/panes.hpp>
#include <florvane-app/start.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-compositor-testing/laid.hpp>
#include <vossmer-motion/animate.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace florvane {
namespace {

using std::chrono::steady_clock;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Model model() {
    return first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
}

// The first node in depth-first order whose click message is set.
const AppView* first_clickable(const AppView& view) {
    if (view.click_message) return &view;
    for (const AppView& child : view.child_views)
        if (const AppView* found = first_clickable(child)) return found;
    return nullptr;
}

bool any_text(const AppView& view, const std::string& text) {
    if (view.attrs.text && std::string(view.attrs.text->text) == text) return true;
    for (const AppView& child : view.child_views)
        if (any_text(child, text)) return true;
    return false;
}

TEST(MapHandlers, PressTable) {
    // sin 30° exactly, so that the map's edges fall on exact plan points.
    IsoProjector proj{3.0f, 0.55f};
    proj.sin_a = 0.5f;
    struct Case {
        const char* name;
        MapPress press;
        float x, y, w, h;
        std::optional<Msg> expected;
    };
    // With w = h = 0 and no pan, (x, y) is the plan point.
    const Case cases[] = {
        {"plan point (0, 30) at scale 3", {proj, nullptr, {}, {}, {}}, 0, 30, 0, 0, msg::CanvasClick{10, 10}},
        {"node centre with no pan is the bounds' centre",
         {proj, nullptr, {0.0f, 30.0f}, {}, {}},
         50,
         40,
         100,
         80,
         msg::CanvasClick{10, 10}},
        {"pan moves the plan point",
         {proj, nullptr, {}, {5.0f, -30.0f}, {}},
         5,
         0,
         0,
         0,
         msg::CanvasClick{10, 10}},
        {"grid 239 is on the map", {proj, nullptr, {}, {}, {}}, 0, 717.0f, 0, 0, msg::CanvasClick{239, 239}},
        {"grid 239.5 is not", {proj, nullptr, {}, {}, {}}, 0, 718.5f, 0, 0, std::nullopt},
        {"negative grid is not", {proj, nullptr, {}, {}, {}}, 0, -3, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Msg> got = map_press(c.press, c.x, c.y, c.w, c.h);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        const auto& click = std::get<msg::CanvasClick>(*got);
        const auto& want = std::get<msg::CanvasClick>(*c.expected);
        EXPECT_NEAR(click.x, want.x, 1e-3);
        EXPECT_NEAR(click.y, want.y, 1e-3);
    }
}

TEST(MapHandlers, ScaleZeroUsesTheSmallestScale) {
    IsoProjector proj{0.0f, 0.55f};
    const std::optional<Msg> got = map_press({proj, nullptr, {}, {}, {}}, 0, 1e-6f, 0, 0);
    ASSERT_TRUE(got);
    const auto& click = std::get<msg::CanvasClick>(*got);
    const float v = 1e-6f / (kMinScale * proj.sin_a);
    EXPECT_FLOAT_EQ(click.x, v * 0.5f);
    EXPECT_FLOAT_EQ(click.y, v * 0.5f);
}

TEST(MapHandlers, PressDecidesWhatTheDragDoes) {
    const IsoProjector proj{3.0f, 0.55f};
    struct Case {
        const char* name;
        std::optional<std::pair<float, float>> anchor;
        float press_x;
        bool moves_concept;
    };
    const Case cases[] = {
        {"30 plan pixels from the anchor", std::pair{100.0f, 200.0f}, 130.0f, true},
        {"31 plan pixels from the anchor", std::pair{100.0f, 200.0f}, 131.0f, false},
        {"no selection", std::nullopt, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<bool>(!c.moves_concept);  // the press overwrites it
        (void)map_press({proj, cell, {}, {}, c.anchor}, c.press_x, 200.0f, 0, 0);
        EXPECT_EQ(*cell, c.moves_concept);
        const std::optional<Msg> got = map_drag({proj, cell}, false, 6.0f, 3.0f);
        ASSERT_TRUE(got);
        if (c.moves_concept) {
            const auto& move = std::get<msg::DragConcepto>(*got);
            const float u = 6.0f / (3.0f * proj.cos_a), v = 3.0f / (3.0f * proj.sin_a);
            EXPECT_FLOAT_EQ(move.dx, (u + v) * 0.5f);
            EXPECT_FLOAT_EQ(move.dy, (v - u) * 0.5f);
        } else {
            EXPECT_EQ(*got, Msg(msg::PanCamera{6.0f, 3.0f}));
        }
    }
}

TEST(MapHandlers, EndsZeroMovementsNaNAndWheels) {
    const IsoProjector proj{3.0f, 0.55f};
    for (const bool on_concept : {false, true}) {
        SCOPED_TRACE(on_concept ? "moving a concept" : "panning");
        const MapDrag drag{proj, std::make_shared<bool>(on_concept)};
        EXPECT_FALSE(map_drag(drag, true, 5.0f, 5.0f));
        EXPECT_FALSE(map_drag(drag, false, 0.0f, 0.0f));
        EXPECT_TRUE(map_drag(drag, false, kNaN, 0.0f));
        EXPECT_TRUE(map_drag(drag, false, 0.0f, kNaN));
    }
    EXPECT_EQ(map_wheel(0.0f, -1.0f), std::optional<Msg>(msg::ZoomCamera{-1.0f}));
    EXPECT_FALSE(map_wheel(2.0f, 0.0f));
    EXPECT_EQ(wheel_3d(0.0f, 2.0f), std::optional<Msg>(msg::Zoom3d{2.0f}));
    EXPECT_FALSE(wheel_3d(2.0f, 0.0f));
    EXPECT_EQ(drag_3d(false, 4.0f, -2.0f), std::optional<Msg>(msg::Orbit3d{4.0f, -2.0f}));
    EXPECT_FALSE(drag_3d(true, 0.0f, 0.0f));
}

TEST(MapHandlers, AnchorIsTheSelectedLiveConcept) {
    Model m = model();
    ASSERT_FALSE(m.sim.world.conceptos.items.empty());
    EXPECT_FALSE(map_press_record(m).anchor);
    m.selected = m.sim.world.conceptos.items.size();
    EXPECT_FALSE(map_press_record(m).anchor);
    m.selected = 0;
    const Concepto& c = m.sim.world.conceptos.items[0];
    const IsoProjector& p = m.plan_view.proj;
    const MapPress record = map_press_record(m);
    ASSERT_TRUE(record.anchor);
    EXPECT_FLOAT_EQ(record.anchor->first, p.scale * p.cos_a * (c.pos_x - c.pos_y));
    EXPECT_FLOAT_EQ(record.anchor->second, p.scale * p.sin_a * (c.pos_x + c.pos_y));
    EXPECT_NE(record.drag_on_concept, map_press_record(m).drag_on_concept);  // fresh at each build
}

// The press handler projects and unprojects through the projector the plan is
// drawn with: the anchor is the drawn base point bit for bit, and a press on
// that point is on the concept and maps back through the same inverse.
TEST(MapHandlers, PressAndDrawingShareTheProjector) {
    struct Case {
        float x, y, scale;
    };
    const Case cases[] = {{17.3f, 201.9f, 3.0f}, {45.45f, 12.12f, 3.3f}, {200.5f, 0.25f, 3.3f},
                          {3.7f, 88.1f, 3.3f},   {17.3f, 201.9f, 0.4f},  {120.0f, 119.5f, 16.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ") at scale " << c.scale);
        Model m = model();
        m.sim.world.conceptos.items[0].pos_x = c.x;
        m.sim.world.conceptos.items[0].pos_y = c.y;
        m.plan_view.proj.scale = c.scale;
        m.selected = 0;
        const PlanPoint drawn = m.plan_view.proj.project(c.x, c.y, 0.0f);
        MapPress record = map_press_record(m);
        ASSERT_TRUE(record.anchor);
        EXPECT_EQ(*record.anchor, std::pair(drawn.x, drawn.y));

        // Through a 0 × 0 node, no pan and bounds centred on 0, the press is at the plan point.
        record.bounds_centre = {0.0f, 0.0f};
        record.pan = {0.0f, 0.0f};
        const std::optional<Msg> got = map_press(record, drawn.x, drawn.y, 0.0f, 0.0f);
        EXPECT_TRUE(*record.drag_on_concept);
        ASSERT_TRUE(got);
        const GridPoint back = m.plan_view.proj.unproject(drawn.x, drawn.y);
        EXPECT_EQ(*got, Msg(msg::CanvasClick{back.x, back.y}));
    }
}

TEST(Bars, StatusTextAndRunningFlag) {
    Model m = model();
    m.sim.epoch = 2;
    m.sim.ticks = 5678;
    m.sim.world.lemmings.x.resize(1234);
    EXPECT_EQ(status_text(m), "240×240  ·  pob 1234  ·  epoch 2  ·  tick 5678");

    const std::string before = tresk::current_locale();
    struct Case {
        const char* locale;
        bool running;
        const char* text;
    };
    const Case cases[] = {{"es-PE", true, "● corriendo"},
                          {"es-PE", false, "‖ en pausa"},
                          {"en-US", true, "● running"},
                          {"en-US", false, "‖ paused"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.running ? " running" : " paused"));
        ASSERT_TRUE(tresk::set_locale(c.locale));
        m.sim.running = c.running;
        const AppView bar = status_bar(m, m.theme);
        ASSERT_EQ(bar.child_views.size(), 2u);
        EXPECT_TRUE(any_text(bar.child_views[1], c.text));
    }
    (void)tresk::set_locale(before);
}

TEST(Bars, CloseButtonDismissesTheOnboarding) {
    const Model m = model();
    const AppView bar = onboarding_bar(m.theme);
    ASSERT_EQ(bar.child_views.size(), 2u);
    EXPECT_TRUE(any_text(bar.child_views[1], "✕"));
    const AppView* button = first_clickable(bar);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(*button->click_message, Msg{msg::DismissOnboarding{}});
}

// Every line of both bars sits in the middle of its bar, not at its top.
TEST(Bars, TextsAreVerticallyCentred) {
    const Model m = model();
    struct Case {
        const char* name;
        AppView bar;
        float height;
    };
    Case cases[] = {{"status", status_bar(m, m.theme), 34.0f},
                    {"onboarding", onboarding_bar(m.theme), 30.0f}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vossmer::compositor::testing::Laid<Msg> laid(std::move(c.bar), 1120.0f, c.height,
                                                           vossmer::compositor::testing::Texts::measured);
        std::size_t texts = 0;
        for (std::size_t i = 1; i < laid.size(); ++i) {
            if (!laid.node(i).text) continue;
            ++texts;
            SCOPED_TRACE(laid.node(i).text->text);
            const vossmer::compositor::Rect r = laid.rect(i);
            EXPECT_NEAR(r.y + r.h * 0.5f, c.height * 0.5f, 0.5f);
            // A start- or end-aligned text is drawn from the top of its box:
            // the box must be the line's, not the bar's.
            if (laid.node(i).text->align != vossmer::text::TextAlignment::Center) {
                EXPECT_LT(r.h, c.height);
            }
        }
        EXPECT_EQ(texts, 2u);
    }
}

TEST(Window, ColumnRowsAndMapPane) {
    Model m = model();
    const std::size_t first_rows = Florvane::view(m).child_views.size();
    m.interacted = true;
    const AppView after = Florvane::view(m);
    // The titles row, the status bar, the onboarding bar and the main row; the
    // onboarding bar goes with the first interaction.
    EXPECT_EQ(first_rows, 4u);
    EXPECT_EQ(after.child_views.size(), 3u);
    EXPECT_TRUE(after.rare && after.rare->input.on_right_click_at);
    EXPECT_EQ((*after.rare->input.on_right_click_at)(300.0f, 40.0f, 1120.0f, 720.0f),
              std::optional<Msg>(msg::OpenEditMenu{300.0f, 40.0f}));

    // The map pane is the main row's first child: the 2D pane carries the
    // press handler, the 3D pane's child a GPU painter.
    const AppView& pane_2d = after.child_views.back().child_views.at(0);
    ASSERT_TRUE(pane_2d.rare);
    EXPECT_TRUE(pane_2d.rare->input.on_click_at);
    EXPECT_TRUE(pane_2d.rare->drag_payload);
    EXPECT_TRUE(pane_2d.attrs.clip);
    m.mode_3d = true;
    const AppView in_3d = Florvane::view(m);
    const AppView& pane_3d = in_3d.child_views.back().child_views.at(0);
    EXPECT_FALSE(pane_3d.rare && pane_3d.rare->input.on_click_at);
    ASSERT_TRUE(pane_3d.child_views.at(0).rare);
    EXPECT_TRUE(pane_3d.child_views.at(0).rare->gpu_painter);
}

// At start the map pane fills what the titles row (30), the status bar (34),
// the onboarding bar (30) and the 240 px side panel leave of 1120 × 720.
TEST(Window, MapPaneAtStartIs880By626) {
    const Model m = model();
    const vossmer::compositor::testing::Laid<Msg> laid(Florvane::view(m), 1120.0f, 720.0f,
                                                       vossmer::compositor::testing::Texts::measured);
    std::optional<std::size_t> pane;
    for (std::size_t i = 0; i < laid.size() && !pane; ++i)
        if (laid.node(i).rare().drag_payload) pane = i;
    ASSERT_TRUE(pane);
    const vossmer::compositor::Rect r = laid.rect(*pane);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.y, 94.0f);
    EXPECT_FLOAT_EQ(r.w, 880.0f);
    EXPECT_FLOAT_EQ(r.h, 626.0f);
}

TEST(Window, ToastsAreAnOverLayerUntilTheyExpire) {
    Model m = model();
    const auto now = steady_clock::now();
    m.toast_clock = std::make_shared<testing::StillClock>(now);
    const std::size_t column_rows = Florvane::view(m).child_views.size();

    vossmer::controls::Toast toast;
    toast.message = "guardado";
    toast.id = 7;
    toast.expires_at = now;  // expires now: not shown
    m.toasts.push_back(toast);
    EXPECT_EQ(Florvane::view(m).child_views.size(), column_rows);

    m.toasts.back().expires_at = now + std::chrono::seconds(1);
    const AppView root = Florvane::view(m);
    ASSERT_EQ(root.child_views.size(), 2u);
    EXPECT_EQ(root.child_views[0].child_views.size(), column_rows);
    const AppView& layer = root.child_views[1];
    EXPECT_TRUE(layer.attrs.over_layer);
    const AppView* card = first_clickable(layer);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(*card->click_message, Msg{msg::DismissToast{7}});
}

// The overlay as the runtime builds it for a window of width × height.
AppView overlay_in(const Model& m, float width, float height) {
    const auto build = [&] { return Florvane::view_overlay(m).value_or(AppView()); };
    return vossmer::ui::expand_layout_builders(build(), build, width, height,
                                               vossmer::compositor::testing::Laid<Msg>::typesetter());
}

TEST(Window, OverlayIsTheEditMenuWhenOpen) {
    Model m = model();
    EXPECT_FALSE(Florvane::view_overlay(m));
    m.menubar_open = 0;
    m.edit_menu_at = std::pair{200.0f, 100.0f};
    EXPECT_TRUE(any_text(overlay_in(m, 1120.0f, 720.0f), "Seleccionar todo"));
}

// The edit menu opens at the pointer where the window has room for it, and is
// kept inside the window's current size where it has not.
TEST(Window, EditMenuOpensAtThePointerInsideTheWindow) {
    Model m = model();
    struct Case {
        const char* name;
        float width, height;
        std::pair<float, float> at;
        float x, y;
    };
    // The panel is 252 wide and 4 px from the window's edges at least; the
    // edit menu's title, rows and separators make it 286 high.
    const Case cases[] = {
        {"room at 1120 × 720", 1120, 720, {200, 100}, 200, 100},
        {"room at 800 × 500", 800, 500, {500, 200}, 500, 200},
        {"corner of 800 × 500", 800, 500, {790, 490}, 800 - 252 - 4, 500 - 286 - 4},
        {"corner of 1600 × 900", 1600, 900, {1590, 890}, 1600 - 252 - 4, 900 - 286 - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.edit_menu_at = c.at;
        const vossmer::compositor::testing::Laid<Msg> laid(overlay_in(m, c.width, c.height), c.width,
                                                           c.height);
        std::optional<vossmer::compositor::Rect> panel;
        for (std::size_t i = 0; i < laid.size() && !panel; ++i)
            if (laid.node(i).clip) panel = laid.rect(i);
        ASSERT_TRUE(panel);
        EXPECT_FLOAT_EQ(panel->x, c.x);
        EXPECT_FLOAT_EQ(panel->y, c.y);
    }
}

}  // namespace
}  // namespace florvane
