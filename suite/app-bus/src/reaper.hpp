#pragma once
// The one collector of started children that nobody waits for: a single
// thread for the whole process, started with the first child handed to it.
// When no thread can be started, the children are reaped without blocking at
// every later hand-off, launch and wait instead, so an ended child never stays
// a zombie for long.

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <vector>

namespace appbus::detail {

// A descriptor that becomes readable when the child `pid` ends; -1 when the
// system offers none (the caller then polls).
[[nodiscard]] int open_pidfd(pid_t pid);

class Reaper {
  public:
    // Runs `reaper.run()` on a detached thread of its own; false when no thread
    // can be made.
    using StartThread = bool (*)(Reaper& reaper);

    explicit Reaper(StartThread start);
    // Only a reaper whose thread never started may be destroyed.
    ~Reaper();
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

    // The process-wide reaper behind `Process`; never destroyed.
    static Reaper& shared();

    // Takes a child that will not be waited for. Starts the thread when there
    // is none yet; without one, reaps what has ended so far.
    void adopt(pid_t pid);
    // Without a thread, reaps the adopted children that have ended, without
    // blocking; with one, does nothing.
    void poll();

    std::size_t pending() const;
    bool threaded() const;

    // The thread's loop: waits for adopted children to end and reaps them.
    // Never returns.
    [[noreturn]] void run();

  private:
    void reap_ended_locked();

    StartThread start_;
    mutable std::mutex mutex_;
    std::vector<pid_t> pending_;
    bool threaded_ = false;
    int wake_[2] = {-1, -1};  // a byte written to [1] wakes the thread
};

// The thread starter of the shared reaper.
bool start_detached_thread(Reaper& reaper);

}  // namespace appbus::detail
