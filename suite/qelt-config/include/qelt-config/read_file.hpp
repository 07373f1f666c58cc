#pragma once
// The configuration library's names for the one reader of the user's files
// (suite-base/read_file.hpp): layers are read with its default size limit.

#include <suite-base/read_file.hpp>

namespace qelt {

using NotAFile = suite::ReadRefusal;
using suite::make_error_code;
using suite::read_regular_file;

}  // namespace qelt
