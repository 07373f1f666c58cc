/*
 * Checks the parsing rules in switches against tables of raw environment values, where an unset
 * variable is an empty optional. It then checks, in a child process, that the accessors built on
 * those rules read their variables once and keep that reading, except the timing switch. Each
 * table row is traced by its raw value, so a failure names its input.
 */
#include "vossmer-ui/diagnostics/switches.hpp"

#include "vossmer-ui/diagnostics/perf.hpp"
#include "vossmer-ui/diagnostics/vigia.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace vossmer::ui {
namespace {

using Raw = std::optional<std::string_view>;
// A value that is not valid UTF-8; the rules that read text treat it apart from any readable
// value.
constexpr std::string_view kNoUtf8 = "\xff\xfe";
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Switches, PeriodsOfTheProfilerAndTheHints) {
    struct Case {
        Raw raw;
        std::optional<std::uint64_t> perf, hint;
    };
    // periodo with a default of 60 and of 120: an exact "0", an empty or unreadable value and an
    // unset variable all give no period. "1", "00", any sign but one leading plus, blanks and
    // values past 18446744073709551615 fall back to the default. Other whole numbers are taken as
    // written.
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
        // An unset value prints as <unset>, so each failing row is named by its input.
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
    // umbral accepts decimal and exponent forms with an optional sign, plus the inf, infinity and
    // nan words listed. Overflow gives a signed infinity and underflow gives zero. Hexadecimal,
    // partial words, blanks, commas, and empty, unset or unreadable values give the default of
    // 100.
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
    // NaN never equals itself, so these rows are checked with isnan instead of in the table.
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
    // Only the exact lowercase "off", "no" and "0" turn salvo_apagado off. salvo_cero is false
    // only for unset, "0" and unreadable values. presente needs a set, readable value, while
    // presente_sin_mas is true for any set value, readable or not.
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
    // The desktop list is split at colons, and each entry is trimmed of blanks, Unicode ones
    // included, then compared without regard to case. Empty entries are skipped, and an entry
    // holding more than the name does not match. One unreadable byte anywhere makes the whole
    // value fail.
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

// Sets every variable, reads every accessor, changes the variables and reads
// again; exits 0 when all held, else 1 with the failed checks on standard
// error.
[[noreturn]] void leer_dos_veces() {
    struct Var {
        const char* name;
        const char* first;  // nullptr: unset
        const char* later;
    };
    // first holds the values read_all expects. later holds different values that the cached
    // accessors must ignore; for VOSSMER_TIMING it is the one change that must show.
    const Var vars[] = {
        {"VOSSMER_PERF", "5", "0"},
        {"VOSSMER_BOUNDARY_HINT", "+7", nullptr},
        {"VOSSMER_UI_SLOW_MS", "250", "0"},
        {"VOSSMER_UI_SLOW_VIEW_MS", ".5", "abc"},
        {"VOSSMER_VSYNC_FRAMES", "off", nullptr},
        {"VOSSMER_FRAME_CALLBACK", "no", "yes"},
        {"VOSSMER_DEBUG_KEY", "", "0"},
        {"VOSSMER_OVER_OFF", "", nullptr},
        {"VOSSMER_OVER_FULLFRAME", "1", nullptr},
        {"VOSSMER_OVER_NOCACHE", "x", nullptr},
        {"VOSSMER_SKIP", "", nullptr},
        {"VOSSMER_DEBUG_OVER", "", nullptr},
        {"KALDE_CLICK_DIAG", "", nullptr},
        {"XDG_CURRENT_DESKTOP", "x:Pemrith", "GNOME"},
        {"VOSSMER_TIMING", nullptr, "\xff"},
    };
    const auto set = [](const char* name, const char* value) {
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    };
    bool ok = true;
    const auto check = [&](bool holds, const char* what) {
        if (!holds) std::fprintf(stderr, "failed: %s\n", what);
        ok = ok && holds;
    };
    // timing is what timing_activo must report: false while VOSSMER_TIMING is unset, true once it
    // holds an unreadable value.
    const auto read_all = [&](bool timing) {
        check(perf::interval() == 5u, "perf::interval");
        check(perf::boundary_hint() == 7u, "perf::boundary_hint");
        check(vigia::umbral_ms() == 250.0, "umbral_ms");
        check(vigia::umbral_view_ms() == 0.5, "umbral_view_ms");
        check(!modo_vsync_activo(), "modo_vsync_activo");
        check(!frame_callback_activo(), "frame_callback_activo");
        check(sonda_teclas_activa(), "sonda_teclas_activa");
        check(over_off() && over_fullframe() && over_nocache() && skip_habilitado() && over_debug(),
              "over and skip presence switches");
        check(click_diag_enabled(), "click_diag_enabled");
        check(la_sesion_ya_aplica_la_rueda(), "la_sesion_ya_aplica_la_rueda");
        check(timing_activo() == timing, "timing_activo");
    };
    for (const Var& v : vars)
        set(v.name, v.first);
    read_all(false);
    // The second read_all expects the first results for everything but timing, which proves the
    // other accessors kept their first reading.
    for (const Var& v : vars)
        set(v.name, v.later);
    read_all(true);
    unsetenv("VOSSMER_TIMING");
    check(!timing_activo(), "timing_activo once unset");
    // Exits instead of returning because EXPECT_EXIT judges the statement by its exit code.
    std::exit(ok ? 0 : 1);
}

// Every accessor reads its own variable, once (VOSSMER_TIMING at every call).
// In a process of its own, whose cells nothing has read yet.
TEST(Switches, AccessorsKeepTheirFirstReadingButTiming) {
    // The threadsafe style re-executes the test binary to run only this test in the child, so no
    // accessor has cached a value before leer_dos_veces sets the variables.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(leer_dos_veces(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vossmer::ui
