#pragma once
// A text as a field value of a log line: in double quotes, with quotes and
// backslashes escaped and the C0 and C1 control characters (below U+0020, and
// U+0080 to U+009F) as \u{hex}, so a field always ends where it seems to and
// cannot steer the terminal that shows it. Other bytes, malformed UTF-8
// included, are copied.

#include <string>
#include <string_view>

namespace suite {

std::string quoted_field(std::string_view text);

}  // namespace suite
