// The redraw road with the frame profiler on (VOSSMER_PERF=2), in a program
// of its own: the switch is read once per process.

#include "road_harness.hpp"

#include <suite-testing/log_capture.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vossmer::ui::road {
namespace {

using namespace std::chrono_literals;

// Before anything reads the switch.
const bool kSwitches = [] {
    setenv("VOSSMER_PERF", "2", 1);
    return true;
}();

std::size_t report_lines(const std::string& text) {
    std::size_t count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        count += line.starts_with("[vossmer-perf] ") ? 1 : 0;
    return count;
}

TEST(RedrawProfiler, FullFramesAreTimedStageByStageAndReportedEveryTwo) {
    ASSERT_TRUE(kSwitches);
    ASSERT_TRUE(perf::activo());
    Harness h;
    // Three nodes in the first frame, five afterwards.
    RoadApp::view_fn = [](const RoadModel& model) {
        View root = screen(rgb(0, 0, 0), box(0, 0, 10, 10, rgb(255, 0, 0)), box(20, 0, 10, 10));
        if (model.version > 0) root.child_views.push_back(box(0, 20, 10, 10));
        if (model.version > 0) root.child_views.push_back(box(20, 20, 10, 10));
        return root;
    };
    h.before_redraw = [&](RuntimeState<RoadApp>& state, int n) {
        if (n == 1) h.runtime->dispatch_model(RoadMsg{"more"});
        if (n == 2) state.invalidar_render();
    };
    h.redraw_after(1ms).redraw_after(1ms);
    suite::testing::StdoutCapture out;
    h.run();
    // Full frames 0, 1 and 2 (the message's redraw request merges with the
    // scripted one), and a fast one that adds no sample.
    EXPECT_EQ(RoadApp::view_calls, 3);
    EXPECT_EQ(report_lines(out.text()), 1u) << out.text();
    ASSERT_EQ(perf::BUF.size(), 1u);
    const perf::FrameSample& third = perf::BUF.front();
    for (const double stage : {third.acquire, third.view, third.mount, third.layout, third.paint,
                               third.raster, third.gpu, third.present, third.total})
        EXPECT_GT(stage, 0.0);
    EXPECT_GT(third.between, 0.0);
    EXPECT_EQ(third.submit, 0.0);  // no GPU pass: nothing submitted
    EXPECT_EQ(third.nodes, 5u);
    EXPECT_TRUE(third.mount_recycled);
    EXPECT_TRUE(third.layout_recycled);
    EXPECT_TRUE(third.layout_reused);
    // The census of the first frame only.
    EXPECT_TRUE(perf::CENSO_HECHO.load());
    EXPECT_EQ(perf::CENSO.vistas.load(), 3u);
    EXPECT_GT(perf::TAM_VIEW.load(), 0u);
}

}  // namespace
}  // namespace vossmer::ui::road
