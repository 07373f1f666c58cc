// The demo application as a child process on SDL under the X server of
// `./dev test`, with the GPU on the software adapter: how it starts, how it
// ends, and its exit statuses.

#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using EnvChange = std::pair<std::string, std::optional<std::string>>;

bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
}

// The demo started with the environment changed as asked, its standard
// output and error going to files of `dir`.
struct Demo {
    pid_t pid = -1;
    const suite::testing::TempDir& dir;

    Demo(const suite::testing::TempDir& folder, const std::vector<EnvChange>& changes) : dir(folder) {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            const bool changed = std::any_of(changes.begin(), changes.end(), [&](const EnvChange& c) {
                return text.starts_with(c.first + "=");
            });
            if (!changed) env.push_back(text);
        }
        for (const auto& [name, value] : changes)
            if (value) env.push_back(name + "=" + *value);
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string out = dir.file("out.txt").string();
        const std::string err = dir.file("err.txt").string();
        const char* path = VOSSMER_DEMO_PATH;
        pid = fork();
        if (pid == 0) {
            const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out_fd, 1);
            dup2(err_fd, 2);
            char* argv[] = {const_cast<char*>(path), nullptr};
            execve(path, argv, envp.data());
            _exit(127);
        }
    }

    // The exit status, or -1 after killing a child still running at `limit`.
    int wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(20ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    std::string out() const { return dir.read("out.txt"); }
    std::string err() const { return dir.read("err.txt"); }
};

// Other tests create and destroy windows on the same server while the tree is
// walked, so a window can vanish between listing and asking for its name:
// such errors only mean "not this one".
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The process that made `window`, from the _NET_WM_PID property SDL sets.
std::optional<pid_t> window_pid(Display* display, ::Window window) {
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) != Success)
        return std::nullopt;
    std::optional<pid_t> pid;
    if (data && type == XA_CARDINAL && format == 32 && items == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// The viewable window of this title that process `owner` made, searched
// below `root`. Matching the title alone is not enough: a demo of another
// test, or the previous demo of this one whose window the server has not
// destroyed yet, can carry the same title.
std::optional<::Window> find_window(Display* display, ::Window root, const char* title, pid_t owner) {
    ::Window parent = 0;
    ::Window root_return = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root_return, &parent, &children, &count)) return std::nullopt;
    std::optional<::Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            XWindowAttributes attributes{};
            if (std::strcmp(name, title) == 0 && window_pid(display, children[i]) == owner &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found) found = find_window(display, children[i], title, owner);
    }
    if (children) XFree(children);
    return found;
}

// Asks the window to close as a window manager would.
void send_close(Display* display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

TEST(RuntimeOnSdl, TheWindowIsShownAndACloseRequestEndsTheDemoWithZero) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    const struct {
        const char* name;
        std::vector<EnvChange> env;
    } rows[] = {
        {"plain", {}},
        // A periodic thread and a job still asleep when `run` returns.
        {"threads", {{"VOSSMER_DEMO_HILOS", "1"}}},
    };
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto previous_handler = XSetErrorHandler(ignore_x_error);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        suite::testing::TempDir dir;
        Demo demo(dir, row.env);
        std::optional<::Window> window;
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!window && std::chrono::steady_clock::now() < end) {
            window = find_window(display, DefaultRootWindow(display), "vossmer demo", demo.pid);
            if (!window) std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(window) << demo.err();
        send_close(display, *window);
        EXPECT_EQ(demo.wait(60s), 0) << demo.err();
        EXPECT_NE(demo.out().find("demo: run returned\n"), std::string::npos) << demo.err();
    }
    XSetErrorHandler(previous_handler);
    XCloseDisplay(display);
}

TEST(RuntimeOnSdl, WithoutALoopTheDemoSaysSoAndExitsWithThree) {
    const std::string prefix = "vossmer-ui · no pude crear el event loop (";
    const std::string suffix = "): no hay compositor/display accesible. Salgo sin panichear.\n";
    const struct {
        const char* name;
        std::vector<EnvChange> env;
    } rows[] = {
        {"no display", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
        {"second loop", {{"VOSSMER_DEMO_DOBLE", "1"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string(row.name) == "second loop" && !has_display()) continue;
        suite::testing::TempDir dir;
        Demo demo(dir, row.env);
        EXPECT_EQ(demo.wait(60s), 3) << demo.err();
        const std::string out = demo.out();
        EXPECT_TRUE(out.starts_with(prefix)) << out;
        EXPECT_TRUE(out.ends_with(suffix)) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(RuntimeOnSdl, AnOpenGlRequestFindsNoAdapterAndExitsWith101) {
    if (!has_display()) GTEST_SKIP() << "no X display (./dev test starts Xvfb)";
    suite::testing::TempDir dir;
    Demo demo(dir, {{"VOSSMER_GPU_BACKEND", "gl"}});
    EXPECT_EQ(demo.wait(60s), 101);
    const std::string err = demo.err();
    EXPECT_NE(err.find("hal: NoAdapter\n"), std::string::npos) << err;
    EXPECT_EQ(demo.out().find("demo: run returned"), std::string::npos);
}

}  // namespace
