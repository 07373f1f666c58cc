#pragma once
// The in-process application bus: a publisher hands the bus one event and every
// subscriber still listening gets its own copy, all in one common order.

#include <app-bus/menu.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace appbus {

// An application of the suite came up.
struct AppOpened {
    std::string app_id;
    bool operator==(const AppOpened&) const = default;
};

// An application published (or replaced) its menu bar.
struct MenuPublished {
    std::string app_id;
    AppMenu menu;
    bool operator==(const MenuPublished&) const = default;
};

// An application went away.
struct AppClosed {
    std::string app_id;
    bool operator==(const AppClosed&) const = default;
};

// The user chose a command of an application's menu.
struct CommandChosen {
    std::string app_id;
    std::string command;
    bool operator==(const CommandChosen&) const = default;
};

// One bus event; every payload is owned, so a copy is a deep copy.
using BusEvent = std::variant<AppOpened, MenuPublished, AppClosed, CommandChosen>;

// Why a receive gave no event.
enum class RecvError {
    empty,      // nothing queued (non-blocking receive)
    timed_out,  // nothing arrived within the time limit
    closed,     // the bus is gone and every queued event has been read
};

std::string_view to_string(RecvError error);

namespace detail {
struct Queue;
struct Subscribers;
}  // namespace detail

// The receiving end of one subscriber's unbounded queue. Dropping it makes the
// bus forget the subscriber at its next publication. Move-only; a moved-from
// subscription reads as closed.
class Subscription {
  public:
    Subscription(Subscription&&) noexcept;
    Subscription& operator=(Subscription&&) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    // The next event in order, waiting for one; none once the queue is closed
    // (the bus dropped and every queued event read).
    std::optional<BusEvent> recv();
    // The next event if one is queued; `empty` or `closed` otherwise. Never waits.
    [[nodiscard]] std::expected<BusEvent, RecvError> try_recv();
    // As `recv`, waiting at most `limit`: `timed_out` when nothing came.
    [[nodiscard]] std::expected<BusEvent, RecvError> recv_for(std::chrono::nanoseconds limit);

  private:
    friend class Bus;
    explicit Subscription(std::shared_ptr<detail::Queue> queue);
    std::shared_ptr<detail::Queue> queue_;
};

// The bus. Copies are handles onto one subscriber list; the sending ends go when
// the last handle is dropped, and subscribers then read what is queued and then
// the closed report. `publish` and `subscribe` may be called from any thread:
// one lock serialises them, so all subscribers see one order of events.
class Bus {
  public:
    Bus();
    Bus(const Bus&) = default;
    Bus& operator=(const Bus&) = default;
    ~Bus();

    // A new subscriber that receives the events published after this call.
    Subscription subscribe() const;

    // Delivers a copy of `event` to each subscriber still listening, drops the
    // subscribers whose receiving end is gone, and returns how many received it.
    // The queues are unbounded: never waits for a slow subscriber.
    std::uint64_t publish(BusEvent event) const;

    // The length of the subscriber list (dropped subscribers stay in it until
    // the next publication).
    std::uint64_t subscriber_count() const;

  private:
    std::shared_ptr<detail::Subscribers> subscribers_;
};

}  // namespace appbus
