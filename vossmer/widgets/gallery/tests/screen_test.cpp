// The gallery program as a child process on SDL under the X server of
// `./dev test`, with the GPU on the software adapter and only the embedded
// fonts: its window, once the first frame is presented and the picture stops
// changing, against the picture the headless test paints of the same view.
// Reads the screen, so it holds the screen's resource lock.

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>

namespace vossmer::gallery {
namespace {

using namespace std::chrono_literals;

TEST(GalleryOnScreen, TheWindowAtStartShowsWhatTheHeadlessFramePaints) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    // Never written from the screen: the headless test owns the picture.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_GALLERY_GOLDEN_DIR, false,
        "vossmer/raster/testing/update-goldens.sh vossmer/widgets/gallery/vossmer-gallery-tests "
        "'Themes/GalleryGolden*'"};
    suite::testing::TempDir dir;
    // The start-up milestones tell when the first frame is on screen: the
    // window is black until then, and two black grabs in a row look steady.
    ui::testing::ChildProcess gallery(VOSSMER_GALLERY_PATH, dir, {{"VOSSMER_TIMING", "1"}});
    std::optional<ui::testing::XConnection> x = ui::testing::XConnection::open();
    ASSERT_TRUE(x);
    const std::optional<ui::testing::XWindow> window =
        ui::testing::wait_for_window(x->display(), "vossmer: galería de widgets", gallery.pid(), 60s);
    ASSERT_TRUE(window) << gallery.err();
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (gallery.out().find("primer-present") == std::string::npos && gallery.running() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(gallery.out().find("primer-present"), std::string::npos) << gallery.out() << gallery.err();

    ui::testing::place_for_screenshot(x->display(), *window);
    const auto shot = ui::testing::grab_steady(x->display(), *window, 60s);
    ASSERT_TRUE(shot) << shot.error() << gallery.err();
    (void)ui::testing::write_png(*shot, dir.file("shot.png"));
    EXPECT_TRUE(raster::golden::matches_golden(folder, "gallery_Dark", shot->pixels()));
    ui::testing::send_close(x->display(), *window);
    EXPECT_EQ(gallery.wait(60s), 0) << gallery.err();
}

}  // namespace
}  // namespace vossmer::gallery
