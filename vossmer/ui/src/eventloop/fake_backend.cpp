/*
 * Scripts an in-memory Backend for tests. Tests queue batches of events with push, next_pass,
 * after, suspend and resume, and a batch may be due at a time on a fake clock. wait_for_events
 * records each ControlFlow it gets and hands out batches by that flow, moving the fake clock
 * forward instead of sleeping. FakeWindow objects log every operation to a shared list and update
 * a WindowState in a map held in Shared, which they hold by shared_ptr so it outlives the back
 * end. FakeWaker lets another thread end an idle wait, the one place where real time passes.
 */
#include "vossmer-ui/eventloop/fake_backend.hpp"

#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace vossmer::ui {

namespace {

// How long a blocked idle wait lasts in real time before the loop gives up.
constexpr std::chrono::seconds block_limit{30};

std::string in_quotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

// What the back end and its windows share; windows may outlive the back end.
struct FakeBackend::Shared {
    std::vector<std::string> operations;
    std::map<WindowId, WindowState> windows;

    void log(WindowId id, std::string_view what, std::string_view detail = {}) {
        // A line reads as operation, window id, then the optional detail, as in `title 3 "Hola"`.
        std::string line = std::string(what) + " " + std::to_string(id.value);
        if (!detail.empty()) line += " " + std::string(detail);
        operations.push_back(std::move(line));
    }
};

class FakeBackend::FakeWaker final : public Waker {
  public:
    void wake() override {
        {
            // The flag is set under the lock and the notification is sent after it is released.
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        cv_.notify_all();
    }

    bool take() {
        std::lock_guard lock(mutex_);
        return std::exchange(pending_, false);
    }

    bool wait_and_take(std::chrono::nanoseconds limit) {
        std::unique_lock lock(mutex_);
        // Returns false when the time limit passes with no wake.
        cv_.wait_for(lock, limit, [this] { return pending_; });
        return std::exchange(pending_, false);
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool pending_ = false;
};

namespace {

class FakeWindow final : public WindowImpl {
  public:
    FakeWindow(std::shared_ptr<FakeBackend::Shared> shared, WindowId id)
        : shared_(std::move(shared)), id_(id) {}
    ~FakeWindow() override {
        // The WindowState stays in the map, marked closed, so a test can still inspect it after
        // the window is released.
        state().open = false;
        shared_->log(id_, "close");
    }

    WindowId id() const override { return id_; }
    void set_visible(bool visible) override {
        state().visible = visible;
        shared_->log(id_, visible ? "show" : "hide");
    }
    void set_title(std::string_view title) override {
        state().title = std::string(title);
        shared_->log(id_, "title", in_quotes(title));
    }
    void set_minimized(bool minimized) override {
        state().minimized = minimized;
        shared_->log(id_, minimized ? "minimize" : "restore");
    }
    void set_fullscreen(bool fullscreen) override {
        state().fullscreen = fullscreen;
        shared_->log(id_, fullscreen ? "fullscreen" : "windowed");
    }
    void focus() override {
        ++state().focus_requests;
        shared_->log(id_, "focus");
    }
    void set_cursor(CursorIcon icon) override {
        state().cursor = icon;
        shared_->log(id_, "cursor", std::to_string(static_cast<int>(icon)));
    }
    PhysicalSize physical_size() const override { return shared_->windows.at(id_).physical_size; }
    hal::Ventana ventana() const override { return nullptr; }

  private:
    // map::at throws for an id that is not in the map.
    FakeBackend::WindowState& state() { return shared_->windows.at(id_); }

    std::shared_ptr<FakeBackend::Shared> shared_;
    WindowId id_;
};

}  // namespace

FakeBackend::FakeBackend()
    : shared_(std::make_shared<Shared>()),
      waker_(std::make_shared<FakeWaker>()),
      start_(motion::Clock::time_point(std::chrono::hours(1000))),
      now_(start_),
      last_timed_(start_) {}

FakeBackend::~FakeBackend() = default;

FakeBackend::Batch& FakeBackend::last_batch() {
    // Pushing before any batch exists creates an untimed first batch.
    if (script_.empty()) script_.emplace_back();
    return script_.back();
}

FakeBackend& FakeBackend::push(WindowId window, WindowEvent event) {
    last_batch().events.push_back(WindowEventFor{window, std::move(event)});
    return *this;
}

FakeBackend& FakeBackend::next_pass() {
    script_.emplace_back();
    return *this;
}

FakeBackend& FakeBackend::after(std::chrono::nanoseconds delay) {
    // Delays add up: after(10ms) then after(5ms) give batches due at start + 10 ms and start + 15
    // ms.
    last_timed_ += delay;
    script_.push_back(Batch{last_timed_, {}});
    return *this;
}

FakeBackend& FakeBackend::suspend() {
    last_batch().events.emplace_back(std::in_place_type<Suspend>);
    return *this;
}

FakeBackend& FakeBackend::resume() {
    last_batch().events.emplace_back(std::in_place_type<Resume>);
    return *this;
}

const std::vector<std::string>& FakeBackend::operations() const {
    return shared_->operations;
}

const FakeBackend::WindowState& FakeBackend::window(WindowId id) const {
    const auto found = shared_->windows.find(id);
    suite::check(found != shared_->windows.end(), "FakeBackend::window: ventana desconocida");
    return found->second;
}

std::shared_ptr<Waker> FakeBackend::waker() {
    return waker_;
}

std::expected<std::shared_ptr<WindowImpl>, std::string> FakeBackend::create_window(
    const WindowAttributes& attributes) {
    // An injected error is used once, by this call only.
    if (next_window_error_) return std::unexpected(*std::exchange(next_window_error_, std::nullopt));
    const WindowId id{next_id_++};
    WindowState state;
    state.id = id;
    state.title = attributes.title;
    state.logical_size = attributes.size;
    // Physical size is the logical size times scale_factor_, saturated to 32 bits; 800×600 at 1.5
    // gives 1200×900.
    state.physical_size = {suite::saturate_cast<std::uint32_t>(attributes.size.width * scale_factor_),
                           suite::saturate_cast<std::uint32_t>(attributes.size.height * scale_factor_)};
    state.visible = attributes.visible;
    shared_->windows[id] = state;
    shared_->log(id, "create",
                 in_quotes(attributes.title) + " " + std::to_string(state.physical_size.width) + "x" +
                     std::to_string(state.physical_size.height) +
                     (attributes.visible ? " visible" : " hidden"));
    return std::make_shared<FakeWindow>(shared_, id);
}

// Moves the first batch (when due) into `out`, after the wake when there is
// one; a Resized event also resizes its fake window.
void FakeBackend::deliver(std::vector<LoopEvent>& out, bool woken) {
    if (woken) out.emplace_back(std::in_place_type<WakeUp>);
    // A timed batch that is not yet due stays queued; an untimed batch is always due.
    if (script_.empty() || (script_.front().at && *script_.front().at > now_)) return;
    for (auto& event : script_.front().events) {
        if (const auto* e = std::get_if<WindowEventFor>(&event)) {
            const auto* resized = std::get_if<Resized>(&e->event);
            const auto window = shared_->windows.find(e->window);
            // A Resized event updates the fake window's physical size before the loop sees the
            // event.
            if (resized && window != shared_->windows.end()) window->second.physical_size = resized->size;
        }
        out.push_back(std::move(event));
    }
    script_.pop_front();
}

std::expected<void, std::string> FakeBackend::wait_for_events(const ControlFlow& flow,
                                                              std::vector<LoopEvent>& batch) {
    waits_.push_back(flow);
    // Guards against a loop that never ends: once more waits than pass_limit_ have been made, each
    // further wait fails.
    if (waits_.size() > pass_limit_) return std::unexpected(std::string("fake: demasiadas pasadas del loop"));
    if (next_wait_error_) return std::unexpected(*std::exchange(next_wait_error_, std::nullopt));

    const bool woken = waker_->take();
    const Batch* next = script_.empty() ? nullptr : &script_.front();
    const bool due = next && (!next->at || *next->at <= now_);
    // A wake, a due batch or Poll returns at once; under Poll with nothing due, the batch may hold
    // only the wake or nothing.
    if (woken || due || flow.kind == ControlFlow::Kind::Poll) {
        deliver(batch, woken);
        return {};
    }
    if (flow.kind == ControlFlow::Kind::WaitUntil) {
        // next is always timed here, because an untimed batch would have counted as due. The clock
        // jumps to the batch's time when that comes before the deadline, otherwise to the
        // deadline.
        if (next && *next->at <= flow.until) {
            now_ = *next->at;
        } else {
            if (flow.until > now_) now_ = flow.until;
        }
        deliver(batch, false);
        return {};
    }
    if (next) {
        // Under Wait, the clock jumps straight to the next timed batch.
        now_ = *next->at;
        deliver(batch, false);
        return {};
    }
    // With nothing scripted, Idle::End sends EndOfEvents, which makes the loop stop.
    if (idle_ == Idle::End) {
        batch.emplace_back(std::in_place_type<EndOfEvents>);
        return {};
    }
    // Otherwise the wait blocks in real time until another thread wakes it, for at most 30 s.
    if (!waker_->wait_and_take(block_limit)) {
        return std::unexpected(std::string("fake: ningún aviso del proxy en 30 s"));
    }
    batch.emplace_back(std::in_place_type<WakeUp>);
    return {};
}

}  // namespace vossmer::ui
