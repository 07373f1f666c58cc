#pragma once
// Saving a whole file so that a crash, a full disk or a write error never
// leaves it half written: the bytes go to a new file beside it, which then
// takes its name in one step. Over POSIX calls, so modes and error codes are
// exact.

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace suite {

// Creates `dir` and its missing ancestors, each new one with `mode` (less the
// process's umask). An ancestor that exists but is not a folder fails with
// `not_a_directory`; any other failure is the system's error.
[[nodiscard]] std::expected<void, std::error_code> create_dirs(const std::filesystem::path& dir,
                                                               std::filesystem::perms mode);

// The permission bits of the file `replace_file` writes.
enum class ReplaceMode : bool {
    owner_only,     // 0600, whatever the replaced file had
    keep_previous,  // the replaced regular file's bits; 0600 when there is none
};

// Writes `bytes` to a new file beside `target`, created exclusively under a
// unique name ("config.json" gives "config.XXXXXX.json.tmp"), flushes it to
// disk, renames it over `target` and flushes the folder. On any failure the new
// file is removed and `target` is left as it was. A symbolic link at `target` is
// replaced by the file, not written through; a folder there fails the rename.
[[nodiscard]] std::expected<void, std::error_code> replace_file(const std::filesystem::path& target,
                                                                std::string_view bytes,
                                                                ReplaceMode mode = ReplaceMode::owner_only);

}  // namespace suite
