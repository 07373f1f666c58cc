// The profiler in a program without the counting allocator, with
// VOSSMER_PERF=3 and VOSSMER_BOUNDARY_HINT=2.
#include "vossmer-ui/diagnostics/perf.hpp"

#include <suite-testing/log_capture.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vossmer::ui::perf {
namespace {

// Before any test reads the switches.
const bool kSwitches = [] {
    // The third argument 1 overwrites any value already in the environment, so interval() and
    // boundary_hint() read 3 and 2 in every run.
    setenv("VOSSMER_PERF", "3", 1);
    setenv("VOSSMER_BOUNDARY_HINT", "2", 1);
    return true;
}();

// Keeps only lines that end in '\n': text after the last newline is dropped, and empty text gives
// no lines.
std::vector<std::string> lineas(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// This binary has no counting allocator, so every report line ends with this suffix.
constexpr const char* kAllocNa = " | alloc n/a (--features vossmer-ui/perf-alloc)";

// No census, no retained, occluded or skipped frames, no boundary or
// over-layer activity.
void sin_extras() {
    // Clearing the census removes the rare= part, and 192 fixes the View= figure. Copying the
    // current retained and occluded counters into PREVIO makes the next report see none new.
    set_censo(0, 0);
    set_tam_view(192);
    PREVIO.retenidos = RETENIDOS.load();
    PREVIO.ocluidos = OCLUIDOS.load();
}

// Sixty frames in a shuffled order: field = base + step × p, p a permutation
// of 0..59, so the 95th percentile is base + 57 × step.
std::vector<FrameSample> sesenta() {
    // Because 7 and 60 share no factor, p = 7i mod 60 visits each of 0..59 once. Total therefore
    // has a mean of 1000 + 10 × 29.5 = 1295 and a p95 of 1000 + 10 × 57 = 1570.
    std::vector<FrameSample> out;
    for (std::uint64_t i = 0; i < 60; ++i) {
        const std::uint64_t p = (7 * i) % 60;
        const double d = static_cast<double>(p);
        FrameSample s;
        s.total = 1000 + 10 * d;
        s.view = 100 + 2 * d;
        s.mount = 50 + 2 * d;
        s.layout = 40 + 4 * d;
        s.paint = 300 + 6 * d;
        s.raster = 200 + 2 * d;
        s.gpu = 10;
        s.present = 70 + 2 * d;
        s.acquire = 30 + 2 * d;
        s.between = 16000 + 20 * d;
        // The events time exceeds the between time, and idle time then prints as 0, not as a
        // negative.
        s.events = 20000;  // above the between mean: no idle time
        s.nodes = 100 + p;
        // Hits grow by 3 and misses by 1 per frame, so the report's last-minus-first gives 177
        // hits and 59 misses.
        s.boundary_hits = 1000 + 3 * i;
        s.boundary_misses = 10 + i;
        s.over_paint = 5;
        s.over_texture = 6;
        s.over_raster = 7;
        s.submit = 8;
        // Over-cache hits fall on the 20 multiples of 3, skipped frames on 6 of 60, reused layouts
        // on 30 and recycled mounts on p < 45.
        s.over_cache_hit = p % 3 == 0;
        s.skipped = p % 10 == 0;
        s.layout_reused = p % 2 == 0;
        s.mount_recycled = p < 45;
        s.layout_recycled = true;
        out.push_back(s);
    }
    return out;
}

// With one sample, mean and p95 coincide. pared 16930 is between 16000 + acquire 30 + total 900,
// idle is 16000 − 500 = 15500, and 1,000,000 / 16930 µs gives 59.1 fps.
TEST(Report, OneSampleWithoutOptionalParts) {
    sin_extras();
    FrameSample s;
    s.view = 100;
    s.mount = 50;
    s.layout = 40;
    s.paint = 300;
    s.raster = 200;
    s.gpu = 10;
    s.present = 70;
    s.acquire = 30;
    s.between = 16000;
    s.events = 500;
    s.total = 900;
    s.nodes = 42;
    s.boundary_hits = 7;
    s.boundary_misses = 3;
    s.layout_reused = true;
    // The recycle flags default to false, hence 0/1 for both.
    EXPECT_EQ(linea_report({&s, 1}),
              std::string(
                  "[vossmer-perf] n=1 nodes=42 View=192B | total 900/900 | view 100/100 mount 50/50 layout "
                  "40/40 paint 300/300 raster 200/200 gpu 10/10 present 70/70 µs (media/p95) | pared 16930 = "
                  "entre 16000/16000 (eventos 500 + ocio 15500) + acquire 30/30 + total 900 ⇒ 59.1 fps | "
                  "layout-reuso 1/1 mount-reciclo 0/1 layout-reciclo 0/1") +
                  kAllocNa);
}

TEST(Report, SixtySamplesWithEveryOptionalPart) {
    sin_extras();
    // 17 of 300 prints as 6% here, while 1 of 8 prints as 12% further on.
    set_censo(300, 17);
    // Four retained and two occluded frames beyond what sin_extras copied into PREVIO.
    RETENIDOS += 4;
    OCLUIDOS += 2;
    // nodes=159 is the largest of the sixty counts (100 + 59). pared 17974 is 16590 + 89 + 1295,
    // and 1,000,000 / 17974 gives 55.6 fps. Per-frame over figures and submit print as means, and
    // over-cache prints as a count out of 60.
    EXPECT_EQ(linea_report(sesenta()),
              std::string(
                  "[vossmer-perf] n=60 nodes=159 View=192B rare=17/300(6%) | total 1295/1570 | view 159/214 "
                  "mount 109/164 layout 158/268 paint 477/642 raster 259/314 gpu 10/10 present 129/184 µs "
                  "(media/p95) | pared 17974 = entre 16590/17140 (eventos 20000 + ocio 0) + acquire 89/144 + "
                  "total 1295 ⇒ 55.6 fps | layout-reuso 30/60 mount-reciclo 45/60 layout-reciclo 60/60 | "
                  "salteados 6/60 retenidos 4 tapados 2 | boundary 177 hits / 59 miss | over-paint 5 "
                  "over-tex 6 over-raster 7 over-cache 20/60 submit 8") +
                  kAllocNa);
}

// Each optional part alone, on sixty otherwise quiet frames.
TEST(Report, EachOptionalPartAppearsOnlyWithItsActivity) {
    struct Case {
        const char* name;
        void (*prepare)(std::vector<FrameSample>&);
        std::string part;
    };
    const Case cases[] = {
        {"none", [](std::vector<FrameSample>&) {}, ""},
        {"census", [](std::vector<FrameSample>&) { set_censo(8, 1); }, " rare=1/8(12%)"},
        {"skipped frame", [](std::vector<FrameSample>& s) { s[3].skipped = true; },
         " | salteados 1/60 retenidos 0 tapados 0"},
        {"retained", [](std::vector<FrameSample>&) { RETENIDOS += 5; },
         " | salteados 0/60 retenidos 5 tapados 0"},
        {"occluded", [](std::vector<FrameSample>&) { OCLUIDOS += 1; },
         " | salteados 0/60 retenidos 0 tapados 1"},
        {"boundary misses", [](std::vector<FrameSample>& s) { s.back().boundary_misses += 2; },
         " | boundary 0 hits / 2 miss"},
        {"boundary counters that started over",
         [](std::vector<FrameSample>& s) { s.back().boundary_hits = 0; }, ""},
        {"submit only", [](std::vector<FrameSample>& s) { s[0].submit = 60; },
         " | over-paint 0 over-tex 0 over-raster 0 over-cache 0/60 submit 1"},
    };
    // Each case resets the shared counters first, and all sixty frames get 9 boundary hits, so the
    // hit delta is 0 and no boundary part appears unless the case changes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sin_extras();
        std::vector<FrameSample> samples(60);
        for (FrameSample& s : samples)
            s.boundary_hits = 9;
        // "boundary counters that started over" drops the last hits below the first, and that
        // prints no boundary part at all.
        c.prepare(samples);
        const std::string line = linea_report(samples);
        const std::string quiet_tail = "layout-reciclo 0/60";
        const std::size_t at = line.find(quiet_tail);
        ASSERT_NE(at, std::string::npos) << line;
        // The census part sits between the "B" of View=192B and " | total"; it is empty without a
        // census.
        const std::string rare = line.substr(line.find("B") + 1, line.find(" | total") - line.find("B") - 1);
        // Everything after the quiet recycle counters: the optional parts followed by the
        // allocation suffix.
        const std::string tail = line.substr(at + quiet_tail.size());
        EXPECT_EQ(rare + tail, c.part + kAllocNa) << line;
    }
}

// Each report copies the counters it saw into PREVIO, so the retained part shows once and is gone
// from the next report.
TEST(Report, PreviousCountersMoveEvenWhenThePartIsAbsent) {
    sin_extras();
    std::vector<FrameSample> samples(60);
    RETENIDOS += 3;
    EXPECT_NE(linea_report(samples).find(" | salteados 0/60 retenidos 3 tapados 0"), std::string::npos);
    EXPECT_EQ(PREVIO.retenidos.load(), RETENIDOS.load());
    EXPECT_EQ(linea_report(samples).find(" | salteados"), std::string::npos);
    OCLUIDOS += 2;
    samples[0].skipped = true;
    EXPECT_NE(linea_report(samples).find(" | salteados 1/60 retenidos 0 tapados 2"), std::string::npos);
    // A report without the part still takes the counters it saw.
    samples[0].skipped = false;
    // This retained frame is absorbed by the one-frame report below, so the full report after it
    // prints no part.
    RETENIDOS += 1;
    (void)linea_report(std::span(samples).first(1));
    EXPECT_EQ(PREVIO.retenidos.load(), RETENIDOS.load());
    EXPECT_EQ(linea_report(samples).find(" | salteados"), std::string::npos);
}

// submit buffers samples and, on the interval()-th, prints one report and clears the buffer while
// keeping its allocation. Seven submits print at the 3rd and the 6th and leave 1 sample buffered.
TEST(Submit, ReportsEveryPeriodAndKeepsTheBuffer) {
    ASSERT_EQ(interval(), 3u);
    ASSERT_TRUE(activo());
    sin_extras();
    BUF.clear();
    suite::testing::StdoutCapture out;
    FrameSample s;
    s.total = 1000;
    for (int i = 0; i < 2; ++i)
        submit(s);
    const std::size_t held = BUF.size();
    submit(s);
    const bool emptied = BUF.empty();
    const std::size_t capacity = BUF.capacity();
    const FrameSample* storage = BUF.data();
    for (int i = 0; i < 4; ++i)
        submit(s);
    const auto written = lineas(out.text());
    EXPECT_EQ(held, 2u);
    EXPECT_TRUE(emptied);
    EXPECT_GE(capacity, 3u);
    // The second round reuses the first one's storage.
    EXPECT_EQ(BUF.data(), storage);
    EXPECT_EQ(BUF.capacity(), capacity);
    ASSERT_EQ(written.size(), 2u);
    // Only the first line is checked: n=3, with no nodes set in the sample.
    EXPECT_TRUE(written[0].starts_with("[vossmer-perf] n=3 nodes=0 View=192B | total 1000/1000 |"))
        << written[0];
    EXPECT_EQ(BUF.size(), 1u);
    // Empties the shared buffer so that no later test sees this test's sample.
    BUF.clear();
}

struct Sugerencia {
    std::uint64_t nodos;
    std::string texto;
};

// reportar_boundaries counts calls in CUADROS_HINT and prints on every boundary_hint()-th call; a
// call with no suggestions prints nothing and restarts the count. The header sums the suggestions:
// 2 subtrees, 12 + 5 = 17 nodes.
TEST(Boundaries, EverySecondFrameWithSuggestions) {
    ASSERT_EQ(boundary_hint(), 2u);
    // The counter is process-wide and is zeroed so the count starts at the first call below.
    CUADROS_HINT = 0;
    const std::vector<Sugerencia> dos = {{12, "  nodo 3 · 12 nodos"}, {5, "  nodo 40 · 5 nodos"}};
    const std::vector<Sugerencia> ninguna;
    suite::testing::StdoutCapture out;
    const auto nodos = [](const Sugerencia& s) { return s.nodos; };
    const auto describir = [](const Sugerencia& s) { return s.texto; };
    reportar_boundaries(dos, nodos, describir);      // 1: not yet
    reportar_boundaries(dos, nodos, describir);      // 2: prints
    reportar_boundaries(dos, nodos, describir);      // 1
    reportar_boundaries(ninguna, nodos, describir);  // 2: nothing to print, counter restarts
    reportar_boundaries(dos, nodos, describir);      // 1
    // Only the call after the restart is counted.
    EXPECT_EQ(CUADROS_HINT, 1u);
    const std::string header =
        "[vossmer] 2 subárbol(es) quieto(s), 17 nodos que se repintan de gusto — poneles "
        ".repaint_boundary(clave):";
    EXPECT_EQ(lineas(out.text()),
              (std::vector<std::string>{header, "  nodo 3 · 12 nodos", "  nodo 40 · 5 nodos"}));
}

TEST(CronometroOtros, AddsTheCallbackTimeWhenTheProfilerIsOn) {
    // Static so that the capture-less lambda below can read it and the test can advance it.
    static std::chrono::steady_clock::time_point ahora{};
    const auto reloj = [] { return ahora; };
    OTROS = 10.0;
    {
        // On destruction the stopwatch adds the elapsed microseconds to OTROS: 10 + 250 = 260.
        const CronometroOtros cronometro(reloj);
        ahora += std::chrono::microseconds(250);
    }
    EXPECT_EQ(OTROS, 260.0);
}

// Without the counting allocator, the process-wide and per-thread counts read all zeros.
TEST(ContadorAlloc, ReadsZerosWithoutTheCountingAllocator) {
    EXPECT_FALSE(alloc::ContadorAlloc::instalado());
    EXPECT_EQ(alloc::ContadorAlloc::proceso(), alloc::Cuentas{});
    EXPECT_EQ(alloc::ContadorAlloc::hilo(), alloc::Cuentas{});
}

}  // namespace
}  // namespace vossmer::ui::perf
