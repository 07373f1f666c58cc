// The screen fixture as a child process on SDL under the X server of
// `./dev test`, on the software adapter, with only the embedded fonts and a
// configuration folder of its own (the default theme "Aurora", accent
// "karvon", locale "es-PE"): the main window against a golden picture, the
// menus and toasts against goldens of their rectangles, the 3D mode beside
// the 2D one, and device losses while the ticks run. Every test reads the
// screen and holds its resource lock.

#include "on_screen.hpp"
#include "screen_fixture.hpp"

#include <suite-testing/temp_env.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace florvane {
namespace {

using namespace std::chrono_literals;
namespace uitest = vossmer::ui::testing;
namespace golden = vossmer::raster::golden;
using testing::has_display;
using testing::OnScreen;
using testing::settled_shot;

const golden::GoldenFolder kGoldens{
    FLORVANE_SCREEN_GOLDEN_DIR, golden::update_requested(),
    "vossmer/raster/testing/update-goldens.sh florvane/app/florvane-app-fixture-screen-tests "
    "'FixtureOnScreen.*'"};

// Where the map pane lies at start: under the titles row (30), the status bar
// (34) and the onboarding bar (30), left of the 240 px side panel.
struct Rect {
    std::uint32_t x = 0, y = 0, w = 0, h = 0;
    bool contains(std::uint32_t px, std::uint32_t py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};
constexpr Rect kMapPane{0, 94, 880, 626};
constexpr Rect kStatusBar{0, 30, 1120, 34};

// The bytes of the 2D map's background, (11, 13, 18).
bool map_background(const std::array<std::uint8_t, 4>& p) {
    return p[0] == 11 && p[1] == 13 && p[2] == 18;
}

vossmer::raster::PixelsView crop(const uitest::Screenshot& shot, Rect r) {
    const vossmer::raster::PixelsView all = shot.pixels();
    return {all.data + std::size_t(r.y) * std::size_t(all.stride) + std::size_t(r.x) * 4, all.stride, r.w,
            r.h};
}

bool same_pixel(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b, int tolerance) {
    for (std::size_t c = 0; c < 4; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
    return true;
}

std::size_t count_lines(const std::string& text, std::string_view prefix) {
    std::size_t count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        count += line.starts_with(prefix) ? 1 : 0;
    return count;
}

TEST(FixtureOnScreen, MainWindowMatchesItsGolden) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    const auto shot = settled_shot("main", "");
    ASSERT_TRUE(shot) << shot.error();
    ASSERT_EQ(shot->width, 1120u);
    ASSERT_EQ(shot->height, 720u);
    EXPECT_TRUE(golden::matches_golden(kGoldens, "screen_main", shot->pixels()));
}

// Each component on the window against a golden of the whole window: an open
// menu dims the map beneath it, so no smaller rectangle holds all it changes.
TEST(FixtureOnScreen, MenusAndToastsMatchTheirGoldens) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    struct Case {
        std::string name;
        std::string script;
    };
    const std::vector<Case> cases{
        // "Simulación", its first row hovered, after the fade.
        {"screen_menu_simulacion", "msg MenubarOpen 2\nmsg MenubarNav 1\n"},
        // Renaming the first concept: nothing selected in the field, so cut,
        // copy and undo are disabled.
        {"screen_edit_menu", "msg SelectConcepto 0\nmsg RenameConcepto\nmsg OpenEditMenu 300 200\n"},
        {"screen_toasts",
         "set toast success 3600 Escenario guardado\nset toast error 3600 No se pudo leer pack.json\n"
         "set toast info 3600 Conceptos sembrados\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shot = settled_shot(c.name, c.script);
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_TRUE(golden::matches_golden(kGoldens, c.name, shot->pixels()));
    }
}

TEST(FixtureOnScreen, The3dModeChangesOnlyTheMapPane) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    const auto flat = settled_shot("flat", "");
    ASSERT_TRUE(flat) << flat.error();
    const auto voxels = settled_shot("voxels", "", {{"FLORVANE_FIXTURE_3D", "1"}});
    ASSERT_TRUE(voxels) << voxels.error();

    const auto a = flat->pixels();
    const auto b = voxels->pixels();
    std::size_t outside_differ = 0, inside_differ = 0, inside_background = 0;
    std::set<std::uint32_t> inside_colours;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) {
            const bool same = same_pixel(a.rgba(x, y), b.rgba(x, y), 3);
            if (!kMapPane.contains(x, y)) {
                outside_differ += same ? 0 : 1;
                continue;
            }
            inside_differ += same ? 0 : 1;
            const auto p = b.rgba(x, y);
            inside_background += map_background(p) ? 1 : 0;
            inside_colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    const std::size_t pane = std::size_t(kMapPane.w) * kMapPane.h;
    EXPECT_EQ(outside_differ, 0u);
    // The voxel image: most of the pane differs from the 2D map, none of it
    // is the 2D background, and it is shaded (many colours).
    EXPECT_GT(inside_differ, pane / 2);
    EXPECT_EQ(inside_background, 0u);
    EXPECT_GT(inside_colours.size(), 100u);
}

// A device loss every this many acquired frames, and how long three of them
// may take. Under the sanitizers (where these tests run alone) a frame can
// take seconds and a rebuild of the software device over a minute: the losses
// come sooner there and the wait is longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kLossPeriod = "5";
constexpr auto kThreeLosses = 420s;
#else
constexpr const char* kLossPeriod = "20";
constexpr auto kThreeLosses = 200s;
#endif

TEST(FixtureOnScreen, DeviceLossesMidSessionKeepTheMapAndTheTicks) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    OnScreen screen({{"FLORVANE_FIXTURE_PERIODIC_TICK", "1"}, {"VOSSMER_SIMULATE_DEVICE_LOSS", kLossPeriod}});
    ASSERT_TRUE(screen.reached(testing::kFirstMapMilestone));
    const std::string rebuilt = "vossmer-ui: stack GPU reconstruido tras DeviceLost";
    // Three losses take three periods of frames.
    const auto end = std::chrono::steady_clock::now() + kThreeLosses;
    while (count_lines(screen.out(), rebuilt) < 3 && screen.running() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    ASSERT_GE(count_lines(screen.out(), rebuilt), 3u) << screen.out() << screen.err();

    // The ticks go on: the status bar changes between two pictures.
    screen.place();
    const auto first = screen.now();
    ASSERT_TRUE(first) << first.error();
    std::optional<uitest::Screenshot> later;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!later && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(250ms);
        auto shot = screen.now();
        ASSERT_TRUE(shot) << shot.error();
        const auto a = crop(*first, kStatusBar);
        const auto b = crop(*shot, kStatusBar);
        bool changed = false;
        for (std::uint32_t y = 0; y < a.height && !changed; ++y)
            for (std::uint32_t x = 0; x < a.width && !changed; ++x)
                changed = !same_pixel(a.rgba(x, y), b.rgba(x, y), 3);
        if (changed) later = std::move(*shot);
    }
    ASSERT_TRUE(later) << "the status bar stood still";

    // The map is drawn after the rebuilds: the pane holds more than its background.
    std::size_t drawn = 0;
    const auto pixels = later->pixels();
    for (std::uint32_t y = kMapPane.y; y < kMapPane.y + kMapPane.h; ++y)
        for (std::uint32_t x = kMapPane.x; x < kMapPane.w; ++x)
            drawn += map_background(pixels.rgba(x, y)) ? 0 : 1;
    EXPECT_GT(drawn, std::size_t(kMapPane.w) * kMapPane.h / 10);

    EXPECT_EQ(screen.out().find("vossmer-hal: error vossmer-gpu no capturado"), std::string::npos)
        << screen.out();
    EXPECT_EQ(screen.close(), 0) << screen.err();
}

}  // namespace
}  // namespace florvane
