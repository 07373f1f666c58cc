#pragma once
// A text as a field value of a log line: in double quotes, with quotes and
// backslashes escaped and control characters as \u{hex}, so a field always
// ends where it seems to.

#include <string>
#include <string_view>

namespace suite {

std::string quoted_field(std::string_view text);

}  // namespace suite
