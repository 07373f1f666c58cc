#pragma once
// A scripted back end for tests: no display, a virtual clock, windows that
// only record what is done to them. A test scripts batches of events (each
// batch is delivered in one loop pass, at its instant on the virtual clock),
// runs the loop, and then reads the recorded window operations, the control
// flow of every wait and the windows' state.
//
// The virtual clock moves only when the loop waits: to the instant of the next
// scripted batch, or to the instant of a wait-until when no batch comes
// earlier; polls and waits on a due batch leave it alone. When the script is
// done, nothing is pending and the loop waits without limit, the loop ends
// normally (or, with `Idle::Block`, waits in real time for a proxy wake).
// A proxy wake is delivered first in its pass, before the scripted batch.
// Windows get the ids 1, 2, 3... in creation order.

#include <vossmer-ui/eventloop/backend.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::ui {

class FakeBackend final : public Backend {
  public:
    // What a wait without limit does once the script is done.
    enum class Idle : bool { End, Block };

    // The recorded state of one fake window.
    struct WindowState {
        WindowId id;
        std::string title;
        LogicalSize logical_size;
        PhysicalSize physical_size;
        bool visible = false;
        bool minimized = false;
        bool fullscreen = false;
        int focus_requests = 0;
        CursorIcon cursor = CursorIcon::Default;
        bool open = true;
    };

    FakeBackend();
    ~FakeBackend() override;

    // Script. Events join the last batch (a new, immediate one when there is
    // none); `next_pass` and `after` start a new batch.
    FakeBackend& push(WindowId window, WindowEvent event);
    FakeBackend& next_pass();
    // A new batch `delay` after the instant of the last timed batch (or after
    // the clock's start).
    FakeBackend& after(std::chrono::nanoseconds delay);
    FakeBackend& suspend();
    FakeBackend& resume();

    void set_idle(Idle idle) { idle_ = idle; }
    // Moves the virtual clock now, as time spent inside a callback would (a
    // test drawing frames of an animation while the loop polls).
    void advance(std::chrono::nanoseconds duration) { now_ += duration; }
    // A loop running more passes than this ends with an error instead of
    // spinning for ever (a test that never exits); 10 000 by default.
    void set_pass_limit(std::size_t passes) { pass_limit_ = passes; }
    // The next window creation fails with this text.
    void fail_next_window(std::string error) { next_window_error_ = std::move(error); }
    // The next wait fails with this text, as a platform's broken wait would:
    // the loop ends with it.
    void fail_next_wait(std::string error) { next_wait_error_ = std::move(error); }
    // Physical pixels per logical pixel of new windows; 1 by default.
    void set_scale_factor(double scale) { scale_factor_ = scale; }

    // Observations.
    motion::Clock::time_point start() const { return start_; }
    // The window operations in order: "create 1 \"title\" 800x600 hidden",
    // "show 1", "hide 1", "title 1 \"t\"", "minimize 1", "restore 1",
    // "fullscreen 1", "windowed 1", "focus 1", "cursor 1 2", "close 1".
    const std::vector<std::string>& operations() const;
    // The control flow of every wait, in order.
    const std::vector<ControlFlow>& waits() const { return waits_; }
    // The state of a window created by this back end (also after its close).
    const WindowState& window(WindowId id) const;
    std::size_t passes() const { return waits_.size(); }

    // Backend.
    motion::Clock::time_point now() const override { return now_; }
    [[nodiscard]] std::expected<void, std::string> wait_for_events(const ControlFlow& flow,
                                                                   std::vector<LoopEvent>& batch) override;
    [[nodiscard]] std::expected<std::shared_ptr<WindowImpl>, std::string> create_window(
        const WindowAttributes& attributes) override;
    std::shared_ptr<Waker> waker() override;

    struct Shared;
    class FakeWaker;

  private:
    struct Batch {
        std::optional<motion::Clock::time_point> at;
        std::vector<LoopEvent> events;
    };
    Batch& last_batch();
    void deliver(std::vector<LoopEvent>& out, bool woken);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<FakeWaker> waker_;
    std::deque<Batch> script_;
    motion::Clock::time_point start_;
    motion::Clock::time_point now_;
    motion::Clock::time_point last_timed_;
    std::vector<ControlFlow> waits_;
    Idle idle_ = Idle::End;
    std::size_t pass_limit_ = 10'000;
    std::optional<std::string> next_window_error_;
    std::optional<std::string> next_wait_error_;
    double scale_factor_ = 1.0;
    std::uint64_t next_id_ = 1;
};

}  // namespace vossmer::ui
