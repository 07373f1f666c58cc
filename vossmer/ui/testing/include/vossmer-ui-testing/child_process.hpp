#pragma once
// A program of the build started as a child process by a test, with its
// environment changed as asked and its standard output and error going to
// files of a temporary folder. Killed (by its process id) if still running
// when the object goes.

#include <suite-testing/temp_env.hpp>

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossmer::ui::testing {

// A variable set to a value, or removed (no value).
using EnvChange = std::pair<std::string, std::optional<std::string>>;

class ChildProcess {
  public:
    ChildProcess(const std::string& path, const suite::testing::TempDir& dir,
                 const std::vector<EnvChange>& changes);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status; -2 for a child ended by a signal, -1 after killing a
    // child still running at `limit`.
    int wait(std::chrono::seconds limit);
    // Whether the child is still running.
    bool running();
    // What it has written so far.
    std::string out() const { return dir_.read("out.txt"); }
    std::string err() const { return dir_.read("err.txt"); }

  private:
    const suite::testing::TempDir& dir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace vossmer::ui::testing
