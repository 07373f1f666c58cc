#include <vossmer-motion/animate.hpp>

#include <suite-base/check.hpp>
#include <suite-base/job_thread.hpp>

#include <thread>

namespace vossmer::motion {

namespace {

class SystemFrameClock final : public FrameClock {
  public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::nanoseconds span) override { std::this_thread::sleep_for(span); }
};

}  // namespace

std::shared_ptr<FrameClock> system_frame_clock() {
    static const std::shared_ptr<FrameClock> clock = std::make_shared<SystemFrameClock>();
    return clock;
}

namespace detail {

void start_frame_thread(std::chrono::nanoseconds duration, std::move_only_function<void()> frame,
                        std::shared_ptr<FrameClock> clock) {
    suite::check(duration <= std::chrono::nanoseconds::max() - frame_tail,
                 "animate: la duración más 32 ms no cabe en un lapso de tiempo");
    const std::chrono::nanoseconds total = duration + frame_tail;
    suite::start_job_thread("animate",
                            [duration, total, frame = std::move(frame), clock = std::move(clock)]() mutable {
                                const auto t0 = clock->now();
                                auto last = t0;
                                while (clock->now() - t0 <= total) {
                                    last = clock->now();
                                    frame();
                                    clock->sleep_for(frame_period);
                                }
                                // A thread held off the processor past the tail may not have drawn
                                // the animation's end yet: one more frame, or the picture would stay
                                // mid-way until something else redraws it.
                                if (last - t0 < duration) frame();
                                // The dispatcher copy goes with `frame` when the thread ends.
                                frame = nullptr;
                            });
}

}  // namespace detail

}  // namespace vossmer::motion
