/*
 * Drives update with menubar, edit-menu, onboarding and toast messages, starting each time from
 * quiet_model so that no plan job starts. A Recorder handle is used where the effects matter
 * (animation frames, toast dismissals), and AppHandle::detached() where only the returned model is
 * checked. The fixture points XDG_CONFIG_HOME at a temporary folder for each test, so no user
 * configuration is read. Because update takes the model by value and returns it, each step
 * reassigns m.
 */
#include <florvane-app/app_menu.hpp>
#include <florvane-app/jobs.hpp>
#include <florvane-app/push_toast.hpp>
#include <florvane-app/update.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_testing.hpp"
#include "menu_testing.hpp"

namespace florvane {
namespace {

using testing::expect_same_model;
using testing::InstantClock;
using testing::quiet_model;
using testing::Recorder;
using vossmer::controls::Toast;
using vossmer::controls::ToastKind;

class MenuMessages : public ::testing::Test {
  protected:
    // Lives for one test, so each test sees an empty configuration folder.
    suite::testing::TempDir home_{"XDG_CONFIG_HOME"};
};

TEST_F(MenuMessages, OpeningFadesInWithFramesAndClosesTheEditMenu) {
    Recorder recorder;
    Model m = quiet_model();
    m.edit_menu_at = std::pair{5.0f, 6.0f};
    m.menubar_hovered = 3;

    // The two readings bracket the update, so the fade's start can be checked to lie between them
    // without a fixed clock.
    const auto before = vossmer::motion::Clock::now();
    m = update(std::move(m), msg::MenubarOpen{2}, recorder.handle());
    const auto after = vossmer::motion::Clock::now();

    EXPECT_EQ(m.menubar_open, 2u);
    EXPECT_EQ(m.menubar_hovered, -1);
    EXPECT_EQ(m.edit_menu_at, std::nullopt);
    EXPECT_GE(m.menubar_fade.start, before);
    EXPECT_LE(m.menubar_fade.start, after);
    EXPECT_EQ(m.menubar_fade.duration, std::chrono::milliseconds(80));
    EXPECT_EQ(m.menubar_fade.easing, &vossmer::motion::ease_out_cubic);
    EXPECT_EQ(m.menubar_fade.from, 0.0f);
    EXPECT_EQ(m.menubar_fade.to, 1.0f);

    // One frame at once, then about every 16 ms until 112 ms: seven or eight
    // in all; a loaded machine may drop some, never add.
    const auto frames = recorder.wait_for_kind<msg::AnimFrame>(2);
    // Two is the count wait_for_kind waited for. Nine leaves one frame of slack above the eight
    // the comment allows.
    EXPECT_GE(frames.size(), 2u);
    EXPECT_LE(frames.size(), 9u);

    // Closing starts no fade.
    const auto fade = m.menubar_fade;
    m = update(std::move(m), msg::MenubarOpen{std::nullopt}, recorder.handle());
    EXPECT_EQ(m.menubar_open, std::nullopt);
    // The whole fade is compared, so closing leaves start, duration and ends untouched.
    EXPECT_EQ(m.menubar_fade, fade);
}

TEST_F(MenuMessages, NavigationWalksTheOpenMenu) {
    Model m = quiet_model();
    m = update(std::move(m), msg::MenubarNav{1}, AppHandle::detached());
    EXPECT_EQ(m.menubar_hovered, -1) << "no menu open";

    // "Archivo": rows 0, separator 1, 2, 3, 4.
    struct Step {
        std::int64_t from;
        std::int32_t direction;
        std::int64_t to;
    };
    // In "Archivo", -1 means nothing hovered: +1 goes to the first row and -1 to the last row (4).
    // From row 0, +1 skips the separator to 2, and from 2, -1 skips it back to 0. Going past the
    // last row wraps to 0, and going up from 0 wraps to 4.
    for (const Step step : {Step{-1, 1, 0}, Step{-1, -1, 4}, Step{0, 1, 2}, Step{2, -1, 0}, Step{2, 1, 3},
                            Step{4, 1, 0}, Step{0, -1, 4}}) {
        SCOPED_TRACE(::testing::Message() << step.from << " by " << step.direction);
        // Set again on every step, because the previous update returned a model hovering somewhere
        // else.
        m.menubar_open = 0;
        m.menubar_hovered = step.from;
        m = update(std::move(m), msg::MenubarNav{step.direction}, AppHandle::detached());
        EXPECT_EQ(m.menubar_hovered, step.to);
    }
}

TEST_F(MenuMessages, ActivateRunsOnlyAnEnabledHoveredEntry) {
    // Nothing hovered, and "Deshacer" disabled while not renaming: the menu
    // stays open and nothing changes.
    for (const std::int64_t hovered : {std::int64_t{-1}, std::int64_t{0}}) {
        SCOPED_TRACE(hovered);
        Model m = quiet_model();
        // With nothing hovered, any open menu will do (3 here). With row 0 hovered, menu 1 is
        // opened, whose first entry is the disabled "Deshacer".
        m.menubar_open = hovered < 0 ? 3 : 1;
        m.menubar_hovered = hovered;
        // Built separately rather than copied, since a model cannot be copied.
        Model reference = quiet_model();
        reference.menubar_open = m.menubar_open;
        reference.menubar_hovered = hovered;
        m = update(std::move(m), msg::MenubarActivate{}, AppHandle::detached());
        expect_same_model(m, reference);
    }

    // "Ciclar scenario", row 3 of "Archivo" after the separator.
    Model m = quiet_model();
    m.menubar_open = 0;
    m.menubar_hovered = 3;
    // Activating an enabled row runs its command, steps scenario_index from 0 to 1 and closes the
    // menubar.
    m = update(std::move(m), msg::MenubarActivate{}, AppHandle::detached());
    EXPECT_EQ(m.menubar_open, std::nullopt);
    EXPECT_EQ(m.scenario_index, 1u);
}

TEST_F(MenuMessages, CloseMenusAndAnimFrame) {
    Model m = quiet_model();
    m.menubar_open = 1;
    m.menubar_hovered = 2;
    m.edit_menu_at = std::pair{1.0f, 2.0f};
    m.edit_menu_hovered = 3;
    m = update(std::move(m), msg::CloseMenus{}, AppHandle::detached());
    EXPECT_EQ(m.menubar_open, std::nullopt);
    EXPECT_EQ(m.menubar_hovered, -1);
    EXPECT_EQ(m.edit_menu_at, std::nullopt);
    EXPECT_EQ(m.edit_menu_hovered, -1);

    // A frame on a fresh model changes no field that expect_same_model compares.
    const Model framed = update(quiet_model(), msg::AnimFrame{}, AppHandle::detached());
    expect_same_model(framed, quiet_model());

    // m still carries the closed menus from above. Only interacted is checked here.
    m = update(std::move(m), msg::DismissOnboarding{}, AppHandle::detached());
    EXPECT_TRUE(m.interacted);
}

TEST_F(MenuMessages, ToastsTakeIdsInTurnAndKeepTheirText) {
    Model m = quiet_model();
    ASSERT_TRUE(tresk::set_locale("en-US"));
    // Switched to en-US for the pack toasts, whose texts are expected in English. es-PE is set
    // again after the three messages.
    m = update(std::move(m), msg::SavePack{}, AppHandle::detached());
    m = update(std::move(m), msg::LoadPack{}, AppHandle::detached());
    m.scenario_index = 1;
    m = update(std::move(m), msg::LoadScenario{}, AppHandle::detached());
    (void)tresk::set_locale("es-PE");

    ASSERT_EQ(m.toasts.size(), 3u);
    // Ids are handed out 0, 1, 2 in turn, leaving the counter at 3.
    EXPECT_EQ(m.next_toast_id, 3u);
    struct Expected {
        ToastKind kind;
        const char* text;
    };
    const Expected expected[] = {{ToastKind::Success, "User pack saved"},
                                 {ToastKind::Success, "User pack loaded"},
                                 {ToastKind::Info, "Scenario «andes» cargado"}};
    for (std::uint64_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.toasts[i].id, i);
        EXPECT_EQ(m.toasts[i].kind, expected[i].kind);
        EXPECT_EQ(m.toasts[i].message, expected[i].text);
        EXPECT_TRUE(m.toasts[i].actions.empty());
    }

    // An id that no toast has (7) removes nothing. Dismissing 1 removes only that toast and keeps
    // the others in order, 0 then 2.
    m = update(std::move(m), msg::DismissToast{7}, AppHandle::detached());
    EXPECT_EQ(m.toasts.size(), 3u);
    m = update(std::move(m), msg::DismissToast{1}, AppHandle::detached());
    ASSERT_EQ(m.toasts.size(), 2u);
    EXPECT_EQ(m.toasts[0].id, 0u);
    EXPECT_EQ(m.toasts[1].id, 2u);
}

TEST_F(MenuMessages, PushToastStartsOneExpiryJob) {
    Recorder recorder;
    Model m = quiet_model();
    // The expiry job sleeps on this clock, so it returns at once and its sleep length can be read
    // back.
    auto clock = std::make_shared<InstantClock>();
    m.toast_clock = clock;
    const auto now = Toast::Clock::now();

    // The caller supplies the id (41), so push_toast leaves next_toast_id alone.
    push_toast(m, recorder.handle(), Toast::info(41, "hola", kToastLife, now));

    ASSERT_EQ(m.toasts.size(), 1u);
    // kToastLife is expected to be four seconds, so expires_at = now + 4 s.
    EXPECT_EQ(m.toasts[0].expires_at, now + std::chrono::seconds(4));
    EXPECT_EQ(m.next_toast_id, 0u) << "the caller took the id";
    // The single expiry job sleeps once for the toast's life, then sends DismissToast carrying
    // that toast's id.
    const auto dismissed = recorder.wait_for_kind<msg::DismissToast>(1);
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_EQ(dismissed[0].id, 41u);
    EXPECT_EQ(clock->sleeps(), std::vector<std::chrono::nanoseconds>{std::chrono::seconds(4)});
}

}  // namespace
}  // namespace florvane
