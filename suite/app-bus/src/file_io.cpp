/*
 * Implements whole-file I/O for the library. `read_utf8_file` turns `suite::read_regular_file`'s
 * results into `IoError` kinds and checks the bytes are UTF-8. `write_file` writes through a raw
 * descriptor that the `Fd` guard closes on every early return. `report` prints diagnostic lines to
 * standard error.
 */
#include "file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <suite-base/read_file.hpp>
#include <suite-base/utf8.hpp>

#include "text.hpp"

namespace appbus {
namespace {

// Closes a descriptor at the end of the scope.
struct Fd {
    // A negative value means there is nothing to close; `write_file` sets -1 after closing by
    // hand, so the destructor does not close twice.
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads `errno` at call time, so it must come straight after the failing system call, before
// anything else can overwrite it.
std::unexpected<IoError> failure(std::string_view context = {}) {
    return std::unexpected(io_error_from_errno(errno, context));
}

std::unexpected<IoError> failure_of(int code) {
    return std::unexpected(io_error_from_errno(code, {}));
}

}  // namespace

std::expected<std::string, IoError> read_utf8_file(const std::filesystem::path& path, std::size_t max_bytes) {
    auto bytes = suite::read_regular_file(path, max_bytes);
    if (!bytes) {
        const std::error_code& error = bytes.error();
        // The size refusal keeps its own kind, so callers such as the desktop walk can single it
        // out and warn.
        if (error == suite::make_error_code(suite::ReadRefusal::too_large))
            return std::unexpected(IoError{IoErrorKind::too_large, error.message()});
        // System errors go through errno mapping; any other category becomes `other` with its
        // message.
        if (error.category() == std::generic_category())
            return std::unexpected(io_error_from_errno(error.value(), {}));
        return std::unexpected(IoError{IoErrorKind::other, error.message()});
    }
    if (!*bytes) return failure_of(ENOENT);  // gone since listed
    // Content that is not valid UTF-8 is refused whole, never partly decoded.
    if (!suite::is_valid_utf8(**bytes))
        return std::unexpected(IoError{IoErrorKind::other, "el contenido no es UTF-8 válido"});
    return std::move(**bytes);
}

std::expected<void, IoError> write_file(const std::filesystem::path& path, std::string_view bytes) {
    const std::string context = "no se pudo escribir " + text::quoted(path);
    // O_CLOEXEC keeps the descriptor out of processes started later; mode 0644 is still reduced by
    // the umask.
    Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (file.fd < 0) return failure(context);
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.fd, bytes.data(), bytes.size());
        // An interrupted write is retried; `write` may also write only part of the data, which the
        // loop resumes from.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(context);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // A close error is reported too, since write errors can surface only at close.
    if (::close(std::exchange(file.fd, -1)) != 0) return failure(context);
    return {};
}

void report(std::string_view line) {
    // "%.*s" prints exactly `size()` bytes, because a `string_view` need not end in a NUL.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace appbus
