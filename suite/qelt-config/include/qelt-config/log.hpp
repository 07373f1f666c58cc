#pragma once
// The library's logger: spdlog logger "qelt_config". Warnings carry the fields
// `path` and `error` and never a file's content or a credential. Callers may
// add sinks to it or replace its level.

#include <memory>

namespace spdlog {
class logger;
}

namespace qelt {

// The process-wide "qelt_config" logger (taken from spdlog's registry when one
// of that name was registered first, else created writing to standard error).
std::shared_ptr<spdlog::logger> config_logger();

}  // namespace qelt
