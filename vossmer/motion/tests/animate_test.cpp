#include <vossmer-motion/animate.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace vossmer::motion;
using namespace std::chrono_literals;

struct Counts {
    std::mutex mutex;
    std::condition_variable changed;
    int live = 0;      // dispatcher copies alive
    int messages = 0;  // messages dispatched
    int made = 0;      // messages made

    // Waits until every dispatcher copy is gone, i.e. the frame thread ended.
    bool wait_released(std::chrono::seconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return live == 0; });
    }
};

// A dispatcher that counts what it is handed and how many copies of it live.
class CountingDispatcher {
  public:
    explicit CountingDispatcher(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) { adjust(+1); }
    CountingDispatcher(const CountingDispatcher& other) : counts_(other.counts_) { adjust(+1); }
    CountingDispatcher& operator=(const CountingDispatcher&) = delete;
    ~CountingDispatcher() { adjust(-1); }

    void despachar(int message) {
        std::lock_guard lock(counts_->mutex);
        EXPECT_EQ(message, 7);
        ++counts_->messages;
    }

  private:
    void adjust(int by) {
        {
            std::lock_guard lock(counts_->mutex);
            counts_->live += by;
        }
        counts_->changed.notify_all();
    }
    std::shared_ptr<Counts> counts_;
};

static_assert(Despachador<CountingDispatcher, int>);
static_assert(!Despachador<CountingDispatcher, std::string>);

// Time that moves only when the frame thread sleeps, and exactly as long.
class SteppedClock final : public FrameClock {
  public:
    std::chrono::steady_clock::time_point now() override { return now_; }
    void sleep_for(std::chrono::nanoseconds span) override { now_ += span; }

  private:
    std::chrono::steady_clock::time_point now_{};
};

int frames_with_stepped_clock(std::chrono::nanoseconds duration) {
    auto counts = std::make_shared<Counts>();
    animate(
        CountingDispatcher(counts), duration, [counts] { return ++counts->made, 7; },
        std::make_shared<SteppedClock>());
    EXPECT_TRUE(counts->wait_released(60s));
    std::lock_guard lock(counts->mutex);
    EXPECT_EQ(counts->made, counts->messages);
    return counts->messages;
}

TEST(Animate, MessageCountsWithExactFrames) {
    // A frame at 0, 16, 32... while no more than duration + 32 ms have passed.
    const std::pair<std::chrono::nanoseconds, int> cases[] = {
        {0ms, 3}, {80ms, 8}, {1s, 65}, {15ms, 3}, {16ms, 4},
    };
    for (const auto& [duration, expected] : cases) {
        SCOPED_TRACE(duration.count());
        EXPECT_EQ(frames_with_stepped_clock(duration), expected);
    }
}

// Time in which every sleep lasts `overslept`, as on a machine too busy to
// wake the thread in time.
class OversleepingClock final : public FrameClock {
  public:
    explicit OversleepingClock(std::chrono::nanoseconds overslept) : overslept_(overslept) {}
    std::chrono::steady_clock::time_point now() override { return now_; }
    void sleep_for(std::chrono::nanoseconds) override { now_ += overslept_; }

  private:
    std::chrono::nanoseconds overslept_;
    std::chrono::steady_clock::time_point now_{};
};

TEST(Animate, AThreadWokenLateStillSendsAFrameAfterTheDuration) {
    // (duration, length of each sleep, frames): a sleep past the tail ends the
    // loop after the first frame, and the end of the animation still gets one.
    const std::tuple<std::chrono::nanoseconds, std::chrono::nanoseconds, int> cases[] = {
        {80ms, 200ms, 2},
        {80ms, 60ms, 3},   // frames at 0 and 60, then one more at 120
        {80ms, 100ms, 2},  // frame at 100 is after the duration: nothing added
    };
    for (const auto& [duration, sleep, expected] : cases) {
        SCOPED_TRACE(std::to_string(duration.count()) + " " + std::to_string(sleep.count()));
        auto counts = std::make_shared<Counts>();
        animate(
            CountingDispatcher(counts), duration, [counts] { return ++counts->made, 7; },
            std::make_shared<OversleepingClock>(sleep));
        ASSERT_TRUE(counts->wait_released(60s));
        std::lock_guard lock(counts->mutex);
        EXPECT_EQ(counts->messages, expected);
    }
}

TEST(Animate, RealClockSendsAFewFramesAndEndsAfterTheTail) {
    // Tolerant bounds: a loaded machine oversleeps, which only means fewer frames.
    const std::pair<std::chrono::milliseconds, int> cases[] = {{0ms, 3}, {100ms, 9}};
    for (const auto& [duration, most] : cases) {
        SCOPED_TRACE(duration.count());
        auto counts = std::make_shared<Counts>();
        const auto before = std::chrono::steady_clock::now();
        animate(CountingDispatcher(counts), duration, [] { return 7; });
        ASSERT_TRUE(counts->wait_released(60s));
        const auto ended = std::chrono::steady_clock::now();
        std::lock_guard lock(counts->mutex);
        EXPECT_GE(counts->messages, 1);
        EXPECT_LE(counts->messages, most);
        EXPECT_GT(ended - before, duration + 32ms);
    }
}

}  // namespace
