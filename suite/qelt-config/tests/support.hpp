#pragma once
// Test helpers: a private configuration folder per test and a capture of the
// library's log lines.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "qelt-config/log.hpp"

namespace qelt::testing {

// Points XDG_CONFIG_HOME at a fresh temporary folder for the life of the object.
class TempConfigHome {
  public:
    TempConfigHome() {
        std::string templ = (std::filesystem::temp_directory_path() / "qelt-test-XXXXXX").native();
        root_ = ::mkdtemp(templ.data());
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    ~TempConfigHome() {
        ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path dir() const { return root_ / "qelt"; }
    std::filesystem::path file(const char* name) const { return dir() / name; }

    void write(const char* name, const std::string& content) const {
        std::filesystem::create_directories(dir());
        std::ofstream(file(name), std::ios::binary | std::ios::trunc) << content;
    }
    std::string read(const char* name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::filesystem::path root_;
};

// Collects what the "qelt_config" logger writes while the object lives.
class LogCapture {
  public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
        sink_->set_pattern("%l %n %v");
        config_logger()->sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = config_logger()->sinks();
        std::erase(sinks, sink_);
    }
    std::string text() const { return out_.str(); }
    int count(const std::string& needle) const {
        int n = 0;
        std::string all = text();
        for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1))
            ++n;
        return n;
    }

  private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace qelt::testing
