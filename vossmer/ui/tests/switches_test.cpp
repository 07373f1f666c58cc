#include "vossmer-ui/switches.hpp"

#include "vossmer-ui/perf.hpp"
#include "vossmer-ui/vigia.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace vossmer::ui {
namespace {

using Raw = std::optional<std::string_view>;
constexpr std::string_view kNoUtf8 = "\xff\xfe";
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Switches, PeriodsOfTheProfilerAndTheHints) {
    struct Case {
        Raw raw;
        std::optional<std::uint64_t> perf, hint;
    };
    const Case cases[] = {
        {"5", 5, 5},
        {"2", 2, 2},
        {"+7", 7, 7},
        {"18446744073709551615", 18446744073709551615u, 18446744073709551615u},
        {"1", 60, 120},
        {"00", 60, 120},
        {"abc", 60, 120},
        {"+", 60, 120},
        {"++5", 60, 120},
        {"-5", 60, 120},
        {"99999999999999999999", 60, 120},
        {" 5", 60, 120},
        {"5 ", 60, 120},
        {"0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {kNoUtf8, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.value_or("<unset>"));
        EXPECT_EQ(switches::periodo(c.raw, 60), c.perf);
        EXPECT_EQ(switches::periodo(c.raw, 120), c.hint);
    }
}

TEST(Switches, Thresholds) {
    struct Case {
        Raw raw;
        double ms;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"-1", -1.0},
        {"250", 250.0},
        {"1e2", 100.0},
        {"2.5E-1", 0.25},
        {"1e+3", 1000.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"+5", 5.0},
        {"-.5e1", -5.0},
        {"inf", kInf},
        {"+Infinity", kInf},
        {"-inf", -kInf},
        {"1e999", kInf},
        {"-1e999", -kInf},
        {"1e-999", 0.0},
        {"0.00000000000000000000000000001e99999999999999999999", kInf},
        // Malformed: the default.
        {"abc", 100.0},
        {" 50", 100.0},
        {"50 ", 100.0},
        {"0x10", 100.0},
        {"nan(1)", 100.0},
        {"infinit", 100.0},
        {".", 100.0},
        {"1e", 100.0},
        {"e5", 100.0},
        {"+-5", 100.0},
        {"1,5", 100.0},
        {"", 100.0},
        {std::nullopt, 100.0},
        {kNoUtf8, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.value_or("<unset>"));
        EXPECT_EQ(switches::umbral(c.raw, 100.0), c.ms);
    }
    for (const std::string_view nan : {"NaN", "nan", "-NAN"}) {
        SCOPED_TRACE(nan);
        EXPECT_TRUE(std::isnan(switches::umbral(nan, 100.0)));
    }
}

TEST(Switches, FlagRules) {
    struct Case {
        Raw raw;
        bool salvo_apagado, salvo_cero, presente, presente_sin_mas;
    };
    const Case cases[] = {
        {std::nullopt, true, false, false, false},
        {"", true, true, true, true},
        {"1", true, true, true, true},
        {"off", false, true, true, true},
        {"no", false, true, true, true},
        {"0", false, false, true, true},
        {"OFF", true, true, true, true},
        {" off", true, true, true, true},
        {"off ", true, true, true, true},
        {kNoUtf8, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.value_or("<unset>"));
        EXPECT_EQ(switches::salvo_apagado(c.raw), c.salvo_apagado);
        EXPECT_EQ(switches::salvo_cero(c.raw), c.salvo_cero);
        EXPECT_EQ(switches::presente(c.raw), c.presente);
        EXPECT_EQ(switches::presente_sin_mas(c.raw), c.presente_sin_mas);
    }
}

TEST(Switches, DesktopThatAppliesTheWheelItself) {
    struct Case {
        Raw raw;
        bool aplica;
    };
    const Case cases[] = {
        {"pemrith", true},       {"Other: Pemrith ", true},
        {"PEMRITH:GNOME", true}, {"\u3000pemrith\u00a0", true},  // Unicode blanks
        {"x::pemrith", true},    {"pemrith-x", false},
        {"pem rith", false},     {"pemrith\xc3\xa9", false},
        {"GNOME", false},        {"", false},
        {std::nullopt, false},   {"pemrith:\xff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.value_or("<unset>"));
        EXPECT_EQ(switches::escritorio_aplica_la_rueda(c.raw), c.aplica);
    }
}

// In a process of its own, whose cells nothing has read yet.
TEST(Switches, CachedSwitchesKeepTheirFirstReadingAndTimingDoesNot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("VOSSMER_PERF", "5", 1);
            setenv("VOSSMER_UI_SLOW_MS", "250", 1);
            setenv("VOSSMER_VSYNC_FRAMES", "off", 1);
            setenv("VOSSMER_OVER_OFF", "", 1);
            unsetenv("VOSSMER_TIMING");
            const bool first = perf::interval() == 5u && vigia::umbral_ms() == 250.0 &&
                               !modo_vsync_activo() && over_off() && !timing_activo();
            setenv("VOSSMER_PERF", "0", 1);
            setenv("VOSSMER_UI_SLOW_MS", "0", 1);
            unsetenv("VOSSMER_VSYNC_FRAMES");
            unsetenv("VOSSMER_OVER_OFF");
            setenv("VOSSMER_TIMING", "\xff", 1);
            const bool later = perf::interval() == 5u && vigia::umbral_ms() == 250.0 &&
                               !modo_vsync_activo() && over_off() && timing_activo();
            unsetenv("VOSSMER_TIMING");
            const bool again = !timing_activo();
            std::exit(first && later && again ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vossmer::ui
