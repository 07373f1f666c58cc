// The panel frame: its size, clipping and wheel, the head with the tab row,
// which content each tab shows and how it enters, and scrolling.
#include <florvane-app/panel.hpp>

#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "panel_testing.hpp"

namespace florvane {
namespace {

using namespace florvane::testing;
using vossmer::layout::Dimension;

// Fixture that lays out the whole side panel from one shared Model. SetUp puts the tab, the scroll
// and the running flag back for each test. stats_ and psi_ stay at their defaults.
class PanelFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { model_ = new Model(panel_model()); }
    static void TearDownTestSuite() {
        delete model_;
        model_ = nullptr;
    }
    static Model& model() { return *model_; }
    void SetUp() override {
        model().panel_tab = 0;
        model().panel_scroll = 0;
        model().sim.running = true;
    }
    std::unique_ptr<Laid> panel(float height = 640.0f) const {
        // Lays out the side panel at kPanelWidth and the given height, 640 by default.
        return lay(side_panel(model(), stats_, psi_, model().theme), kPanelWidth, height);
    }

    WorldStats stats_{};
    PsiMetrics psi_{};

  private:
    static inline Model* model_ = nullptr;
};

// Node 1 is the panel frame: 240×640 at the origin, clipped, with the panel background. A wheel
// movement that is only horizontal (6, 0) still sends ScrollPanel with a vertical change of 0, so
// every wheel movement scrolls.
TEST_F(PanelFrame, FixedWidthClippedAndScrolledByEveryWheelMovement) {
    const auto laid = panel();
    EXPECT_EQ(laid->rect(1), (vossmer::compositor::Rect{0, 0, 240, 640}));
    EXPECT_TRUE(laid->node(1).clip);
    EXPECT_EQ(laid->node(1).background, vossmer::to_raster(model().theme.panel));
    // Over a row with no wheel handler of its own the movement reaches the panel.
    EXPECT_EQ(wheel(*laid, 120, 300, 6, 0), std::vector<Msg>{Msg(msg::ScrollPanel{0})});
    EXPECT_EQ(wheel(*laid, 120, 300, 0, -40), std::vector<Msg>{Msg(msg::ScrollPanel{-40})});
    // The scrolled column: padding 14, its rows 212 wide.
    EXPECT_EQ(laid->rect(2).x, 0);
    // The 14 px padding on each side leaves 240 − 2·14 = 212 for each row.
    EXPECT_EQ(laid->rect(3), (vossmer::compositor::Rect{14, 14, 212, 18}));
}

// For each current tab, all five labels are checked. Only the current one carries "▸ ".
TEST_F(PanelFrame, TabRowMarksTheCurrentTabAndSelectsEach) {
    const std::array<const char*, 5> plain{"Mundo", "Conceptos", "ψ", "Lab", "Vista"};
    for (std::uint8_t current = 0; current < 5; ++current) {
        SCOPED_TRACE(plain[current]);
        model().panel_tab = current;
        const auto laid = panel();
        for (std::uint8_t i = 0; i < 5; ++i) {
            const std::string label = i == current ? std::string("▸ ") + plain[i] : std::string(plain[i]);
            const std::size_t button = find_text(*laid, label);
            // The node just before the button is taken as its entry. It must be clipped and must
            // lie within 14 to 226 px (240 − 14).
            const std::size_t entry = button - 1;
            const auto r = laid->rect(entry);
            EXPECT_TRUE(laid->node(entry).clip);
            EXPECT_GE(r.x, 14.0f);
            EXPECT_LE(r.x + r.w, 226.0f);
            EXPECT_EQ(r.h, 26.0f);
            EXPECT_EQ(laid->rect(button), r);
            // The label reads in one line inside its button's side padding.
            const auto& text = *laid->node(button).text;
            EXPECT_GE(text.size, 11.0f);
            const auto layout =
                Laid::typesetter().layout(label, text.size, r.w - 2 * 3.0f, text.align, text.line_height,
                                          false, std::nullopt, text.weight, false, false, 0.0f, 0.0f);
            EXPECT_EQ(layout.lines().size(), 1u) << label;
            EXPECT_LE(layout.width(), r.w - 2 * 3.0f) << label;
            // Pressing the middle of a button selects its tab, including the tab already shown.
            EXPECT_EQ(press_at(*laid, r.x + r.w / 2, r.y + r.h / 2), Msg(msg::SelectPanelTab{i}));
        }
    }
}

TEST_F(PanelFrame, PlayPauseFollowsTheRunningFlag) {
    EXPECT_EQ(press(*panel(), find_text(*panel(), "‖  Pausar")), Msg(msg::TogglePlay{}));
    // When not running, the play button reads "▶  Reanudar" and sends the same TogglePlay message
    // as "‖  Pausar".
    model().sim.running = false;
    const auto laid = panel();
    EXPECT_FALSE(shows(*laid, "‖  Pausar"));
    EXPECT_EQ(press(*laid, find_text(*laid, "▶  Reanudar")), Msg(msg::TogglePlay{}));
    EXPECT_EQ(press(*laid, find_text(*laid, "↻  Re-sembrar mundo")), Msg(msg::Reseed{}));
}

// Only the current tab's content is laid out. Tab 7 is out of range and shows Mundo. Exactly one
// node enters with the 320 ms animation. It is keyed by the tab's plain label, so a tab change
// replays the entry, and it slides in from 24 px below.
TEST_F(PanelFrame, EachTabShowsItsContentEnteringUnderItsLabel) {
    struct Case {
        std::uint8_t tab;
        const char* label;
        const char* first_row;  // the tab's first section title
    };
    const std::vector<Case> cases{
        {0, "Mundo", "[ MÉTRICAS ]"},  {1, "Conceptos", "[ CONCEPTOS ]"}, {2, "ψ", "[ DIVERSIDAD ψ ]"},
        {3, "Lab", "[ HOMEOSTASIS ]"}, {4, "Vista", "[ DIMENSIÓN ]"},     {7, "Mundo", "[ MÉTRICAS ]"},
    };
    const std::array<const char*, 5> firsts{"[ MÉTRICAS ]", "[ CONCEPTOS ]", "[ DIVERSIDAD ψ ]",
                                            "[ HOMEOSTASIS ]", "[ DIMENSIÓN ]"};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tab));
        model().panel_tab = c.tab;
        // A tall panel lays out the whole content of the tab.
        const auto laid = panel(4000.0f);
        for (const char* first : firsts)
            EXPECT_EQ(shows(*laid, first), std::string(first) == c.first_row);
        std::size_t animated = 0;
        for (std::size_t i = 0; i < laid->size(); ++i) {
            const auto& anim = laid->node(i).rare().anim;
            if (!anim || anim->duration != std::chrono::milliseconds(320)) continue;
            ++animated;
            EXPECT_EQ(anim->key, key_of(c.label));
            EXPECT_TRUE(anim->enter);
            EXPECT_EQ(anim->enter_from, vossmer::raster::Affine::translate(0, 24));
        }
        EXPECT_EQ(animated, 1u);
    }
}

TEST_F(PanelFrame, ScrollingMovesTheHeadAwayAndClipsItsControls) {
    // With the panel 100 px down and scrolled by 150, its first row lands at 100 − 150 = −50.
    model().panel_scroll = 150.0f;
    // The panel 100 pixels below the window's top: what scrolled above its
    // top edge can neither be seen nor pressed.
    PanelView holder;
    holder.attrs.style.padding.top = Dimension::length(100.0f);
    holder.attrs.style.size = {Dimension::length(kPanelWidth), Dimension::length(740.0f)};
    std::vector<PanelView> child;
    child.push_back(side_panel(model(), stats_, psi_, model().theme));
    const auto laid = lay(std::move(holder).children(std::move(child)), kPanelWidth, 740.0f);
    EXPECT_EQ(laid->rect(3).y, 100.0f - 150.0f);
    const auto pause = laid->rect(find_text(*laid, "‖  Pausar"));
    ASSERT_LT(pause.y + pause.h, 100.0f);
    // The whole band above the panel's top is probed every 2 px down and every 4 px across.
    // Clipping must leave no press target there.
    for (float y = 0.0f; y < 100.0f; y += 2.0f)
        for (float x = 0.0f; x < kPanelWidth; x += 4.0f)
            ASSERT_EQ(vossmer::compositor::hit::hit_test_pred(laid->mounted().nodes, laid->layout(),
                                                              HitQuery::any_press, x, y),
                      std::nullopt)
                << x << ", " << y;
}

}  // namespace
}  // namespace florvane
