// Window surfaces on a real SDL window (under Xvfb in test runs) and the
// software Vulkan driver: acquire and present, resize, recovery, loss, and
// what the X server finally shows.
#include <gtest/gtest.h>

#include <cstdlib>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>
#include "vossmer-hal/surface.hpp"

// Last: Xlib defines macros (None, Always, Bool...) that break later headers.
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace vossmer::hal {
namespace {

using suite::testing::ScopedEnv;
using suite::testing::StdoutCapture;

class WindowSurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
        std::string error;
        window = crear_ventana("vossmer-hal-test", 160, 120, &error);
        ASSERT_TRUE(window) << error;
        auto created = Hal::new_inner();
        ASSERT_TRUE(created) << to_string(created.error());
        hal = std::move(*created);
        DEVICE_PERDIDO.store(false);
    }

    void TearDown() override {
        if (!hal.instance) return;
        EXPECT_EQ(hal.instance.validation_messages(), 0u) << "see the validation layer on stderr";
    }

    WindowSurface make_surface() {
        auto s = WindowSurface::create(hal, window);
        EXPECT_TRUE(s) << to_string(s.error());
        return std::move(*s);
    }

    // Fills the frame's main target with one colour and presents it.
    void present_colour(WindowSurface& surface, Frame frame, gpu::Color colour, const Hal& on) {
        gpu::CommandEncoder enc = on.device.create_command_encoder({"fill"});
        {
            gpu::RenderPassDescriptor pd;
            pd.color_attachments.push_back(gpu::RenderPassColorAttachment{
                frame.target_view, std::nullopt, {gpu::LoadOp<gpu::Color>::clear(colour)}});
            enc.begin_render_pass(pd).end();
        }
        on.queue.submit(enc.finish());
        surface.present(std::move(frame), on);
    }

    Ventana window;
    Hal hal;
};

TEST_F(WindowSurfaceTest, AcquiresAndPresentsInALoopAtTheWindowSize) {
    WindowSurface surface = make_surface();
    const TamanoFisico size = tamano_fisico(window);
    EXPECT_EQ(surface.configuration().width, size.width);
    EXPECT_EQ(surface.configuration().height, size.height);
    EXPECT_EQ(surface.configuration().format, gpu::TextureFormat::Bgra8Unorm);
    for (int i = 0; i < 30; ++i) {
        auto frame = surface.acquire();
        ASSERT_TRUE(frame) << to_string(frame.error());
        EXPECT_EQ(frame->width, size.width);
        EXPECT_EQ(frame->target_view.size().width, size.width);
        present_colour(surface, std::move(*frame), {0.1 * (i % 10), 0.5, 0.2, 1}, hal);
    }
}

TEST_F(WindowSurfaceTest, ResizeRaisesZeroToOneAndIgnoresTheSameSize) {
    WindowSurface surface = make_surface();
    {
        // The window is still larger than 1 × 1, which X11 swapchains refuse:
        // the size is kept, the refusal logged, the next acquire recovers.
        StdoutCapture out;
        surface.resize(0, 0);
        EXPECT_EQ(surface.configuration().width, 1u);
        EXPECT_EQ(surface.configuration().height, 1u);
        EXPECT_EQ(out.text().rfind(
                      "vossmer-hal: configure en resize falló (surface perdida?): configure: 1x1 fuera", 0),
                  0u);
    }

    StdoutCapture out;
    SDL_SetWindowSize(window.get(), 200, 100);
    surface.resize(200, 100);
    auto first = surface.acquire();
    ASSERT_TRUE(first) << to_string(first.error());
    EXPECT_EQ(first->width, 200u);
    EXPECT_EQ(first->height, 100u);
    const gpu::TextureView target = first->target_view;
    present_colour(surface, std::move(*first), {1, 0, 0, 1}, hal);

    surface.resize(200, 100);  // same size: nothing changes, not even the textures
    auto second = surface.acquire();
    ASSERT_TRUE(second) << to_string(second.error());
    EXPECT_TRUE(second->target_view == target);
    present_colour(surface, std::move(*second), {0, 1, 0, 1}, hal);
    EXPECT_EQ(out.text(), "");
}

TEST_F(WindowSurfaceTest, OutdatedAndLostSwapchainsRecoverWithoutALogLine) {
    WindowSurface surface = make_surface();
    for (auto status : {gpu::SurfaceStatus::Outdated, gpu::SurfaceStatus::Lost}) {
        SCOPED_TRACE(gpu::surface_status_name(status));
        StdoutCapture out;
        surface.native_surface()->simulate_next_status(status);
        auto frame = surface.acquire();
        ASSERT_TRUE(frame) << to_string(frame.error());
        present_colour(surface, std::move(*frame), {0, 0, 1, 1}, hal);
        EXPECT_EQ(out.text(), "");
    }
    surface.native_surface()->simulate_next_status(gpu::SurfaceStatus::Timeout);
    auto timeout = surface.acquire();
    ASSERT_FALSE(timeout);
    EXPECT_EQ(timeout.error().kind, SurfaceErrorKind::Timeout);
}

TEST_F(WindowSurfaceTest, ThousandDroppedFramesDoNotExhaustTheSwapchain) {
    WindowSurface surface = make_surface();
    for (int i = 0; i < 1000; ++i) {
        auto frame = surface.acquire();
        ASSERT_TRUE(frame) << "frame " << i << ": " << to_string(frame.error());
        // Dropped without presenting.
    }
    auto frame = surface.acquire();
    ASSERT_TRUE(frame);
    present_colour(surface, std::move(*frame), {1, 1, 1, 1}, hal);
    auto next = surface.acquire();
    ASSERT_TRUE(next);
}

TEST_F(WindowSurfaceTest, HiddenWindowIsOccludedNotAFailure) {
    WindowSurface surface = make_surface();
    SDL_HideWindow(window.get());
    auto hidden = surface.acquire();
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().kind, SurfaceErrorKind::Occluded);
    SDL_ShowWindow(window.get());
    auto shown = surface.acquire();
    ASSERT_TRUE(shown) << to_string(shown.error());
}

TEST_F(WindowSurfaceTest, RealLossSkipsOneFrameThenAsksForARebuildThatPresents) {
    WindowSurface surface = make_surface();
    auto frame = surface.acquire();
    ASSERT_TRUE(frame);
    StdoutCapture out;
    hal.device.simulate_loss();  // the driver answers VK_ERROR_DEVICE_LOST from now on
    present_colour(surface, std::move(*frame), {1, 0, 0, 1}, hal);
    EXPECT_EQ(out.text(),
              "vossmer-hal: DEVICE PERDIDO (Unknown): vkQueueSubmit: VK_ERROR_DEVICE_LOST\n"
              "vossmer-hal: device perdido — no presento este frame; DeviceLost en el próximo acquire\n");
    for (int i = 0; i < 2; ++i) {
        auto again = surface.acquire();
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().kind, SurfaceErrorKind::DeviceLost);
    }

    // The runtime's rebuild: release the native surface, then a new context.
    surface.soltar_vk_surface();
    EXPECT_FALSE(surface.has_native_surface());
    surface.resize(10, 10);  // used after the release: no stop, still DeviceLost
    EXPECT_EQ(surface.acquire().error().kind, SurfaceErrorKind::DeviceLost);
    auto rebuilt = Hal::recreate_for_window(window);
    ASSERT_TRUE(rebuilt) << to_string(rebuilt.error());
    auto& [hal2, surface2] = *rebuilt;
    for (int i = 0; i < 3; ++i) {
        auto f = surface2.acquire();
        ASSERT_TRUE(f) << to_string(f.error());
        present_colour(surface2, std::move(*f), {0, 1, 0, 1}, hal2);
    }
    EXPECT_FALSE(DEVICE_PERDIDO.load());
}

// In a child process: the simulation setting is read once per process.
TEST_F(WindowSurfaceTest, SimulatedLossEveryThirdAcquisition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("VOSSMER_SIMULATE_DEVICE_LOSS", " 3 ", 1);
            WindowSurface surface = make_surface();
            std::string pattern;
            for (int i = 1; i <= 9; ++i) {
                auto frame = surface.acquire();
                pattern += frame ? '.' : (frame.error().kind == SurfaceErrorKind::DeviceLost ? 'L' : '?');
                if (frame) surface.present(std::move(*frame), hal);
            }
            std::_Exit(pattern == "..L..L..L" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowSurfaceTest, PresentedColourReachesTheXServer) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.get(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;

    // Other tests draw their windows at the same time on the same server, at
    // the default place: this one goes to a corner of its own, on top, so
    // that the pixels read are its own.
    SDL_SetWindowPosition(window.get(), 1700, 900);
    SDL_RaiseWindow(window.get());
    XRaiseWindow(display, xwindow);
    XSync(display, False);
    WindowSurface surface = make_surface();
    const gpu::Color colour{0.2, 0.6, 0.8, 1.0};  // 51, 153, 204
    unsigned long pixel = 0;
    // Presentation may land a frame later (mailbox): present until the server
    // shows it, with a bound instead of a sleep.
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto frame = surface.acquire();
        ASSERT_TRUE(frame) << to_string(frame.error());
        present_colour(surface, std::move(*frame), colour, hal);
        hal.device.wait_idle();
        XSync(display, False);
        XImage* image = XGetImage(display, xwindow, 40, 30, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        if ((pixel & 0xFFFFFF) == 0x3399CC) break;
    }
    EXPECT_EQ(pixel & 0xFFFFFF, 0x3399CCu) << std::hex << pixel;
}

TEST_F(WindowSurfaceTest, RawSurfaceFromXlibHandlesPresentsAndResizes) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.get(), &info));
    const RawWindowHandle raw_window{info.info.x11.window};
    const RawDisplayHandle raw_display{info.info.x11.display};
    auto native = hal.instance.create_surface_xlib(raw_display.xlib_display, raw_window.xlib_window);
    ASSERT_TRUE(native) << native.error();
    const TamanoFisico size = tamano_fisico(window);
    auto surface =
        RawSurface::from_surface(hal, std::move(*native), raw_window, raw_display, size.width, size.height);
    ASSERT_TRUE(surface) << to_string(surface.error());
    StdoutCapture out;
    for (int i = 0; i < 5; ++i) {
        auto frame = surface->acquire();
        ASSERT_TRUE(frame) << to_string(frame.error());
        EXPECT_EQ(frame->width, size.width);
        surface->present(std::move(*frame), hal);
    }
    // Recreating from the stored raw handles replaces the native surface.
    ASSERT_TRUE(surface->recreate());
    auto frame = surface->acquire();
    ASSERT_TRUE(frame) << to_string(frame.error());
    surface->present(std::move(*frame), hal);
    EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace vossmer::hal
