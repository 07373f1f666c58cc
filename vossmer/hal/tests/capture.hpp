/*
 * StdoutCapture points file descriptor 1 at a fresh temporary file until text() or the destructor
 * puts back the saved descriptor. ScopedEnv sets or removes one environment variable and puts back
 * its earlier state when destroyed.
 */
#pragma once
// Test helpers: standard output captured into a file, environment variables
// set for one scope.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vossmer::hal::testing {

class StdoutCapture {
  public:
    StdoutCapture() {
        // Flushes first, so text buffered before the capture does not end up in the file.
        std::fflush(stdout);
        saved_ = dup(1);
        std::snprintf(path_, sizeof path_, "/tmp/vossmer-hal-out.XXXXXX");
        const int fd = mkstemp(path_);
        dup2(fd, 1);
        close(fd);
    }
    ~StdoutCapture() { restore(); }

    // Everything written since construction; restores standard output.
    std::string text() {
        restore();
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

  private:
    void restore() {
        // text() and the destructor both call this, and saved_ set to -1 makes the second call do
        // nothing.
        if (saved_ < 0) return;
        // Flushes while fd 1 still points at the file, so buffered captured text reaches it.
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
    }
    char path_[64];
    int saved_ = -1;
};

class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copies the old value, because setenv may invalidate the pointer getenv returns.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name passed in must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace vossmer::hal::testing
