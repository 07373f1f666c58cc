#pragma once
// The configuration library's name for the one reader of the user's files
// (suite-base/read_file.hpp): layers are read with its default size limit, and
// its errors carry `suite::ReadRefusal`.

#include <suite-base/read_file.hpp>

#include <system_error>

namespace qelt {

using suite::read_regular_file;

// FIXME: the reader's former body in src/file_io.cpp still names these; both go
// with it once that file's other changes have landed.
enum class NotAFile { directory = 1, special = 2, broken_link = 3 };
[[nodiscard]] std::error_code make_error_code(NotAFile reason);

}  // namespace qelt
