/*
 * Tests the watchdog that times update and view calls against thresholds and prints warnings per
 * site on standard output. For each test, a fake clock that moves only when the test application's
 * callbacks advance it replaces the real one. The global watchdog state is also reset before each
 * test, so warnings depend only on the durations given. The tests check which calls are timed,
 * when a first, repeat or cold-start line is printed, how counts wrap, and how source paths are
 * shortened into site names.
 */
#include "vossmer-ui/diagnostics/vigia.hpp"

#include "vossmer-ui/diagnostics/switches.hpp"

#include <suite-testing/log_capture.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vossmer::ui::vigia {
namespace {

// The watchdog's clock in these tests: it moves only when a fake call says so.
thread_local Reloj::time_point AHORA{};
// Counts clock reads so a test can tell whether medir timed a call at all.
thread_local int LECTURAS = 0;
Reloj::time_point reloj_falso() {
    ++LECTURAS;
    return AHORA;
}
void tardar(double ms) {
    // duration_cast truncates toward zero, so a fraction smaller than one Reloj tick is dropped.
    AHORA += std::chrono::duration_cast<Reloj::duration>(std::chrono::duration<double, std::milli>(ms));
}

struct Modelo {
    int updates = 0;
};

thread_local double VIEW_MS = 0.0;

// An application whose message is how long its update takes.
struct Demora {
    using Model = Modelo;
    using Msg = double;
    // The message is the number of milliseconds the update takes on the fake clock.
    static Model update(Model model, Msg ms, const Handle<Msg>&) {
        tardar(ms);
        ++model.updates;
        return model;
    }
    static std::string view(const Model& model) {
        // Both view functions take VIEW_MS, which the test sets before each call.
        tardar(VIEW_MS);
        return fmt::format("vista {}", model.updates);
    }
    static std::optional<std::string> view_overlay(const Model&) {
        tardar(VIEW_MS);
        return "encima";
    }
};

// getline yields no trailing empty piece, so output ending in a newline gives no empty line.
std::vector<std::string> lineas(std::string text) {
    std::vector<std::string> out;
    std::istringstream in(std::move(text));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The text of the first warning for a site; later warnings for it use a shorter form.
std::string primera_update(int ms, const std::string& sitio) {
    return fmt::format(
        "vossmer: update bloqueó el hilo de UI {} ms ({}) — el trabajo pesado va a un worker (ver "
        "COMPUTO-FUERA-DEL-HILO-UI.md)",
        ms, sitio);
}

class Vigilado : public ::testing::Test {
  protected:
    // VIGIA and PRIMER_VIEW are process-wide, so each test starts with no sites recorded and the
    // first view still cold. The fake clock is installed here and the real one restored in
    // TearDown.
    void SetUp() override {
        VIGIA = {};
        PRIMER_VIEW = true;
        RELOJ = &reloj_falso;
        LECTURAS = 0;
    }
    void TearDown() override { RELOJ = &Reloj::now; }

    const Handle<double> handle_ = Handle<double>::detached();
};

TEST_F(Vigilado, UpdateWarnsOncePerSiteThenOnlyWhenItsWorstIsBeaten) {
    // The expected lines assume the default threshold of 100 ms.
    ASSERT_EQ(umbral_ms(), 100.0) << "VOSSMER_UI_SLOW_MS must be unset for these tests";
    suite::testing::StdoutCapture out;
    Modelo model;
    // The site is the file and line of the aplicar_update call two lines below.
    const std::string sitio = fmt::format("tests/vigia_test.cpp:{}", __LINE__ + 2);
    // With a 100 ms threshold, 150 warns as the site's first, and 120 is counted but beats no
    // worst. 200 beats 150 and warns with a count of 3, while 99 is under the threshold and not
    // counted.
    for (const double ms : {150.0, 120.0, 200.0, 99.0})
        model = aplicar_update<Demora>(model, ms, handle_);
    EXPECT_EQ(model.updates, 4);
    EXPECT_EQ(lineas(out.text()),
              (std::vector<std::string>{primera_update(150, sitio),
                                        "vossmer: update bloqueó el hilo de UI 200 ms (" + sitio +
                                            ") — peor de 3 veces en este sitio"}));
    EXPECT_EQ(VIGIA.sitios.at(sitio), (Registro{3, 200.0}));
}

TEST_F(Vigilado, EachCallingPointIsItsOwnSite) {
    suite::testing::StdoutCapture out;
    Modelo model;
    const std::string uno = fmt::format("tests/vigia_test.cpp:{}", __LINE__ + 1);
    model = aplicar_update<Demora>(model, 150.0, handle_);
    const std::string otro = fmt::format("tests/vigia_test.cpp:{}", __LINE__ + 1);
    model = aplicar_update<Demora>(model, 130.0, handle_);
    EXPECT_EQ(lineas(out.text()),
              (std::vector<std::string>{primera_update(150, uno), primera_update(130, otro)}));
}

// The threshold as the switch gives it, then the timed call of every wrapper.
TEST_F(Vigilado, ThresholdDecidesWhatIsTimedAndWhatWarns) {
    struct Case {
        const char* raw;
        double call_ms;
        int clock_reads;
        bool warns;
    };
    // A threshold of zero or below, minus infinity included, skips timing and reads no clock.
    // Otherwise the clock is read twice, and a call warns once it reaches the threshold (100 ms
    // warns at 100). A NaN or infinite threshold never warns. " 50" is malformed, so it becomes
    // the default of 100.
    const Case cases[] = {
        {"0", 1e6, 0, false},    {"-1", 1e6, 0, false},   {"-inf", 1e6, 0, false}, {"abc", 99.0, 2, false},
        {"abc", 100.0, 2, true}, {" 50", 60.0, 2, false}, {"50", 60.0, 2, true},   {"100", 100.0, 2, true},
        {"NaN", 1e6, 2, false},  {"inf", 1e6, 2, false},  {"1e2", 150.0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        VIGIA = {};
        LECTURAS = 0;
        suite::testing::StdoutCapture out;
        const double umbral = switches::umbral(c.raw, 100.0);
        // medir returns the callable's result whether or not it warns, and passes the measured
        // milliseconds to the warning callback.
        const int result = medir(
            umbral,
            [&] {
                tardar(c.call_ms);
                return 7;
            },
            [&](double ms) { avisar("sitio", ms, umbral); });
        EXPECT_EQ(result, 7);
        EXPECT_EQ(LECTURAS, c.clock_reads);
        EXPECT_EQ(!out.text().empty(), c.warns);
    }
}

TEST_F(Vigilado, FirstSlowViewIsColdThenViewsWarnWithTheirCeiling) {
    // The default view threshold is one frame at 60 fps, about 16.67 ms.
    ASSERT_EQ(umbral_view_ms(), 1000.0 / 60.0) << "VOSSMER_UI_SLOW_VIEW_MS must be unset for these tests";
    const Modelo model;
    suite::testing::StdoutCapture out;
    // 16 ms is under the threshold, so the cold first view is not used up.
    VIEW_MS = 16.0;
    EXPECT_EQ(aplicar_view<Demora>(model), "vista 0");
    EXPECT_TRUE(PRIMER_VIEW);
    // 20 ms is the first slow view: it gets the cold line, clears PRIMER_VIEW and records no site.
    VIEW_MS = 20.0;
    EXPECT_EQ(aplicar_view<Demora>(model), "vista 0");
    EXPECT_TRUE(VIGIA.sitios.empty());
    EXPECT_FALSE(PRIMER_VIEW);
    // 25 ms warns in full with a ceiling of 1000 / 25 = 40 fps. 24 ms is counted but silent, and
    // 30 ms beats 25, reporting 33 fps over 3 frames.
    VIEW_MS = 25.0;
    (void)aplicar_view<Demora>(model);
    VIEW_MS = 24.0;
    (void)aplicar_view<Demora>(model);
    VIEW_MS = 30.0;
    (void)aplicar_view<Demora>(model);
    EXPECT_EQ(lineas(out.text()),
              (std::vector<std::string>{
                  "vossmer: el primer view() tardó 20.0 ms — incluye cachés frías (fuentes), así que todavía "
                  "no dice nada "
                  "sobre el régimen. Si se repite, se avisa de nuevo",
                  "vossmer: view() tardó 25.0 ms y corre en CADA cuadro — si la ventana repinta en continuo, "
                  "eso es un "
                  "techo de 40 fps; el trabajo pesado se precomputa en `update` o va a un worker (ver "
                  "COMPUTO-FUERA-DEL-HILO-UI.md)",
                  "vossmer: view() tardó 30.0 ms (techo 33 fps) — peor de 3 cuadros"}));
}

TEST_F(Vigilado, SlowOverlayNeverGetsTheColdLine) {
    const Modelo model;
    suite::testing::StdoutCapture out;
    // The overlay warns in full at once and leaves PRIMER_VIEW untouched; 1000 / 50 gives the 20
    // fps ceiling.
    VIEW_MS = 50.0;
    EXPECT_EQ(aplicar_view_overlay<Demora>(model), std::optional<std::string>("encima"));
    EXPECT_TRUE(PRIMER_VIEW);
    EXPECT_EQ(
        lineas(out.text()),
        (std::vector<std::string>{
            "vossmer: view_overlay() tardó 50.0 ms y corre en CADA cuadro — si la ventana repinta en "
            "continuo, "
            "eso es un techo de 20 fps; el trabajo pesado se precomputa en `update` o va a un worker (ver "
            "COMPUTO-FUERA-DEL-HILO-UI.md)"}));
}

TEST_F(Vigilado, CeilingStaysFiniteForTinyDurations) {
    // The line must still print a whole-number ceiling and a duration shown as 0.0 ms.
    const auto linea = VIGIA.registrar_vista("view()", 1e-12, 1e-12);
    ASSERT_TRUE(linea);
    EXPECT_NE(linea->find("0.0 ms y corre en CADA cuadro"), std::string::npos) << *linea;
    EXPECT_NE(linea->find("techo de 1000000000000 fps"), std::string::npos) << *linea;
}

TEST_F(Vigilado, CountWrapsToZeroAndPrintsTheRepeatLine) {
    // A count at its largest wraps to 0 on the next slow call. The record then restarts with this
    // call's duration as its worst, though 900 was worse, and the repeat line is printed instead
    // of the first-warning line.
    VIGIA.sitios["a.cpp:1"] = {std::numeric_limits<std::uint32_t>::max(), 900.0};
    EXPECT_EQ(VIGIA.registrar("a.cpp:1", 150.0, 100.0),
              "vossmer: update bloqueó el hilo de UI 150 ms (a.cpp:1) — peor de 0 veces en este sitio");
    EXPECT_EQ(VIGIA.sitios.at("a.cpp:1"), (Registro{0, 150.0}));
    VIGIA.sitios["view()"] = {std::numeric_limits<std::uint32_t>::max(), 900.0};
    EXPECT_EQ(VIGIA.registrar_vista("view()", 50.0, 10.0),
              "vossmer: view() tardó 50.0 ms (techo 20 fps) — peor de 0 cuadros");
}

TEST(NombreCorto, KeepsWhatFollowsTheLastRuntimeFolder) {
    struct Case {
        std::string_view path, corto;
    };
    // Everything through the last vossmer/ui/ folder is dropped. Paths whose folder name differs,
    // as with uix or vossmer-ui, or that have no such folder stay whole.
    const Case cases[] = {
        {"/home/a/florvane/vossmer/ui/src/eventloop/x.cpp", "src/eventloop/x.cpp"},
        {"/w/vossmer/ui/old/vossmer/ui/src/runtime.cpp", "src/runtime.cpp"},
        {"../vossmer/ui/tests/t.cpp", "tests/t.cpp"},
        {"/w/vossmer/uix/src/a.cpp", "/w/vossmer/uix/src/a.cpp"},
        {"/w/vossmer-ui/src/a.cpp", "/w/vossmer-ui/src/a.cpp"},
        {"a.cpp", "a.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(nombre_corto(c.path), c.corto);
    }
}

}  // namespace
}  // namespace vossmer::ui::vigia
