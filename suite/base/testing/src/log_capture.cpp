/*
 * Captures log output and standard output for tests. LogCapture adds an ostream sink that writes
 * into its own stream to a logger. The logger is one passed in, one already registered under a
 * name, or a new one it registers, and the destructor undoes what the constructor did.
 * StdoutCapture points file descriptor 1 at a temporary file until restore runs, and text calls
 * restore before reading that file back. lines_of splits text on newlines.
 */
#include "suite-testing/log_capture.hpp"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "suite-base/check.hpp"

namespace suite::testing {

LogCapture::LogCapture(std::shared_ptr<spdlog::logger> logger, const std::string& pattern)
    : logger_(std::move(logger)), sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
    sink_->set_pattern(pattern);
    // The sink is appended beside the logger's existing sinks, so the other outputs keep receiving
    // messages.
    logger_->sinks().push_back(sink_);
}

LogCapture::LogCapture(const std::string& name, const std::string& pattern)
    : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
    sink_->set_pattern(pattern);
    logger_ = spdlog::get(name);
    if (logger_) {
        logger_->sinks().push_back(sink_);
    } else {
        // No logger has this name yet, so one is created with the capture sink as its only sink
        // and then registered; registered_ tells the destructor to drop it again.
        logger_ = std::make_shared<spdlog::logger>(name, sink_);
        spdlog::register_logger(logger_);
        registered_ = true;
    }
}

LogCapture::~LogCapture() {
    if (registered_) {
        spdlog::drop(logger_->name());
        logger_->sinks().clear();
        return;
    }
    // The logger belongs to someone else, so only this sink is removed and the logger's other
    // sinks stay.
    std::erase(logger_->sinks(), sink_);
}

int LogCapture::count(const std::string& needle) const {
    if (needle.empty()) return 0;
    const std::string all = text();
    int n = 0;
    // Searching again from at + 1 counts overlapping matches, so "aa" is found twice in "aaa".
    for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
        ++n;
    return n;
}

StdoutCapture::StdoutCapture() {
    // Flushing first sends output buffered before the capture to the real standard output, not to
    // the file.
    std::fflush(stdout);
    saved_ = ::dup(1);
    path_ = (std::filesystem::temp_directory_path() / "fv-stdout-XXXXXX").native();
    // mkstemp replaces the XXXXXX in place, which is why path_ is written through data().
    const int fd = ::mkstemp(path_.data());
    suite::check(fd >= 0 && saved_ >= 0, "cannot redirect standard output");
    ::dup2(fd, 1);
    ::close(fd);
}

StdoutCapture::~StdoutCapture() {
    restore();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

std::string StdoutCapture::text() {
    restore();
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void StdoutCapture::restore() {
    // saved_ becomes -1 once restored, so text() and the destructor can both call this and only
    // the first call acts; anything printed after text() is not captured.
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace suite::testing
