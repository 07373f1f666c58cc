/*
 * Tests a debug probe that groups painted trees by node count in one-second windows. Each window
 * yields a summary line with image counts, the deepest depth and a lifetime peak depth. The probe
 * is switched on by the VOSSMER_DEBUG_CAPAS environment variable, which is read once per process,
 * so the tests that depend on it run in death-test children. Painting through rango::paint_range
 * feeds the probe, and an injectable clock lets a test close the window whenever it needs to.
 */
#include "vossmer-compositor/render/sonda_capas.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include <vossmer-text/typesetter.hpp>

#include "../test_msg.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {
namespace {

using namespace std::chrono_literals;

TEST(SondaCapas, WhichValuesTurnItOn) {
    struct Case {
        const char* value;
        bool on;
    };
    // The match is on the exact string, not on a number. An absent variable and "0" leave the
    // probe off, while an empty value, "00" and " 0" all turn it on.
    const Case cases[] = {
        {nullptr, false}, {"0", false}, {"", true}, {"1", true}, {"00", true}, {" 0", true}, {"\xff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        EXPECT_EQ(sonda_capas_valor_activo(c.value), c.on);
    }
}

// The flag is read once per process: each setting is tried in a fresh one.
TEST(SondaCapasDeathTest, ReadsTheEnvironmentOnce) {
    // The threadsafe style re-runs the test binary for each child, so every EXPECT_EXIT starts
    // with the once-read flag still unread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto exits_with = [](const char* value) {
        if (value)
            ::setenv("VOSSMER_DEBUG_CAPAS", value, 1);
        else
            ::unsetenv("VOSSMER_DEBUG_CAPAS");
        const bool first = sonda_capas_activa();
        ::setenv("VOSSMER_DEBUG_CAPAS", first ? "0" : "1", 1);
        // The variable is flipped before the second read. Exit 2 means the value was read again, 1
        // means it was on both times, and 0 means it was off both times.
        std::exit(first == sonda_capas_activa() ? (first ? 1 : 0) : 2);
    };
    EXPECT_EXIT(exits_with("0"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(exits_with(""), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(exits_with(nullptr), ::testing::ExitedWithCode(0), "");
}

TEST(SondaCapas, SummaryOncePerSecondMostFrequentFirst) {
    SondaCapas sonda;
    const SondaCapas::Instante t0{};
    EXPECT_FALSE(sonda.reportar(4, 3, 2, 120, t0));
    EXPECT_FALSE(sonda.reportar(1, 0, 0, 8, t0 + 100ms));
    EXPECT_FALSE(sonda.reportar(2, 1, 1, 120, t0 + 999ms));
    // The call at 1000 ms closes the window that began at t0, and that call is itself counted. The
    // 120-node row sums its image pairs (3+1 and 2+1 give 4/3) and keeps the larger depth, 4. Rows
    // with equal counts keep first-seen order, and the peak is the 5 from the last call.
    const auto linea = sonda.reportar(5, 0, 0, 7, t0 + 1000ms);
    ASSERT_TRUE(linea);
    EXPECT_EQ(*linea,
              "vossmer-capas · en 1s por árbol: 120n×2 img 4/3 prof 4 | 8n×1 img 0/0 prof 1 | 7n×1 img 0/0 "
              "prof 5 · "
              "pico histórico 5");

    // The rows start again; the peak does not. A clock that goes back counts as no time.
    EXPECT_FALSE(sonda.reportar(1, 0, 0, 3, t0 + 1500ms));
    EXPECT_FALSE(sonda.reportar(1, 0, 0, 3, t0 - 5s));
    EXPECT_FALSE(sonda.reportar(2, 0, 0, 9, t0 + 1999ms));
    // The new window began at 1000 ms, so 1999 ms stays inside it and 2001 ms closes it. The call
    // at t0 - 5s still counts in the 3-node row.
    EXPECT_EQ(
        sonda.reportar(1, 0, 0, 9, t0 + 2001ms),
        "vossmer-capas · en 1s por árbol: 3n×2 img 0/0 prof 1 | 9n×2 img 0/0 prof 2 · pico histórico 5");
    EXPECT_EQ(sonda.pico(), 5u);
}

// fijar_reloj_sonda_capas needs a plain function, so the test's current time lives in this global.
SondaCapas::Instante reloj_de_prueba_ahora{};
SondaCapas::Instante reloj_de_prueba() {
    return reloj_de_prueba_ahora;
}

// Painting feeds the process-wide probe when it is on: the depth counts the
// image's clip layer, and the summary goes to standard error a second later.
TEST(SondaCapasDeathTest, PaintingFeedsTheProbe) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto paint_and_report = [] {
        ::setenv("VOSSMER_DEBUG_CAPAS", "", 1);
        fijar_reloj_sonda_capas(reloj_de_prueba);
        // 120 nodes: a faded root over flat children, one with an image.
        std::vector<MountedNode<testing::Msg>> nodes(120);
        ComputedLayout layout;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].layout_node = layout::NodeId::from_raw(i + 1);
            nodes[i].subtree_end = i == 0 ? nodes.size() : i + 1;
            layout.rects.insert_or_assign(i + 1, Rect{0, 0, 10, 10});
        }
        nodes[0].alpha = 0.5f;
        nodes[7].rare_mut().image = raster::Image::from_rgba8(std::vector<std::uint8_t>(4, 255), 1, 1);
        text::Typesetter ts;
        const auto paint = [&](std::size_t start, std::size_t end) {
            raster::Scene scene;
            raster::Affine transform;
            rango::paint_range(scene, nodes, layout, ts, std::nullopt, std::nullopt, start, end, transform);
        };
        // The range 100..108 paints eight flat nodes at depth 0. The two full paints give depth 2:
        // the root's alpha layer plus node 7's clip layer. The 3-node paint after the clock moves
        // on closes the window.
        paint(100, 108);
        paint(0, 120);
        paint(0, 120);
        reloj_de_prueba_ahora += std::chrono::milliseconds(1000);
        paint(110, 113);
        std::exit(0);
    };
    // The expected text is a regular expression, which is why the bars are escaped.
    EXPECT_EXIT(
        paint_and_report(), ::testing::ExitedWithCode(0),
        "vossmer-capas · en 1s por árbol: 120n×2 img 2/2 prof 2 \\| 8n×1 img 0/0 prof 0 \\| 3n×1 img 0/0 "
        "prof 0 · pico histórico 2");
}

}  // namespace
}  // namespace vossmer::compositor
