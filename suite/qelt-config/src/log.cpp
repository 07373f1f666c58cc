/*
 * Supplies the library's single spdlog logger, named qelt_config and writing to stderr, and the
 * warn helper that every read, parse and decode failure goes through. The logger is built once on
 * first use. A logger already registered under that name is reused. Otherwise a new one is created
 * and registered, and if registration throws because another thread registered that name first,
 * the other thread's logger is taken instead.
 */
#include "qelt-config/log.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "log.hpp"
#include "suite-base/quote.hpp"

namespace qelt {

std::shared_ptr<spdlog::logger> config_logger() {
    // A function-local static, so the lambda runs once even when several threads call this
    // together; later calls return the same pointer.
    static const std::shared_ptr<spdlog::logger> logger = [] {
        if (auto existing = spdlog::get("qelt_config")) return existing;
        auto created = std::make_shared<spdlog::logger>("qelt_config",
                                                        std::make_shared<spdlog::sinks::stderr_sink_mt>());
        try {
            spdlog::register_logger(created);
        } catch (const spdlog::spdlog_ex&) {
            // Registered by someone else meanwhile: use theirs.
            if (auto existing = spdlog::get("qelt_config")) return existing;
        }
        return created;
    }();
    return logger;
}

namespace detail {

void warn(std::string_view message, const std::optional<std::filesystem::path>& path,
          std::string_view error) {
    auto logger = config_logger();
    // With a path, the warning carries both fields; without one, only the error field. Both values
    // go through suite::quoted_field, so spaces or newlines in them cannot break the key=value
    // layout.
    if (path)
        logger->warn("{} path={} error={}", message, suite::quoted_field(path->native()),
                     suite::quoted_field(error));
    else
        logger->warn("{} error={}", message, suite::quoted_field(error));
}

}  // namespace detail
}  // namespace qelt
