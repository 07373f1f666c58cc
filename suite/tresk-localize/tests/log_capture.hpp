#pragma once
// Captures the warnings of the library while in scope by registering the
// spdlog logger the library writes to.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

namespace tresk::testing {

class LogCapture {
  public:
    LogCapture() {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
        sink->set_pattern("%l %v");
        spdlog::register_logger(std::make_shared<spdlog::logger>("tresk-localize", sink));
    }
    ~LogCapture() { spdlog::drop("tresk-localize"); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return stream_.str(); }

  private:
    std::ostringstream stream_;
};

}  // namespace tresk::testing
