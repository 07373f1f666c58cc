#pragma once
// Captures of what a test's code under test writes: the lines of an spdlog
// logger, or the process's standard output.

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace suite::testing {

// Collects a logger's lines while in scope, each formatted by `pattern` (spdlog's
// pattern syntax; the default gives "warning message"). Given a name, it attaches
// to the logger registered under it, or registers one for the scope when none is.
class LogCapture {
  public:
    explicit LogCapture(std::shared_ptr<spdlog::logger> logger, const std::string& pattern = "%l %v");
    explicit LogCapture(const std::string& name, const std::string& pattern = "%l %v");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return out_.str(); }
    // How often `needle` occurs in what was captured.
    int count(const std::string& needle) const;

  private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::sink> sink_;
    bool registered_ = false;
};

// Standard output (file descriptor 1) redirected into a temporary file while in
// scope.
class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written since construction; restores standard output.
    std::string text();

  private:
    void restore();
    std::string path_;
    int saved_ = -1;
};

// The lines of a captured text, without their line ends.
std::vector<std::string> lines_of(std::string_view text);

}  // namespace suite::testing
