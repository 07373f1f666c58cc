#pragma once
// A small application over the runtime, for its tests and for the demo
// executable they start. Its model notes its own release and every message
// it sees in a process-wide journal; `Demo::on_init` lets a test act inside
// `init`.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/handle.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossmer::ui::demo {

// What happened, in order; any thread.
class Journal {
  public:
    static Journal& get() {
        static Journal journal;
        return journal;
    }
    void note(std::string entry) {
        std::lock_guard lock(mutex_);
        if (mirror) mirror->push_back(entry);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

    // Also receives every entry when set (a test's own record).
    std::vector<std::string>* mirror = nullptr;

  private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

struct DemoMsg {
    std::string what;
    bool operator==(const DemoMsg&) const = default;
};

// Notes "model released" once, when the live model (not a moved-from shell)
// goes.
struct DemoModel {
    std::vector<std::string> seen;
    bool live = true;

    DemoModel() = default;
    DemoModel(DemoModel&& other) noexcept
        : seen(std::move(other.seen)), live(std::exchange(other.live, false)) {}
    DemoModel& operator=(DemoModel&& other) noexcept {
        seen = std::move(other.seen);
        live = std::exchange(other.live, false);
        return *this;
    }
    ~DemoModel() {
        if (live) Journal::get().note("model released");
    }
};

struct Demo {
    using Model = DemoModel;
    using Msg = DemoMsg;

    // Called inside `init` when set.
    static inline std::function<void(const Handle<Msg>&)> on_init;

    static Model init(const Handle<Msg>& handle) {
        Journal::get().note("init");
        if (on_init) on_init(handle);
        return Model{};
    }
    static Model update(Model model, Msg msg, const Handle<Msg>&) {
        Journal::get().note("update " + msg.what);
        model.seen.push_back(std::move(msg.what));
        return model;
    }
    static compositor::View<Msg> view(const Model&) { return compositor::View<Msg>(); }
    static std::optional<compositor::View<Msg>> view_overlay(const Model&) { return std::nullopt; }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::optional<Msg> on_file_drop(const Model&, std::filesystem::path path) {
        return Msg{"drop " + path.string()};
    }
    static std::string title() { return "vossmer demo"; }
    static std::pair<double, double> window_size() { return {320, 240}; }
};

}  // namespace vossmer::ui::demo
