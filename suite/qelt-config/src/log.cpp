#include "qelt-config/log.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "log.hpp"

namespace qelt {

std::shared_ptr<spdlog::logger> config_logger() {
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
namespace {

std::string debug_quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace

void warn(std::string_view message, const std::optional<std::filesystem::path>& path,
          std::string_view error) {
    auto logger = config_logger();
    if (path)
        logger->warn("{} path={} error={}", message, debug_quote(path->native()), debug_quote(error));
    else
        logger->warn("{} error={}", message, debug_quote(error));
}

}  // namespace detail
}  // namespace qelt
