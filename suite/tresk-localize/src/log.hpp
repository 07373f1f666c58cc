#pragma once
// Warnings of the library as structured events: target "tresk-localize", a
// message and named fields, written through spdlog.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tresk::detail {

inline constexpr std::string_view log_target = "tresk-localize";

using LogField = std::pair<std::string_view, std::string_view>;

// A display text as a field value: in double quotes, with quotes, backslashes
// and control characters escaped, so a field always ends where it seems to.
std::string quoted(std::string_view text);

// Logs at warning level through the spdlog logger named "tresk-localize" when
// the host registered one, else through a logger of that name over the
// default logger's sinks. The fields follow the message as `name=value`.
void warn(std::string_view message, std::initializer_list<LogField> fields);

}  // namespace tresk::detail
