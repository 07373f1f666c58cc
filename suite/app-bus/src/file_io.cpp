#include "file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <suite-base/utf8.hpp>

#include "text.hpp"

namespace appbus {
namespace {

// Closes a descriptor at the end of the scope.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::unexpected<IoError> failure(std::string_view context = {}) {
    return std::unexpected(io_error_from_errno(errno, context));
}

}  // namespace

std::expected<std::string, IoError> read_utf8_file(const std::filesystem::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return failure();
    std::string bytes;
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure();
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (!suite::is_valid_utf8(bytes))
        return std::unexpected(IoError{IoErrorKind::other, "el contenido no es UTF-8 válido"});
    return bytes;
}

std::expected<void, IoError> write_file(const std::filesystem::path& path, std::string_view bytes) {
    const std::string context = "no se pudo escribir " + text::quoted(path);
    Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (file.fd < 0) return failure(context);
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(context);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(std::exchange(file.fd, -1)) != 0) return failure(context);
    return {};
}

}  // namespace appbus
