// Parameter, view, camera and configuration messages at the level of `update`.

#include <florvane-app/start.hpp>
#include <florvane-app/update.hpp>

#include <florvane-core/start_params.hpp>
#include <qelt-config/config.hpp>
#include <suite-testing/temp_env.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-theme-qelt/theme_from_qelt.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "app_testing.hpp"

namespace florvane {
namespace {

using testing::apply;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Params : public ::testing::Test {
  protected:
    Model model() const { return first_model(std::make_unique<vossmer::clipboard::MemClipboard>()); }

    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

// Each case writes its start value into a fresh model and sends one bump, then checks the result.
// Integer slots drop the fraction: 6000 + 0.7 stays 6000, and 100 + 12.9 gives 112. Every slot has
// bounds: 6000 + 30000 stops at 20000, 0 − 3 stays 0, 0.05 − 1 stops at 0.0, and 0.1 + infinity
// stops at 0.5. A NaN change leaves the value as it was.
TEST_F(Params, BumpParamClampsAndTruncates) {
    const struct {
        const char* name;
        ParamSlot slot;
        float start;
        float change;
        float expected;
    } cases[] = {
        {"max_edad + 0.7 truncates", ParamSlot::MaxEdad, 6000.0f, 0.7f, 6000.0f},
        {"max_edad + 30000", ParamSlot::MaxEdad, 6000.0f, 30000.0f, 20000.0f},
        {"max_edad NaN", ParamSlot::MaxEdad, 6000.0f, kNaN, 6000.0f},
        {"season_period - 3 from 0", ParamSlot::SeasonPeriod, 0.0f, -3.0f, 0.0f},
        {"season_period + 12.9", ParamSlot::SeasonPeriod, 100.0f, 12.9f, 112.0f},
        {"climb_cost", ParamSlot::ClimbCost, 0.1f, 0.15f, 0.25f},
        {"climb_cost ceiling", ParamSlot::ClimbCost, 0.1f, std::numeric_limits<float>::infinity(), 0.5f},
        {"regrowth floor", ParamSlot::RegrowthRate, 0.05f, -1.0f, 0.0f},
        {"fight_damage NaN", ParamSlot::FightDamage, 5.0f, kNaN, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = model();
        // The slot's row says whether the value is stored as a whole number or a float, and holds
        // a member pointer to the matching field. The start value goes through that pointer, so
        // the loop below works for either kind.
        const ParamSlotInfo& row = info(c.slot);
        if (row.integer())
            m.sim.params.*row.whole = static_cast<std::uint32_t>(c.start);
        else
            m.sim.params.*row.real = c.start;
        const SimParams before = m.sim.params;
        m = apply(std::move(m), msg::BumpParam{c.slot, c.change});
        EXPECT_FLOAT_EQ(param_value(m.sim.params, c.slot), c.expected);
        // The copy gets the bumped slot's old value back, so the comparison after it fails if the
        // bump changed any other parameter.
        SimParams others = m.sim.params;  // nothing else moved
        if (row.integer())
            others.*row.whole = before.*row.whole;
        else
            others.*row.real = before.*row.real;
        EXPECT_EQ(others, before);
    }
    Model m = model();
    EXPECT_EQ(m.sim.params.max_edad, 6000u);  // the start value the first case assumes
    const SimParams before = m.sim.params;
    // A slot made from the raw number 25 changes nothing at all.
    m = apply(std::move(m), msg::BumpParam{static_cast<ParamSlot>(25), 1.0f});
    EXPECT_EQ(m.sim.params, before);
}

TEST_F(Params, ReliefWeightsAndTheirSync) {
    Model m = model();
    // This snapshot of the simulation's relief shows that, while sync is off, bumping the view's
    // weights leaves the physics alone.
    const std::array<float, 5> physics = m.sim.params.relieve;
    m = apply(std::move(m), msg::BumpZWeight{4, 1.0f});
    EXPECT_EQ(m.plan_view.weights.degradacion, 2.0f);
    EXPECT_EQ(m.sim.params.relieve, physics);  // not synced
    // A NaN change at index 0 and a bump at index 5 both leave the view weights unchanged; materia
    // is still 0.02 afterwards.
    m = apply(std::move(m), msg::BumpZWeight{0, kNaN});
    m = apply(std::move(m), msg::BumpZWeight{5, 1.0f});
    EXPECT_EQ(m.plan_view.weights.materia, 0.02f);

    // Turning sync on copies the current view weights into the simulation's relief right away. The
    // array below lists them in index order, with poder at index 2 and degradacion at index 4.
    m = apply(std::move(m), msg::ToggleSyncRelieve{});
    const std::array<float, 5> visual{0.02f, -0.075f, 0.4f, 0.0f, 2.0f};
    EXPECT_EQ(m.sim.params.relieve, visual);
    // 0.4 − 5 would be −4.6; the weight stops at −2.0. Because sync is on, the relief entry
    // follows at once.
    m = apply(std::move(m), msg::BumpZWeight{2, -5.0f});
    EXPECT_EQ(m.plan_view.weights.poder, -2.0f);
    EXPECT_EQ(m.sim.params.relieve[2], -2.0f);

    // The second toggle turns sync off. The view weight then moves to −1.0, but the relief stays
    // at −2.0.
    m = apply(std::move(m), msg::ToggleSyncRelieve{});
    m = apply(std::move(m), msg::BumpZWeight{2, 1.0f});
    EXPECT_EQ(m.sim.params.relieve[2], -2.0f);  // off: the physics keep their relief
}

TEST_F(Params, PolicyAndBigFive) {
    Model m = model();
    ASSERT_EQ(m.sim.params.action_policy, ActionPolicy::Fixed);
    ASSERT_EQ(m.sim.params.policy_reeval_period, 0u);
    // Switching to PsiArgmax sets a re-evaluation period of 20 when it was 0. Switching back to
    // Fixed keeps that 20.
    m = apply(std::move(m), msg::TogglePsiPolicy{});
    EXPECT_EQ(m.sim.params.action_policy, ActionPolicy::PsiArgmax);
    EXPECT_EQ(m.sim.params.policy_reeval_period, 20u);
    m = apply(std::move(m), msg::TogglePsiPolicy{});
    EXPECT_EQ(m.sim.params.action_policy, ActionPolicy::Fixed);
    EXPECT_EQ(m.sim.params.policy_reeval_period, 20u);

    ASSERT_FALSE(m.sim.params.big_five);
    // The vector is emptied first, so the check below shows that enabling Big Five rebuilds it:
    // one 0.5 entry for each lemming.
    m.sim.world.lemmings.psi5.clear();
    m = apply(std::move(m), msg::ToggleBigFive{});
    EXPECT_TRUE(m.sim.params.big_five);
    ASSERT_EQ(m.sim.world.lemmings.psi5.size(), m.sim.world.lemmings.size());
    EXPECT_EQ(m.sim.world.lemmings.psi5.front(), 0.5f);
    // The value is marked 0.9 to show that disabling Big Five leaves the stored values as they
    // are.
    m.sim.world.lemmings.psi5.front() = 0.9f;
    m = apply(std::move(m), msg::ToggleBigFive{});
    EXPECT_FALSE(m.sim.params.big_five);
    EXPECT_EQ(m.sim.world.lemmings.psi5.front(), 0.9f);
}

TEST_F(Params, RenderOptions) {
    Model m = model();
    // The first cycle from the start mode gives Materia. Each later step moves one entry along the
    // list.
    const RenderMode cycle[] = {
        render_mode::Heatmap{RenderLayer::Materia},
        render_mode::Heatmap{RenderLayer::Psique},
        render_mode::Heatmap{RenderLayer::Poder},
        render_mode::Heatmap{RenderLayer::Oro},
        render_mode::Heatmap{RenderLayer::Degradacion},
        render_mode::Tribus{},
        render_mode::Compuesto{},
    };
    for (const RenderMode& expected : cycle) {
        m = apply(std::move(m), msg::CycleRenderMode{});
        EXPECT_EQ(m.plan_view.plan_config.mode, expected);
        if (std::holds_alternative<render_mode::Tribus>(expected)) {
            // Entering Tribus fills the clusters with one entry per lemming.
            EXPECT_EQ(m.sim.clusters.size(), m.sim.world.lemmings.size());
        }
    }

    // Andina turns terraces on at 3 levels and back off at 0. The trails and texture toggles each
    // start off.
    m = apply(std::move(m), msg::ToggleAndina{});
    EXPECT_EQ(m.plan_view.plan_config.terrace_levels, 3u);
    m = apply(std::move(m), msg::ToggleAndina{});
    EXPECT_EQ(m.plan_view.plan_config.terrace_levels, 0u);
    m = apply(std::move(m), msg::ToggleTrails{});
    EXPECT_TRUE(m.plan_view.show_trails);
    m = apply(std::move(m), msg::ToggleTexture{});
    EXPECT_TRUE(m.plan_view.plan_config.texture);
}

TEST_F(Params, SidePanelTabsAndScroll) {
    Model m = model();
    // Each scroll unit moves the panel by 28 px: 2 units give 56. The offset cannot go below 0,
    // and on tab 0 it cannot go above 1700.
    m = apply(std::move(m), msg::ScrollPanel{-3.0f});
    EXPECT_EQ(m.panel_scroll, 0.0f);
    m = apply(std::move(m), msg::ScrollPanel{2.0f});
    EXPECT_EQ(m.panel_scroll, 56.0f);
    m = apply(std::move(m), msg::ScrollPanel{kNaN});
    EXPECT_EQ(m.panel_scroll, 56.0f);
    m = apply(std::move(m), msg::ScrollPanel{1000.0f});
    EXPECT_EQ(m.panel_scroll, 1700.0f);

    // The highest scroll offset for each tab, in tab order. Selecting any tab also resets the
    // scroll to 0.
    const float limits[] = {1700.0f, 1000.0f, 900.0f, 2280.0f, 500.0f};
    for (std::uint8_t tab = 0; tab < 5; ++tab) {
        SCOPED_TRACE(tab);
        m = apply(std::move(m), msg::SelectPanelTab{tab});
        EXPECT_EQ(m.panel_tab, tab);
        EXPECT_EQ(m.panel_scroll, 0.0f);
        m = apply(std::move(m), msg::ScrollPanel{1000.0f});
        EXPECT_EQ(m.panel_scroll, limits[tab]);
    }
}

TEST_F(Params, TwoDimensionalCamera) {
    Model m = model();
    m = apply(std::move(m), msg::PanCamera{30.0f, -10.0f});
    EXPECT_TRUE(m.interacted);
    // A NaN component is ignored and the other one still applies: the pan's y goes from −10 + 5 to
    // −5, while x stays at 30.
    m = apply(std::move(m), msg::PanCamera{kNaN, 5.0f});
    EXPECT_EQ(m.pan, std::make_pair(30.0f, -5.0f));

    // The flag is cleared here so the next check shows that a zoom sets it too.
    m.interacted = false;
    m = apply(std::move(m), msg::ZoomCamera{1.0f});
    EXPECT_TRUE(m.interacted);
    EXPECT_FLOAT_EQ(m.plan_view.proj.scale, 3.3f);
    m = apply(std::move(m), msg::ZoomCamera{kNaN});
    EXPECT_FLOAT_EQ(m.plan_view.proj.scale, 3.3f);
    m = apply(std::move(m), msg::ZoomCamera{100.0f});
    // The 2D scale stays between 0.4 and 16, and zooming never changes z_scale from 0.55.
    EXPECT_EQ(m.plan_view.proj.scale, 16.0f);
    m = apply(std::move(m), msg::ZoomCamera{-100.0f});
    EXPECT_EQ(m.plan_view.proj.scale, 0.4f);
    EXPECT_EQ(m.plan_view.proj.z_scale, 0.55f);

    // The flag is cleared here to show that a reset leaves it false.
    m.interacted = false;
    m = apply(std::move(m), msg::ResetCamera{});
    EXPECT_EQ(m.pan, std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(m.plan_view.proj, IsoProjector(3.0f, 0.55f));
    EXPECT_FALSE(m.interacted);
}

// Finite changes whose sum is not finite: the pan stays finite and bounded,
// and a change back moves it at once.
TEST_F(Params, PanStaysFinite) {
    const float big = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        float dx, dy;
        std::pair<float, float> pan;
    };
    // Adding the largest float twice would overflow. Each pan component is kept within ±1e6
    // instead, so a change of exactly −1e6 brings it back to 0.
    for (const Case& c : {Case{"right", big, 0.0f, {1.0e6f, 0.0f}}, Case{"up", 0.0f, -big, {0.0f, -1.0e6f}},
                          Case{"both", -big, big, {-1.0e6f, 1.0e6f}}}) {
        SCOPED_TRACE(c.name);
        Model m = model();
        m = apply(std::move(m), msg::PanCamera{c.dx, c.dy});
        m = apply(std::move(m), msg::PanCamera{c.dx, c.dy});
        EXPECT_EQ(m.pan, c.pan);
        m = apply(std::move(m), msg::PanCamera{-c.pan.first, -c.pan.second});
        EXPECT_EQ(m.pan, std::make_pair(0.0f, 0.0f));
    }
}

TEST_F(Params, ThreeDimensionalCamera) {
    Model m = model();
    const float yaw = m.cam_yaw;
    // Orbit turns by 0.008 per unit. 10 units take 0.08 off the yaw. The pitch stops at 1.45
    // whatever the size of the push.
    m = apply(std::move(m), msg::Orbit3d{10.0f, 100000.0f});
    EXPECT_FLOAT_EQ(m.cam_yaw, yaw - 0.08f);
    EXPECT_EQ(m.cam_pitch, 1.45f);
    m = apply(std::move(m), msg::Orbit3d{kNaN, kNaN});
    EXPECT_FLOAT_EQ(m.cam_yaw, yaw - 0.08f);
    EXPECT_EQ(m.cam_pitch, 1.45f);
    // Moving by −1000 adds 8 to the yaw. Moving by −50 takes the pitch from 1.45 down by 0.4, to
    // 1.05.
    m = apply(std::move(m), msg::Orbit3d{-1000.0f, -50.0f});
    EXPECT_FLOAT_EQ(m.cam_yaw, yaw - 0.08f + 8.0f);  // not wrapped
    EXPECT_FLOAT_EQ(m.cam_pitch, 1.05f);

    const float distance = m.cam_distance;
    m = apply(std::move(m), msg::Zoom3d{50.0f});
    // A Zoom3d of 50 multiplies the distance by 1.5. Repeated zooms stop at 720 going out and at
    // 96 going in.
    EXPECT_FLOAT_EQ(m.cam_distance, distance * 1.5f);
    m = apply(std::move(m), msg::Zoom3d{kNaN});
    EXPECT_FLOAT_EQ(m.cam_distance, distance * 1.5f);
    for (int i = 0; i < 10; ++i)
        m = apply(std::move(m), msg::Zoom3d{50.0f});
    EXPECT_EQ(m.cam_distance, 720.0f);
    for (int i = 0; i < 10; ++i)
        m = apply(std::move(m), msg::Zoom3d{-50.0f});
    EXPECT_EQ(m.cam_distance, 96.0f);
}

TEST_F(Params, ConfigChangedThemeAndLocale) {
    const std::string locale = tresk::current_locale();
    const struct {
        const char* name;
        std::string theme;
        std::string lang;
        bool theme_changes;
        std::string expected_locale;
    } cases[] = {
        {"another theme", "light", locale, true, locale},
        {"an unknown theme", "no-such-theme", locale, false, locale},
        {"en-US", "", "en-US", false, "en-US"},
        {"an unknown locale", "", "xx-QQ", false, locale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The locale is global and an earlier case sets en-US, so each case resets it before
        // building its model.
        ASSERT_TRUE(tresk::set_locale(locale));
        Model m = model();
        const vossmer::theme::Theme before = m.theme;
        qelt::QeltConfig config;
        // An empty theme leaves the variant unset. The expected theme is worked out from the
        // model's current theme with the same function update uses, so an unknown variant gives
        // back the theme unchanged.
        if (!c.theme.empty()) config.theme_variant = c.theme;
        config.lang = c.lang;
        const vossmer::theme::Theme expected = vossmer::theme::theme_from_qelt(config, before);
        m = apply(std::move(m), msg::ConfigChanged{Box(config)});
        EXPECT_EQ(m.theme, expected);
        EXPECT_EQ(m.theme != before, c.theme_changes);
        EXPECT_EQ(tresk::current_locale(), c.expected_locale);
    }
    // This puts the starting locale back for the tests that run later.
    ASSERT_TRUE(tresk::set_locale(locale));
}

}  // namespace
}  // namespace florvane
