#pragma once
// Starting programs: a command line and its environment, started through the
// operating system's process start with an argument vector (never a shell),
// and the started child, which is always reaped.

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace appbus {

enum class IoErrorKind {
    not_found,          // no such program, folder or file; or no candidate to try
    permission_denied,  // the program or file may not be run or written
    invalid_input,      // a target or URL refused before anything was started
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
// dropped without being waited for goes to a background reaper, so no started
// program is left as a zombie.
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

// One program to start: a name looked up in PATH, or a path.
struct Command {
    std::string program;
    std::vector<std::string> args = {};
    // Variables set in the child's environment only, over a copy of ours.
    std::vector<std::pair<std::string, std::string>> env = {};

    // Starts the program with the standard streams inherited. The error is the
    // operating system's start error; its text names the program only, never
    // the arguments.
    [[nodiscard]] std::expected<Process, IoError> start() const;

    // Runs the program to its end with an empty standard input, standard error
    // discarded, and returns what it wrote to standard output. The exit status
    // is not looked at.
    [[nodiscard]] std::expected<std::string, IoError> output() const;
};

}  // namespace appbus
