#pragma once
// Starting programs: a command line and its environment, started through the
// operating system's process start with an argument vector (never a shell),
// and the started child, which is always reaped.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace appbus {

enum class IoErrorKind {
    not_found,          // no such program, folder or file; or no candidate to try
    permission_denied,  // the program or file may not be run or written
    invalid_input,      // a target, URL, program or argument refused before anything was started
    too_large,          // a file or an output past its size limit
    timed_out,          // a child that did not end in its time
    other,
};

// A failed start, read or write, with a display text in Spanish.
struct IoError {
    IoErrorKind kind;
    std::string message;

    bool operator==(const IoError&) const = default;
};

[[nodiscard]] std::string_view to_string(const IoError& error);

// An error for the operating system's error number `code`, its text prefixed by
// `context` ("no se pudo iniciar \"gio\": ") unless that is empty.
[[nodiscard]] IoError io_error_from_errno(int code, std::string_view context);

// A started child process. Whoever holds it may wait for it; a child that is
// dropped without being waited for goes to the process's one background reaper
// (or, when no thread can be made for it, is reaped at a later launch or
// wait), so no ended program is left as a zombie.
class Process {
  public:
    explicit Process(pid_t pid) : pid_(pid) {}
    Process(Process&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }

    // Waits for the child to end: its exit status, or 128 plus the number of
    // the signal that ended it. Fails when the child was already waited for.
    [[nodiscard]] std::expected<int, IoError> wait();

  private:
    pid_t pid_ = -1;
};

// One program to start: a bare name looked up in the absolute folders of PATH
// (empty and relative entries skipped; without PATH, "/bin:/usr/bin"), or an
// absolute path. A relative path ("bin/prog") is refused.
struct Command {
    std::string program;
    std::vector<std::string> args = {};
    // Variables set in the child's environment only, over a copy of ours.
    std::vector<std::pair<std::string, std::string>> env = {};

    // Starts the program with the standard streams inherited and no other
    // descriptor of ours. A NUL byte in the program, an argument or a variable,
    // or a relative program path, is refused (kind `invalid_input`) before
    // anything starts; otherwise the error is the operating system's start
    // error. Error texts name the program only, never the arguments.
    [[nodiscard]] std::expected<Process, IoError> start() const;

    // Runs the program, in a process group of its own, with an empty standard
    // input and standard error discarded, and returns what it wrote to standard
    // output once that is closed and the program has ended; the exit status is
    // not looked at. When that takes longer than `deadline` (kind `timed_out`)
    // or the output passes `max_bytes` (kind `too_large`), the whole group is
    // killed and the program reaped before the error is returned.
    [[nodiscard]] std::expected<std::string, IoError> output(std::chrono::milliseconds deadline,
                                                             std::size_t max_bytes) const;
};

}  // namespace appbus
