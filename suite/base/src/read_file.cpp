#include "suite-base/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace suite {
namespace {

[[nodiscard]] std::error_code last_error() {
    return std::error_code(errno, std::generic_category());
}

// Closes a descriptor on every path out of a scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

class ReadRefusalCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "suite-read-refusal"; }
    std::string message(int value) const override {
        switch (static_cast<ReadRefusal>(value)) {
            case ReadRefusal::directory:
                return "es un directorio";
            case ReadRefusal::special:
                return "no es un archivo regular";
            case ReadRefusal::broken_link:
                return "enlace simbólico roto";
            case ReadRefusal::too_large:
                return "supera el tamaño máximo";
        }
        return "no es un archivo";
    }
};

// Why the entry described by `st` is not a file to read; none for a regular file.
std::optional<ReadRefusal> not_a_file(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return std::nullopt;
    return S_ISDIR(st.st_mode) ? ReadRefusal::directory : ReadRefusal::special;
}

// Everything up to `max_bytes`; one byte more is `too_large`, so a file that
// grows while read (or whose size the system does not report) stops there.
[[nodiscard]] std::expected<std::string, std::error_code> read_all(int fd, std::size_t max_bytes) {
    std::string content;
    char buffer[16384];
    for (;;) {
        const std::size_t left = max_bytes - content.size();
        const ssize_t n = ::read(fd, buffer, left < sizeof buffer ? left + 1 : sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (n == 0) return content;
        if (static_cast<std::size_t>(n) > max_bytes - content.size())
            return std::unexpected(make_error_code(ReadRefusal::too_large));
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::error_code make_error_code(ReadRefusal reason) {
    static const ReadRefusalCategory category;
    return {static_cast<int>(reason), category};
}

std::expected<std::optional<std::string>, std::error_code> read_regular_file(
    const std::filesystem::path& path, std::size_t max_bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return std::unexpected(last_error());
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return std::unexpected(make_error_code(ReadRefusal::broken_link));
        return std::optional<std::string>{};
    }
    // Something other than a file is refused before it is opened (opening a
    // device may act on it); the check is repeated on the opened descriptor in
    // case the entry was replaced meanwhile, and the open itself does not wait
    // for a writer should a named pipe have taken its place.
    if (auto reason = not_a_file(st)) return std::unexpected(make_error_code(*reason));
    Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};  // removed meanwhile
        return std::unexpected(last_error());
    }
    if (::fstat(file.fd, &st) != 0) return std::unexpected(last_error());
    if (auto reason = not_a_file(st)) return std::unexpected(make_error_code(*reason));
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        return std::unexpected(make_error_code(ReadRefusal::too_large));
    auto content = read_all(file.fd, max_bytes);
    if (!content) return std::unexpected(content.error());
    return std::optional<std::string>(std::move(*content));
}

}  // namespace suite
