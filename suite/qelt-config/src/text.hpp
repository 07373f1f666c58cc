#pragma once
// Trimming by the Unicode White_Space property, over UTF-8 text.

#include <string_view>

namespace qelt::detail {

// `text` without leading and trailing white space (Unicode White_Space).
std::string_view trim(std::string_view text);

}  // namespace qelt::detail
