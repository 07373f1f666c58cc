// The wheel policy seeded from the suite configuration and followed by the
// watcher, unless the desktop applies the wheel itself.

#include <vossmer-ui/input/wheel.hpp>

#include <vossmer-input/wheel.hpp>

#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace vossmer::ui {
namespace {

using input::PoliticaRueda;
using namespace std::chrono_literals;

void write_entrada(const suite::testing::TempDir& home, const char* raton, const char* touchpad) {
    home.write("qelt/config.json", std::string(R"({"entrada": {"rueda_raton": ")") + raton +
                                       R"(", "rueda_touchpad": ")" + touchpad + "\"}}");
}

// Polls the policy until it is `expected` or `limit` has passed.
bool policy_becomes(PoliticaRueda expected, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (input::politica_rueda() == expected) return true;
        std::this_thread::sleep_for(10ms);
    }
    return input::politica_rueda() == expected;
}

TEST(WheelSeeding, TheConfigurationIsReadAndFollowed) {
    suite::testing::ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    write_entrada(home, " natural ", "Natural");
    std::optional<qelt::ConfigWatcher> celda;
    EXPECT_TRUE(detail::sembrar_en(celda));
    EXPECT_EQ(input::politica_rueda(), (PoliticaRueda{true, false}));
    ASSERT_TRUE(celda);
    write_entrada(home, "clasico", "natural");
    EXPECT_TRUE(policy_becomes({false, true}, 30s));
}

// In a child process: exits with 0 when a desktop that applies the wheel
// itself gets (false, false), reads nothing and starts no watcher.
[[noreturn]] void seed_on_a_desktop_that_applies_the_wheel() {
    setenv("XDG_CURRENT_DESKTOP", "otro:  PEMRITH ", 1);
    suite::testing::TempDir home{"XDG_CONFIG_HOME"};
    write_entrada(home, "natural", "natural");
    input::fijar_politica_rueda(true, true);
    std::optional<qelt::ConfigWatcher> celda;
    const bool read = detail::sembrar_en(celda);
    const bool seeded = input::politica_rueda() == PoliticaRueda{false, false};
    write_entrada(home, "natural", "clasico");
    // Longer than the watcher's quiet time: a reload would have come.
    const bool untouched = !policy_becomes({true, false}, 800ms);
    std::exit(!read && seeded && !celda && untouched ? 0 : 1);
}

TEST(WheelSeedingDeathTest, ADesktopThatAppliesTheWheelGetsNeitherConfigurationNorWatcher) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(seed_on_a_desktop_that_applies_the_wheel(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vossmer::ui
