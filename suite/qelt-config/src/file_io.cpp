/*
 * Removes a file with unlink, treats ENOENT as success, and returns any other errno as a
 * generic-category error code.
 */
#include "file_io.hpp"

#include <unistd.h>

#include <cerrno>

namespace qelt::detail {

std::expected<void, std::error_code> remove_if_present(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(std::error_code(errno, std::generic_category()));
    return {};
}

}  // namespace qelt::detail
