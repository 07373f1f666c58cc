#pragma once
// Warnings of the library as structured events: target "tresk-localize", a
// message and named fields, written through spdlog.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "suite-base/quote.hpp"

namespace tresk::detail {

inline constexpr std::string_view log_target = "tresk-localize";

using LogField = std::pair<std::string_view, std::string_view>;

// A display text as a field value (see suite::quoted_field).
using suite::quoted_field;

// Logs at warning level through the spdlog logger named "tresk-localize" when
// the host registered one, else through a logger of that name over the
// default logger's sinks. The fields follow the message as `name=value`.
void warn(std::string_view message, std::initializer_list<LogField> fields);

}  // namespace tresk::detail
