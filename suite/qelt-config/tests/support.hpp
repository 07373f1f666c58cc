#pragma once
// What the configuration tests share: a private configuration home, a capture
// of the library's log lines and a bounded wait for calls that must not block.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

#include "qelt-config/log.hpp"

namespace qelt::testing {

// A fresh folder that XDG_CONFIG_HOME points at for the scope; the suite's files
// lie in its folder "qelt" ("qelt/config.json").
inline suite::testing::TempDir config_home() {
    return suite::testing::TempDir{"XDG_CONFIG_HOME"};
}

// The lines of the "qelt_config" logger while in scope, each as "warning qelt_config message".
inline suite::testing::LogCapture capture_log() {
    return suite::testing::LogCapture(config_logger(), "%l %n %v");
}

// Runs `call` on a thread of its own and reports whether it returned within
// `limit`. When it did not, `unblock` is run so that the call can end, and the
// thread is joined all the same.
inline bool returns_within(std::chrono::milliseconds limit, const std::function<void()>& call,
                           const std::function<void()>& unblock) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread thread([&] {
        call();
        done.set_value();
    });
    const bool in_time = finished.wait_for(limit) == std::future_status::ready;
    if (!in_time) unblock();
    thread.join();
    return in_time;
}

// Makes a named pipe at `path`; false when it cannot.
[[nodiscard]] inline bool make_fifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Releases whoever waits to open the named pipe at `path` for reading: opens it
// for writing, without waiting, and closes it again (the reader then sees its end).
inline void release_fifo_reader(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

}  // namespace qelt::testing
