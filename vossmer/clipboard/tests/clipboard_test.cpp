/*
 * Tests the three clipboards. The SystemClipboard tests need DISPLAY to be set and are skipped
 * otherwise. One of them starts ImageOwner, a separate X client on its own thread and connection
 * that claims CLIPBOARD and offers only an image, to check that non-text content reads as none. A
 * global environment shuts SDL down after all tests.
 */
#include <vossmer-clipboard/clipboard.hpp>

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include <suite-testing/temp_env.hpp>

namespace {

using namespace vossmer::clipboard;

// Another program holding the X clipboard with an image and no text: it
// answers requests for the list of targets and for PNG, and refuses the rest.
class ImageOwner {
  public:
    ImageOwner() {
        std::promise<bool> owned;
        std::future<bool> ready = owned.get_future();
        // Blocks until the thread reports whether it became the owner, so the test never reads the
        // clipboard before the claim has settled.
        thread_ = std::thread([this, owned = std::move(owned)]() mutable { run(owned); });
        owns_ = ready.get();
    }
    ~ImageOwner() {
        stop_ = true;
        thread_.join();
    }
    bool owns() const { return owns_; }
    int requests() const { return requests_; }

  private:
    void run(std::promise<bool>& owned) {
        // Uses a connection of its own, so it answers selection requests independently of the
        // connection SDL opened.
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            owned.set_value(false);
            return;
        }
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom targets = XInternAtom(display, "TARGETS", False);
        const Atom png = XInternAtom(display, "image/png", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        // XSync makes the claim reach the server before the owner is checked.
        XSync(display, False);
        owned.set_value(XGetSelectionOwner(display, clipboard) == window);

        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // stop_ is checked between batches of events, and the 20 ms poll below bounds how long the
        // destructor's join waits.
        while (!stop_) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest) continue;
                ++requests_;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.display = request.display;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.time = request.time;
                // A None property in the reply refuses the request; it is kept for every target
                // except the two offered.
                reply.property = None;
                if (request.target == targets) {
                    const Atom offered[] = {targets, png};
                    // Lists two atoms in 32-bit format: the target list itself and the image type,
                    // with no text type among them.
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                                    PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 2);
                    reply.property = request.property;
                } else if (request.target == png) {
                    const unsigned char bytes[] = {0x89, 'P', 'N', 'G'};
                    XChangeProperty(display, request.requestor, request.property, png, 8, PropModeReplace,
                                    bytes, sizeof bytes);
                    reply.property = request.property;
                }
                // With event mask 0 the notify goes to the requestor's client; the flush sends it
                // out before the next poll.
                XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(display);
            }
            poll(&fd, 1, 20);
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    std::thread thread_;
    std::atomic<bool> stop_ = false;
    // Written on the owner thread and read from the test thread, so it is atomic.
    std::atomic<int> requests_ = 0;
    bool owns_ = false;
};

// The test process owns SDL: shut it down whole at the end, as an application
// would, so that what its video subsystem set up (D-Bus among it) is released.
class SdlShutdown : public testing::Environment {
  public:
    void TearDown() override { SDL_Quit(); }
};
// gtest takes ownership of the environment. Registering it during static initialisation makes
// TearDown run once, after every test.
[[maybe_unused]] testing::Environment* const sdl_shutdown =
    testing::AddGlobalTestEnvironment(new SdlShutdown);

bool have_display() {
    // Only checks that DISPLAY is set; it does not open the display.
    return std::getenv("DISPLAY") != nullptr;
}

TEST(SystemClipboard, RoundTripsTextThroughThePlatform) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    SystemClipboard clipboard;
    ASSERT_TRUE(clipboard.is_open());

    const char* texts[] = {"hola", "ñandú 🦙 «texto»", "dos\nlíneas\ty tab"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        clipboard.set(text);
        EXPECT_EQ(clipboard.get(), text);
    }
    // A copy is a handle of its own onto the same platform clipboard.
    SystemClipboard copy = clipboard;
    EXPECT_TRUE(copy.is_open());
    EXPECT_EQ(copy.get(), "dos\nlíneas\ty tab");
    copy.set("desde la copia");
    EXPECT_EQ(clipboard.get(), "desde la copia");
}

TEST(SystemClipboard, InvalidUtf8ReadsAsNoText) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    SystemClipboard clipboard;
    const char* bad[] = {"\xFF", "abc\xC3", "\xED\xA0\x80", "\xC0\xAF"};
    for (const char* text : bad) {
        SCOPED_TRACE(testing::PrintToString(text));
        clipboard.set(text);
        // Each of these strings fails get's UTF-8 check, so each reads as none.
        EXPECT_EQ(clipboard.get(), std::nullopt);
    }
}

TEST(SystemClipboard, ImageOnlyClipboardReadsAsNone) {
    if (!have_display()) GTEST_SKIP() << "no X display";
    SystemClipboard clipboard;
    clipboard.set("texto previo");
    ASSERT_EQ(clipboard.get(), "texto previo");  // also flushes our own requests to the server
    ImageOwner owner;
    ASSERT_TRUE(owner.owns());
    // With only an image offered, get gives none. At least one request shows that get reached the
    // other program rather than answering locally.
    EXPECT_EQ(clipboard.get(), std::nullopt);
    EXPECT_GE(owner.requests(), 1);
}

TEST(SystemClipboard, WithoutAPlatformClipboardHoldsNothing) {
    // SDL's offscreen driver, what it uses when there is no display, has no
    // clipboard of the platform.
    suite::testing::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    SystemClipboard clipboard;
    // open_handle rejects offscreen because it is not in the platform driver list, and it quits
    // the subsystem again.
    EXPECT_FALSE(clipboard.is_open());
    clipboard.set("nada");
    EXPECT_EQ(clipboard.get(), std::nullopt);
    // The copy calls open_handle afresh under the same driver setting, so it stays closed too.
    SystemClipboard copy = clipboard;
    EXPECT_FALSE(copy.is_open());
}

TEST(MemClipboard, KeepsTheLastTextIncludingEmpty) {
    MemClipboard clipboard;
    EXPECT_EQ(clipboard.get(), std::nullopt);
    clipboard.set("uno");
    clipboard.set("");
    // Unlike SystemClipboard, an empty text is stored as a value, distinct from none.
    EXPECT_EQ(clipboard.get(), "");
    Clipboard& as_interface = clipboard;
    // The same calls through the base interface dispatch to MemClipboard.
    as_interface.set("dos");
    EXPECT_EQ(as_interface.get(), "dos");
}

TEST(NullClipboard, HoldsNothing) {
    NullClipboard clipboard;
    clipboard.set("uno");
    EXPECT_EQ(clipboard.get(), std::nullopt);
}

}  // namespace
