#pragma once
// What the application's tests share: a handle that records what jobs deliver,
// waiting for it without fixed sleeps, a clock that stands still, a phase
// diagram to show, and a name-only printer for messages.

#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>
#include <florvane-sim/phase_matrix.hpp>
#include <vossmer-motion/animate.hpp>
#include <vossmer-ui/handle.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

namespace florvane::msg {

// Messages print as their alternative's name only: payloads may hold secrets.
inline void PrintTo(const Msg& message, std::ostream* out) {
    *out << name_of(message);
}

}  // namespace florvane::msg

namespace florvane::testing {

// `update` with a detached handle: the message applied, its jobs run with
// nowhere to post.
inline Model apply(Model m, Msg message) {
    return update(std::move(m), std::move(message), AppHandle::detached());
}

// A clock that stands still at a given instant.
class StillClock final : public vossmer::motion::FrameClock {
  public:
    explicit StillClock(std::chrono::steady_clock::time_point at) : at_(at) {}
    std::chrono::steady_clock::time_point now() override { return at_; }
    void sleep_for(std::chrono::nanoseconds) override {}

  private:
    std::chrono::steady_clock::time_point at_;
};

// A 10 × 10 diagram with an ordered corner and a diagonal boundary; the
// spread peaks on the boundary. `shift` moves the boundary by columns.
inline PhaseMatrix diagram(std::uint64_t reps, float shift) {
    PhaseMatrix m;
    m.x_param = "contagion_rate";
    m.y_param = "homophily_threshold";
    m.order_label = "polar[ORDEN]";
    m.x_steps = m.y_steps = 10;
    m.reps = reps;
    m.x_max = 0.5f;
    m.y_max = 2.0f;
    for (int r = 0; r < 10; ++r) {
        m.values.emplace_back();
        m.std.emplace_back();
        for (int c = 0; c < 10; ++c) {
            const float d = static_cast<float>(c - r) - 1.0f + shift;
            const float v = 1.0f / (1.0f + std::exp(-d));
            m.values.back().push_back(0.05f + 0.8f * v);
            m.std.back().push_back(0.2f * v * (1.0f - v) * 4.0f);
        }
    }
    m.recompute_range();
    return m;
}

// Records every message posted through its handles, from any thread, until it
// goes out of scope; later posts (a job still running, a periodic timer that
// never stops on a lifted handle) are dropped.
class Recorder {
  public:
    Recorder() : state_(std::make_shared<State>()) {}
    ~Recorder() {
        std::scoped_lock lock(state_->mutex);
        state_->open = false;
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    AppHandle handle() const {
        return AppHandle::lifted([state = state_](Msg message) {
            std::scoped_lock lock(state->mutex);
            if (!state->open) return;
            state->messages.push_back(std::move(message));
            state->arrived.notify_all();
        });
    }

    // The messages so far once there are at least `count` (a failure after a
    // minute without them).
    std::vector<Msg> wait_for(std::size_t count) const {
        std::unique_lock lock(state_->mutex);
        const bool arrived = state_->arrived.wait_for(lock, std::chrono::minutes(1),
                                                      [&] { return state_->messages.size() >= count; });
        EXPECT_TRUE(arrived) << "waited for " << count << " messages, got " << state_->messages.size();
        return state_->messages;
    }

    // The messages of one kind so far once there are at least `count`.
    template <class M>
    std::vector<M> wait_for_kind(std::size_t count) const {
        std::unique_lock lock(state_->mutex);
        const auto of_kind = [&] {
            std::vector<M> found;
            for (const Msg& message : state_->messages)
                if (const M* m = std::get_if<M>(&message)) found.push_back(*m);
            return found;
        };
        const bool arrived = state_->arrived.wait_for(lock, std::chrono::minutes(1),
                                                      [&] { return of_kind().size() >= count; });
        EXPECT_TRUE(arrived) << "waited for " << count << " messages of one kind";
        return of_kind();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<Msg> messages;
        bool open = true;
    };
    std::shared_ptr<State> state_;
};

}  // namespace florvane::testing
