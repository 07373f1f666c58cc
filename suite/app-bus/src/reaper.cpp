/*
 * Collects the children handed over by Process so that ended ones are reaped. adopt queues a pid
 * under the mutex and, the first time it can, starts run on another thread. That thread sleeps in
 * poll on a non-blocking wake pipe plus one pidfd per pending child. It wakes when a child ends or
 * a new one arrives, reaps whatever has ended and rebuilds its watch list. When no thread runs,
 * adopt and poll call the same non-blocking reap directly.
 */
#include "reaper.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <map>
#include <thread>

namespace appbus::detail {

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    // This calls the raw system call, so it builds even without a libc wrapper; any failure gives
    // -1, and the callers then fall back to timed polling.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0) return -1;
    // pidfd_open gives close-on-exec descriptors.
    return static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

bool start_detached_thread(Reaper& reaper) {
    try {
        std::thread([&reaper] { reaper.run(); }).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Reaper::Reaper(StartThread start) : start_(start) {
    // If the pipe fails, both ends become -1; adopt then never starts the thread, and reaping
    // stays synchronous.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

Reaper::~Reaper() {
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

Reaper& Reaper::shared() {
    // The reaper is allocated and never deleted, so the reference held by the detached thread
    // stays valid even while statics are destroyed at exit.
    static Reaper* const reaper = new Reaper(start_detached_thread);
    return *reaper;
}

void Reaper::adopt(pid_t pid) {
    const std::lock_guard lock(mutex_);
    pending_.push_back(pid);
    // Without a wake-up pipe the thread could not learn of new children.
    if (!threaded_ && wake_[1] >= 0) threaded_ = start_(*this);
    if (!threaded_) {
        reap_ended_locked();
        return;
    }
    const char byte = 1;
    (void)!::write(wake_[1], &byte, 1);  // a full pipe already wakes it
}

void Reaper::poll() {
    const std::lock_guard lock(mutex_);
    if (!threaded_) reap_ended_locked();
}

std::size_t Reaper::pending() const {
    const std::lock_guard lock(mutex_);
    return pending_.size();
}

bool Reaper::threaded() const {
    const std::lock_guard lock(mutex_);
    return threaded_;
}

void Reaper::reap_ended_locked() {
    // A pid is kept unless waitpid with WNOHANG collected it or reports that it is no longer our
    // child; a child that is still running returns 0 and stays.
    std::erase_if(pending_, [](pid_t pid) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        // ECHILD: not ours to wait for any more.
        return got == pid || (got < 0 && errno == ECHILD);
    });
}

void Reaper::run() {
    // The descriptor of each child being watched; -1 where the system gave none.
    std::map<pid_t, int> watched;
    std::vector<pollfd> fds;
    for (;;) {
        bool blind = false;
        {
            const std::lock_guard lock(mutex_);
            reap_ended_locked();
            // Closes and drops the pidfd of each child that is no longer pending, that is, one
            // reaped just above.
            for (auto it = watched.begin(); it != watched.end();) {
                if (std::find(pending_.begin(), pending_.end(), it->first) != pending_.end()) {
                    ++it;
                    continue;
                }
                if (it->second >= 0) ::close(it->second);
                it = watched.erase(it);
            }
            for (pid_t pid : pending_)
                if (!watched.contains(pid)) watched.emplace(pid, open_pidfd(pid));
        }
        // The wake pipe is always at index 0. A pidfd becomes readable when its child ends, which
        // ends the poll and leads to the reap at the top of the next turn.
        fds.assign(1, pollfd{wake_[0], POLLIN, 0});
        for (const auto& [pid, fd] : watched) {
            if (fd >= 0)
                fds.push_back(pollfd{fd, POLLIN, 0});
            else
                blind = true;
        }
        // Children without a descriptor are looked at a few times a second.
        (void)::poll(fds.data(), fds.size(), blind ? 100 : -1);
        char drain[64];
        // Empties the wake pipe so that the next poll can block again; because the pipe is
        // non-blocking, an empty pipe returns -1 and ends this loop.
        while (::read(wake_[0], drain, sizeof drain) > 0) {
        }
    }
}

}  // namespace appbus::detail
