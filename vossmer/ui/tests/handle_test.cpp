// Handles of the three kinds: dispatch, spawn and spawn_periodic, clones,
// failing jobs, the animation thread posting through a handle, and a thread
// the system refuses. Proxy handles post to a loop on the fake back end.
#include <gtest/gtest.h>

#include <vossmer-motion/animate.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/handle.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vossmer::ui {
namespace {

using namespace std::chrono_literals;

static_assert(motion::Despachador<Handle<int>, int>);

// The threads of this process, counted the moment it is called.
std::size_t thread_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Set when the last share of it is released (the thread holding it ended).
struct Token {
    std::shared_ptr<std::promise<void>> released = std::make_shared<std::promise<void>>();
    std::shared_future<void> gone = released->get_future().share();
    std::shared_ptr<int> share{new int(0), [p = released](int* i) {
                                   delete i;
                                   p->set_value();
                               }};
};

// A loop on the fake back end that waits for proxy wakes in real time and
// collects the messages until `stop` says so.
template <class Msg>
struct Collector : ApplicationHandler<Msg> {
    std::vector<Msg> received;
    std::vector<std::thread::id> threads;
    std::function<bool(const std::vector<Msg>&)> stop = [](const auto&) { return true; };

    void resumed(ActiveEventLoop&) override {}
    void window_event(ActiveEventLoop&, WindowId, WindowEvent) override {}
    void user_event(ActiveEventLoop& loop, UserEvent<Msg> event) override {
        received.push_back(std::move(std::get<user_event::Message<Msg>>(event).message));
        threads.push_back(std::this_thread::get_id());
        if (stop(received)) loop.exit();
    }
};

template <class Msg>
EventLoop<Msg> blocking_loop() {
    auto backend = std::make_unique<FakeBackend>();
    backend->set_idle(FakeBackend::Idle::Block);
    return EventLoop<Msg>(std::move(backend));
}

TEST(HandleTest, DispatchPerKind) {
    // Proxy: the message reaches the loop, also through an early clone after
    // later clones are gone.
    {
        auto loop = blocking_loop<int>();
        const auto handle = Handle<int>::proxy(loop.create_proxy());
        EXPECT_EQ(handle.kind(), HandleKind::Proxy);
        const Handle<int> early = handle.clone();
        for (int i = 0; i < 5; ++i)
            handle.clone().dispatch(i);
        early.dispatch(5);
        Collector<int> app;
        app.stop = [](const auto& got) { return got.size() == 6; };
        ASSERT_TRUE(loop.run(app));
        EXPECT_EQ(app.received, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
    // Detached: the message is released.
    {
        Token token;
        const auto handle = Handle<std::shared_ptr<int>>::detached();
        EXPECT_EQ(handle.kind(), HandleKind::Detached);
        handle.clone().dispatch(std::exchange(token.share, nullptr));
        EXPECT_EQ(token.gone.wait_for(0s), std::future_status::ready);
    }
    // Lifted: the callback runs on the posting thread.
    {
        std::vector<std::pair<int, std::thread::id>> calls;
        const auto handle =
            Handle<int>::lifted([&](int m) { calls.emplace_back(m, std::this_thread::get_id()); });
        EXPECT_EQ(handle.kind(), HandleKind::Lifted);
        handle.clone().despachar(7);
        EXPECT_EQ(calls, (std::vector<std::pair<int, std::thread::id>>{{7, std::this_thread::get_id()}}));
    }
}

TEST(HandleTest, SpawnPerKind) {
    // Proxy: the job runs on another thread, its result is delivered on the UI thread.
    {
        auto loop = blocking_loop<std::thread::id>();
        Handle<std::thread::id>::proxy(loop.create_proxy()).spawn([] { return std::this_thread::get_id(); });
        Collector<std::thread::id> app;
        ASSERT_TRUE(loop.run(app));
        ASSERT_EQ(app.received.size(), 1u);
        EXPECT_NE(app.received[0], std::this_thread::get_id());
        EXPECT_EQ(app.threads[0], std::this_thread::get_id());
    }
    // Detached: the job runs and its message is released.
    {
        Token token;
        std::promise<void> ran;
        Handle<std::shared_ptr<int>>::detached().spawn([&ran, share = std::exchange(token.share, nullptr)] {
            ran.set_value();
            return share;
        });
        ran.get_future().wait();
        EXPECT_EQ(token.gone.wait_for(10s), std::future_status::ready);
    }
    // Lifted: the callback runs on the job's thread.
    {
        std::promise<std::thread::id> called;
        Handle<int>::lifted([&](int) { called.set_value(std::this_thread::get_id()); }).spawn([] {
            return 1;
        });
        EXPECT_NE(called.get_future().get(), std::this_thread::get_id());
    }
}

TEST(HandleTest, PeriodicOnADetachedHandleStartsNothingAndOnALiftedOneCallsFromItsThread) {
    const std::size_t before = thread_count();
    Handle<int>::detached().spawn_periodic(1ms, [] { return 1; });
    EXPECT_EQ(thread_count(), before);

    // The lifted thread runs for the life of the process: what it touches is
    // shared with it.
    struct Calls {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<std::pair<int, std::thread::id>> seen;
    };
    auto calls = std::make_shared<Calls>();
    Handle<int>::lifted([calls](int m) {
        std::lock_guard lock(calls->mutex);
        calls->seen.emplace_back(m, std::this_thread::get_id());
        calls->cv.notify_all();
    }).spawn_periodic(5ms, [n = 0]() mutable { return n++; });
    std::unique_lock lock(calls->mutex);
    ASSERT_TRUE(calls->cv.wait_for(lock, 10s, [&] { return calls->seen.size() >= 3; }));
    EXPECT_EQ(calls->seen[0].first, 0);
    EXPECT_EQ(calls->seen[2].first, 2);
    EXPECT_NE(calls->seen[0].second, std::this_thread::get_id());
    EXPECT_EQ(calls->seen[0].second, calls->seen[2].second);
}

TEST(HandleTest, PeriodicPostsFirstAfterOneIntervalAndEndsWithinOneIntervalAfterTheLoop) {
    constexpr auto interval = 60ms;
    auto loop = blocking_loop<std::chrono::steady_clock::time_point>();
    Token token;
    const auto started = std::chrono::steady_clock::now();
    Handle<std::chrono::steady_clock::time_point>::proxy(loop.create_proxy())
        .spawn_periodic(interval, [share = std::exchange(token.share, nullptr)] {
            return std::chrono::steady_clock::now();
        });
    Collector<std::chrono::steady_clock::time_point> app;
    app.stop = [](const auto& got) { return got.size() == 3; };
    ASSERT_TRUE(loop.run(app));
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_GE(app.received.at(0) - started, interval);
    EXPECT_GE(app.received.at(1) - app.received.at(0), interval);
    // Tolerant: the thread notices at its next post, one interval later.
    ASSERT_EQ(token.gone.wait_for(10s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - ended, interval + 500ms);
}

TEST(HandleTest, ASendAfterTheLoopEndedHandsTheEventBackAndDispatchReleasesIt) {
    auto loop = blocking_loop<std::shared_ptr<int>>();
    const auto proxy = loop.create_proxy();
    Token taken, left;
    ASSERT_TRUE(proxy.send_event(message_event(std::exchange(taken.share, nullptr))));
    ASSERT_TRUE(proxy.send_event(message_event(std::exchange(left.share, nullptr))));
    Collector<std::shared_ptr<int>> app;  // exits at the first message
    ASSERT_TRUE(loop.run(app));
    // The message still queued when the loop ended went with the queue's close.
    EXPECT_EQ(left.gone.wait_for(0s), std::future_status::ready);
    app.received.clear();
    EXPECT_EQ(taken.gone.wait_for(0s), std::future_status::ready);

    Token late;
    auto refused = proxy.send_event(message_event(std::exchange(late.share, nullptr)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(late.gone.wait_for(0s), std::future_status::timeout);  // handed back, alive
    refused = std::unexpected(UserEvent<std::shared_ptr<int>>(user_event::Quit{}));
    EXPECT_EQ(late.gone.wait_for(0s), std::future_status::ready);

    Token dispatched;
    Handle<std::shared_ptr<int>>::proxy(proxy).dispatch(std::exchange(dispatched.share, nullptr));
    EXPECT_EQ(dispatched.gone.wait_for(0s), std::future_status::ready);
}

TEST(HandleTest, EightThreadsPostAThousandMessagesEachAndAllArriveInTheirOrder) {
    constexpr int threads = 8, per_thread = 1000;
    auto loop = blocking_loop<std::pair<int, int>>();
    const auto handle = Handle<std::pair<int, int>>::proxy(loop.create_proxy());
    std::vector<std::jthread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([t, h = handle.clone()] {
            for (int i = 0; i < per_thread; ++i)
                h.dispatch({t, i});
        });
    Collector<std::pair<int, int>> app;
    app.stop = [](const auto& got) { return got.size() == threads * per_thread; };
    ASSERT_TRUE(loop.run(app));
    std::vector<int> next(threads, 0);
    for (const auto& [t, i] : app.received) {
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
}

TEST(HandleTest, AJobThatThrowsDeliversNothingAndTheProcessGoesOn) {
    Token token;
    std::atomic<int> delivered = 0;
    testing::internal::CaptureStderr();
    Handle<int>::lifted([&](int) {
        ++delivered;
    }).spawn([share = std::exchange(token.share, nullptr)]() -> int {
        throw std::runtime_error("sin datos");
    });
    ASSERT_EQ(token.gone.wait_for(10s), std::future_status::ready);  // after its stderr line
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(delivered, 0);
    EXPECT_NE(err.find("sin datos"), std::string::npos) << err;
}

// A frame clock that never sleeps: each sleep moves its time on.
class StepClock final : public motion::FrameClock {
  public:
    std::chrono::steady_clock::time_point now() override { return t_; }
    void sleep_for(std::chrono::nanoseconds span) override { t_ += span; }

  private:
    std::chrono::steady_clock::time_point t_{};
};

TEST(HandleTest, AnimationFramesArePostedThroughAHandle) {
    auto loop = blocking_loop<int>();
    const auto handle = Handle<int>::proxy(loop.create_proxy());
    // Frames at 0, 16, 32, 48, 64 and 80 ms of the step clock: 48 + 32 ms.
    motion::animate(
        handle, 48ms, [n = 0]() mutable { return n++; }, std::make_shared<StepClock>());
    Collector<int> app;
    app.stop = [](const auto& got) { return got.size() == 6; };
    ASSERT_TRUE(loop.run(app));
    EXPECT_EQ(app.received, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

// Leaves the process no address space for another thread's stack. Limits on
// the process count do not bind root, this one does.
void leave_no_room_for_a_stack() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (1 << 20), used + (1 << 20)};
    setrlimit(RLIMIT_AS, &limit);
}

TEST(HandleDeathTest, ARefusedThreadEndsTheProcessWithStatus101) {
    if (address_sanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            leave_no_room_for_a_stack();
            Handle<int>::detached().spawn([] { return 1; });
            std::this_thread::sleep_for(10s);
        },
        testing::ExitedWithCode(101), "^failed to spawn thread: .+");
}

}  // namespace
}  // namespace vossmer::ui
