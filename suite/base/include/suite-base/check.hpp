#pragma once
// Always-on checks for programmer errors: a broken invariant stops the process
// with a message, in release builds too, instead of running into undefined
// behaviour.

#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string_view>

namespace suite {

[[noreturn]] inline void fatal(std::string_view message,
                               std::source_location where = std::source_location::current()) {
    std::fprintf(stderr, "fatal: %.*s (%s:%u)\n", static_cast<int>(message.size()), message.data(),
                 where.file_name(), static_cast<unsigned>(where.line()));
    std::fflush(stderr);
    std::abort();
}

// Stops the process with `message` when `condition` is false.
inline void check(bool condition, std::string_view message,
                  std::source_location where = std::source_location::current()) {
    if (!condition) [[unlikely]]
        fatal(message, where);
}

}  // namespace suite
