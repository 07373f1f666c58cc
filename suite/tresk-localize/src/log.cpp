/*
 * Formats a warning as the message followed by " name=value" for each field. It writes through the
 * registered "tresk-localize" spdlog logger, or else through an unregistered logger of that name
 * sharing the default logger's sinks.
 */
#include "log.hpp"

#include <spdlog/spdlog.h>

#include <string>

namespace tresk::detail {

void warn(std::string_view message, std::initializer_list<LogField> fields) {
    std::string line(message);
    for (const auto& [name, value] : fields) {
        line += ' ';
        line += name;
        line += '=';
        line += value;
    }
    if (const auto logger = spdlog::get(std::string(log_target))) {
        logger->warn(line);
        return;
    }
    const auto fallback = spdlog::default_logger();
    spdlog::logger logger(std::string(log_target), fallback->sinks().begin(), fallback->sinks().end());
    logger.warn(line);
}

}  // namespace tresk::detail
