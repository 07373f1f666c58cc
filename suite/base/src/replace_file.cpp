/*
 * Creates folders and saves whole files over POSIX calls. replace_file writes into a uniquely
 * named sibling, sets its mode, writes, syncs and closes it, and only then renames it over the
 * target. Every failure after that sibling exists goes through one lambda that unlinks it.
 */
#include "suite-base/replace_file.hpp"

#include "posix_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace suite {
namespace {

using detail::Fd;
using detail::last_error;

// write may take fewer bytes than offered, so the view advances by what went out until nothing is
// left; an interrupted call is retried.
[[nodiscard]] std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// The permission bits the new file takes: none to change for `owner_only` (the
// unique file is made 0600), the old file's for `keep_previous`.
[[nodiscard]] std::optional<mode_t> bits_to_copy(const std::filesystem::path& target, ReplaceMode mode) {
    if (mode == ReplaceMode::owner_only) return std::nullopt;
    struct stat st {};
    // lstat keeps a symbolic link from lending its target's bits: a link, a missing target or a
    // non-regular entry leaves the new file at 0600.
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return st.st_mode & 07777;
}

}  // namespace

std::expected<void, std::error_code> create_dirs(const std::filesystem::path& dir,
                                                 std::filesystem::perms mode) {
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        // For an absolute path the first part is "/", which already exists and is skipped; "/a/b"
        // tries "/a" then "/a/b".
        if (part == partial.root_path() || part == partial.root_directory()) continue;
        if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) == 0) continue;
        if (errno != EEXIST) return std::unexpected(last_error());
        struct stat st {};
        if (::stat(partial.c_str(), &st) != 0) return std::unexpected(last_error());
        if (!S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
    }
    return {};
}

std::expected<void, std::error_code> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                                  ReplaceMode mode) {
    // The unique part goes before the extension, so the name keeps it and adds ".tmp".
    const std::string suffix = target.extension().native() + ".tmp";
    // With no extension the suffix is just ".tmp": "notes" gives "notes.XXXXXX.tmp".
    std::string name = (target.parent_path() / target.stem()).native() + ".XXXXXX" + suffix;
    std::vector<char> templ(name.begin(), name.end());
    templ.push_back('\0');
    // mkostemps replaces the six X's in place, which needs this writable NUL-terminated copy; the
    // suffix length tells it where they end.
    Fd file{::mkostemps(templ.data(), static_cast<int>(suffix.size()), O_CLOEXEC)};
    if (file.fd < 0) return std::unexpected(last_error());
    const char* temp = templ.data();
    auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
        ::unlink(temp);
        return std::unexpected(ec);
    };
    if (auto bits = bits_to_copy(target, mode); bits && ::fchmod(file.fd, *bits) != 0)
        return fail(last_error());
    if (auto r = write_all(file.fd, bytes); !r) return fail(r.error());
    if (::fsync(file.fd) != 0) return fail(last_error());
    int fd = file.fd;
    // The descriptor leaves the Fd before close so the destructor cannot close it a second time,
    // and a failed close is still reported.
    file.fd = -1;
    if (::close(fd) != 0) return fail(last_error());
    if (::rename(temp, target.c_str()) != 0) return fail(last_error());
    // Make the rename itself durable; a failure here loses nothing already written.
    Fd folder{::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) ::fsync(folder.fd);
    return {};
}

}  // namespace suite
