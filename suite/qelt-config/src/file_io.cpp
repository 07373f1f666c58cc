#include "file_io.hpp"

#include "qelt-config/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qelt::detail {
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

class NotAFileCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "qelt-not-a-file"; }
    std::string message(int value) const override {
        switch (static_cast<NotAFile>(value)) {
            case NotAFile::directory:
                return "es un directorio";
            case NotAFile::special:
                return "no es un archivo regular";
            case NotAFile::broken_link:
                return "enlace simbólico roto";
        }
        return "no es un archivo";
    }
};

// Why the entry described by `st` is not a readable file; none for a regular file.
std::optional<NotAFile> not_a_file(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return std::nullopt;
    return S_ISDIR(st.st_mode) ? NotAFile::directory : NotAFile::special;
}

[[nodiscard]] std::expected<std::string, std::error_code> read_all(int fd) {
    std::string content;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (n == 0) return content;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::expected<void, std::error_code> remove_if_present(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(last_error());
    return {};
}

}  // namespace qelt::detail

namespace qelt {

std::error_code make_error_code(NotAFile reason) {
    static const detail::NotAFileCategory category;
    return {static_cast<int>(reason), category};
}

std::expected<std::optional<std::string>, std::error_code> read_regular_file(
    const std::filesystem::path& path) {
    using detail::last_error;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return std::unexpected(last_error());
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return std::unexpected(make_error_code(NotAFile::broken_link));
        return std::optional<std::string>{};
    }
    // Something other than a file is refused before it is opened (opening a
    // device may act on it); the check is repeated on the opened descriptor in
    // case the entry was replaced meanwhile, and the open itself does not wait
    // for a writer should a named pipe have taken its place.
    if (auto reason = detail::not_a_file(st)) return std::unexpected(make_error_code(*reason));
    detail::Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};  // removed meanwhile
        return std::unexpected(last_error());
    }
    if (::fstat(file.fd, &st) != 0) return std::unexpected(last_error());
    if (auto reason = detail::not_a_file(st)) return std::unexpected(make_error_code(*reason));
    auto content = detail::read_all(file.fd);
    if (!content) return std::unexpected(content.error());
    return std::optional<std::string>(std::move(*content));
}

}  // namespace qelt
