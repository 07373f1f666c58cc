#pragma once
// What the file sources of suite-base share on the POSIX side: errno as an
// error code, and a descriptor closed on every path out of a scope.

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace suite::detail {

[[nodiscard]] inline std::error_code last_error() {
    return std::error_code(errno, std::generic_category());
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int descriptor) : fd(descriptor) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace suite::detail
